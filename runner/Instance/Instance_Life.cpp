// Instance life cycle: creation with Pre-Create and Create, destruction with Destroy and Clean Up (or deferred to a
// rollback frame), object change, copying, and the walk over the instances a target names.
#include "Instance/Instance_Main.h"
#include "Instance/Instance_Alarms.h"

#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RValue.h"
#include "Collision/Collision_Main.h"
#include "Instance/Instance_Events.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_RollbackHooks.h"
#include "Resource/Skeleton.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Collector/Object_Method.h"
#include "Variable/Variable_Access.h"

#include <vector>

namespace
{

// Binds the method to the object as its self (with the write barrier).
void BindMethod(CScriptRef* method, QoObjectBase* self)
{
    // The old value is released while its kind and payload are still in place; overwriting the
    // fields first would lose what it held.
    method->m_boundSelf.Free();
    method->m_boundSelf.v64 = 0;
    method->m_boundSelf.pObj = self;
    method->m_boundSelf.flags = 0;
    method->m_boundSelf.kind = KindWord(ValueKind::Object);
    GC_WriteBarrier(method, self);
}

// A new method object with the method's function and fields, bound to self.
CScriptRef* RebindCopy(const CScriptRef* method, QoObjectBase* self)
{
    auto* copy = new CScriptRef();
    copy->m_className = method->m_className;
    copy->m_prototype = method->m_prototype;
    if (copy->m_prototype) GC_WriteBarrier(copy, copy->m_prototype);
    // Only the constructor bit is taken over. The other flag bits describe the original object, so
    // the copy keeps those its own construction gave it.
    copy->m_flags |= method->m_flags & OBJECT_FLAG_CONSTRUCTOR;
    copy->m_script = method->m_script;
    copy->m_native = method->m_native;
    copy->m_compiled = method->m_compiled;
    copy->m_captured = method->m_captured;
    // The captured value, the prototype and the static struct are shared with the original, not
    // cloned. Each gets its own write barrier because the new object now refers to it as well.
    if (copy->m_captured.Is(ValueKind::Object) && copy->m_captured.pObj) GC_WriteBarrier(copy, copy->m_captured.pObj);
    copy->m_staticStruct = method->m_staticStruct;
    if (copy->m_staticStruct) GC_WriteBarrier(copy, copy->m_staticStruct);
    copy->m_hasInstance = method->m_hasInstance;
    copy->m_construct = method->m_construct;
    copy->m_name = method->m_name;
    BindMethod(copy, self);
    return copy;
}

// Steps 4 to 7 of both creation forms.
void FinishCreation(CInstance* instance, QoObjectBase* sequenceOwner, QoObjectBase* variables)
{
    // The sequence flags and owner are set before the first event, so Pre-Create and Create
    // handlers can already see them.
    if (sequenceOwner)
    {
        instance->m_instanceFlags |=
            INSTANCE_FLAG_SEQUENCE_MADE | INSTANCE_FLAG_IN_SEQUENCE | INSTANCE_FLAG_SEQUENCE_MADE_2;
        instance->m_pSequenceInstance = sequenceOwner;
        GC_WriteBarrier(instance, sequenceOwner);
    }
    PerformEventForInstance(instance, instance, EVENT_PRE_CREATE, 0);
    // The struct is written between the two events, so its values replace those set in Pre-Create
    // and are there for Create to read. If Pre-Create sets a variable to 10 and the struct holds
    // 50 for it, Create starts with 50.
    Instance_CopyStructVariables(instance, variables);
    PerformEventForInstance(instance, instance, EVENT_CREATE, 0);
    // Set last, so code that runs inside either event can still tell that creation has not
    // finished.
    instance->m_instanceFlags |= INSTANCE_FLAG_CREATED;
}

bool ObjectExists(int32_t objectIndex)
{
    return Object_Exists(objectIndex);
}

CInstance* AsInstance(QoObjectBase* object)
{
    return object && object->m_kind == ObjectKind::Instance ? static_cast<CInstance*>(object) : nullptr;
}

bool ObjectIsManaged(const CInstance* instance)
{
    return instance->m_pObject && (instance->m_pObject->flags & OBJECT_FLAG_MANAGED);
}

// The path for a destroy without its Destroy event; Clean Up still runs. Nothing is freed or
// unlinked here: the instance is flagged and counted, and stays in its lists for the room's later
// pass.
void CleanUpAndMark(CInstance* instance)
{
    PerformEventForInstance(instance, instance, EVENT_CLEAN_UP, 0);
    instance->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    ++Instance_DestroyedCount;
}

} // namespace

void Instance_CopyStructVariables(CInstance* instance, QoObjectBase* variables)
{
    if (!instance || !variables) return;
    for (int32_t k = 0;; ++k)
    {
        // Re-read every time: a setter run by a write may grow the struct's map.
        MemberMap* map = variables->Members();
        if (!map || k >= map->m_curSize) break;
        const MemberMap::Element& e = map->m_elements[k];
        // k counts slots of the hash table, not variables, and unused slots are passed over. A
        // table of 8 slots with 3 variables takes 8 rounds and makes at most 3 writes.
        if (!e.hash || !e.value) continue;
        // The key and the value are copied out before the write. A setter may grow the struct's
        // map, and e would then refer to the old table.
        const int32_t id = e.key;
        const RValue value = *e.value;
        if (!Variable_SetOnObject(instance, id, ARRAY_INDEX_NONE, &value)) continue;
        // The member is looked up in the instance after the write, because that slot is the one to
        // replace. If the write left no member under this id, or one that is not callable, there
        // is nothing to bind again.
        RValue* stored = instance->FindMember(id);
        if (!stored || !stored->Is(ValueKind::Object) || !stored->pObj || !stored->pObj->IsCallable()) continue;
        auto* method = static_cast<CScriptRef*>(stored->pObj);
        // Only a method bound to this very struct is bound anew. One bound to another object, or
        // to none, stays stored as it was written.
        if (!method->m_boundSelf.Is(ValueKind::Object) || method->m_boundSelf.pObj != variables) continue;
        // The copy must be made before the slot is freed, because it is read from the method that
        // the slot holds.
        CScriptRef* copy = RebindCopy(method, instance);
        stored->Free();
        stored->v64 = 0;
        stored->pObj = copy;
        stored->flags = 0;
        stored->kind = KindWord(ValueKind::Object);
        GC_WriteBarrier(instance, copy);
        BindMethod(method, instance);
    }
}

void Instance_MakeReference(RValue& out, int32_t id)
{
    out.Free();
    // The id fills the low 32 bits under the bit pattern of a quiet NaN, so the payload read as a
    // double is not a number. Id 100001 (0x186A1) gives 0x7FF80000000186A1. The cast to uint32_t
    // keeps a negative id from spreading its sign into the upper half: -1 gives
    // 0x7FF80000FFFFFFFF.
    out.v64 = int64_t(uint64_t(uint32_t(id)) | 0x7FF8000000000000ull);
    out.flags = 0;
    out.kind = KindWord(ValueKind::Ref);
}

bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex)
{
    if (!instance) return false;
    // While an object change is pending, the index and the object pointer are already the new
    // ones, so the answer is for the new object even though the old object's lists still hold the
    // instance.
    if (instance->m_objectIndex == objectIndex) return true;
    return instance->m_pObject && instance->m_pObject->HasAncestor(objectIndex);
}

// ---- Targets ----

void Instance_ForEachOfTarget(int32_t target, QoObjectBase* self, QoObjectBase* other,
                              void (*visit)(CInstance* instance, void* user), void* user)
{
    // A snapshot first: the visits may create, destroy or change instances. It lives on the stack while it is small.
    constexpr size_t kLocal = 32;
    CInstance* local[kLocal];
    size_t count = 0;
    std::vector<CInstance*> spilled;
    auto add = [&](CInstance* i)
    {
        if (count < kLocal)
            local[count] = i;
        else
        {
            // The 33rd instance moves the walk to the vector: the 32 local entries are copied
            // first, then it is appended, so the order is kept. From then on local is no longer
            // read.
            if (spilled.empty()) spilled.assign(local, local + kLocal);
            spilled.push_back(i);
        }
        ++count;
    };
    if (target == -1 || target == -2)
    {
        if (CInstance* i = AsInstance(target == -1 ? self : other)) add(i);
    }
    else if (target == -3)
    {
        if (Room_Current)
            for (CInstance* i = Room_Current->activeInstances.first; i; i = i->m_pNext)
                add(i);
    }
    else if (target >= INSTANCE_ID_FIRST)
    {
        if (CInstance* i = Instance_Find(target)) add(i);
    }
    else if (target >= 0)
    {
        // Targets below -3 match no branch, so count stays 0 and nothing is visited. An unknown
        // object index ends the same way.
        if (CObject* o = Object_Get(target))
            for (CInstance* i : o->familyInstances.Instances())
                add(i);
    }
    CInstance* const* found = count <= kLocal ? local : spilled.data();
    for (size_t k = 0; k < count; ++k)
        visit(found[k], user);
}

// ---- Creation ----

CInstance* Instance_CreateDepth(int32_t objectIndex, float x, float y, int32_t depth, QoObjectBase* sequenceOwner,
                                QoObjectBase* variables)
{
    if (!Room_Current) return nullptr;
    if (!ObjectExists(objectIndex))
    {
        Error_Report("Creating instance for non-existing object: %d", objectIndex);
        return nullptr;
    }
    CInstance* instance = Room_Current->CreateInstanceAtDepth(x, y, depth, objectIndex);
    FinishCreation(instance, sequenceOwner, variables);
    return instance;
}

CInstance* Instance_CreateLayer(int32_t objectIndex, float x, float y, int32_t layerId, QoObjectBase* sequenceOwner,
                                QoObjectBase* variables)
{
    if (!Room_Current) return nullptr;
    if (!ObjectExists(objectIndex))
    {
        Error_Report("Creating instance for non-existing object: %d", objectIndex);
        return nullptr;
    }
    // The object is tested before the layer, so when both are missing only the object is reported.
    CLayer* layer = Layer_FindById(Room_Current, layerId);
    if (!layer)
    {
        g_MainConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    CInstance* instance = Room_Current->CreateInstanceOnLayer(x, y, layer, objectIndex);
    // A null from the room is handed back without running any event.
    if (instance) FinishCreation(instance, sequenceOwner, variables);
    return instance;
}

CInstance* Instance_CreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName,
                                      QoObjectBase* sequenceOwner, QoObjectBase* variables)
{
    if (!Room_Current) return nullptr;
    if (!ObjectExists(objectIndex))
    {
        Error_Report("Creating instance for non-existing object: %d", objectIndex);
        return nullptr;
    }
    CLayer* layer = Layer_FindByName(Room_Current, layerName);
    if (!layer)
    {
        // A null name is replaced by an empty string, because a null pointer for %s is undefined
        // behaviour.
        Error_Report("instance_create_layer :: specified layer \"%s\" does not exist", layerName ? layerName : "");
        return nullptr;
    }
    CInstance* instance = Room_Current->CreateInstanceOnLayer(x, y, layer, objectIndex);
    if (instance) FinishCreation(instance, sequenceOwner, variables);
    return instance;
}

void Instance_Copy(QoObjectBase* self, bool performEvents, RValue& result)
{
    if (!Room_Current)
    {
        result.Free();
        result = RValue(-1.0);
        return;
    }
    CInstance* source = AsInstance(self);
    // In this case result is left as the caller passed it, unlike the case without a room, which
    // writes -1.
    if (!source)
    {
        Error_Report("instance_copy : source is not an instance");
        return;
    }
    // Instance_LastId holds the last id given out, so it is raised before use: at 100005 the copy
    // becomes 100006.
    auto* copy = new (InstanceMemberRoom{source->m_objectIndex})
        CInstance(source->m_x, source->m_y, ++Instance_LastId, source->m_objectIndex, true);
    // CopyFrom also copies the source's id, so the new one is kept aside and put back before the
    // room receives the copy. Otherwise two instances would carry the same id.
    const int32_t id = copy->m_id;
    copy->CopyFrom(source, true);
    copy->m_id = id;
    // The flags came over from the source, but its place on a layer did not. The bit is cleared
    // before AddInstance, so the copy does not claim a place it has not been given.
    copy->m_instanceFlags &= ~INSTANCE_FLAG_ON_LAYER;
    Room_Current->AddInstance(copy);
    // Without events the copy keeps the source's INSTANCE_FLAG_CREATED bit, which CopyFrom brought
    // along.
    if (performEvents)
    {
        PerformEventForInstance(copy, copy, EVENT_PRE_CREATE, 0);
        PerformEventForInstance(copy, copy, EVENT_CREATE, 0);
        copy->m_instanceFlags |= INSTANCE_FLAG_CREATED;
    }
    Instance_MakeReference(result, id);
}

void CInstance::CopyFrom(const CInstance* source, bool registerWithObject)
{
    if (!source || source == this) return;
    // Must come before m_pObject is overwritten below, since the lists to leave belong to the
    // present object. Joining the new object's lists waits until the pointer is set. With
    // registerWithObject false the instance leaves its lists and joins none.
    LeaveObjectLists();
    m_rememberedFrameCount = -1.0f;
    m_id = source->m_id;
    m_spriteIndex = source->m_spriteIndex;
    m_sequencePosition = source->m_sequencePosition;
    m_sequencePositionPrevious = source->m_sequencePositionPrevious;
    m_sequenceDirection = source->m_sequenceDirection;
    m_imageIndex = source->m_imageIndex;
    m_imageSpeed = source->m_imageSpeed;
    m_imageXScale = source->m_imageXScale;
    m_imageYScale = source->m_imageYScale;
    m_imageAngle = source->m_imageAngle;
    m_imageAlpha = source->m_imageAlpha;
    m_imageBlend = source->m_imageBlend;
    m_maskIndex = source->m_maskIndex;
    m_depth = source->m_depth;
    m_x = source->m_x;
    m_y = source->m_y;
    m_xstart = source->m_xstart;
    m_ystart = source->m_ystart;
    m_xprevious = source->m_xprevious;
    m_yprevious = source->m_yprevious;
    StoreDirection(source->Direction());
    m_speed = source->m_speed;
    m_friction = source->m_friction;
    m_gravityDirection = source->m_gravityDirection;
    m_gravity = source->m_gravity;
    m_hspeed = source->m_hspeed;
    m_vspeed = source->m_vspeed;
    // A box that is out of date in the source is just as out of date here, so the stale flag and
    // the collision mark go with the copied numbers.
    if (source->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE)
    {
        m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
        MarkCollisionDirty();
    }
    m_bboxLeft = source->m_bboxLeft;
    m_bboxTop = source->m_bboxTop;
    m_bboxRight = source->m_bboxRight;
    m_bboxBottom = source->m_bboxBottom;
    m_objectIndex = source->m_objectIndex;
    m_pObject = source->m_pObject;
    if (registerWithObject && m_pObject) JoinObjectLists(m_pObject);
    for (int32_t i = 0; i < INSTANCE_ALARM_COUNT; ++i)
        m_alarms[i] = source->m_alarms[i];
    // Comes after the loop, so that the alarms are noted with their new values.
    ArmedAlarms_Note(this);
    if (MemberMap* map = source->Members())
    {
        // The copied values may hold arrays or structs, so this instance is made the collector's
        // current owner while they are stored. The push and the pop must stay paired.
        GC_PushCurrentOwner(this);
        for (int32_t i = 0; i < map->m_curSize; ++i)
        {
            const MemberMap::Element& e = map->m_elements[i];
            // Existing members are overwritten and absent ones added; members that only this
            // instance has are kept.
            if (e.hash && e.value) *FindOrCreateMember(e.key) = *e.value;
        }
        GC_PopCurrentOwner();
    }
    // The whole flag word is replaced, including bits set earlier in this method. A caller that
    // needs a bit to differ from the source must change it after the call, as Instance_Copy does.
    m_instanceFlags = source->m_instanceFlags;
    // If the source has no such state, this instance's own path and timeline values are left
    // alone.
    if (const InstancePathTimelineState* p = source->m_pPathState.get())
    {
        SetPathIndex(p->pathIndex);
        SetPathPosition(p->pathPosition);
        SetPathSpeed(p->pathSpeed);
        SetPathScale(p->pathScale);
        SetPathOrientation(p->pathOrientation);
        SetPathEndAction(p->pathEndAction);
        SetPathPositionPrevious(p->pathPositionPrevious);
        SetTimelineIndex(p->timeline.index);
        SetTimelinePositionPrevious(p->timeline.previous);
        SetTimelinePosition(p->timeline.position);
        SetTimelineSpeed(p->timeline.speed);
    }
    if (source->m_pSkeleton)
    {
        // Each instance owns its skeleton, so a new one is built on the same sprite and filled
        // from the source; sharing the pointer would delete it twice. Deleting a null m_pSkeleton
        // does nothing.
        delete m_pSkeleton;
        m_pSkeleton = new CSkeletonInstance(source->m_pSkeleton->Sprite());
        m_pSkeleton->CopyFrom(*source->m_pSkeleton);
    }
    m_layerId = source->m_layerId;
}

// ---- Destruction ----

void CInstance::Destroy(QoObjectBase* object)
{
    CInstance* instance = AsInstance(object);
    if (!instance)
    {
        Error_Report("not an instance");
        return;
    }
    // A Destroy or Clean Up handler may destroy its own instance again. The flag is set before the
    // first event, so that inner call returns here instead of recursing, and so does any later
    // call while the bit stays set.
    if (instance->m_instanceFlags & INSTANCE_FLAG_DESTROYING) return;
    instance->m_instanceFlags |= INSTANCE_FLAG_DESTROYING;
    PerformEventForInstance(instance, instance, EVENT_DESTROY, 0);
    PerformEventForInstance(instance, instance, EVENT_CLEAN_UP, 0);
    instance->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
    ++Instance_DestroyedCount;
    // Read after the events, since a handler may have changed the deactivated bit. It decides
    // which of the two cached lists is marked for rebuilding.
    if (instance->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED)
        Instance_MarkDeactivatedListStale();
    else
        Instance_MarkActiveListStale();
}

namespace
{

struct DestroyTargetArgs
{
    bool performDestroyEvent;
    bool immediate;
};

void DestroyOne(CInstance* instance, void* user)
{
    const auto& a = *static_cast<const DestroyTargetArgs*>(user);
    if (ObjectIsManaged(instance) && Rollback_GuardRaised())
        Error_Report("Unable to destroy managed object during draw or destroy event and before the rollback start "
                     "event.");
    // The targets come from a snapshot, so an earlier visit may already have destroyed this one;
    // the test keeps its events from running twice. Deactivated instances are passed over as well.
    if (instance->m_instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED)) return;
    if (!a.immediate && (instance->m_instanceFlags & INSTANCE_FLAG_MANAGED) && Rollback_Mode())
    {
        // A second request while the first is waiting changes nothing: the count stays one per
        // instance, and the first request's frame and choice of event stand.
        if (instance->m_instanceFlags & INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK) return;
        instance->m_instanceFlags |= INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
        ++Instance_DeferredDestroyCount;
        instance->m_rollbackDestroyFrame = Rollback_GetFrame();
        // No event runs now. The caller's choice is kept as a flag bit, because args is gone by
        // the time the deferred destroy is carried out.
        if (a.performDestroyEvent)
            instance->m_instanceFlags |= INSTANCE_FLAG_ROLLBACK_DESTROY_EVENT;
        else
            instance->m_instanceFlags &= ~INSTANCE_FLAG_ROLLBACK_DESTROY_EVENT;
        return;
    }
    if (a.performDestroyEvent)
        CInstance::Destroy(instance);
    else
        CleanUpAndMark(instance);
}

} // namespace

void Instance_DestroyTarget(QoObjectBase* self, QoObjectBase* other, int32_t target, bool performDestroyEvent,
                            bool immediate)
{
    DestroyTargetArgs args{performDestroyEvent, immediate};
    Instance_ForEachOfTarget(target, self, other, &DestroyOne, &args);
}

void Instance_DestroyAtPosition(float x, float y)
{
    if (!Room_Current) return;
    // Walks the room's list itself, not a snapshot, and calls CInstance::Destroy directly, so the
    // deferral to a rollback frame in DestroyOne does not apply here.
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (i->CollisionPoint(x, y, true)) CInstance::Destroy(i);
        i = next;
    }
}

// ---- Object change ----

void CInstance::ChangeObject(QoObjectBase* object, int32_t objectIndex, bool performEvents)
{
    if (!ObjectExists(objectIndex))
    {
        Error_Report("Asking to change into non-existing object: %d", objectIndex);
        return;
    }
    CInstance* instance = AsInstance(object);
    if (!instance)
    {
        Error_Report("not an instance");
        return;
    }
    // m_objectIndex changes as soon as a change is requested, so asking again for the same object
    // before the pending pass also ends here, without events.
    if (instance->m_objectIndex == objectIndex) return;
    // An instance that changes object during its own destruction does not get Destroy and Clean Up
    // a second time; Pre-Create and Create of the new object still run.
    if (performEvents && !(instance->m_instanceFlags & INSTANCE_FLAG_DESTROYING))
    {
        PerformEventForInstance(instance, instance, EVENT_DESTROY, 0);
        PerformEventForInstance(instance, instance, EVENT_CLEAN_UP, 0);
    }
    // The switch sits between the two pairs of events: Destroy and Clean Up run as the old object,
    // Pre-Create and Create as the new one. The instance is not marked destroyed and keeps its id
    // and variables.
    instance->SetObjectDeferred(objectIndex);
    if (performEvents)
    {
        PerformEventForInstance(instance, instance, EVENT_PRE_CREATE, 0);
        PerformEventForInstance(instance, instance, EVENT_CREATE, 0);
    }
}

void Instance_Change(QoObjectBase* self, int32_t objectIndex, bool performEvents)
{
    CInstance* instance = AsInstance(self);
    if (instance && ObjectIsManaged(instance) && Rollback_GuardRaised())
        Error_Report("Unable to change managed object: %s", Script_LastError().c_str());
    CInstance::ChangeObject(self, objectIndex, performEvents);
}

void Instance_ChangeAtPosition(float x, float y, int32_t objectIndex, bool performEvents)
{
    if (!Room_Current) return;
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (i->CollisionPoint(x, y, true)) CInstance::ChangeObject(i, objectIndex, performEvents);
        i = next;
    }
}

void CInstance::SetObjectDeferred(int32_t objectIndex)
{
    g_PendingObjectChange.AddUnique(this);
    m_instanceFlags |= INSTANCE_FLAG_OBJECT_CHANGE_PENDING;
    // Only the first change before a pass records the previous object. Going from A to B to C
    // leaves A here, and A's lists are the ones that still hold the instance.
    if (!m_pPreviousObject) m_pPreviousObject = m_pObject;
    m_objectIndex = objectIndex;
    m_pObject = Object_Get(objectIndex);
    CObject* object = m_pObject;
    // With an unknown index the change stays queued and m_pObject is null; ApplyObjectChange then
    // takes the instance out of its old lists and joins none.
    if (!object) return;
    m_maskIndex = object->mask;
    // With room layers the instance keeps its depth. Without them it takes the object's depth and
    // is queued further down to be filed again.
    if (!g_RoomLayersEnabled) m_depth = static_cast<float>(object->depth);
    SetSolid(object->IsSolid());
    m_instanceFlags =
        object->IsVisible() ? m_instanceFlags | INSTANCE_FLAG_VISIBLE : m_instanceFlags & ~INSTANCE_FLAG_VISIBLE;
    m_instanceFlags = object->IsPersistent() ? m_instanceFlags | INSTANCE_FLAG_PERSISTENT
                                             : m_instanceFlags & ~INSTANCE_FLAG_PERSISTENT;
    SetSpriteIndex(object->sprite);
    if (!g_RoomLayersEnabled) g_PendingDepthChange.AddUnique(this);
    RecreatePhysicsBody(this, Room_Current);
    m_instanceFlags |= INSTANCE_FLAG_BBOX_STALE;
    MarkCollisionDirty();
}

void CInstance::ApplyObjectChange()
{
    // The lists that hold the instance are those of the object it was filed under (the previous object).
    LeaveObjectLists();
    m_pPreviousObject = nullptr;
    // An instance in the deactivated list stays out of the object's lists, so walks over the
    // object's instances do not meet it.
    if (m_pObject && !(m_instanceFlags & INSTANCE_FLAG_IN_DEACTIVATED_LIST)) JoinObjectLists(m_pObject);
    if ((m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) || !Room_Current) return;
    // Only an instance in the current room's active list is filed again. It is unlinked first
    // because its depth may have changed and the list is ordered by depth.
    if (m_pRoomList != &Room_Current->activeInstances) return;
    RoomList_Unlink(this);
    Room_Current->InsertActiveByDepth(this);
}

// ---- Leaving the runner ----

void CInstance::UnlinkFromRunner()
{
    // Taken off the pending lists too, so that a later pass does not work on an instance that has
    // left. Nothing is freed here.
    Run_RemoveFromPending(this);
    Collision_RemoveInstance(this);
    LeaveObjectLists();
}
