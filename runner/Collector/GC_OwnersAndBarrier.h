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
// barrier with its top as the owner. Compiled code brackets stores with a push and a pop.
void GC_PushCurrentOwner(QoObjectBase* object);
// Removes n entries, never going below 0; returns the new depth.
int GC_PopCurrentOwners(int n);
void GC_PopCurrentOwner();
// Top of the stack, or null when it is empty.
QoObjectBase* GC_GetCurrentOwner();
int GC_CurrentOwnerDepth();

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
