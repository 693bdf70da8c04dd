// The instance R-tree's leaves in a uniform grid: their search order, the grid's size, and the cells' lists.
#include "Collision/RTreeLeafGrid.h"

#include <cmath>

namespace
{

constexpr int32_t kMaxCells = 1 << 16;
// An entry spanning more cells than this on either side is kept out of the cells.
constexpr int32_t kMaxSpan = 4;

bool Finite(const RTreeRect& r)
{
    return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) && std::isfinite(r.maxY);
}

} // namespace

void RTreeLeafGrid::Collect(const RTreeNode* node)
{
    for (int32_t i = 0; i < node->count; ++i)
    {
        const RTreeBranch& e = node->entries[i];
        if (node->level > 0)
        {
            Collect(e.child);
            continue;
        }
        if (std::isnan(e.rect.minX) || std::isnan(e.rect.minY) || std::isnan(e.rect.maxX) || std::isnan(e.rect.maxY))
            m_hasNaN = true;
        m_rects.push_back(e.rect);
        m_data.push_back(e.data);
    }
}

bool RTreeLeafGrid::Take(const RTree& tree)
{
    m_rects.clear();
    m_data.clear();
    m_wide.clear();
    m_hasNaN = false;
    Collect(tree.Root());
    if (m_hasNaN) return false;

    // The grid spans the finite entries, with cells about as many as entries and no smaller than the mean entry.
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    double sides = 0.0;
    int32_t finite = 0;
    for (const RTreeRect& r : m_rects)
    {
        if (!Finite(r)) continue;
        if (finite == 0)
        {
            minX = r.minX;
            minY = r.minY;
            maxX = r.maxX;
            maxY = r.maxY;
        }
        minX = std::min(minX, r.minX);
        minY = std::min(minY, r.minY);
        maxX = std::max(maxX, r.maxX);
        maxY = std::max(maxY, r.maxY);
        sides += double(r.maxX - r.minX) + double(r.maxY - r.minY);
        ++finite;
    }
    const double width = std::max(double(maxX) - double(minX), 1.0);
    const double height = std::max(double(maxY) - double(minY), 1.0);
    double side = std::sqrt(width * height / double(std::max(finite, 1)));
    side = std::max({side, finite > 0 ? sides / (2.0 * finite) : 1.0, 1.0});
    double columns = std::ceil(width / side), rows = std::ceil(height / side);
    if (columns * rows > double(kMaxCells))
    {
        side *= std::sqrt(columns * rows / double(kMaxCells));
        columns = std::ceil(width / side);
        rows = std::ceil(height / side);
    }
    m_columns = std::clamp(int32_t(columns), 1, kMaxCells);
    m_rows = std::clamp(int32_t(rows), 1, kMaxCells / m_columns);
    m_originX = minX;
    m_originY = minY;
    m_inverseSide = float(1.0 / side);

    // Counted, then filled in rank order.
    const size_t cells = size_t(m_columns) * size_t(m_rows);
    m_cellStart.assign(cells + 1, 0);
    const int32_t n = Size();
    auto inCells = [&](const RTreeRect& r)
    { return Finite(r) && CellX(r.maxX) - CellX(r.minX) < kMaxSpan && CellY(r.maxY) - CellY(r.minY) < kMaxSpan; };
    for (int32_t k = 0; k < n; ++k)
    {
        const RTreeRect& r = m_rects[size_t(k)];
        if (!inCells(r))
        {
            m_wide.push_back(k);
            continue;
        }
        for (int32_t y = CellY(r.minY), y1 = CellY(r.maxY); y <= y1; ++y)
            for (int32_t x = CellX(r.minX), x1 = CellX(r.maxX); x <= x1; ++x)
                ++m_cellStart[size_t(y * m_columns + x) + 1];
    }
    for (size_t c = 0; c < cells; ++c)
        m_cellStart[c + 1] += m_cellStart[c];
    m_cellEntries.resize(size_t(m_cellStart[cells]));
    // Each cell's fill position, kept in the first offsets while filling and restored after.
    for (int32_t k = 0; k < n; ++k)
    {
        const RTreeRect& r = m_rects[size_t(k)];
        if (!inCells(r)) continue;
        for (int32_t y = CellY(r.minY), y1 = CellY(r.maxY); y <= y1; ++y)
            for (int32_t x = CellX(r.minX), x1 = CellX(r.maxX); x <= x1; ++x)
                m_cellEntries[size_t(m_cellStart[size_t(y * m_columns + x)]++)] = {r, k};
    }
    for (size_t c = cells; c > 0; --c)
        m_cellStart[c] = m_cellStart[c - 1];
    m_cellStart[0] = 0;
    return true;
}
