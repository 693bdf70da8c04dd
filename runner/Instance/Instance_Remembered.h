// An object's instance remembered between reads, for code that reads one object's instance many times a frame (the
// keeper of a game's state, the lure): found through the object's family list once, then known without a search for
// as long as no instance joined or left an object's lists (g_ObjectListsGeneration), the table was not replaced, and
// the instance is still live. A deactivated or destroyed instance is seen at once by its flags; a created one moves
// the generation.
#pragma once

#include "Instance/Instance_Main.h"
#include "Object/Object_Class.h"

#include <cstdint>

struct RememberedInstance
{
    CInstance* first = nullptr;         // the family's first instance when the lists were last looked at, or null
    uint64_t generation = ~uint64_t{0}; // g_ObjectListsGeneration then
    bool alone = false;                 // it was the family's only instance
};

// Looks at the object's family list again and remembers its first instance.
void Instance_Remember(RememberedInstance& remembered, int32_t objectIndex);

// The object's first live instance as a read through the object finds it (the head of its family list), or null when
// the head is not live or there is none: the caller then searches the list as before.
inline CInstance* Instance_RememberedFirst(RememberedInstance& remembered, int32_t objectIndex)
{
    if (remembered.generation != g_ObjectListsGeneration) [[unlikely]]
        Instance_Remember(remembered, objectIndex);
    CInstance* first = remembered.first;
    return first && first->IsLive() ? first : nullptr;
}

// The instances `with (object)` runs its body on, when the remembered lists tell them: 1 with `alone` set (the
// family's only instance, live), or 0 (the family has no instance). Either only while no instance waits on the
// object-change or the activation list (`with` adds those of the object); -1 otherwise: the caller walks.
inline int Instance_RememberedWith(RememberedInstance& remembered, int32_t objectIndex, CInstance*& alone)
{
    if (!g_PendingObjectChange.Empty() || !g_PendingActivation.Empty()) return -1;
    if (remembered.generation != g_ObjectListsGeneration) [[unlikely]]
        Instance_Remember(remembered, objectIndex);
    CInstance* first = remembered.first;
    if (!first) return 0;
    if (!remembered.alone || !first->IsLive()) return -1;
    alone = first;
    return 1;
}
