// Member layouts of game objects, kept by object index for the length of a game.
#include "Collector/MemberLayout.h"

#include "Collector/QoObjectBase.h"

#include <vector>

namespace
{

std::vector<MemberLayout*> g_layouts;
// By family (its topmost object's index): the first layout made in it.
std::vector<const MemberLayout*> g_families;

} // namespace

MemberLayout::MemberLayout()
{
    m_entries.Init(64);
}

MemberLayout::~MemberLayout()
{
    m_entries.FreeElements();
}

int32_t MemberLayout::Assign(int32_t id)
{
    if (const CHashMap<int, int32_t>::Element* e = m_entries.Find(id)) return e->value;
    if (const MemberLayout* leader = m_leader)
    {
        m_leader = nullptr;
        for (const int32_t shared : leader->m_ids)
            Assign(shared);
        if (const CHashMap<int, int32_t>::Element* e = m_entries.Find(id)) return e->value;
    }
    if (m_count >= MemberBlock::kMaxEntries) return -1;
    m_entries.Insert(id, m_count);
    m_ids.push_back(id);
    return m_count++;
}

MemberLayout* MemberLayout_ForObject(int32_t objectIndex, int32_t family)
{
    if (objectIndex < 0) return nullptr;
    const size_t at = static_cast<size_t>(objectIndex);
    if (at >= g_layouts.size()) g_layouts.resize(at + 1, nullptr);
    if (g_layouts[at]) return g_layouts[at];
    auto* layout = new MemberLayout;
    g_layouts[at] = layout;
    if (family >= 0)
    {
        const size_t f = static_cast<size_t>(family);
        if (f >= g_families.size()) g_families.resize(f + 1, nullptr);
        if (g_families[f])
            layout->Follow(g_families[f]);
        else
            g_families[f] = layout;
    }
    return layout;
}

void MemberLayout_FreeAll()
{
    for (MemberLayout* layout : g_layouts)
        delete layout;
    g_layouts.clear();
    g_layouts.shrink_to_fit();
    g_families.clear();
    g_families.shrink_to_fit();
}
