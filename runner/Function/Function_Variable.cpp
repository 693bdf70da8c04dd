// Variable built-ins: globals, instance and struct variables read and written by names known only at run time.
#include "Function/Function_Misc.h"

#include "Collector/MemberMap.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/QoObjectBase.h"
#include "Instance/Instance.h"
#include "Platform/Bucket.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "VM/VM_With.h"

#include <cstring>
#include <vector>

namespace
{

// Negative, so it can equal neither a built-in index nor a member id, both of which FindId accepts
// only from 0 up.
constexpr int32_t kNoId = -1;

// The id of a name: its built-in variable index, else its member id, else none.
int32_t FindId(const char* name)
{
    // A null name gives kNoId, so callers can pass the result of QoGetString without a test of
    // their own. Built-ins are tried first, which means a member that shares a built-in's name is
    // not found here; ObjectHas and F_VariableStructRemove make a second lookup for that case.
    if (!name) return kNoId;
    const int32_t builtin = Variable_FindBuiltin(name);
    if (builtin >= 0) return builtin;
    const int32_t member = Variable_FindMember(nullptr, name);
    return member >= 0 ? member : kNoId;
}

// The instance built-ins take the lowest indices. The global getter and setter use this to leave
// them alone, since they belong to instances and not to the global object.
bool IsInstanceBuiltin(int32_t id)
{
    return id >= 0 && id < InstanceBuiltinCount;
}

// Built-in indices and member ids share one number range, split at VARIABLE_ID_BASE. Ids below it
// go through the engine's own read and write, ids from it up can be used directly on an object's
// slots.
bool IsMemberId(int32_t id)
{
    return id >= VARIABLE_ID_BASE;
}

CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->Kind() == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

// Objects that are not instances always pass; an instance passes only while it is live. Null
// passes as well, so test the pointer before calling this.
bool Usable(QoObjectBase* object)
{
    CInstance* instance = AsInstance(object);
    return !instance || instance->IsLive();
}

// Visits the objects a target names: a struct value itself, or the instances a target id names (as `with` visits
// them; only the first unless `all`). A visit that returns true ends the walk. Nothing is collected, so the query
// built-ins make no allocation.
template <class Visit>
void VisitTargets(QoObjectBase* self, QoObjectBase* other, const RValue& target, bool all, Visit visit)
{
    // A struct value is visited once at most, without the Usable test, and a null one is not
    // visited at all.
    if (target.Is(ValueKind::Object))
    {
        if (target.pObj) visit(target.pObj);
        return;
    }
    RValue number(double(target.ToInt32()));
    WithIterator iterator{};
    QoObjectBase* visitSelf = self;
    QoObjectBase* visitOther = other;
    if (VM_WithBegin(&iterator, &visitSelf, &visitOther, &number) > 0)
    {
        do
        {
            // An object that is null or not usable is skipped without ending the walk, so with
            // `all` false the single visit goes to the first usable instance, not merely to the
            // first one found.
            if (visitSelf && Usable(visitSelf) && (visit(visitSelf) || !all)) break;
        } while (VM_WithNext(&iterator, &visitSelf));
    }
    // Runs after a break and also when VM_WithBegin found nothing, so a visit must end the walk by
    // returning true and not by leaving the function another way.
    VM_WithEnd(&iterator, &visitSelf, &visitOther);
}

QoObjectBase* FirstTarget(QoObjectBase* self, QoObjectBase* other, RValue* args)
{
    // Stays null when the target names nothing usable; the callers test for that.
    QoObjectBase* first = nullptr;
    VisitTargets(self, other, args[0], false,
                 [&](QoObjectBase* object)
                 {
                     first = object;
                     return true;
                 });
    return first;
}

// The own member of an id, else the prototype's.
RValue* MemberSlot(QoObjectBase* object, int32_t id)
{
    // An own slot wins even if it holds Unset, so it hides the prototype's member and the variable
    // then counts as missing.
    if (RValue* own = object->FindMember(id)) return own;
    return object->m_prototype ? object->m_prototype->FindMember(id) : nullptr;
}

bool HasValue(const RValue* value)
{
    return value && !value->Is(ValueKind::Unset);
}

// Whether one object has the variable (an instance through the engine's own read, other objects by their slots).
bool ObjectHas(QoObjectBase* object, int32_t id, const char* name)
{
    // The value read is a temporary that must be freed on both outcomes, which is why `found` is
    // worked out first.
    if (AsInstance(object))
    {
        RValue value;
        const bool found = Variable_GetOnObject(object, id, ARRAY_INDEX_NONE, &value, false, false) && HasValue(&value);
        value.Free();
        if (found) return true;
    }
    else if (HasValue(MemberSlot(object, id)))
        return true;
    // FindId prefers built-ins, so for a struct member that shares a built-in's name `id` is the
    // built-in index and finds no slot. The name's member id is tried next, unless it is the id
    // already tried.
    const int32_t member = Variable_FindMember(nullptr, name);
    return member >= 0 && member != id && HasValue(MemberSlot(object, member));
}

// Reads a variable of an object; unset when missing.
void ReadVariable(QoObjectBase* object, int32_t id, RValue& result)
{
    // The global object always takes this path, even for member ids, and built-in indices take it
    // on any object.
    if (object == g_pGlobalObject || !IsMemberId(id))
    {
        RValue value;
        // Marked Unset beforehand, so a read that writes nothing is told apart from one that found
        // a value, and `result` is then left untouched.
        value.kind = KindWord(ValueKind::Unset);
        Variable_GetOnObject(object, id, ARRAY_INDEX_NONE, &value, false, false);
        if (!value.Is(ValueKind::Unset)) Builtin_SetCopy(result, value);
        value.Free();
        return;
    }
    if (RValue* slot = MemberSlot(object, id))
    {
        RValue value;
        Variable_ReadSlot(&value, slot, object, ARRAY_INDEX_NONE, false, false);
        if (!value.Is(ValueKind::Unset)) Builtin_SetCopy(result, value);
        value.Free();
    }
}

// ---- Globals ----

void F_VariableGlobalExists(PW_BUILTIN_ARGS)
{
    const int32_t id = FindId(QoGetString(args, 0));
    bool exists = false;
    if (id != kNoId && g_pGlobalObject)
    {
        RValue value;
        value.kind = KindWord(ValueKind::Unset);
        exists = Variable_GetOnObject(g_pGlobalObject, id, ARRAY_INDEX_NONE, &value, false, false) && HasValue(&value);
        value.Free();
    }
    result.SetBool(exists);
}

void F_VariableGlobalGet(PW_BUILTIN_ARGS)
{
    const int32_t id = FindId(QoGetString(args, 0));
    // An unknown name or an instance built-in leaves the result as the caller prepared it, with no
    // error.
    if (id == kNoId || IsInstanceBuiltin(id) || !g_pGlobalObject) return;
    ReadVariable(g_pGlobalObject, id, result);
}

void F_VariableGlobalSet(PW_BUILTIN_ARGS)
{
    const char* name = QoGetString(args, 0);
    const RValue* value = Builtin_ArgArray(args, argc, 1) + 1;
    if (!name) return;
    const int32_t builtin = Variable_FindBuiltin(name);
    // A built-in name never creates a global of that name: an instance built-in is silently
    // ignored, another built-in is written on the global object.
    if (builtin >= 0)
    {
        if (!IsInstanceBuiltin(builtin) && g_pGlobalObject)
            Variable_SetOnObject(g_pGlobalObject, builtin, ARRAY_INDEX_NONE, value);
        return;
    }
    Variable_SetGlobal(Variable_FindOrAddMember(g_pGlobalObject, name), ARRAY_INDEX_NONE, value);
}

// ---- Instances and structs ----

void F_VariableExists(PW_BUILTIN_ARGS)
{
    const char* name = QoGetString(args, 1);
    bool exists = false;
    // One instance with the variable is enough. `exists` is overwritten on each visit, and
    // stopping at the first true keeps a later instance from resetting it. With no target it stays
    // false.
    VisitTargets(self, other, args[0], true,
                 [&](QoObjectBase* object)
                 {
                     // A null name gives kNoId, so ObjectHas is never handed a null name.
                     const int32_t id = FindId(name);
                     exists = id != kNoId && ObjectHas(object, id, name);
                     return exists;
                 });
    result.SetBool(exists);
}

void F_VariableGet(PW_BUILTIN_ARGS)
{
    QoObjectBase* object = FirstTarget(self, other, args);
    const int32_t id = FindId(QoGetString(args, 1));
    if (!object || id == kNoId) return;
    ReadVariable(object, id, result);
}

enum class SetForm
{
    Plain,
    Pre,  // the result is the value written
    Post, // the result is the value before the write
};

// If x holds 3 and 5 is written, Plain leaves the result alone, Pre gives 5 and Post gives 3. Only
// the first usable target is written, even when the id names several instances.
template <SetForm Form> void F_VariableSet(PW_BUILTIN_ARGS)
{
    const char* name = QoGetString(args, 1);
    const RValue* value = Builtin_ArgArray(args, argc, 2) + 2;
    // Null is turned into the empty name so that the check below reports both in the same way.
    if (!name) name = "";
    // The name checks come before the target lookup, so a bad name is reported even when the
    // target names nothing. "@@x" is refused, "@x" is not.
    if (std::strncmp(name, "@@", 2) == 0)
    {
        Error_Report("illegal to use internal names (names that start with @@)");
        return;
    }
    if (name[0] == '\0')
    {
        Error_Report(Form == SetForm::Pre ? "illegal to use empty names"
                                          : "variable_struct_set: illegal to use empty names");
        return;
    }
    QoObjectBase* object = FirstTarget(self, other, args);
    if (!object) return;
    const int32_t id = Variable_FindOrAddMember(object, name);
    const bool member = object != g_pGlobalObject && IsMemberId(id);
    // Has to come before the write, or the old value would be gone. If the variable did not exist,
    // the result is left as it was.
    if (Form == SetForm::Post) ReadVariable(object, id, result);
    if (member)
    {
        // The object is the current owner while the slot is created and written. The pop must
        // match this push, so don't return between the two.
        GC_PushCurrentOwner(object);
        Variable_WriteSlot(object->FindOrCreateMember(id), value, object, ARRAY_INDEX_NONE);
        GC_PopCurrentOwners(1);
    }
    else
        Variable_SetOnObject(object, id, ARRAY_INDEX_NONE, value);
    // This copies the argument and does not read the variable back.
    if (Form == SetForm::Pre) Builtin_SetCopy(result, *value);
}

// The old contents of the result are released before its fields are overwritten; a fresh array
// then takes their place.
void SetNewArray(RValue& result, int32_t length)
{
    result.Free();
    result.v64 = 0;
    result.pArray = Array_Create();
    result.flags = 0;
    result.kind = KindWord(ValueKind::Array);
    result.pArray->Resize(length);
}

void F_VariableGetNames(PW_BUILTIN_ARGS)
{
    QoObjectBase* object = FirstTarget(self, other, args);
    MemberMap* map = object ? object->Members() : nullptr;
    // Names are gathered first because their number, needed to size the array, is known only after
    // the filter below.
    std::vector<const char*> names;
    if (map)
        for (int32_t i = 0; i < map->m_curSize; ++i)
        {
            const auto& element = map->m_elements[i];
            // A hash of 0 marks an empty slot: the loop covers the table's slots, not just its
            // members.
            if (element.hash == 0) continue;
            const char* name = Variable_GetName(0, element.key);
            // Names starting with "<u" are left out. F_VariableNamesCount does not filter, so its
            // number need not equal this array's length.
            if (name && std::strncmp(name, "<u", 2) != 0) names.push_back(name);
        }
    SetNewArray(result, int32_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        result.pArray->m_Array[i].InitString(names[i]);
}

void F_VariableNamesCount(PW_BUILTIN_ARGS)
{
    QoObjectBase* object = FirstTarget(self, other, args);
    // -1 means no target was found, which differs from 0 for an object without members.
    result.SetReal(object ? double(object->MemberCount()) : -1);
}

void F_VariableStructRemove(PW_BUILTIN_ARGS)
{
    QoObjectBase* object = FirstTarget(self, other, args);
    const char* name = QoGetString(args, 1);
    const int32_t id = FindId(name);
    MemberMap* map = object ? object->Members() : nullptr;
    if (id == kNoId || !map) return;
    int32_t key = id;
    // As in ObjectHas, a built-in index that is not in the map gives way to the member id of the
    // same name. `name` cannot be null here, since that gave kNoId above.
    if (!map->Find(key))
    {
        key = Variable_FindMember(nullptr, name);
        if (key < 0 || !map->Find(key)) return;
    }
    // The record pointer is taken before Delete, because the map entry that holds it goes away.
    // The value is freed and set to undefined first, and only then, with the map no longer
    // pointing at it, is the record handed back to the object.
    RValue* record = *&map->Find(key)->value;
    record->Free();
    record->SetUndefined();
    map->Delete(key);
    object->ReleaseMemberRecord(record);
}

// clang-format off
constexpr FamilyRow kVariableBuiltins[] = {
    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_instance_exists", F_VariableExists, 2},
    {"variable_instance_get", F_VariableGet, 2},
    {"variable_instance_set", F_VariableSet<SetForm::Plain>, 3},
    {"variable_instance_get_names", F_VariableGetNames, 1},
    {"variable_instance_names_count", F_VariableNamesCount, 1},
    {"variable_struct_exists", F_VariableExists, 2},
    {"variable_struct_get", F_VariableGet, 2},
    {"variable_struct_set", F_VariableSet<SetForm::Plain>, 3},
    {"variable_struct_set_pre", F_VariableSet<SetForm::Pre>, 3},
    {"variable_struct_set_post", F_VariableSet<SetForm::Post>, 3},
    {"variable_struct_get_names", F_VariableGetNames, 1},
    {"variable_struct_names_count", F_VariableNamesCount, 1},
    {"variable_struct_remove", F_VariableStructRemove, 2},
};
// clang-format on
static_assert(std::size(kVariableBuiltins) == VARIABLE_BUILTIN_COUNT, "every variable built-in is listed");

} // namespace

std::span<const FamilyRow> Variable_Builtins()
{
    return kVariableBuiltins;
}
