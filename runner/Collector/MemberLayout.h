// Member layouts: for each game object, the entry of the member blocks that each of its instances' members takes.
#pragma once

#include "Collector/MemberMap.h"

#include <cstdint>

// The entries of one object's members, given in the order its instances first make them. Every instance of the
// object places a member at the same entry, so its first block can hold what the object's instances usually have,
// and code that reads one member of many instances finds its entry in one shared, warm table.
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

  private:
    CHashMap<int, int32_t> m_entries;
    int32_t m_count = 0;
};

// The layout of the game object at this index (made on first use), or null for an index below 0.
MemberLayout* MemberLayout_ForObject(int32_t objectIndex);
// Forgets every layout (the game's objects are gone: called once every instance has been freed).
void MemberLayout_FreeAll();
