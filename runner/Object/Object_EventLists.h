// Event lists: for each (event type, subtype), the objects whose map holds that event; and the collision pairs.
#pragma once

#include <cstdint>

class CObject;
struct CEvent;

inline constexpr int32_t EVENT_LIST_SUBTYPES = 256;

// The header's 64-bit option flags (bit 57 asks for the collision pair set); set when the header is read.
void EventLists_SetOptionFlags(uint64_t flags);

// Rebuilds every list in ascending object order, then the collision pairs. Keyboard, key-press and key-release lists
// cover every key code 0-255; mouse, other and gesture lists subtypes 0-128; alarms 0-12; steps 0-16; draw 0-77.
void CreateEventLists();
// Rebuilds the lists of one type for subtypes 0 to `highest` (clamped to the list table).
void CreateEventList(uint32_t type, int32_t highest);
// Flags the objects joined by collision events (0x8) and, when the pair set is wanted (a managed or physics object,
// or option bit 57), adds one key per pair.
void CreateColPairs();
// Frees every list's storage and empties the pair set.
void EventLists_Free();

// The objects listed for (type, subtype); 0 and null outside the table.
int32_t EventList_Count(uint32_t type, int32_t subtype);
const int32_t* EventList_Items(uint32_t type, int32_t subtype);

// An object of an event list that has instances of its own, with its handler for the event (own or inherited) and
// its place in the whole list.
struct EventListPeopled
{
    const CObject* object;
    const CEvent* handler;
    int32_t place;
};
// The objects of the list of (type, subtype) that have instances of their own, in the list's order. It is made again
// (and the span read before no longer holds) once g_ObjectPeopledGeneration has moved.
struct EventListPeopledSpan
{
    const EventListPeopled* entries;
    int32_t count;
    // The first entry whose place in the whole list is above `place` (count when none is).
    int32_t After(int32_t place) const;
};
EventListPeopledSpan EventList_Peopled(uint32_t type, int32_t subtype);

// The pair-set key of two object indices: (larger << 32) | smaller.
inline constexpr uint64_t ColPairKey(int32_t a, int32_t b)
{
    uint32_t hi = uint32_t(a > b ? a : b), lo = uint32_t(a > b ? b : a);
    return uint64_t(hi) << 32 | lo;
}
bool EventLists_HasColPair(int32_t a, int32_t b);
int32_t EventLists_ColPairCount();
