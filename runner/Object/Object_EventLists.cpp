// Event lists and collision pairs, rebuilt from the objects' event maps; the list extents are the table at the bottom.
#include "Object/Object_EventLists.h"

#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/Timing.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace
{

// One row of the rebuild table: a type whose highest is 12 gets 13 lists, subtypes 0 to 12.
struct ListExtent
{
    uint32_t type;
    int32_t highest; // highest subtype listed; -1: the type has no lists
};
extern const ListExtent kExtents[];
extern const size_t kExtentCount;

// Lists keep their storage across rebuilds (a rebuild only resets the counts).
std::array<std::vector<int32_t>, EVENT_TYPE_COUNT * EVENT_LIST_SUBTYPES> g_lists;
// Keys come from ColPairKey, which puts the larger index first, so a pair is stored once whichever
// side defines the event: (3, 7) and (7, 3) both give 7 << 32 | 3.
std::unordered_set<uint64_t> g_pairs;

// Each list's objects with instances, and the generation of the objects' lists it was made at.
struct Peopled
{
    std::vector<EventListPeopled> entries;
    // Starts at the largest value, which keeps it apart from a small counter value, so the first
    // request for a list builds its entries.
    uint64_t generation = ~uint64_t(0);
};
std::array<Peopled, EVENT_TYPE_COUNT * EVENT_LIST_SUBTYPES> g_peopled;
// All bits are set until the header's flags arrive, so bit 57 counts as set and the pair set is
// wanted until then.
uint64_t g_optionFlags = ~uint64_t(0);

// The lists lie in one flat array, 256 to a type: step (3) with subtype 1 is at 3 * 256 + 1 = 769.
// Callers must handle the null returned outside the table.
std::vector<int32_t>* List(uint32_t type, int32_t subtype)
{
    if (type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= EVENT_LIST_SUBTYPES) return nullptr;
    return &g_lists[size_t(type) * EVENT_LIST_SUBTYPES + size_t(subtype)];
}

// Empties all 256 lists of the type and marks copies made from them as out of date. The type must
// be below EVENT_TYPE_COUNT, because the result of List is used here without a test.
void ResetType(uint32_t type)
{
    ++g_ObjectListsGeneration;
    ++g_ObjectPeopledGeneration;
    for (int32_t s = 0; s < EVENT_LIST_SUBTYPES; ++s)
        List(type, s)->clear();
}

// The two cheap tests come first; the walk over the objects is needed when neither holds.
bool PairSetWanted()
{
    if (g_ObjectSomeManaged || (g_optionFlags >> 57 & 1)) return true;
    for (int32_t i = 0; i < Object_Count(); ++i)
        if (CObject* o = Object_Get(i); o && o->usesPhysics) return true;
    return false;
}

} // namespace

void EventLists_SetOptionFlags(uint64_t flags)
{
    g_optionFlags = flags;
}

// Subtypes above the highest end up empty too, since the whole type is reset first. A negative
// value just clears the type, and 300 is cut to 255.
void CreateEventList(uint32_t type, int32_t highest)
{
    if (type >= EVENT_TYPE_COUNT) return;
    ResetType(type);
    if (highest >= EVENT_LIST_SUBTYPES) highest = EVENT_LIST_SUBTYPES - 1;
    for (int32_t s = 0; s <= highest; ++s)
    {
        std::vector<int32_t>& list = *List(type, s);
        // HasEvent also sees inherited handlers, so the event maps must be complete before this
        // runs. Walking by index is what keeps each list ascending.
        for (int32_t i = 0; i < Object_Count(); ++i)
            if (CObject* o = Object_Get(i); o && o->HasEvent(type, s)) list.push_back(i);
    }
}

void CreateEventLists()
{
    for (size_t i = 0; i < kExtentCount; ++i)
    {
        if (kExtents[i].highest < 0)
            ResetType(kExtents[i].type);
        else
            CreateEventList(kExtents[i].type, kExtents[i].highest);
    }
    CreateColPairs();
}

void CreateColPairs()
{
    int64_t start = Timing_GetMicroseconds();
    // Worked out once before the loop, as the answer may cost a walk over all the objects.
    const bool wanted = PairSetWanted();
    int32_t collisionObjects = 0;
    for (int32_t i = 0; i < Object_Count(); ++i)
    {
        CObject* o = Object_Get(i);
        if (!o) continue;
        bool any = false;
        o->events.ForEach(
            [&](uint64_t key, CEvent*)
            {
                if (EventKeyType(key) != uint32_t(EventType::Collision)) return;
                any = true;
                o->flags |= OBJECT_FLAG_COLLISION;
                int32_t other = EventKeySubtype(key);
                CObject* x = Object_Get(other);
                // With no object at the target index, the object holding the handler is still
                // flagged but no pair is added.
                if (!x) return;
                x->flags |= OBJECT_FLAG_COLLISION;
                if (wanted) g_pairs.insert(ColPairKey(i, other));
            });
        // Counted under the same condition as the pairs, so the log shows physobjcount=0 when the
        // pair set is not wanted.
        if (any && wanted) ++collisionObjects;
    }
    int64_t us = Timing_GetMicroseconds() - start;
    // The first figure is in seconds, cut to whole milliseconds by the integer division: 1234567
    // microseconds prints as 1.234.
    g_DebugConsole->Output("CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d physobjcount=%d "
                           "resizes %d final size %d\n",
                           double(us / 1000) / 1000.0, (long long)us, Object_Count(), 0, collisionObjects, 0,
                           int32_t(g_pairs.size()));
}

void EventLists_Free()
{
    ++g_ObjectListsGeneration;
    ++g_ObjectPeopledGeneration;
    // Swapping with an empty vector gives the storage back, which clear() would not do.
    for (auto& l : g_lists)
        std::vector<int32_t>().swap(l);
    for (Peopled& p : g_peopled)
        std::vector<EventListPeopled>().swap(p.entries);
    g_pairs.clear();
}

int32_t EventList_Count(uint32_t type, int32_t subtype)
{
    std::vector<int32_t>* l = List(type, subtype);
    return l ? int32_t(l->size()) : 0;
}

const int32_t* EventList_Items(uint32_t type, int32_t subtype)
{
    std::vector<int32_t>* l = List(type, subtype);
    return l && !l->empty() ? l->data() : nullptr;
}

// Entries stand in rising place order, so a binary search will do. With places 0, 2 and 5,
// After(2) gives 2, After(5) gives 3 (the count) and After(-1) gives 0.
int32_t EventListPeopledSpan::After(int32_t place) const
{
    return int32_t(std::upper_bound(entries, entries + count, place,
                                    [](int32_t p, const EventListPeopled& e) { return p < e.place; }) -
                   entries);
}

EventListPeopledSpan EventList_Peopled(uint32_t type, int32_t subtype)
{
    const std::vector<int32_t>* l = List(type, subtype);
    if (!l) return {nullptr, 0};
    Peopled& p = g_peopled[size_t(type) * EVENT_LIST_SUBTYPES + size_t(subtype)];
    // Entries hold raw pointers to objects and handlers, so they are reused just while the
    // generation stands still; changes to handlers or to the table move it.
    if (p.generation != g_ObjectPeopledGeneration)
    {
        p.entries.clear();
        // The stored place is the position k in the whole list, not the object index, so a
        // position in one can be carried over to the other.
        for (size_t k = 0; k < l->size(); ++k)
            if (const CObject* o = Object_Get((*l)[k]); o && o->ownInstances.Count() > 0)
                p.entries.push_back({o, o->GetEvent(type, subtype), int32_t(k)});
        p.generation = g_ObjectPeopledGeneration;
    }
    return {p.entries.data(), int32_t(p.entries.size())};
}

bool EventLists_HasColPair(int32_t a, int32_t b)
{
    return g_pairs.count(ColPairKey(a, b)) != 0;
}

int32_t EventLists_ColPairCount()
{
    return int32_t(g_pairs.size());
}

namespace
{

// Build order and extents. Every key code (0-255) has its keyboard, key-press and key-release list, so a handler
// for any key is found; Collision keeps no lists (pairs instead), nor do type 11 and Clean Up.
const ListExtent kExtents[] = {
    {uint32_t(EventType::Create), 0},       {uint32_t(EventType::Destroy), 0},
    {uint32_t(EventType::Alarm), 12},       {uint32_t(EventType::Step), 16},
    {uint32_t(EventType::Collision), -1},   {uint32_t(EventType::Keyboard), 255},
    {uint32_t(EventType::Mouse), 128},      {uint32_t(EventType::Other), 128},
    {uint32_t(EventType::Draw), 77},        {uint32_t(EventType::KeyPress), 255},
    {uint32_t(EventType::KeyRelease), 255}, {uint32_t(EventType::Gesture), 128},
    {uint32_t(EventType::PreCreate), 0},    {11, -1},
    {uint32_t(EventType::CleanUp), -1},
};
const size_t kExtentCount = std::size(kExtents);
// This checks the number of rows, not that each type has its own; a type left out would not have
// its lists rebuilt by CreateEventLists.
static_assert(std::size(kExtents) == EVENT_TYPE_COUNT, "one extent per event type");

} // namespace
