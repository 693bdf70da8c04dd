// Collector operations that values and arrays call, in the form they take before the collector exists.
#include "Code/GC_Hooks.h"

#include "Code/QoObjectBase.h"

#include <vector>

namespace {

// The back of the vector is the top of the stack. Popping only drops pointers and deletes nothing.
std::vector<QoObjectBase*> g_ownerStack;
// An unregistered object leaves null here rather than closing the gap, because every other
// object's m_slot is its index into this vector. The empty index waits in g_freeSlots.
std::vector<QoObjectBase*> g_objects;   // indexed by slot
std::vector<int32_t> g_freeSlots;
size_t g_liveObjects = 0;
bool g_tearingDown = false;
GC_WriteBarrierObserver g_barrierObserver = nullptr;

} // namespace

void GC_WriteBarrier(QoObjectBase* owner, QoObjectBase* child)
{
    if (!owner || !child) return;
    if (g_barrierObserver) g_barrierObserver(owner, child);
}

void GC_PushCurrentOwner(QoObjectBase* object) { g_ownerStack.push_back(object); }

// With two owners on the stack, n = 5 empties it and returns 0; a zero or negative n removes
// nothing.
int GC_PopCurrentOwners(int n)
{
    while (n-- > 0 && !g_ownerStack.empty()) g_ownerStack.pop_back();
    return static_cast<int>(g_ownerStack.size());
}

void GC_PopCurrentOwner() { GC_PopCurrentOwners(1); }

QoObjectBase* GC_GetCurrentOwner() { return g_ownerStack.empty() ? nullptr : g_ownerStack.back(); }

int GC_CurrentOwnerDepth() { return static_cast<int>(g_ownerStack.size()); }

void GC_RegisterObject(QoObjectBase* object)
{
    // A slot of 0 or more marks an object as already registered, so a second call changes nothing.
    if (!object || object->m_slot >= 0) return;
    int32_t slot;
    if (!g_freeSlots.empty())
    {
        // The slot freed last is reused first: after slots 3 and 5 are freed in that order, the
        // next object gets 5.
        slot = g_freeSlots.back();
        g_freeSlots.pop_back();
        g_objects[static_cast<size_t>(slot)] = object;
    }
    else
    {
        slot = static_cast<int32_t>(g_objects.size());
        g_objects.push_back(object);
    }
    object->m_slot = slot;
    ++g_liveObjects;
}

void GC_UnregisterObject(QoObjectBase* object)
{
    if (!object || object->m_slot < 0) return;
    size_t slot = static_cast<size_t>(object->m_slot);
    if (slot < g_objects.size() && g_objects[slot] == object)
    {
        g_objects[slot] = nullptr;
        g_freeSlots.push_back(object->m_slot);
        --g_liveObjects;
    }
    object->m_slot = -1;
}

size_t GC_RegisteredObjectCount() { return g_liveObjects; }

void GC_ReleaseAllObjects()
{
    g_tearingDown = true;
    std::vector<QoObjectBase*> objects;
    // The list is moved out before the walk, so an object registered by a destructor goes into the
    // new g_objects and cannot disturb this loop.
    objects.swap(g_objects);
    g_freeSlots.clear();
    g_liveObjects = 0;
    for (QoObjectBase* object : objects)
    {
        if (!object) continue;
        // Cleared before the delete so that a GC_UnregisterObject call from the destructor returns
        // at once.
        object->m_slot = -1;
        delete object;
    }
    g_tearingDown = false;
}

bool GC_IsTearingDown() { return g_tearingDown; }

void GC_SetWriteBarrierObserver(GC_WriteBarrierObserver observer) { g_barrierObserver = observer; }
