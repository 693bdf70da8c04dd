// Room instance lists: filing by depth, creating and adding instances, moving them between the active and
// deactivated lists, removing destroyed ones, releasing them, and the instance part of filling a room.
#include "Room/Room_Class.h"
#include "Room/Room_DepthIndex.h"

#include "Value/Value_Error.h"
#include "VM/VM_RunCode.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collision/Collision_Main.h"
#include "Instance/Instance_Events.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_RollbackHooks.h"
#include "Object/Object_Main.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "VM/VM_EventContext.h"

#include <algorithm>
#include <cmath>

// Keeps each room's instances on two intrusive doubly linked lists, active and deactivated, whose
// links sit in the instance, so it can be on one list at a time. The active list is ordered by
// rising sort depth, with an index from each depth to the last instance filed at it, so filing
// looks up its place instead of walking the list. Creation files an instance and registers its id;
// removal goes through TakeOut and then the unlink. Activation and destruction are marked by flags
// first, and a later pass over the lists acts on them.
std::vector<PersistentInstanceEntry> PersistentInstanceList;

// ---- List links ----

uint64_t g_RoomListEdits = 0;

void RoomList_Append(RoomInstanceList& list, CInstance* instance)
{
    RoomList_InsertAfter(list, list.last, instance);
}

// A null `after` means the front. The instance must be on no list, because its old links are
// overwritten without repair, and the depth index is left for the caller to update.
void RoomList_InsertAfter(RoomInstanceList& list, CInstance* after, CInstance* instance)
{
    instance->m_pPrev = after;
    // Must be read before `after` is relinked. Putting B between A and C sets B's links to A and C
    // first, then C's back link and A's forward link to B.
    instance->m_pNext = after ? after->m_pNext : list.first;
    (instance->m_pNext ? instance->m_pNext->m_pPrev : list.last) = instance;
    (after ? after->m_pNext : list.first) = instance;
    instance->m_pRoomList = &list;
    ++list.count;
    ++g_RoomListEdits;
}

// Returns false for null or for an instance on no list, so a second call changes nothing.
bool RoomList_Unlink(CInstance* instance)
{
    RoomInstanceList* list = instance ? instance->m_pRoomList : nullptr;
    if (!list) return false;
    if (list->depthIndex)
    {
        // The depth it was filed under, not m_depth, which may have changed since and would then
        // look up the wrong index entry.
        const float depth = instance->m_sortDepth;
        auto it = !std::isnan(depth) ? list->depthIndex->last.find(depth) : list->depthIndex->last.end();
        if (it != list->depthIndex->last.end() && it->second == instance)
        {
            CInstance* before = instance->m_pPrev;
            // Equal depths stand next to each other, so the neighbour before can take over the
            // entry. With A, B, C at depth 100 the index holds C: removing A leaves it alone,
            // removing C makes it B, and removing the last one erases it. This has to happen
            // before the links are cleared.
            if (before && before->m_sortDepth == depth)
                it->second = before;
            else
                list->depthIndex->last.erase(it);
        }
    }
    (instance->m_pPrev ? instance->m_pPrev->m_pNext : list->first) = instance->m_pNext;
    (instance->m_pNext ? instance->m_pNext->m_pPrev : list->last) = instance->m_pPrev;
    // Loops that unlink as they walk must save m_pNext beforehand, as it is null from here on.
    instance->m_pNext = instance->m_pPrev = nullptr;
    instance->m_pRoomList = nullptr;
    --list->count;
    ++g_RoomListEdits;
    return true;
}

namespace
{

// Object tree flag: an object that neither takes part in collision events nor keeps its instances in the index
// keeps them there when an ancestor does.
void UpdateObjectTreeFlag(CInstance* instance)
{
    CObject* object = instance->m_pObject;
    constexpr uint32_t kTreeFlags = OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE;
    // The flag is stored on the shared object, so once an ancestor has supplied it, later
    // instances of that object stop here without walking the parents.
    if (!object || (object->flags & kTreeFlags)) return;
    for (CObject* a = object->parent; a; a = a->parent)
        if (a->flags & kTreeFlags)
        {
            object->flags |= OBJECT_FLAG_KEPT_IN_TREE;
            return;
        }
}

void CheckManagedCreation(const CInstance* instance)
{
    if ((instance->m_instanceFlags & INSTANCE_FLAG_MANAGED) && Rollback_GuardRaised())
        Error_Report("Unable to create managed object during draw or destroy event and before the rollback start "
                     "event. %s",
                     Rollback_GuardReason());
}

// The part shared by both create methods. The caller still has to put the instance on a layer,
// update the object's tree flag and add it to collision.
CInstance* NewRoomInstance(CRoom* room, float x, float y, float depth, int32_t objectIndex)
{
    auto* instance = new (InstanceMemberRoom{objectIndex}) CInstance(x, y, ++Instance_LastId, objectIndex, true);
    CheckManagedCreation(instance);
    // Has to precede InsertActiveByDepth, which files by m_depth.
    instance->m_depth = depth;
    CInstance::CreatePhysicsBody(instance, room);
    GC_AddToCurrentContainer(instance);
    room->InsertActiveByDepth(instance);
    instance->AddToIdMap();
    return instance;
}

// What every removal from a room does before the instance is unlinked from its list.
void TakeOut(CRoom* room, CInstance* instance, bool leaveContainer)
{
    room->RemoveInstanceFromLayer(instance);
    instance->RemoveFromIdMap();
    instance->UnlinkFromRunner();
    // DetachInstance passes false so that the instance stays in its collector container after
    // leaving the room.
    if (leaveContainer) GC_RemoveFromCurrentContainer(instance);
}

} // namespace

// ---- Filing and creating ----

void CRoom::InsertActiveByDepth(CInstance* instance)
{
    // The last instance whose sort depth is <= the depth is the last one at the greatest indexed depth <= it. NaN
    // compares with nothing: a NaN depth is filed first and is never indexed.
    const float depth = instance->m_depth;
    instance->m_sortDepth = depth;
    if (std::isnan(depth))
    {
        // A finite depth smaller than all indexed ones is also put at the front, so it can later
        // stand ahead of a NaN instance; the order holds only among the depths that are not NaN.
        RoomList_InsertAfter(activeInstances, nullptr, instance);
        return;
    }
    auto& last = m_depthIndex->last;
    // With entries 0:A and 100:C, depth 50 finds 100 here, steps back to A, is linked after A and
    // gets its own entry. Depth 100 finds the end, steps back to C, is linked after C and replaces
    // it in the entry.
    auto above = last.upper_bound(depth);
    // Also true for an empty index, so the std::prev below always has an entry to step back to.
    if (above == last.begin())
    {
        RoomList_InsertAfter(activeInstances, nullptr, instance);
        last.emplace_hint(above, depth, instance);
        return;
    }
    auto at = std::prev(above);
    RoomList_InsertAfter(activeInstances, at->second, instance);
    // The newest instance becomes the last at its depth, so instances of equal depth stay in the
    // order they were filed.
    if (at->first == depth)
        at->second = instance;
    else
        last.emplace_hint(above, depth, instance);
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int32_t depth, int32_t objectIndex)
{
    // A float holds whole numbers exactly only up to 16777216; a depth of 16777217 is filed as
    // 16777216.
    CInstance* instance = NewRoomInstance(this, x, y, static_cast<float>(depth), objectIndex);
    Layer_PlaceInstance(this, instance);
    UpdateObjectTreeFlag(instance);
    Collision_AddInstance(instance);
    return instance;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex)
{
    // Returns before an id is taken, so a null layer uses up none; callers must expect a null
    // result.
    if (!layer) return nullptr;
    CInstance* instance = NewRoomInstance(this, x, y, static_cast<float>(layer->depth), objectIndex);
    Layer_AddInstance(this, layer, instance);
    UpdateObjectTreeFlag(instance);
    Collision_AddInstance(instance);
    return instance;
}

// Takes an instance that already exists, with its own id and m_depth, and makes no physics body.
// It must be off every list first, since filing overwrites its links.
void CRoom::AddInstance(CInstance* instance)
{
    if (!instance) return;
    GC_AddToCurrentContainer(instance);
    InsertActiveByDepth(instance);
    instance->AddToIdMap();
    Layer_PlaceInstance(this, instance);
    UpdateObjectTreeFlag(instance);
    Collision_AddInstance(instance);
}

// ---- Taking instances out ----

void CRoom::DeleteInstance(CInstance* instance, bool leaveContainer)
{
    if (!instance) return;
    TakeOut(this, instance, leaveContainer);
    UnlinkFromList(instance);
}

void CRoom::DetachInstance(CInstance* instance)
{
    if (!instance) return;
    // Held across the removal so that the instance comes out with the same object, whatever the
    // removal steps do to the pointer.
    CObject* object = instance->m_pObject;
    DeleteInstance(instance, false);
    instance->m_pObject = object;
}

// Leaves only the container and the list. The id map and the layer keep the instance, unlike with
// DeleteInstance.
void CRoom::UnlinkInstance(CInstance* instance)
{
    if (!instance) return;
    if (instance->m_pRoomList == &deactivatedInstances || instance->m_pRoomList == &activeInstances)
    {
        GC_RemoveFromCurrentContainer(instance);
        RoomList_Unlink(instance);
    }
}

bool CRoom::UnlinkFromList(CInstance* instance)
{
    // Membership is tested by list address, so an instance filed in another room is refused, not
    // pulled out of that room's list.
    if (!instance || (instance->m_pRoomList != &activeInstances && instance->m_pRoomList != &deactivatedInstances))
        return false;
    return RoomList_Unlink(instance);
}

// Kept in order of arrival, not by depth. The instance must already be unlinked.
void CRoom::AppendDeactivated(CInstance* instance)
{
    RoomList_Append(deactivatedInstances, instance);
    instance->m_instanceFlags |= INSTANCE_FLAG_IN_DEACTIVATED_LIST;
}

// ---- Activation ----

void CRoom::ActivateInstances()
{
    // Brings both lists into line with the deactivated flag. This pass moves only instances
    // without the flag and the second only those with it, so one moved here is not moved straight
    // back.
    for (CInstance* i = deactivatedInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (!(i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED))
        {
            RoomList_Unlink(i);
            // Files by the current m_depth, so a depth changed while the instance was deactivated
            // takes effect now.
            InsertActiveByDepth(i);
            i->m_instanceFlags &= ~INSTANCE_FLAG_IN_DEACTIVATED_LIST;
            i->JoinObjectLists(i->m_pObject);
            Layer_RefileInstanceElement(this, i);
        }
        i = next;
    }
    for (CInstance* i = activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED)
        {
            RoomList_Unlink(i);
            AppendDeactivated(i);
            i->LeaveObjectLists();
            Layer_RefileInstanceElement(this, i);
        }
        i = next;
    }
}

// ---- Destroyed instances ----

void CRoom::RemoveDestroyedInstances(bool flushRollback)
{
    // The test below is strict. At frame 120 with sync frame 115, an instance marked at frame 117
    // is taken when flushing (117 < 121) but otherwise waits (117 is not below 115).
    const int64_t limit = flushRollback ? Rollback_GetFrame() + 1 : Rollback_GetSyncFrame();
    if (Instance_DeferredDestroyCount > 0)
        for (CInstance* i = activeInstances.first; i;)
        {
            CInstance* next = i->m_pNext;
            // The pending flag is not cleared here, so the destroyed test is what keeps an
            // instance from being handled and counted down twice.
            if ((i->m_instanceFlags & INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK) && i->m_rollbackDestroyFrame < limit &&
                !(i->m_instanceFlags & INSTANCE_FLAG_DESTROYED))
            {
                if (i->m_instanceFlags & INSTANCE_FLAG_ROLLBACK_DESTROY_EVENT)
                    CInstance::Destroy(i);
                else
                {
                    PerformEventForInstance(i, i, EVENT_CLEAN_UP, 0);
                    // This branch does not go through Destroy, so it sets the mark and raises the
                    // count itself; the sweep below depends on both.
                    i->m_instanceFlags |= INSTANCE_FLAG_DESTROYED;
                    ++Instance_DestroyedCount;
                }
                --Instance_DeferredDestroyCount;
            }
            i = next;
        }

    // Unlinking many instances one by one from the index costs more than building it again.
    const bool dropTree = Instance_DestroyedCount > 250;
    // Decided once, before the sweep lowers the count, so that the drop here and the rebuild at
    // the end always pair up. Exactly 250 destroyed instances are still removed one by one.
    if (dropTree) Collision_DeleteTree();

    auto sweep = [&](RoomInstanceList& list)
    {
        for (CInstance* i = list.first; i;)
        {
            CInstance* next = i->m_pNext;
            if (i->m_instanceFlags & INSTANCE_FLAG_DESTROYED)
            {
                // Taking the instance out may free nothing, but it may unlink the next one if that one was pending
                // activation; the next link is read again when that happened.
                g_PendingDepthChange.Remove(i);
                TakeOut(this, i, true);
                UnlinkFromList(i);
                --Instance_DestroyedCount;
                // An instance taken off the list has lost its links, so the walk restarts at the
                // front. Survivors are merely tested again, and the removed ones are gone, so it
                // still ends.
                if (next && next->m_pRoomList != &list) next = list.first;
            }
            i = next;
        }
    };
    // Every instance marked destroyed is counted as it is marked: with none counted there is nothing to take out.
    if (Instance_DestroyedCount > 0) sweep(activeInstances);
    // The first sweep counts down what it removes: if three were counted and all three were
    // active, this list is not walked.
    if (Instance_DestroyedCount > 0) sweep(deactivatedInstances);

    if (dropTree) Collision_RebuildTree(false);
    // Drops any remainder left by a counted instance that was on neither list, which would
    // otherwise cause needless sweeps next time.
    Instance_DestroyedCount = 0;
}

// ---- Releasing ----

void CRoom::ReleaseActiveInstances()
{
    for (CInstance* i = activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        TakeOut(this, i, true);
        UnlinkFromList(i);
        g_PendingDepthChange.Remove(i);
        g_PendingObjectChange.Remove(i);
        g_PendingActivation.Remove(i);
        // Goes on from the front when the saved neighbour is null or has left the list, so the
        // loop ends only once the list is empty.
        i = next && next->m_pRoomList == &activeInstances ? next : activeInstances.first;
    }
    // The ownership value and the index pointer are carried over; the index object itself stays
    // and is only emptied, because the list keeps pointing to it.
    activeInstances = RoomInstanceList{nullptr, nullptr, 0, activeInstances.ownership, m_depthIndex.get()};
    m_depthIndex->last.clear();
}

void CRoom::ReleaseDeactivatedInstances()
{
    for (CInstance* i = deactivatedInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        TakeOut(this, i, true);
        UnlinkFromList(i);
        i = next && next->m_pRoomList == &deactivatedInstances ? next : deactivatedInstances.first;
    }
    deactivatedInstances = RoomInstanceList{nullptr, nullptr, 0, deactivatedInstances.ownership};
}

// Only runs the event and removes nothing. It covers the active persistent instances that
// Room_CleanUpInstances passes over.
void CRoom::CleanUpPersistentInstances()
{
    for (CInstance* i = activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (i->m_instanceFlags & INSTANCE_FLAG_PERSISTENT) PerformEventForInstance(i, i, EVENT_CLEAN_UP, 0);
        i = next;
    }
}

// ---- Filling and freeing a room (installed as room hooks) ----

namespace
{

bool CarriedOver(int32_t id)
{
    for (const PersistentInstanceEntry& e : PersistentInstanceList)
        if (e.instance && e.instance->m_id == id) return true;
    return false;
}

} // namespace

void Room_CreateEntryInstances(CRoom* room, const CRoom& source)
{
    if (!source.instanceEntries) return;
    for (const RoomInstanceEntry& e : *source.instanceEntries)
    {
        // A carried-over instance already holds this id, so building the entry again would give
        // two instances the same one.
        if (e.objectIndex < 0 || CarriedOver(e.id)) continue;
        auto* instance = new (InstanceMemberRoom{e.objectIndex})
            CInstance(static_cast<float>(e.x), static_cast<float>(e.y), e.id, e.objectIndex, true);
        instance->m_pCreationCode = e.creationCode >= 0 ? Code_GetRoomInstanceCode(e.creationCode) : nullptr;
        instance->m_pPreCreateCode = e.preCreateCode >= 0 ? Code_GetRoomInstanceCode(e.preCreateCode) : nullptr;
        instance->SetImageXScale(e.xscale);
        instance->SetImageYScale(e.yscale);
        instance->m_imageSpeed = e.imageSpeed;
        instance->m_imageIndex = static_cast<float>(e.imageIndex);
        instance->m_sequencePosition = instance->m_imageIndex;
        instance->m_sequencePositionPrevious = instance->m_imageIndex;
        // The low 24 bits are the blend colour and the top byte is alpha: 0x40FF0000 gives blend
        // 0xFF0000 and alpha 64/255, about 0.25.
        instance->m_imageBlend = e.colour & 0xFFFFFF;
        instance->m_imageAlpha = static_cast<float>(e.colour >> 24) / 255.0f;
        instance->UpdateUntransformedFlag();
        instance->SetImageAngle(e.angle);
        g_CurrentEvent.object = instance->m_objectIndex;
        CInstance::CreatePhysicsBody(instance, room);
        // Comes before filing because this loop sets no depth itself: the instance is filed by
        // whatever m_depth it has after the layer step.
        Layer_AddInstance(room, Layer_FindById(room, Layer_GetInstanceLayerId(room, e.id)), instance);
        GC_AddToCurrentContainer(instance);
        room->InsertActiveByDepth(instance);
        instance->AddToIdMap();
        Collision_AddInstance(instance);
        // Skipped entries are not recorded, so the list names just the instances built here, in
        // entry order.
        room->createdInstanceIds.push_back(e.id);
    }
}

void Room_CopyLiveInstances(CRoom* room, const CRoom& source)
{
    for (CInstance* s = source.activeInstances.first; s; s = s->m_pNext)
    {
        auto* copy = new (InstanceMemberRoom{s->m_objectIndex}) CInstance(0.0f, 0.0f, s->m_id, s->m_objectIndex, false);
        // Filing reads m_depth, so the copy has to be filled first. Walking the source from the
        // front keeps instances of equal depth in their order.
        copy->CopyFrom(s, true);
        GC_AddToCurrentContainer(copy);
        room->InsertActiveByDepth(copy);
        copy->AddToIdMap();
    }
    for (CInstance* s = source.deactivatedInstances.first; s; s = s->m_pNext)
    {
        auto* copy = new (InstanceMemberRoom{s->m_objectIndex}) CInstance(0.0f, 0.0f, s->m_id, s->m_objectIndex, false);
        copy->CopyFrom(s, false);
        GC_AddToCurrentContainer(copy);
        room->AppendDeactivated(copy);
        copy->AddToIdMap();
    }
}

// Runs no clean-up events itself, so Room_CleanUpInstances has to come first, while the instances
// are still listed.
void Room_ReleaseInstances(CRoom* room)
{
    room->ReleaseActiveInstances();
    room->ReleaseDeactivatedInstances();
}

void Room_CleanUpInstances(CRoom* room)
{
    for (CInstance* i = room->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        // Destroyed instances are past their clean-up, and persistent ones are detached at the end
        // instead of ending with the room.
        if (!(i->m_instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PERSISTENT)))
            PerformEventForInstance(i, i, EVENT_CLEAN_UP, 0);
        i = next;
    }
    for (CInstance* i = room->deactivatedInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (!(i->m_instanceFlags & (INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_PERSISTENT)))
        {
            // Set before the event, so code reached through it already sees the flag.
            i->m_instanceFlags |= INSTANCE_FLAG_DESTROYING;
            PerformEventForInstance(i, i, EVENT_CLEAN_UP, 0);
        }
        i = next;
    }
    // Takes this room's persistent instances off its lists, so a later release does not reach
    // them. Entries filed in another room, or in none, are left alone.
    for (const PersistentInstanceEntry& e : PersistentInstanceList)
        if (e.instance && (e.instance->m_pRoomList == &room->activeInstances ||
                           e.instance->m_pRoomList == &room->deactivatedInstances))
            room->DetachInstance(e.instance);
}
