// Member layouts of game objects, kept by object index for the length of a game.
#include "Collector/MemberLayout.h"

#include "Collector/QoObjectBase.h"

#include <vector>

namespace
{

std::vector<MemberLayout*> g_layouts;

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
    if (m_count >= MemberBlock::kMaxEntries) return -1;
    m_entries.Insert(id, m_count);
    return m_count++;
}

MemberLayout* MemberLayout_ForObject(int32_t objectIndex)
{
    if (objectIndex < 0) return nullptr;
    const size_t at = static_cast<size_t>(objectIndex);
    if (at >= g_layouts.size()) g_layouts.resize(at + 1, nullptr);
    if (!g_layouts[at]) g_layouts[at] = new MemberLayout;
    return g_layouts[at];
}

void MemberLayout_FreeAll()
{
    for (MemberLayout* layout : g_layouts)
        delete layout;
    g_layouts.clear();
    g_layouts.shrink_to_fit();
}
