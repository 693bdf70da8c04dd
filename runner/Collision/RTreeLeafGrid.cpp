// The instance R-tree's leaves in a hashed grid: their search order, the cells' size, and the buckets' lists.
#include "Collision/RTreeLeafGrid.h"

#include <algorithm>
#include <cmath>

namespace
{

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

    // Cells twice the median entry's longer side, whatever the spread of the entries: a room's few far-off instances
    // must not widen the cells of the crowd.
    m_sides.clear();
    for (const RTreeRect& r : m_rects)
        if (Finite(r)) m_sides.push_back(std::max(r.maxX - r.minX, r.maxY - r.minY));
    double side = 1.0;
    if (!m_sides.empty())
    {
        const auto middle = m_sides.begin() + std::ptrdiff_t(m_sides.size() / 2);
        std::nth_element(m_sides.begin(), middle, m_sides.end());
        side = std::max(2.0 * double(*middle), 1.0);
    }
    m_inverseSide = float(1.0 / side);
    const int32_t n = Size();
    size_t buckets = 64;
    while (buckets < size_t(n) * 2)
        buckets *= 2;
    m_bucketMask = uint32_t(buckets - 1);

    // An entry goes into the bucket of each cell it covers, once even when several of its cells share a bucket.
    auto cover = [&](const RTreeRect& r, auto&& place)
    {
        const int32_t cx0 = Cell(r.minX), cx1 = Cell(r.maxX), cy0 = Cell(r.minY), cy1 = Cell(r.maxY);
        int32_t seen[kMaxSpan * kMaxSpan];
        int32_t count = 0;
        for (int32_t y = cy0; y <= cy1; ++y)
            for (int32_t x = cx0; x <= cx1; ++x)
            {
                const int32_t b = Bucket(x, y);
                if (std::find(seen, seen + count, b) != seen + count) continue;
                seen[count++] = b;
                place(b);
            }
    };
    auto inCells = [&](const RTreeRect& r)
    {
        return Finite(r) && int64_t(Cell(r.maxX)) - Cell(r.minX) < kMaxSpan &&
               int64_t(Cell(r.maxY)) - Cell(r.minY) < kMaxSpan;
    };
    // Counted, then filled in rank order.
    m_bucketStart.assign(buckets + 1, 0);
    for (int32_t k = 0; k < n; ++k)
    {
        const RTreeRect& r = m_rects[size_t(k)];
        if (!inCells(r))
        {
            m_wide.push_back(k);
            continue;
        }
        cover(r, [&](int32_t b) { ++m_bucketStart[size_t(b) + 1]; });
    }
    for (size_t b = 0; b < buckets; ++b)
        m_bucketStart[b + 1] += m_bucketStart[b];
    m_bucketEntries.resize(size_t(m_bucketStart[buckets]));
    // Each bucket's fill position, kept in the first offsets while filling and restored after.
    for (int32_t k = 0; k < n; ++k)
    {
        const RTreeRect& r = m_rects[size_t(k)];
        if (inCells(r)) cover(r, [&](int32_t b) { m_bucketEntries[size_t(m_bucketStart[size_t(b)]++)] = {r, k}; });
    }
    for (size_t b = buckets; b > 0; --b)
        m_bucketStart[b] = m_bucketStart[b - 1];
    m_bucketStart[0] = 0;
    return true;
}
