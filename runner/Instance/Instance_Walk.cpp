// The instance walks of variable access and `with`, and the instance a camera follows.
#include "Instance/Instance_Walk.h"

#include "Instance/Instance_Main.h"
#include "Instance/Instance_Remembered.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"

#include <vector>

namespace
{

// The walks' snapshots, one per nesting level (a visitor may walk a list again), kept with their capacity so that a
// steady frame's walks do not go to the memory manager; a walk nested deeper than the kept levels takes its own.
constexpr size_t kKeptLevels = 8;
std::vector<CInstance*> g_snapshots[kKeptLevels];
size_t g_walkDepth = 0;

void WalkList(const InstancePtrList& list, InstanceVisitor visit, void* context)
{
    if (list.Empty()) return;
    std::vector<CInstance*> own;
    std::vector<CInstance*>& snapshot = g_walkDepth < kKeptLevels ? g_snapshots[g_walkDepth] : own;
    snapshot.assign(list.begin(), list.end());
    struct Level
    {
        Level() { ++g_walkDepth; }
        ~Level() { --g_walkDepth; }
    } level;
    for (CInstance* i : snapshot)
        if (!visit(i, context)) return;
}

} // namespace

void Instance_ForEachInRoom(InstanceVisitor visit, void* context)
{
    if (!Room_Current) return;
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (!visit(i, context)) return;
        i = next;
    }
}

bool Instance_ForEachOfObject(int32_t objectIndex, InstanceVisitor visit, void* context)
{
    CObject* object = Object_Get(objectIndex);
    if (!object) return false;
    for (CInstance* i : object->familyInstances.Instances())
        if (!visit(i, context)) break;
    return true;
}

void Instance_ForEachPendingObjectChange(InstanceVisitor visit, void* context)
{
    WalkList(g_PendingObjectChange, visit, context);
}

void Instance_ForEachPendingActivation(InstanceVisitor visit, void* context)
{
    WalkList(g_PendingActivation, visit, context);
}

bool Instance_FindFollowTarget(int32_t target, float& x, float& y)
{
    CInstance* found = nullptr;
    if (target >= INSTANCE_ID_FIRST)
    {
        CInstance* i = Instance_Find(target);
        if (i && i->IsLive()) found = i;
    }
    else if (CObject* object = Object_Get(target))
    {
        for (CInstance* i : object->familyInstances.Instances())
            if (i->IsLive())
            {
                found = i;
                break;
            }
    }
    if (!found) return false;
    found->RefreshBoundingBox();
    x = found->m_x;
    y = found->m_y;
    return true;
}

void Instance_Remember(RememberedInstance& remembered, int32_t objectIndex)
{
    remembered.generation = g_ObjectListsGeneration;
    remembered.first = nullptr;
    remembered.alone = false;
    const CObject* object = Object_Get(objectIndex);
    if (!object || !object->familyInstances.First()) return;
    remembered.first = object->familyInstances.First();
    remembered.alone = object->familyInstances.Count() == 1;
}

namespace
{

// The memory of the look-ups below, by object index: grown to the object table's size when an index past its end is
// first asked (null: no object has the index).
std::vector<RememberedInstance> g_known;

RememberedInstance* KnownEntry(int32_t objectIndex)
{
    if (static_cast<size_t>(objectIndex) >= g_known.size()) [[unlikely]]
    {
        if (!Object_Get(objectIndex)) return nullptr;
        g_known.resize(g_ObjectTable.size());
    }
    return &g_known[static_cast<size_t>(objectIndex)];
}

} // namespace

int Instance_KnownOfObject(int32_t objectIndex, CInstance*& alone)
{
    RememberedInstance* known = KnownEntry(objectIndex);
    return known ? Instance_RememberedWith(*known, objectIndex, alone) : 0;
}

int Instance_KnownExistsOfObject(int32_t objectIndex)
{
    RememberedInstance* known = KnownEntry(objectIndex);
    if (!known) return 0;
    if (known->generation != g_ObjectListsGeneration) [[unlikely]]
        Instance_Remember(*known, objectIndex);
    if (!known->first) return 0;
    return known->first->IsLive() ? 1 : -1;
}
