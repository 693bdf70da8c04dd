// Collector operations that values, arrays and compiled code call: write barrier, current-owner stack, registration.
#pragma once

#include "Collector/QoObjectBase.h"

#include <cstddef>
#include <cstdint>

// True while a marking runs or a barrier observer is installed: the barrier then takes its full path.
extern bool g_GCBarrierFullPath;
void GC_WriteBarrierFull(QoObjectBase* owner, QoObjectBase* child);

// Must follow every store of a reference to child into a field or member of owner; nothing when either is null.
// Outside a marking it only compares generations: a child younger than its owner is remembered.
inline void GC_WriteBarrier(QoObjectBase* owner, QoObjectBase* child)
{
    if (!owner || !child) return;
    if (g_GCBarrierFullPath || child->m_generation < owner->m_generation) GC_WriteBarrierFull(owner, child);
}

// The current-owner stack names the object a reference is being stored into; reference copies of values apply the
// barrier with its top as the owner. Compiled code brackets stores with a push and a pop, and every compiled call
// reads its depth, so all but the growth of the stack is inline.
struct GC_OwnerStack
{
    QoObjectBase** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern GC_OwnerStack g_GCOwners;
extern bool g_GCEnabled;
void GC_PushCurrentOwnerGrowing(QoObjectBase* object);

inline void GC_PushCurrentOwner(QoObjectBase* object)
{
    if (!g_GCEnabled) return;
    if (g_GCOwners.count == g_GCOwners.capacity)
        GC_PushCurrentOwnerGrowing(object);
    else
        g_GCOwners.items[g_GCOwners.count++] = object;
}
// Removes n entries, never going below 0; returns the new depth.
inline int GC_PopCurrentOwners(int n)
{
    g_GCOwners.count = n >= g_GCOwners.count ? 0 : g_GCOwners.count - (n > 0 ? n : 0);
    return g_GCOwners.count;
}
inline void GC_PopCurrentOwner()
{
    GC_PopCurrentOwners(1);
}
// Names `owner` the current owner for its lifetime: pops what it pushed also when a call inside throws the script
// exception.
struct GC_OwnerScope
{
    explicit GC_OwnerScope(QoObjectBase* owner) { GC_PushCurrentOwner(owner); }
    ~GC_OwnerScope() { GC_PopCurrentOwners(1); }
    GC_OwnerScope(const GC_OwnerScope&) = delete;
    GC_OwnerScope& operator=(const GC_OwnerScope&) = delete;
};
// Top of the stack, or null when it is empty.
inline QoObjectBase* GC_GetCurrentOwner()
{
    return g_GCOwners.count ? g_GCOwners.items[g_GCOwners.count - 1] : nullptr;
}
inline int GC_CurrentOwnerDepth()
{
    return g_GCOwners.count;
}

// Registration: a slot in the object table, the generation for new objects and the current cycle. Constructors of
// collectable objects call it last; objects already registered are left alone.
void GC_RegisterObject(QoObjectBase* object);
// Unlinks an object that is deleted outside the collector: its slot, its remembered-set and gray-list entries.
void GC_UnregisterObject(QoObjectBase* object);
size_t GC_RegisteredObjectCount();
// Deletes every registered and pooled object and restores the collector to its start-up state (end of a game,
// tests). While it runs GC_IsTearingDown is true and destructors must not touch other objects.
void GC_ReleaseAllObjects();
bool GC_IsTearingDown();

// Test hook: sees every write barrier call with both pointers not null.
using GC_WriteBarrierObserver = void (*)(QoObjectBase* owner, QoObjectBase* child);
void GC_SetWriteBarrierObserver(GC_WriteBarrierObserver observer);
