// Walks over the instances that variable access by target and the `with` statement reach: the current room's active
// list, an object's family list, and the runner's object-change and activation lists of the current step. Each walk
// takes the next link before it calls `visit`, so a visit that moves or destroys its instance does not break it.
#pragma once

#include <cstdint>

class CInstance;

// Visits one instance; false stops the walk.
using InstanceVisitor = bool (*)(CInstance* instance, void* context);

// The current room's active list, first to last; nothing without a current room.
void Instance_ForEachInRoom(InstanceVisitor visit, void* context);
// The object's family list (its instances and those of the objects derived from it) in joining order; false when no
// object has the index.
bool Instance_ForEachOfObject(int32_t objectIndex, InstanceVisitor visit, void* context);
// Every instance on the object-change list (instances made anew since the last pending pass) and on the activation
// list, matching or not.
void Instance_ForEachPendingObjectChange(InstanceVisitor visit, void* context);
void Instance_ForEachPendingActivation(InstanceVisitor visit, void* context);
// What a walk of the object's family and of the two pending lists for live instances of the object finds, when an
// earlier call remembers it (Instance_RememberedWith): 1 with `alone` set to the one instance, 0 when it finds none
// (also for an index no object has); -1 when it may find several or they are not known: the caller walks.
int Instance_KnownOfObject(int32_t objectIndex, CInstance*& alone);
// Whether the object's family has a live instance, as far as its remembered head tells: 1 when the head is live, 0
// when the family has no instance (or no object has the index), -1 when the head is not live: the caller searches.
int Instance_KnownExistsOfObject(int32_t objectIndex);
