// Member layouts of game objects, kept by object index for the length of a game.
#include "Collector/MemberLayout.h"

#include "Collector/QoObjectBase.h"

#include <vector>

namespace
{

std::vector<MemberLayout*> g_layouts;
// By family (its topmost object's index): the entries its objects share.
std::vector<MemberEntries*> g_families;

} // namespace

// m_slots is indexed by family entry, so both limits must agree or Assign could write past the
// array.
static_assert(MemberLayout::kEntries == MemberBlock::kMaxEntries);

// Without a family the layout makes its own entries and deletes them itself; shared ones are left
// to MemberLayout_FreeAll.
MemberLayout::MemberLayout(MemberEntries* family)
    : m_family(family ? family : new MemberEntries), m_ownsFamily(family == nullptr)
{
    for (int16_t& slot : m_slots)
        slot = -1;
}

MemberLayout::~MemberLayout()
{
    if (m_ownsFamily) delete m_family;
}

// Family entry and object slot are numbered separately: if the family has given 5 entries and this
// object has taken 2 slots, a new member gets entry 5 in slot 2, and m_entries[2] becomes 5.
int32_t MemberLayout::Assign(int32_t id, bool give)
{
    int32_t entry = EntryOf(id);
    if (entry < 0)
    {
        // Refused before anything changes, so a failed call takes neither entry nor slot. Members
        // that already have an entry still work in a full family.
        if (!give || m_family->count >= MemberBlock::kMaxEntries) return -1;
        entry = m_family->count++;
        m_family->entries.Insert(id, entry);
    }
    if (m_slots[entry] < 0)
    {
        m_slots[entry] = static_cast<int16_t>(m_count++);
        m_entries.push_back(entry);
    }
    return entry;
}

MemberLayout* MemberLayout_ForObject(int32_t objectIndex, int32_t family)
{
    if (objectIndex < 0) return nullptr;
    const size_t at = static_cast<size_t>(objectIndex);
    if (at >= g_layouts.size()) g_layouts.resize(at + 1, nullptr);
    // The family counts only on the call that makes the layout; later calls ignore it.
    if (g_layouts[at]) return g_layouts[at];
    MemberEntries* entries = nullptr;
    if (family >= 0)
    {
        const size_t f = static_cast<size_t>(family);
        if (f >= g_families.size()) g_families.resize(f + 1, nullptr);
        if (!g_families[f]) g_families[f] = new MemberEntries;
        entries = g_families[f];
    }
    g_layouts[at] = new MemberLayout(entries);
    return g_layouts[at];
}

void MemberLayout_FreeAll()
{
    for (MemberLayout* layout : g_layouts)
        delete layout;
    g_layouts.clear();
    g_layouts.shrink_to_fit();
    for (MemberEntries* entries : g_families)
        delete entries;
    g_families.clear();
    g_families.shrink_to_fit();
}
