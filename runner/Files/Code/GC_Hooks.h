// Collector operations that values and arrays call: write barrier, current-owner stack, object registry.
#pragma once

#include <cstddef>
#include <cstdint>

class QoObjectBase;

// Must follow every store of a reference to child into a field or member of owner; nothing when either is null.
void GC_WriteBarrier(QoObjectBase* owner, QoObjectBase* child);

// The current-owner stack names the container a reference is being stored into.
void GC_PushCurrentOwner(QoObjectBase* object);
// Removes n entries, never going below 0; returns the new depth.
int GC_PopCurrentOwners(int n);
void GC_PopCurrentOwner();
// Top of the stack, or null when it is empty.
QoObjectBase* GC_GetCurrentOwner();
int GC_CurrentOwnerDepth();

// Registry of live collectable objects (a slot each). The collector walks it; until the collector runs,
// registered objects stay reachable through it and are deleted by GC_ReleaseAllObjects.
void GC_RegisterObject(QoObjectBase* object);
void GC_UnregisterObject(QoObjectBase* object);
size_t GC_RegisteredObjectCount();
// Deletes every registered object (end of a game, tests). While it runs, GC_IsTearingDown is true and
// objects must not touch other objects (they may already be gone).
void GC_ReleaseAllObjects();
bool GC_IsTearingDown();

// Test hook: sees every write barrier call with both pointers not null.
using GC_WriteBarrierObserver = void (*)(QoObjectBase* owner, QoObjectBase* child);
void GC_SetWriteBarrierObserver(GC_WriteBarrierObserver observer);
