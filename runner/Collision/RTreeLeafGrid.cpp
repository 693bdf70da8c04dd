// The instance R-tree's leaves in a hashed grid: their search order, the cells' size, and the buckets' lists.
#include "Collision/RTreeLeafGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    if (node->level == 0) node->gridRank = Size();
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
    m_treeSerial = tree.Serial();
    Collect(tree.Root());
    if (m_hasNaN) return false;

    // Cells three times the entries' mean longer side, each side counted at most as four times the median one, whatever
    // the spread of the entries: a room's few far-off instances must not widen the cells of the crowd, nor its few
    // huge ones. A mean moves little with one entry more or less, where the median of a crowd of a few sizes jumps
    // from one size to the next (and the cells with it, by half or twice). The side changes how fast a search runs,
    // never what it reports, so it is worked out again only every 16th time or when the count of entries has moved by
    // more than an eighth.
    const int32_t n = Size();
    if (m_takesSinceSide == 0 || m_takesSinceSide >= 16 || std::abs(n - m_sideCount) > m_sideCount / 8)
    {
        m_sides.clear();
        for (const RTreeRect& r : m_rects)
            if (Finite(r)) m_sides.push_back(std::max(r.maxX - r.minX, r.maxY - r.minY));
        double side = 1.0;
        if (!m_sides.empty())
        {
            const auto middle = m_sides.begin() + std::ptrdiff_t(m_sides.size() / 2);
            std::nth_element(m_sides.begin(), middle, m_sides.end());
            const double most = 4.0 * double(*middle);
            double sum = 0.0;
            for (const float v : m_sides)
                sum += std::min(double(v), most);
            side = std::max(3.0 * sum / double(m_sides.size()), 1.0);
        }
        m_inverseSide = float(1.0 / side);
        m_sideCount = n;
        m_takesSinceSide = 0;
    }
    ++m_takesSinceSide;
    size_t buckets = 64;
    while (buckets < size_t(n) * 2)
        buckets *= 2;
    m_bucketMask = uint32_t(buckets - 1);

    // Each entry's cells, worked out once for the count and the fill.
    m_spans.resize(size_t(n));
    for (int32_t k = 0; k < n; ++k)
    {
        const RTreeRect& r = m_rects[size_t(k)];
        Span& s = m_spans[size_t(k)];
        s.x0 = kWide;
        if (!Finite(r)) continue;
        const Span c{Cell(r.minX), Cell(r.minY), Cell(r.maxX), Cell(r.maxY)};
        if (int64_t(c.x1) - c.x0 < kMaxSpan && int64_t(c.y1) - c.y0 < kMaxSpan) s = c;
    }
    // An entry goes into the bucket of each cell it covers, once even when several of its cells share a bucket.
    auto cover = [&](const Span& s, auto&& place)
    {
        int32_t seen[kMaxSpan * kMaxSpan];
        int32_t count = 0;
        for (int32_t y = s.y0; y <= s.y1; ++y)
            for (int32_t x = s.x0; x <= s.x1; ++x)
            {
                const int32_t b = Bucket(x, y);
                if (std::find(seen, seen + count, b) != seen + count) continue;
                seen[count++] = b;
                place(b);
            }
    };
    // Counted, then filled in rank order.
    m_bucketStart.assign(buckets + 1, 0);
    for (int32_t k = 0; k < n; ++k)
    {
        const Span& s = m_spans[size_t(k)];
        if (s.x0 == kWide)
        {
            m_wide.push_back(k);
            continue;
        }
        cover(s, [&](int32_t b) { ++m_bucketStart[size_t(b) + 1]; });
    }
    for (size_t b = 0; b < buckets; ++b)
        m_bucketStart[b + 1] += m_bucketStart[b];
    m_bucketEntries.resize(size_t(m_bucketStart[buckets]));
    // Each bucket's fill position, kept in the first offsets while filling and restored after.
    for (int32_t k = 0; k < n; ++k)
    {
        const Span& s = m_spans[size_t(k)];
        if (s.x0 == kWide) continue;
        const Placed placed{m_rects[size_t(k)], k, s.x0, s.y0};
        cover(s, [&](int32_t b) { m_bucketEntries[size_t(m_bucketStart[size_t(b)]++)] = placed; });
    }
    for (size_t b = buckets; b > 0; --b)
        m_bucketStart[b] = m_bucketStart[b - 1];
    m_bucketStart[0] = 0;
    return true;
}
