// Member layouts: for each game object, the entry of the member blocks that each of its instances' members takes.
#pragma once

#include "Collector/MemberMap.h"

#include <cstdint>
#include <vector>

// The entries of one object's members, given in the order its instances first make them. Every instance of the
// object places a member at the same entry, so its first block can hold what the object's instances usually have,
// and code that reads one member of many instances finds its entry in one shared, warm table. The objects of one
// family (an object and its descendants) start from the entries the family's first layout holds, so the members
// they share sit at the same entry in every one of them, whatever order each makes them in.
class MemberLayout
{
  public:
    MemberLayout();
    ~MemberLayout();
    MemberLayout(const MemberLayout&) = delete;
    MemberLayout& operator=(const MemberLayout&) = delete;

    // The entry of member `id`, or -1 when no instance of the object has made it yet.
    int32_t EntryOf(int32_t id) const
    {
        const CHashMap<int, int32_t>::Element* e = m_entries.Find(id);
        return e ? e->value : -1;
    }
    // The entry of member `id`, given it when it has none (-1 once the layout is full).
    int32_t Assign(int32_t id);
    // How many entries are given.
    int32_t Count() const { return m_count; }
    // The layout whose entries this one takes before its first member of its own (see MemberLayout_ForObject).
    void Follow(const MemberLayout* leader) { m_leader = leader; }

  private:
    CHashMap<int, int32_t> m_entries;
    std::vector<int32_t> m_ids; // by entry
    const MemberLayout* m_leader = nullptr;
    int32_t m_count = 0;
};

// The layout of the game object at this index (made on first use), or null for an index below 0. `family` names the
// object's topmost ancestor (the object itself when it has none, -1 for no family): a layout made for an object
// follows the first layout made in its family: its first member takes its entry only once every member that layout
// holds by then has taken the same entry here (objects made together, as a room's are, have their layouts made
// before any of them makes a member).
MemberLayout* MemberLayout_ForObject(int32_t objectIndex, int32_t family = -1);
// Forgets every layout (the game's objects are gone: called once every instance has been freed).
void MemberLayout_FreeAll();
