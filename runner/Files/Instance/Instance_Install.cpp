// Installs what the instance subsystem provides to the object layer, rooms, layers, timelines and cameras.
#include "Instance/Instance_Main.h"

#include "Instance/Instance_CollisionHooks.h"
#include "Instance/Instance_PhysicsHooks.h"
#include "Instance/Instance_SpriteHooks.h"
#include "Object/Object_Main.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "TimeLine/TimeLine.h"

namespace
{

void SetObjectHook(CInstance* instance, int32_t objectIndex, bool registerWithObject)
{
    instance->SetObject(objectIndex, registerWithObject);
}

void DestroyPhysicsHook(CInstance* instance)
{
    if (g_InstancePhysicsHooks.destroyBody) g_InstancePhysicsHooks.destroyBody(instance);
}

// What an instance leaves when it is freed. Whatever the room has not taken away yet is taken here, so that no list,
// map or layer element keeps a pointer to a freed instance.
void TeardownHook(CInstance* instance)
{
    Run_RemoveFromPending(instance);
    DestroyPhysicsHook(instance);
    instance->UnlinkFromRunner();
    RoomList_Unlink(instance);
    if (Instance_Find(instance->m_id) == instance) instance->RemoveFromIdMap();
    if (Room_Current && (instance->m_instanceFlags & INSTANCE_FLAG_ON_LAYER))
        Room_Current->RemoveInstanceFromLayer(instance);
    if (instance->m_pSkeleton && g_InstanceSpriteHooks.deleteSkeleton)
        g_InstanceSpriteHooks.deleteSkeleton(instance->m_pSkeleton);
    instance->m_pSkeleton = nullptr;
}

void RebuildCollisionTreeHook()
{
    if (g_InstanceCollisionHooks.rebuildTree) g_InstanceCollisionHooks.rebuildTree(true);
}

void CopyLayersHook(CRoom* room, const CRoom& source)
{
    room->CopyLayersFrom(&source);
}

TimeLineInstanceState* TimelineStateOf(CInstance* instance)
{
    InstancePathTimelineState* state = instance ? instance->PathState() : nullptr;
    return state ? &state->timeline : nullptr;
}

void ForEachActive(void (*visit)(CInstance* instance, void* user), void* user)
{
    if (!Room_Current) return;
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        visit(i, user);
        i = next;
    }
}

uint64_t TakePass()
{
    return Instance_TakeEventPass();
}

// The instance a camera follows: an instance id, or the first instance of an object and its descendants that is
// neither destroyed, deactivated nor waiting for a rollback destroy.
bool FindFollowTarget(int32_t target, float& x, float& y)
{
    CInstance* found = nullptr;
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* i = Instance_Find(target);
        if (i && i->IsLive()) found = i;
    }
    else if (CObject* object = Object_Get(target))
    {
        for (CInstanceNode* n = object->familyInstances.Head(); n && !found; n = n->next)
            if (n->instance->IsLive()) found = n->instance;
    }
    if (!found) return false;
    found->RefreshBoundingBox();
    x = found->m_x;
    y = found->m_y;
    return true;
}

} // namespace

void Instance_InstallHooks()
{
    g_InstanceHooks.setObject = &SetObjectHook;
    g_InstanceHooks.teardown = &TeardownHook;
    g_InstanceHooks.destroy = nullptr;
    g_InstanceHooks.destroyPhysics = &DestroyPhysicsHook;

    g_RoomHooks.releaseInstances = &Room_ReleaseInstances;
    g_RoomHooks.rebuildCollisionTree = &RebuildCollisionTreeHook;
    g_RoomHooks.cleanUpInstances = &Room_CleanUpInstances;
    g_RoomHooks.copyLayers = &CopyLayersHook;
    g_RoomHooks.createInstances = &Room_CreateEntryInstances;
    g_RoomHooks.copyInstances = &Room_CopyLiveInstances;
    g_RoomHooks.releaseElementRuntime = &Layer_ReleaseElementRuntime;

    g_TimeLineHooks.stateOf = &TimelineStateOf;
    g_TimeLineHooks.forEachActive = &ForEachActive;
    g_TimeLineHooks.takePass = &TakePass;

    g_CameraHooks.findFollowTarget = &FindFollowTarget;
}
