// Collector entry points of the value layer: current-owner stack, registration and teardown of all objects.
#include "Collector/GC_OwnersAndBarrier.h"

#include "Collector/MemberLayout.h"

#include "Value/Value_Array.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Collector/Object_Kinds.h"
#include "Platform/MemoryManager.h"

#include <atomic>

namespace
{

// Connects the value layer to the collector: it grows the owner stack, registers and unregisters
// objects, and tears down the whole object world. Teardown first settles the collector thread's
// work, then empties the lists that point at objects, then deletes the objects and rebuilds an
// empty slot table.
constexpr const char* kFile = "Files/Code/GC_Hooks";

std::atomic<bool> g_tearingDown{false};

} // namespace

GC_OwnerStack g_GCOwners;

// ---- Current-owner stack ----

void GC_PushCurrentOwnerGrowing(QoObjectBase* object)
{
    // Doubles without comparing count and capacity, so call it only when the stack is full.
    g_GCOwners.capacity = g_GCOwners.capacity ? g_GCOwners.capacity * 2 : 1;
    g_GCOwners.items = static_cast<QoObjectBase**>(
        MemoryManager_ReAlloc(g_GCOwners.items, sizeof(QoObjectBase*) * size_t(g_GCOwners.capacity), kFile, 200));
    g_GCOwners.items[g_GCOwners.count++] = object;
}

// ---- Registration (the value layer's entry points) ----

void GC_RegisterObject(QoObjectBase* object)
{
    // A slot of zero or above means already registered, so a second call does nothing.
    if (!object || object->m_slot >= 0) return;
    Object_Register(object);
}

void GC_UnregisterObject(QoObjectBase* object)
{
    if (!object) return;
    // Both lists hold plain pointers and must let go of the object before its slot is released.
    // The flags spare unlisted objects the searches.
    if (object->m_flags & OBJECT_FLAG_REMEMBERED) GC_ForgetObject(object);
    if (object->m_flags & OBJECT_FLAG_GRAY) GC_RemoveFromGrayList(object);
    Object_ReleaseSlot(object);
}

size_t GC_RegisteredObjectCount()
{
    return static_cast<size_t>(g_ObjectSlotTable.m_liveCount);
}

bool GC_IsTearingDown()
{
    return g_tearingDown.load(std::memory_order_relaxed);
}

void GC_ReleaseAllObjects()
{
    // While a batch is pending, the collector thread may still be using the deferred and free
    // lists handled below.
    GC_WaitForBatch();
    GC_FlushDeferred();
    GC_DeleteDeferredArrays(&g_GCDeferred);
    // The remembered sets and the gray list are emptied while their objects still exist.
    GC_ResetState();
    g_tearingDown.store(true, std::memory_order_relaxed);
    ObjectSlotTable& table = g_ObjectSlotTable;
    for (int32_t i = 0; i < table.m_capacity; ++i)
    {
        QoObjectBase* object = table.m_entries[i];
        if (!object) continue;
        // The entry and the slot number are cleared before the delete, so the table never points
        // at an object being destroyed.
        table.m_entries[i] = nullptr;
        object->m_slot = -1;
        delete object;
    }
    QoObjectBase::FreeAllPooled();
    for (GCThreadFreeList& list : g_GCThreadFreeLists)
    {
        for (QoObjectBase* o = list.head; o;)
        {
            // The link lies inside the object, so it is read before the delete.
            QoObjectBase* next = o->m_nextFree;
            delete o;
            o = next;
        }
        list.head = list.tail = nullptr;
    }
    table.Destroy();
    table.Init();
    MemberLayout_FreeAll();
    Object_ForgetSharedObjects();
    Object_ResetCachedIds();
    GC_ResetPacing();
    g_pGlobalObject = nullptr;
    g_tearingDown.store(false, std::memory_order_relaxed);
}

void GC_SetWriteBarrierObserver(GC_WriteBarrierObserver observer)
{
    g_GCBarrierObserver = observer;
    // Removing the observer during a marking keeps the full path on.
    GC_UpdateBarrierPath();
}
