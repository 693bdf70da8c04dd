// Variable access by target and object: target decoding, slot lookup, built-in dispatch, and the failure reports.
#include "Variable/Variable_Access.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Walk.h"
#include "Object/Object_Main.h"
#include "Base/CurrentRoom.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"
#include "Collector/MemberNames.h"
#include "VM/VM_Exec.h"

#include <cstring>

// Resolves variable reads and writes by numeric id, given either an object, a target number or a
// target value. A target number is turned into instances; each access then finds a slot and goes
// through the slot reader or writer, or through built-in dispatch. Reads by object number use the
// first live instance, while writes by object number reach each live one. Lower steps leave
// g_VariableNotFound or g_ArrayOutOfRange behind and the outer functions turn them into messages,
// so a read clears g_VariableNotFound before it starts.
ManagedObjectGuard g_ManagedObjectGuard;
bool g_VariableNotFound = false;

namespace
{

// Destroyed, deactivated, destroy pending in rollback play: an instance with none of them is live.
constexpr uint32_t kNotLive =
    INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
// Reached by id, an instance is usable unless destroyed or destroy-pending (a deactivated one still is).
constexpr uint32_t kNotUsable = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
// Tested in the instance's own flags, for the instance a written reference names. The holder being
// written is judged by OBJECT_FLAG_MANAGED in its object's flags instead, so the two must not be
// swapped.
constexpr uint32_t kInstanceManaged = 0x200000;

// The instance is dereferenced without a test, so it must not be null.
bool IsLive(const CInstance* instance)
{
    return !(instance->m_instanceFlags & kNotLive);
}

bool IsUsable(const CInstance* instance)
{
    return !(instance->m_instanceFlags & kNotUsable);
}

// Null in gives null out, so a caller can test the result alone. The kind test has to precede the
// cast, because structs and other objects share the base type.
CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->Kind() == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

// Dereferences the object once the id tests pass, so callers rule out null first. On a struct the
// same id is an ordinary member, as only instances have these built-ins.
bool IsInstanceBuiltin(QoObjectBase* object, int32_t id)
{
    return id <= VARIABLE_BUILTIN_ID_LIMIT && id < InstanceBuiltinCount && object->Kind() == ObjectKind::Instance;
}

// The slot owner names the holder of the slot being read, for exactly the duration of the read.
struct SlotOwnerScope
{
    explicit SlotOwnerScope(QoObjectBase* holder) { g_VariableSlotOwner = holder; }
    // Goes back to null, not to an earlier holder. The shortcuts that bypass this scope assign
    // null by hand to leave the same state.
    ~SlotOwnerScope() { g_VariableSlotOwner = nullptr; }
    // A copy would clear the owner in its own destructor while the read is still running.
    SlotOwnerScope(const SlotOwnerScope&) = delete;
    SlotOwnerScope& operator=(const SlotOwnerScope&) = delete;
};

// The object's own slot record for id, or null; it may hold no value yet (unset).
RValue* OwnRecord(QoObjectBase* object, int32_t id)
{
    // Ids inside the fixed array are indexed directly, the rest go to the member table. With
    // m_fixedCapacity 8, id 7 gives &m_yyvars[7] and id 8 goes to FindMember.
    if (object->m_yyvars && id >= 0 && id < object->m_fixedCapacity) return &object->m_yyvars[id];
    return object->FindMember(id);
}

// The object's own slot for id, or null. A member that holds no value (unset) counts as missing.
RValue* OwnSlot(QoObjectBase* object, int32_t id)
{
    RValue* slot = OwnRecord(object, id);
    // Treating an unset record as missing lets the lookup go on to the prototype instead of
    // stopping at an empty record.
    return slot && !slot->Is(ValueKind::Unset) ? slot : nullptr;
}

// Fixed slots already exist and are handed back as they are, so the result may be unset or may
// still hold a value. A caller that overwrites the payload directly must free it first.
RValue* CreateOwnSlot(QoObjectBase* object, int32_t id)
{
    if (object->m_yyvars && id >= 0 && id < object->m_fixedCapacity) return &object->m_yyvars[id];
    return object->FindOrCreateMember(id);
}

// Own slot, else the prototype's own slot, else (withStatic) the running function's static struct's.
RValue* LookupSlot(QoObjectBase* object, int32_t id, bool withStatic, QoObjectBase** holder)
{
    // The holder is written only on a hit. Callers preset it to the object, so after a miss it
    // still names the object on which a new slot would be created.
    if (RValue* slot = OwnSlot(object, id))
    {
        *holder = object;
        return slot;
    }
    // Only the direct prototype is searched; its own prototype is not followed.
    if (QoObjectBase* prototype = object->m_prototype)
        if (RValue* slot = OwnSlot(prototype, id))
        {
            *holder = prototype;
            return slot;
        }
    if (withStatic)
        if (QoObjectBase* statics = VM_CurrentStaticStruct())
            if (RValue* slot = OwnSlot(statics, id))
            {
                *holder = statics;
                return slot;
            }
    return nullptr;
}

// The holder is where the slot was found, self is the object the read was asked of. They differ
// when the slot came from a prototype or the static struct.
bool ReadSlot(RValue* out, RValue* slot, QoObjectBase* holder, QoObjectBase* self, int32_t index, bool forWrite,
              bool grow)
{
    SlotOwnerScope owner(holder);
    return Variable_ReadSlot(out, slot, self, index, forWrite, grow);
}

// A new empty array in the object's own slot (nested writes through a missing variable).
RValue* CreateArraySlot(QoObjectBase* object, int32_t id)
{
    RValue* slot = CreateOwnSlot(object, id);
    // Free needs the old kind and payload, so it runs before either is overwritten. The barrier
    // comes last and tells the collector that the object now refers to the new array.
    slot->Free();
    RefDynamicArrayOfRValue* array = Array_Create();
    slot->pArray = array;
    slot->kind = KindWord(ValueKind::Array);
    GC_WriteBarrier(object, array);
    return slot;
}

// The member read of the instance-id and object-index targets: own, prototype, an array created for forWrite. True
// exactly when a slot was there; the reader's own result is not used.
bool ReadMember(QoObjectBase* object, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    QoObjectBase* holder = object;
    // Statics are left out here, so a target read through this road does not see the running
    // function's static struct. Built-in ids are not dispatched either.
    RValue* slot = LookupSlot(object, id, false, &holder);
    // The array goes on the object itself, never on its prototype, and the holder is still the
    // object because the lookup missed.
    if (!slot && forWrite) slot = CreateArraySlot(object, id);
    if (!slot) return false;
    ReadSlot(out, slot, holder, object, index, forWrite, grow);
    return true;
}

// Writes straight to the own slot: no built-in dispatch, no managed-object guard and no search for
// an inherited property. Variable_SetOnObject is the road that has those.
void WriteMember(QoObjectBase* object, int32_t id, int32_t index, const RValue* value)
{
    GC_OwnerScope owner(object);
    Variable_WriteSlot(CreateOwnSlot(object, id), value, object, index);
}

// ---- Instance sources ----

struct FirstLive
{
    // Read only when matchOnly is set; otherwise the walk itself already picks the instances and
    // any number will do.
    int32_t objectIndex;
    bool matchOnly;
    CInstance* found;
};

// The visitor returns true to go on and false to stop. Stopping at the first hit matters, since a
// later live instance would replace the one found.
bool TakeFirstLive(CInstance* instance, void* context)
{
    auto* c = static_cast<FirstLive*>(context);
    if (!IsLive(instance)) return true;
    if (c->matchOnly && !Instance_IsOfObject(instance, c->objectIndex)) return true;
    c->found = instance;
    return false;
}

// For the pending lists, which can hold instances of several objects, so each one is matched
// against the object index.
CInstance* FirstLiveOf(void (*walk)(InstanceVisitor, void*), int32_t objectIndex)
{
    FirstLive c{objectIndex, true, nullptr};
    walk(TakeFirstLive, &c);
    return c.found;
}

// The walk is already limited to this object, so no match is asked for.
CInstance* FirstLiveInObjectList(int32_t objectIndex)
{
    FirstLive c{objectIndex, false, nullptr};
    Instance_ForEachOfObject(objectIndex, TakeFirstLive, &c);
    return c.found;
}

CInstance* FirstLiveInRoom()
{
    FirstLive c{0, false, nullptr};
    Instance_ForEachInRoom(TakeFirstLive, &c);
    return c.found;
}

// The instance an object index names: the object's own list first, then the object-change list, then the
// activation list.
CInstance* FirstForObject(int32_t objectIndex)
{
    // The order decides which instance a read by object number sees when several lists have a live
    // one. A pending instance is used only if the object's own list has no live instance.
    if (CInstance* i = FirstLiveInObjectList(objectIndex)) return i;
    if (CInstance* i = FirstLiveOf(Instance_ForEachPendingObjectChange, objectIndex)) return i;
    return FirstLiveOf(Instance_ForEachPendingActivation, objectIndex);
}

// Null covers both an id that is not found and an instance that is destroyed or pending destroy,
// so callers cannot tell these apart. Variable_SetOnTarget needs that difference and does its own
// lookup.
CInstance* UsableById(int32_t id)
{
    CInstance* instance = Instance_Find(id);
    return instance && IsUsable(instance) ? instance : nullptr;
}

bool HasRoom()
{
    return Room_Current != nullptr;
}

// Null means there is no such object. Messages must replace it before formatting, because a null
// pointer for %s is undefined in printf-style output.
const char* ObjectName(int32_t objectIndex)
{
    return Object_Exists(objectIndex) ? Object_GetName(objectIndex) : nullptr;
}

// The object's name as the object table gives it for messages: "<undefined>" when there is no such object.
const char* ObjectNameForMessage(int32_t objectIndex)
{
    const char* name = ObjectName(objectIndex);
    return name ? name : "<undefined>";
}

const char* NameOrNull(const char* name)
{
    return name ? name : "(null)";
}

const char* VariableName(int32_t id)
{
    const char* name = Variable_GetName(0, id);
    return name ? name : "<unknown variable>";
}

// The managed-object guard of rollback play; true when the write must not happen (already reported).
bool ManagedWriteRefused(QoObjectBase* object, int32_t id, const RValue* value)
{
    if (!g_ManagedObjectGuard.active) return false;
    CInstance* instance = AsInstance(object);
    // Anything that is not an instance of a managed object is free to write, whatever the guard's
    // state.
    if (!instance || !instance->m_pObject || !(instance->m_pObject->flags & OBJECT_FLAG_MANAGED)) return false;
    const char* objectName = NameOrNull(ObjectName(instance->m_objectIndex));
    // While the counter is above zero each write to a managed object is refused, whatever the
    // value. At zero only references to unmanaged instances are.
    if (g_ManagedObjectGuard.readOnlyCounter > 0)
    {
        Error_Report("Writing to variable '%s' in managed object '%s' which is read-only. %s", VariableName(id),
                     objectName, g_ManagedObjectGuard.reason ? g_ManagedObjectGuard.reason : "");
        return true;
    }
    if (value->kind == KindWord(ValueKind::Ref))
    {
        // A reference whose instance cannot be found passes, since there is nothing to call
        // unmanaged.
        CInstance* referenced = Instance_Find(value->v32);
        if (referenced && !(referenced->m_instanceFlags & kInstanceManaged))
        {
            Error_Report("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                         NameOrNull(ObjectName(referenced->m_objectIndex)), VariableName(id), objectName);
            return true;
        }
    }
    return false;
}

// Used for the text of a failure message only; -1 stands for a self that is a struct or null.
int32_t InterpreterSelfId()
{
    QoObjectBase* self = VM_CurrentSelf();
    CInstance* instance = AsInstance(self);
    return instance ? instance->m_id : -1;
}

// Variable_GetOnTarget without its failure report.
bool GetOnTargetUnreported(int32_t target, int32_t id, int32_t index, RValue* out, bool forWrite, bool grow)
{
    if (target == TARGET_ALL)
    {
        if (!HasRoom()) return false;
        struct Context
        {
            int32_t id, index;
            RValue* out;
            bool forWrite, grow, found;
        } c{id, index, out, forWrite, grow, false};
        // Each live instance with the member reads into the same out, so the last one visited
        // wins. With values 1, none and 3 in walk order, out ends as 3 and found is true. The
        // lambda cannot capture, as the walk takes a plain function pointer, so its state travels
        // in the context.
        Instance_ForEachInRoom(
            [](CInstance* instance, void* context)
            {
                auto* c = static_cast<Context*>(context);
                if (!IsLive(instance)) return true;
                QoObjectBase* holder = instance;
                if (RValue* slot = LookupSlot(instance, c->id, false, &holder))
                {
                    ReadSlot(c->out, slot, holder, instance, c->index, c->forWrite, c->grow);
                    c->found = true;
                }
                return true;
            },
            &c);
        return c.found;
    }
    if (target == TARGET_GLOBAL)
        return g_pGlobalObject && Variable_GetOnObject(g_pGlobalObject, id, index, out, forWrite, grow);
    if (target == TARGET_NOONE)
    {
        // Reading from noone succeeds with undefined, so no failure is reported.
        out->SetUndefined();
        return true;
    }
    if (target < 0) return false;
    // Numbers from the base upward are instance ids, smaller ones are object indexes. An id may
    // name a deactivated instance, while an object index yields only a live one.
    CInstance* instance = target >= TARGET_INSTANCE_ID_BASE ? UsableById(target) : FirstForObject(target);
    // No instance counts as done: out is left untouched and the callers report nothing.
    if (!instance) return true;
    return ReadMember(instance, id, index, out, forWrite, grow);
}

} // namespace

// ---- On one object ----

bool Variable_GetOnObject(QoObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    // Out is released and reset before the first exit, so a failed lookup leaves it unset. It must
    // not be the slot being read, or the value would be gone before the read.
    out->Free();
    out->v64 = 0;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Unset);
    if (!object) return false;
    // Comes before the member lookup, so on an instance a built-in id never reaches a member
    // stored under the same id.
    if (IsInstanceBuiltin(object, id)) return Variable_GetBuiltin(object, id, arrayIndex, out);
    // Objects with a fixed array are kept out because FindMember alone would bypass their fixed
    // slots.
    if (arrayIndex == ARRAY_INDEX_NONE && !object->m_yyvars)
    {
        // An own member that holds no reference (the common number): copied out as the slot read would.
        const RValue* own = object->FindMember(id);
        if (own && !own->Is(ValueKind::Unset) && !own->HoldsReference())
        {
            out->v64 = own->v64;
            out->flags = own->flags;
            out->kind = own->kind;
            g_VariableSlotOwner = nullptr;
            return true;
        }
    }
    QoObjectBase* holder = object;
    // The only lookup that includes the static struct, and it comes after the object and its
    // prototype, so either of them hides a static of the same id.
    RValue* slot = LookupSlot(object, id, true, &holder);
    if (!slot)
    {
        if (!forWrite) return false;
        holder = object;
        slot = CreateArraySlot(object, id);
    }
    // The reader's own verdict is returned here, unlike in ReadMember, which answers true once a
    // slot was found.
    return ReadSlot(out, slot, holder, object, arrayIndex, forWrite, grow);
}

bool Variable_SetOnObject(QoObjectBase* object, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (!object) return false;
    // A refused write answers true because it has been reported already; false would tell the
    // caller that the write failed in the ordinary way.
    if (ManagedWriteRefused(object, id, value)) return true;
    if (IsInstanceBuiltin(object, id))
    {
        const BuiltinVariable* entry = Variable_GetBuiltinEntry(id);
        if (entry && entry->settable) return Variable_SetBuiltin(object, id, arrayIndex, value);
        Error_Report("unable to set built in variable %s\n", Variable_GetBuiltinName(id));
        return false;
    }
    if (arrayIndex == ARRAY_INDEX_NONE && !object->m_yyvars && !value->HoldsReference())
    {
        // A value without a reference over an own member without one (no array, property or struct): a plain copy.
        RValue* own = object->FindMember(id);
        // With no reference on either side there is nothing to release and nothing for the
        // collector to learn, so the owner scope can be skipped. An unset member takes the long
        // road, since an inherited property may have to receive the value.
        if (own && !own->Is(ValueKind::Unset) && !own->HoldsReference())
        {
            own->v64 = value->v64;
            own->flags = value->flags;
            own->kind = value->kind;
            return true;
        }
    }
    // From here a reference may be stored, so the collector is told which object owns the slot for
    // the length of the write.
    GC_OwnerScope owner(object);
    RValue* own = OwnRecord(object, id);
    // Only an inherited property takes the write. A plain inherited value is left alone and the
    // object gets its own slot, which then hides the prototype's. OwnRecord, not OwnSlot, was used
    // so that an unset record can be filled instead of searched for again.
    if ((!own || own->Is(ValueKind::Unset)) && object->m_prototype)
        if (RValue* inherited = OwnSlot(object->m_prototype, id); inherited && RValue_IsProperty(*inherited))
        {
            // The slot belongs to the prototype, but the object is passed as self, so the property
            // acts for the object written to.
            Variable_WriteSlot(inherited, value, object, arrayIndex);
            return true;
        }
    Variable_WriteSlot(own ? own : CreateOwnSlot(object, id), value, object, arrayIndex);
    return true;
}

// For a caller that already holds the object's own slot: it skips built-in dispatch and lookup but
// resets out in the same way. The slot must belong to this object, as the object is named as both
// holder and self.
bool Variable_GetOwnElement(QoObjectBase* object, RValue* own, int32_t arrayIndex, RValue* out, bool forWrite,
                            bool grow)
{
    out->Free();
    out->v64 = 0;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Unset);
    return ReadSlot(out, own, object, object, arrayIndex, forWrite, grow);
}

// The guard still has to run here, because the caller's shortcut to the slot goes round
// Variable_SetOnObject. Built-in and prototype handling are not repeated.
bool Variable_SetOwnElement(QoObjectBase* object, int32_t id, RValue* own, int32_t arrayIndex, const RValue* value)
{
    if (ManagedWriteRefused(object, id, value)) return true;
    GC_OwnerScope owner(object);
    Variable_WriteSlot(own, value, object, arrayIndex);
    return true;
}

// Gives the entry number to remember for the member, or -1 when there is nothing to remember. A
// missing member is not created.
int32_t Variable_RememberMember(QoObjectBase* object, int32_t id)
{
    // The remembered reads and writes refuse every id in the built-in range, so none is looked up.
    if (id < InstanceBuiltinCount || !object || !object->m_memberBlock) return -1;
    const RValue* own = object->FindMember(id);
    if (!own) return -1;
    const int32_t entry = object->BlockEntryOf(own);
    return entry >= 0 ? entry : object->PlaceMember(id);
}

// ---- By target number ----

bool Variable_GetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    // A flag left by an earlier quiet read must not name this read's failure.
    g_VariableNotFound = false;
    // The common read through an object (`Keeper.time_scalar`): its first live instance's own member holding a plain
    // value, copied out as the general road below copies it; everything else takes that road.
    if (target >= 0 && target < TARGET_INSTANCE_ID_BASE && arrayIndex == ARRAY_INDEX_NONE && !forWrite)
        if (const CObject* object = Object_Get(target))
            for (CInstance* first : object->familyInstances.Instances())
            {
                // Dead or deactivated instances are passed over, as on the general road.
                if (!IsLive(first)) continue;
                const RValue* own = OwnRecord(first, id);
                // Break, not continue: the first live instance decides. Trying the next one would
                // return another instance's value where the general road reads this one's
                // prototype, property or array.
                if (!own || own->Is(ValueKind::Unset) || own->HoldsReference()) break;
                *out = *own;
                g_VariableSlotOwner = nullptr;
                return true;
            }
    if (GetOnTargetUnreported(target, id, arrayIndex, out, forWrite, grow)) return true;
    // Reading from all without a room fails silently; other failures are reported.
    if (target == TARGET_ALL && !HasRoom()) return false;
    Variable_ReportReadFailure(target, id, arrayIndex);
    return false;
}

bool Variable_GetOnObjectRemembered(int32_t target, int32_t id, int32_t& entry, RValue* out)
{
    if (target >= 0 && target < TARGET_INSTANCE_ID_BASE && id >= InstanceBuiltinCount)
        if (const CObject* object = Object_Get(target))
            for (CInstance* first : object->familyInstances.Instances())
            {
                if (!IsLive(first)) continue;
                // Remembered entries refer to the member block, so an instance with a fixed array
                // goes by the general road.
                if (first->m_yyvars) break;
                const RValue* own = Variable_RememberedRecord(first, id, entry);
                if (!own || own->Is(ValueKind::Unset) || own->HoldsReference()) break;
                // Cleared only on a hit, because the fallback clears it itself.
                g_VariableNotFound = false;
                *out = *own;
                g_VariableSlotOwner = nullptr;
                return true;
            }
    return Variable_GetOnTarget(target, id, ARRAY_INDEX_NONE, out, false, false);
}

bool Variable_GetElementOnObjectRemembered(int32_t target, int32_t id, int32_t& entry, int32_t arrayIndex, RValue* out)
{
    CInstance* holder = nullptr;
    RValue* own = nullptr;
    if (target >= 0 && target < TARGET_INSTANCE_ID_BASE && id >= InstanceBuiltinCount)
        if (const CObject* object = Object_Get(target))
            for (CInstance* first : object->familyInstances.Instances())
            {
                if (!IsLive(first)) continue;
                if (first->m_yyvars) break;
                own = const_cast<RValue*>(Variable_RememberedRecord(first, id, entry));
                // References are accepted here, unlike in the plain remembered read, since the
                // slot reader handles arrays and properties. An unset or missing member leaves the
                // holder null and sends the read to the general road.
                if (own && !own->Is(ValueKind::Unset)) holder = first;
                break;
            }
    if (!holder) return Variable_GetOnTarget(target, id, arrayIndex, out, false, false);
    return Variable_GetElementOfFirst(holder, own, arrayIndex, out);
}

// Answers true whatever the slot reader says, matching ReadMember. Out is not reset first, unlike
// in Variable_GetOwnElement.
bool Variable_GetElementOfFirst(CInstance* first, RValue* own, int32_t arrayIndex, RValue* out)
{
    // The instance the object names and its own slot, as the general road finds them (it reads without growing).
    g_VariableNotFound = false;
    ReadSlot(out, own, first, first, arrayIndex, false, false);
    return true;
}

bool Variable_GetOnTargetQuiet(int32_t target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite, bool grow)
{
    g_VariableNotFound = false;
    // A missing instance is only flagged, so the caller chooses the message. For all, this takes
    // the first live instance, where Variable_GetOnTarget ends with the last one that has the
    // member.
    CInstance* instance = nullptr;
    if (target == TARGET_ALL)
        instance = FirstLiveInRoom();
    else if (target >= TARGET_INSTANCE_ID_BASE)
        instance = UsableById(target);
    else if (target >= 0)
        instance = FirstForObject(target);
    if (!instance)
    {
        g_VariableNotFound = true;
        return false;
    }
    // Goes through the full object read, so built-ins and statics are found here, which ReadMember
    // does not offer.
    return Variable_GetOnObject(instance, id, arrayIndex, out, forWrite, grow);
}

namespace
{

struct SetContext
{
    int32_t objectIndex, id, index;
    const RValue* value;
    bool matchOnly;
    // Found tells whether a matching instance was met, result what the latest write answered; a
    // pending instance that is not live sets only the first.
    bool found;
    bool result;
};

bool SetOnVisited(CInstance* instance, void* context)
{
    auto* c = static_cast<SetContext*>(context);
    if (c->matchOnly && !Instance_IsOfObject(instance, c->objectIndex)) return true;
    // A matching pending instance counts as found even when it is not live; it is then not written.
    if (c->matchOnly) c->found = true;
    if (!IsLive(instance)) return true;
    c->found = true;
    // Overwritten by each write: if two instances answer false and then true, the whole operation
    // answers true.
    c->result = Variable_SetOnObject(instance, c->id, c->index, c->value);
    return true;
}

// Leaves found and result alone, as its caller neither reports nor returns them.
bool SetMemberOnVisited(CInstance* instance, void* context)
{
    auto* c = static_cast<SetContext*>(context);
    if (c->matchOnly && !Instance_IsOfObject(instance, c->objectIndex)) return true;
    if (IsLive(instance)) WriteMember(instance, c->id, c->index, c->value);
    return true;
}

} // namespace

bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    SetContext c{target, id, arrayIndex, value, false, false, false};
    if (target == TARGET_ALL)
    {
        if (!HasRoom()) return false;
        Instance_ForEachInRoom(SetOnVisited, &c);
        if (!c.found)
        {
            Error_Report("Unable to find any instance for object index '%d'", target);
            return false;
        }
        return c.result;
    }
    if (target < 0) return false;
    if (target >= TARGET_INSTANCE_ID_BASE)
    {
        CInstance* instance = Instance_Find(target);
        if (!instance)
        {
            Error_Report("Unable to find any instance for object index '%d'", target);
            return false;
        }
        // A destroyed instance fails without a message, while an id that is not found is reported
        // above.
        if (!IsUsable(instance)) return false;
        return Variable_SetOnObject(instance, id, arrayIndex, value);
    }
    Instance_ForEachOfObject(target, SetOnVisited, &c);
    // Must be set between the walks: the object's own list needs no match, but the pending lists
    // would otherwise have other objects' instances written.
    c.matchOnly = true;
    Instance_ForEachPendingObjectChange(SetOnVisited, &c);
    Instance_ForEachPendingActivation(SetOnVisited, &c);
    // Reported only when no list had a match. If the sole match is a pending instance that is not
    // live, the answer is false with no message.
    if (!c.found)
    {
        Error_Report("Unable to find any instance for object index '%d' name '%s'", target,
                     NameOrNull(ObjectName(target)));
        return false;
    }
    return c.result;
}

// The lenient member write: a missing room or instance still answers true and reports nothing, and
// only an unknown negative target gives false. Unlike Variable_SetOnTarget it does not walk the
// activation list.
bool Variable_SetMemberOnTarget(int32_t target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    SetContext c{target, id, arrayIndex, value, false, false, false};
    if (target == TARGET_ALL)
    {
        if (HasRoom()) Instance_ForEachInRoom(SetMemberOnVisited, &c);
        return true;
    }
    if (target < 0) return false;
    if (target >= TARGET_INSTANCE_ID_BASE)
    {
        if (CInstance* instance = UsableById(target)) WriteMember(instance, id, arrayIndex, value);
        return true;
    }
    Instance_ForEachOfObject(target, SetMemberOnVisited, &c);
    c.matchOnly = true;
    Instance_ForEachPendingObjectChange(SetMemberOnVisited, &c);
    return true;
}

// ---- By target value ----

void Variable_GetOnValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, RValue* out, QoObjectBase* self,
                               QoObjectBase* other)
{
    // The result is dropped and nothing is reported; a failed read shows only as an unset out.
    if (target->Is(ValueKind::Object))
    {
        Variable_GetOnObject(target->pObj, id, arrayIndex, out, false, false);
        return;
    }
    // A target that is neither an object nor a number leaves out exactly as the caller passed it.
    if (!target->IsNumeric()) return;
    int32_t number = target->ToInt32();
    if (number == TARGET_SELF || number == TARGET_OTHER)
    {
        QoObjectBase* object = number == TARGET_SELF ? self : other;
        if (CInstance* instance = AsInstance(object))
            number = instance->m_id;
        else if (object)
        {
            // A struct self or other has no instance id: its own variables are meant.
            if (!Variable_GetOnObject(object, id, arrayIndex, out, false, false))
                Variable_ReportReadFailure(number, id, arrayIndex);
            return;
        }
    }
    if (!Variable_GetOnTargetQuiet(number, id, arrayIndex, out, false, false))
        Variable_ReportReadFailure(number, id, arrayIndex);
}

bool Variable_GetOnValueTargetReported(const RValue* target, int32_t id, int32_t arrayIndex, RValue* out, bool forWrite,
                                       bool grow)
{
    g_VariableNotFound = false;
    int32_t number;
    QoObjectBase* object;
    bool done;
    if (target->Is(ValueKind::Object))
    {
        object = target->pObj;
        CInstance* instance = AsInstance(object);
        // The number is wanted only for messages here, which name the object index; -1 marks a
        // struct.
        number = instance ? instance->m_objectIndex : -1;
        done = Variable_GetOnObject(object, id, arrayIndex, out, forWrite, grow);
    }
    else
    {
        number = target->ToInt32();
        // The current self is not read from on this road; it only supplies the pointer printed in
        // the last message.
        object = VM_CurrentSelf();
        done = GetOnTargetUnreported(number, id, arrayIndex, out, forWrite, grow);
    }
    if (done) return true;
    // Checked first because it is the more exact cause, and because the report also clears the
    // array flag, which would otherwise colour a later failure.
    if (g_ArrayOutOfRange.flag)
    {
        Variable_ReportReadFailure(number, id, arrayIndex);
    }
    else if (g_VariableNotFound)
    {
        Error_Report("Unable to find any instance for object index '%d' name '%s'", number,
                     ObjectNameForMessage(number));
    }
    else
    {
        Error_Report("Unable to get variable %s from object %p\n", VariableName(id), static_cast<void*>(object));
    }
    return false;
}

bool Variable_SetOnValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (target->Is(ValueKind::Object)) return Variable_SetOnObject(target->pObj, id, arrayIndex, value);
    if (target->IsNumeric()) return Variable_SetOnTarget(target->ToInt32(), id, arrayIndex, value);
    return false;
}

// A target that is not an object is converted to a number without a test of its kind, and the
// result of either write is dropped.
void Variable_SetMemberOnValueTarget(const RValue* target, int32_t id, int32_t arrayIndex, const RValue* value)
{
    if (target->Is(ValueKind::Object))
        Variable_SetOnObject(target->pObj, id, arrayIndex, value);
    else
        Variable_SetMemberOnTarget(target->ToInt32(), id, arrayIndex, value);
}

// ---- Helpers ----

CInstance* Instance_FindForObject(int32_t number)
{
    // A live instance in the object's own list opens this road, but a pending one is preferred
    // over it, activation before object change. That is the reverse of FirstForObject. Without a
    // live one in the list, the pending lists are not searched at all.
    if (number >= 0 && number < TARGET_INSTANCE_ID_BASE)
        if (CInstance* first = FirstLiveInObjectList(number))
        {
            if (CInstance* i = FirstLiveOf(Instance_ForEachPendingActivation, number)) return i;
            if (CInstance* i = FirstLiveOf(Instance_ForEachPendingObjectChange, number)) return i;
            return first;
        }
    // The number is then tried as an instance id with no check of its flags, so a deactivated or
    // destroyed instance can be returned.
    if (number >= 0)
        if (CInstance* instance = Instance_Find(number)) return instance;
    Error_Report("Unable to find any instance for object index '%d' name '%s'", number, NameOrNull(ObjectName(number)));
    return nullptr;
}

const char* Variable_GetTargetName(QoObjectBase* self, QoObjectBase* other, int32_t target, int32_t)
{
    QoObjectBase* object = nullptr;
    if (target == TARGET_SELF)
        object = self;
    else if (target == TARGET_OTHER)
        object = other;
    else if (target == TARGET_ALL)
        object = FirstLiveInRoom();
    else if (target == TARGET_GLOBAL)
        object = g_pGlobalObject;
    else if (target >= TARGET_INSTANCE_ID_BASE)
        object = UsableById(target);
    else if (target >= 0)
        object = FirstForObject(target);
    // The flag is only set in this function, never cleared, so a caller that relies on it must
    // clear it beforehand.
    if (!object)
    {
        g_VariableNotFound = true;
        return "<unknown_object>";
    }
    switch (object->Kind())
    {
    case ObjectKind::Instance:
        if (const char* name = ObjectName(static_cast<CInstance*>(object)->m_objectIndex)) return name;
        g_VariableNotFound = true;
        return "<unknown_object>";
    case ObjectKind::Accessor:
        return "accessor";
    case ObjectKind::Method:
        return "function";
    default:
        break;
    }
    const char* name = object->m_className;
    if (!name)
    {
        g_VariableNotFound = true;
        return "<unknown_object>";
    }
    // The lengths match the prefixes, 12 and 11 characters, and must change with them.
    // "pwl_Script_Foo" gives "Foo", a pointer into the same string rather than a copy, while
    // "___struct___42" gives plain "struct".
    if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
    if (std::strncmp(name, "pwl_Script_", 11) == 0) return name + 11;
    return name;
}

void Variable_ReportReadFailure(int32_t target, int32_t id, int32_t arrayIndex)
{
    if (g_ArrayOutOfRange.flag)
    {
        // Index and length are copied out before the clear, since the message needs them
        // afterwards.
        int32_t offending = g_ArrayOutOfRange.index;
        uint32_t length = g_ArrayOutOfRange.length;
        Array_ClearOutOfRange();
        Error_Report("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", offending, static_cast<int32_t>(length),
                     target, id, id, arrayIndex);
        return;
    }
    // This flag is left set; the next read that starts by clearing it takes it away.
    if (g_VariableNotFound)
    {
        Error_Report("Unable to find any instance for object index '%d' name '%s'", target,
                     ObjectNameForMessage(target));
        return;
    }
    // Self is printed as the running instance's id, which tells more than the target constant
    // would.
    Error_Report("Variable Get %d (%d, %d)", target == TARGET_SELF ? InterpreterSelfId() : target, id, arrayIndex);
}
