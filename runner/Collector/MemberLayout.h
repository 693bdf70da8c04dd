// Member layouts: for each game object, the entry of the member blocks that each of its instances' members takes.
#pragma once

#include "Collector/MemberMap.h"

#include <cstdint>
#include <vector>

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

// One object's view of its family's entries: what they are, where its own instances keep them, and how far its
// instances reach (the room an instance's first block is made with). An instance's blocks hold its object's members
// side by side in the order the object took them (its slots), not at the family's entry numbers: a family of many
// objects gives each its own members among everyone else's, and an instance that kept them at those numbers would
// spread a few dozen members over hundreds of entries. Code that remembers a member remembers its family entry, the
// same in every object of the family; the layout turns it into the object's slot.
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
    // the family's entries are full, or when it has none and none is given); the object takes a slot for the entry
    // when it has none.
    int32_t Assign(int32_t id, bool give = true);
    // The entries a family can give (MemberBlock::kMaxEntries).
    static constexpr uint32_t kEntries = 1024;
    // Where this object's instances keep the member of family entry `entry`, or -1 (none of them has held it).
    int32_t SlotOf(int32_t entry) const { return static_cast<uint32_t>(entry) < kEntries ? m_slots[entry] : -1; }
    // The family entry kept at this slot.
    int32_t EntryAt(int32_t slot) const { return m_entries[static_cast<size_t>(slot)]; }
    // The slots an instance of this object is made with room for: those its instances have taken, or the most
    // members one of them has held, whichever is more.
    int32_t Count() const { return m_count > m_members ? m_count : m_members; }
    // The slots this object's instances have taken.
    int32_t Slots() const { return m_count; }
    // An instance of this object holds this many members.
    void Reach(int32_t members)
    {
        if (members > m_members) m_members = members;
    }

  private:
    MemberEntries* m_family;
    bool m_ownsFamily;
    int32_t m_count = 0; // slots taken
    int32_t m_members = 0;
    std::vector<int32_t> m_entries; // by slot: the family entry
    // By family entry: the slot, or -1. In the layout itself, so that a handle that meets an object of another
    // layout finds its slot one load from the layout.
    int16_t m_slots[kEntries];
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
