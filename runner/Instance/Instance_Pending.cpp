// The pending lists (activations, object changes, depth changes) with the instance part of the pending-work pass,
// and the cached lists of active and deactivated instances.
#include "Instance/Instance_Main.h"

#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <vector>

InstancePtrList g_PendingActivation(0);
InstancePtrList g_PendingObjectChange(1);
InstancePtrList g_PendingDepthChange(2);
int32_t Instance_DestroyedCount = 0;
int32_t Instance_DeferredDestroyCount = 0;

void Instance_RestoreFlags(CInstance* instance, uint32_t flags)
{
    if ((flags & ~instance->m_instanceFlags) & INSTANCE_FLAG_DESTROYED) ++Instance_DestroyedCount;
    instance->m_instanceFlags = flags;
}

namespace
{

struct CachedList
{
    InstancePtrList list;
    bool stale = true;
};
CachedList g_CachedActive;
CachedList g_CachedDeactivated;

} // namespace

// ---- InstancePtrList ----

bool InstancePtrList::AddUnique(CInstance* instance)
{
    if (Contains(instance)) return false;
    if (m_markSlot != kNoMark) instance->m_pendingMarks[m_markSlot] = m_generation;
    m_items.push_back(instance);
    return true;
}

bool InstancePtrList::Remove(CInstance* instance)
{
    if (m_markSlot != kNoMark)
    {
        if (!Contains(instance)) return false;
        instance->m_pendingMarks[m_markSlot] = 0;
    }
    auto it = std::remove(m_items.begin(), m_items.end(), instance);
    if (it == m_items.end()) return false;
    m_items.erase(it, m_items.end());
    return true;
}

bool InstancePtrList::Contains(const CInstance* instance) const
{
    if (m_markSlot != kNoMark) return instance && instance->m_pendingMarks[m_markSlot] == m_generation;
    return std::find(m_items.begin(), m_items.end(), instance) != m_items.end();
}

void InstancePtrList::Clear()
{
    m_items.clear();
    // Generation 0 is the mark of an instance on no list.
    if (++m_generation == 0) m_generation = 1;
}

// ---- Pending lists ----

void Run_RemoveFromPending(CInstance* instance)
{
    // An instance freed while it waits for activation must not stay linked into a room list either.
    if (g_PendingActivation.Remove(instance)) RoomList_Unlink(instance);
    g_PendingDepthChange.Remove(instance);
    g_PendingObjectChange.Remove(instance);
}

void Run_ClearPending()
{
    g_PendingObjectChange.Clear();
    g_PendingDepthChange.Clear();
}

void Instance_ProcessPending()
{
    if (!g_PendingActivation.Empty())
    {
        if (Room_Current) Room_Current->ActivateInstances();
        g_PendingActivation.Clear();
    }
    if (!g_PendingObjectChange.Empty())
    {
        // A copy: nothing here should queue more, but the list must be walked as it was.
        std::vector<CInstance*> changes(g_PendingObjectChange.begin(), g_PendingObjectChange.end());
        g_PendingObjectChange.Clear();
        for (CInstance* i : changes)
        {
            i->ApplyObjectChange();
            i->m_instanceFlags &= ~INSTANCE_FLAG_OBJECT_CHANGE_PENDING;
        }
    }
    if (!g_PendingDepthChange.Empty()) Run_ApplyDepthChanges();
}

// The copy of the pending depth changes is made in storage kept from the last time, so that frames whose fish change
// depth allocate nothing once it has grown; a nested call (none is expected) finds it taken and uses its own.
std::vector<CInstance*> g_DepthChangeScratch;

void Run_ApplyDepthChanges()
{
    struct Scratch
    {
        std::vector<CInstance*> items;
        Scratch() { items.swap(g_DepthChangeScratch); }
        ~Scratch()
        {
            items.clear();
            if (items.capacity() > g_DepthChangeScratch.capacity()) items.swap(g_DepthChangeScratch);
        }
    } scratch;
    std::vector<CInstance*>& changes = scratch.items;
    changes.assign(g_PendingDepthChange.begin(), g_PendingDepthChange.end());
    g_PendingDepthChange.Clear();
    CRoom* room = Room_Current;
    if (!room) return;
    if (g_RoomLayersEnabled)
    {
        for (CInstance* i : changes)
            Layer_UpdateInstanceDepth(room, i);
        return;
    }
    std::vector<CInstance*> refile;
    for (CInstance* i : changes)
        if (!(i->m_instanceFlags & INSTANCE_FLAG_DEACTIVATED) && i->m_pRoomList == &room->activeInstances)
        {
            RoomList_Unlink(i);
            refile.push_back(i);
        }
    for (CInstance* i : refile)
        room->InsertActiveByDepth(i);
}

void Instance_SetDepth(CInstance* instance, float depth)
{
    if (!instance || depth == instance->m_depth) return;
    instance->m_depth = depth;
    g_PendingDepthChange.AddUnique(instance);
}

// ---- Cached lists ----

void Instance_MarkCachedListsStale()
{
    g_CachedActive.stale = true;
    g_CachedDeactivated.stale = true;
}

void Instance_MarkActiveListStale()
{
    g_CachedActive.stale = true;
}

void Instance_MarkDeactivatedListStale()
{
    g_CachedDeactivated.stale = true;
}

namespace
{
// The room's deactivated chain as an array in its order, made again after any room list was linked or unlinked. The
// chain of a steady room changes seldom, while instance_activate_region walks it every step: from the array the walk
// asks for the instances' lines ahead of it, where the chain gives the next instance only once the last one is read.
struct ChainCopy
{
    std::vector<CInstance*> items;
    const RoomInstanceList* list = nullptr;
    uint64_t edits = ~uint64_t{0};
};
ChainCopy g_DeactivatedChain;

const std::vector<CInstance*>& DeactivatedChain(CRoom* room)
{
    ChainCopy& c = g_DeactivatedChain;
    if (c.list != &room->deactivatedInstances || c.edits != g_RoomListEdits)
    {
        c.items.clear();
        for (CInstance* i = room->deactivatedInstances.first; i; i = i->m_pNext)
            c.items.push_back(i);
        c.list = &room->deactivatedInstances;
        c.edits = g_RoomListEdits;
    }
    return c.items;
}

// How many places ahead of the instance it takes the array walk asks for the lines of another.
constexpr size_t kChainAhead = 8;

// Rebuilds a cached list when it is stale, or whenever a callback is to see each instance it takes: the instances
// `keep` accepts from the room's own chain of the list (active or deactivated), and from the other chain too while
// activations are pending (an instance whose change waits still stands in its old chain); the active chain first.
template <class Keep>
const InstancePtrList& Collect(CachedList& c, InstanceListCallback callback, bool ownIsActive, Keep keep)
{
    if (!c.stale && !callback) return c.list;
    c.list.Clear();
    c.stale = false;
    CRoom* room = Room_Current;
    if (!room) return c.list;
    auto take = [&](CInstance* first)
    {
        for (CInstance* i = first; i;)
        {
            CInstance* next = i->m_pNext;
            if (keep(i))
            {
                if (callback) callback(i);
                c.list.Append(i);
            }
            i = next;
        }
    };
    // The deactivated chain through its array, in the same order. The next instance is the one after in the array
    // for as long as no list is relinked; a callback that relinks one hands the rest of the walk to the chain, from
    // the next link as it was before the callback.
    auto takeDeactivated = [&]
    {
        const std::vector<CInstance*>& chain = DeactivatedChain(room);
        const uint64_t edits = g_RoomListEdits;
        for (size_t k = 0, n = chain.size(); k < n; ++k)
        {
            if (k + kChainAhead < n)
            {
                const CInstance* ahead = chain[k + kChainAhead];
                __builtin_prefetch(&ahead->m_instanceFlags);
                __builtin_prefetch(&ahead->m_bboxLeft);
            }
            CInstance* i = chain[k];
            if (!keep(i)) continue;
            if (callback) callback(i);
            c.list.Append(i);
            if (g_RoomListEdits != edits)
            {
                if (k + 1 < n) take(chain[k + 1]);
                return;
            }
        }
    };
    if (ownIsActive || !g_PendingActivation.Empty()) take(room->activeInstances.first);
    if (!ownIsActive || !g_PendingActivation.Empty()) takeDeactivated();
    return c.list;
}
} // namespace

const InstancePtrList& Instance_GetActiveList(InstanceListCallback callback)
{
    return Collect(g_CachedActive, callback, true, [](CInstance* i) { return i->IsLive(); });
}

const InstancePtrList& Instance_GetDeactivatedList(InstanceListCallback callback)
{
    return Collect(g_CachedDeactivated, callback, false,
                   [](CInstance* i)
                   { return (i->m_instanceFlags & INSTANCE_FLAGS_NOT_LIVE) == INSTANCE_FLAG_DEACTIVATED; });
}
