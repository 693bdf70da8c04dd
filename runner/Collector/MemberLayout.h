// Member layouts: for each game object, the entry of the member blocks that each of its instances' members takes.
#pragma once

#include "Collector/MemberMap.h"

#include <cstdint>

// The entries of the members of one family of game objects (an object and its descendants), shared by every object in
// it: the same member takes the same entry in every instance of the family, so code that reads one member of many
// instances (a handle, an event walk over every fish) finds it at one entry, in one warm table. Entries are given in
// the order the family's instances first reach their members outside their Create events (a member an instance
// makes in its Create waits in the pool for its first use elsewhere; see QoObjectBase::PlaceMember), so the members
// a frame's passes read sit side by side at the front of each instance's block, in the order the passes read them.
struct MemberEntries
{
    MemberEntries() { entries.Init(64); }
    ~MemberEntries() { entries.FreeElements(); }
    MemberEntries(const MemberEntries&) = delete;
    MemberEntries& operator=(const MemberEntries&) = delete;
    CHashMap<int, int32_t> entries;
    int32_t count = 0;
};

// One object's view of its family's entries: what they are, and how far its own instances reach into them (the room
// an instance's first block is made with).
class MemberLayout
{
  public:
    explicit MemberLayout(MemberEntries* family);
    ~MemberLayout();
    MemberLayout(const MemberLayout&) = delete;
    MemberLayout& operator=(const MemberLayout&) = delete;

    // The entry of member `id`, or -1 when no instance of the family has been given one for it yet.
    int32_t EntryOf(int32_t id) const
    {
        const CHashMap<int, int32_t>::Element* e = m_family->entries.Find(id);
        return e ? e->value : -1;
    }
    // The entry of member `id` for an instance of this object, given it when it has none and `give` is set (-1 once
    // the family's entries are full, or when it has none and none is given).
    int32_t Assign(int32_t id, bool give = true);
    // The entries an instance of this object is made with room for: one past the last entry its instances have
    // taken, or the most members one of them has held, whichever is more.
    int32_t Count() const { return m_count > m_members ? m_count : m_members; }
    // An instance of this object holds this many members.
    void Reach(int32_t members)
    {
        if (members > m_members) m_members = members;
    }

  private:
    MemberEntries* m_family;
    bool m_ownsFamily;
    int32_t m_count = 0;
    int32_t m_members = 0;
};

// While an instance's Create event runs (set by the event scope), a member made without an entry in its object's
// layout takes a record from the pool instead of the next entry: it is given its entry at its first use through a
// handle outside a Create event (PlaceMember), so that the members the frame's passes read take the first entries, in
// the order the passes first read them, rather than the order Create writes its defaults in.
extern bool g_MemberPlacementHeld;

// The layout of the game object at this index (made on first use), or null for an index below 0. `family` names the
// object's topmost ancestor (the object itself when it has none, -1 for no family): every object of one family shares
// its entries.
MemberLayout* MemberLayout_ForObject(int32_t objectIndex, int32_t family = -1);
// Forgets every layout (the game's objects are gone: called once every instance has been freed).
void MemberLayout_FreeAll();
