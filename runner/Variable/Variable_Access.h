// Variable access by target and object: the one road by which compiled code and the interpreter read and write
// variables of self, other, all, noone, global, object indices, instance ids and structs. Instances are reached
// through the room, object and pending-list walks of the instance subsystem (Instance/Instance_Walk.h).
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"

#include <cstdint>

class CInstance;
extern QoObjectBase* g_VariableSlotOwner;

// Target numbers.
inline constexpr int32_t TARGET_SELF = -1;
inline constexpr int32_t TARGET_OTHER = -2;
inline constexpr int32_t TARGET_ALL = -3;
inline constexpr int32_t TARGET_NOONE = -4;
inline constexpr int32_t TARGET_GLOBAL = -5;
// Object indices lie below this number; instance ids start at it.
inline constexpr int32_t TARGET_INSTANCE_ID_BASE = 100000;

// The managed-object guard of rollback play (rollback play owns and writes it; the access only reads it).
struct ManagedObjectGuard
{
    bool active = false;         // rollback play is running
    int32_t readOnlyCounter = 0; // above 0 while managed objects must not change
    const char* reason = "No error";
};
extern ManagedObjectGuard g_ManagedObjectGuard;

// Set by the quiet reads when no object was found for the target; cleared at the start of each quiet read.
extern bool g_VariableNotFound;

// ---- On one object ----

// Reads variable `id` of an object: an instance built-in through its getter (only on an instance, only below
// InstanceBuiltinCount), else the own slot, the prototype's, or the running function's static struct. forWrite: a
// missing member is created as a new empty array and the reader returns a reference to the element; grow: the array
// grows to cover the index. True when a slot or built-in was read; the output is unset when nothing was found.
bool Variable_GetOnObject(QoObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
// Writes variable `id` of an object: an instance built-in through its setter ("unable to set built in variable %s\n"
// and false for a read-only one), a property object inherited from the prototype through its setter, else the own
// slot (created when missing). True when written, or when the managed-object guard refused the write (reported).
bool Variable_SetOnObject(QoObjectBase* object, int32_t id, int32_t arrayIndex, const RValue* value);

// An element of a member whose own record the caller has found: `own` is the object's record of member `id` (set,
// on an object without a fixed variable array, `id` no built-in of an instance), as a compiled handle remembers it.
// They read and write element `arrayIndex` there exactly as Variable_GetOnObject and Variable_SetOnObject would after
// their own search for that record, which they leave out.
bool Variable_GetOwnElement(QoObjectBase* object, RValue* own, int32_t arrayIndex, RValue* out, bool forWrite,
                            bool grow);
bool Variable_SetOwnElement(QoObjectBase* object, int32_t id, RValue* own, int32_t arrayIndex, const RValue* value);

// ---- Remembered members ----

// Code that reads and writes one variable over and over (a compiled variable handle) remembers the member-block entry
// the member took on the last object (Variable_RememberMember) and tries these first; when the object places the
// member elsewhere (an instance of another object), its layout gives the entry, which is remembered. They do what
// Variable_GetOnObject and Variable_SetOnObject do for an own member that holds no reference (read whole, or
// overwritten by a value without one) and return false for everything else, which then takes the general road.
// `out` must hold nothing that needs releasing.
inline const RValue* Variable_RememberedRecord(QoObjectBase* object, int32_t id, int32_t& entry)
{
    if (const RValue* own = object->BlockMember(id, entry)) return own;
    const int32_t placed = object->LayoutEntry(id);
    const RValue* own = object->BlockMember(id, placed);
    if (own) entry = placed;
    return own;
}
inline bool Variable_GetRemembered(QoObjectBase* object, int32_t id, int32_t& entry, RValue* out)
{
    // A built-in is never remembered: refused before the member block is touched.
    if (id < InstanceBuiltinCount) return false;
    const RValue* own = Variable_RememberedRecord(object, id, entry);
    if (!own || own->Is(ValueKind::Unset) || own->HoldsReference() || object->m_yyvars) return false;
    out->v64 = own->v64;
    out->flags = own->flags;
    out->kind = own->kind;
    g_VariableSlotOwner = nullptr;
    return true;
}
inline bool Variable_SetRemembered(QoObjectBase* object, int32_t id, int32_t& entry, const RValue* value)
{
    if (g_ManagedObjectGuard.active || value->HoldsReference() || id < InstanceBuiltinCount) return false;
    RValue* own = const_cast<RValue*>(Variable_RememberedRecord(object, id, entry));
    if (!own || own->Is(ValueKind::Unset) || own->HoldsReference() || object->m_yyvars) return false;
    own->v64 = value->v64;
    own->flags = value->flags;
    own->kind = value->kind;
    return true;
}
// The value of an instance built-in whose getter reads only a field of the instance (BuiltinField), read in place as
// the getter gives it; false, with nothing read, for every other built-in and every object that is not an instance.
[[gnu::always_inline]] inline bool Variable_ReadInstanceBuiltinField(const QoObjectBase* object, int32_t id,
                                                                     double& value)
{
    if (id < 0 || id >= InstanceBuiltinCount || id > VARIABLE_BUILTIN_ID_LIMIT ||
        object->Kind() != ObjectKind::Instance)
        return false;
    const BuiltinVariable& entry = g_BuiltinVariables[id];
    const char* at = reinterpret_cast<const char*>(object) + entry.fieldOffset;
    switch (entry.fieldKind)
    {
    case BuiltinFieldKind::None:
        return false;
    case BuiltinFieldKind::Float:
        value = double(*reinterpret_cast<const float*>(at));
        return true;
    case BuiltinFieldKind::Int32:
        value = double(*reinterpret_cast<const int32_t*>(at));
        return true;
    case BuiltinFieldKind::Flag:
        value = (*reinterpret_cast<const uint32_t*>(at) & entry.fieldMask) ? 1.0 : 0.0;
        return true;
    case BuiltinFieldKind::FloatUnlessPending:
        if (reinterpret_cast<const char*>(object)[entry.fieldMask]) return false;
        value = double(*reinterpret_cast<const float*>(at));
        return true;
    }
    return false;
}
// An instance built-in read or written whole (no element index) straight from the table, as Variable_GetOnObject and
// Variable_SetOnObject serve it: a field read in place (Variable_ReadInstanceBuiltinField), else the getter's output,
// or unset without a getter; the setter's write. False, with nothing done, for everything else (not an instance, not
// an instance built-in, a built-in without a setter, any write while the managed-object guard is on), which then takes
// the general road with its reports. `out` must hold nothing that needs releasing.
inline bool Variable_GetInstanceBuiltin(QoObjectBase* object, int32_t id, RValue* out)
{
    if (id < 0 || id >= InstanceBuiltinCount || id > VARIABLE_BUILTIN_ID_LIMIT ||
        object->Kind() != ObjectKind::Instance)
        return false;
    out->flags = 0;
    if (double field; Variable_ReadInstanceBuiltinField(object, id, field))
    {
        out->val = field;
        out->kind = KindWord(ValueKind::Real);
        return true;
    }
    out->v64 = 0;
    out->kind = KindWord(ValueKind::Unset);
    if (const BuiltinVariableGetter getter = g_BuiltinVariables[id].getter) getter(object, ARRAY_INDEX_NONE, out);
    return true;
}
inline bool Variable_SetInstanceBuiltin(QoObjectBase* object, int32_t id, const RValue* value)
{
    if (g_ManagedObjectGuard.active || id < 0 || id >= InstanceBuiltinCount || id > VARIABLE_BUILTIN_ID_LIMIT ||
        object->Kind() != ObjectKind::Instance)
        return false;
    const BuiltinVariable& entry = g_BuiltinVariables[id];
    if (!entry.settable) return false;
    if (entry.setter) entry.setter(object, ARRAY_INDEX_NONE, value);
    return true;
}

// The entry to remember for variable `id` of this object: its own member's place in the member block, or -1 (no such
// member, a pooled record, a built-in, no object).
int32_t Variable_RememberMember(QoObjectBase* object, int32_t id);

// ---- By target number ----

// Reads through a target number into a prepared output (compiled code passes the real 0): all (last live instance
// holding the variable wins), global, noone (undefined), an object index or an instance id (members only: no
// built-ins; no instance leaves the output as it was and succeeds). Reports and returns false on failure.
bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
// Variable_GetOnTarget of a whole variable through an object index, no write, with the entry a compiled variable
// handle remembers (see Variable_GetRemembered): the first live instance of the object's family list, its own member
// found at that entry (or at the entry its layout gives, then remembered) and holding a plain value, is copied out as
// Variable_GetOnTarget copies it. Everything else (no such instance, the member elsewhere or missing, a text, an
// array, a struct, a built-in, another target) is Variable_GetOnTarget's.
bool Variable_GetOnObjectRemembered(int32_t target, int32_t id, int32_t& entry, RValue* out);
// The same for one element of the variable (`Rod.upgrades[3]`): the member, found as above and set (to a value of any
// kind), has its element read as Variable_GetOnTarget reads it; an unset member or none, Variable_GetOnTarget's.
bool Variable_GetElementOnObjectRemembered(int32_t target, int32_t id, int32_t& entry, int32_t arrayIndex, RValue* out);
// Its read once the caller has found them: `first` the first live instance of the object's family list (no variable
// array), `own` its own record of the member (a member, set). What Variable_GetElementOnObjectRemembered reads there.
bool Variable_GetElementOfFirst(CInstance* first, RValue* own, int32_t arrayIndex, RValue* out);
// The interpreter's read: the first instance the target names, read with Variable_GetOnObject (built-ins served).
// No instance: g_VariableNotFound set and false, without a report.
bool Variable_GetOnTargetQuiet(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow);
// Writes through a target number: every live instance of all or of an object (with the object-change and activation
// lists), or one instance by id. Reports when no instance matches; the result is that of the last write.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);
// Writes member slots directly (no built-ins, no guard, no property objects, no reports); false only for negative
// targets other than all.
bool Variable_SetMemberOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value);

// ---- By target value ----

// A number-like target (-1 and -2 become self's and other's instance ids) read quietly and reported on failure; a
// struct read on its object; any other kind does nothing.
void Variable_GetOnValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, RValue* out, QoObjectBase* self,
                               QoObjectBase* other);
// A struct read on its object, any other value as a target number; reports on failure.
bool Variable_GetOnValueTargetReported(const RValue* target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite,
                                       bool grow);
// A number-like target through Variable_SetOnTarget (-1 and -2 are not resolved), a struct through
// Variable_SetOnObject; false for other kinds.
bool Variable_SetOnValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value);
// A struct through Variable_SetOnObject, any other value through Variable_SetMemberOnTarget.
void Variable_SetMemberOnValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value);

// ---- Helpers ----

// The instance for an object index (first live one, preferring the activation and object-change lists) or an
// instance id; reports "Unable to find any instance for object index '%d' name '%s'" and gives null when none.
CInstance* Instance_FindForObject(int32_t number);
// Text naming the target for the interpreter's messages (an object name, "accessor", "function", "struct", a class
// name, or "<unknown_object>" with g_VariableNotFound set).
const char* Variable_GetTargetName(QoObjectBase* self, QoObjectBase* other, int32_t target, int32_t id);
// Reports why a read of a target failed, in order of precedence: the element index out of range, no instance for
// the target, else "Variable Get %d (%d, %d)" (-1 shown as the interpreter's self id while it runs).
void Variable_ReportReadFailure(int32_t target, int32_t id, int32_t arrayIndex);
