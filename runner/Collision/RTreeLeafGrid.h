// The instance R-tree's leaf entries laid flat in the tree's search order and bucketed in a hashed grid of square
// cells, for a run of rectangle searches while the tree stands still (the collision-event pass searches once per
// examined instance). A search reports exactly the entries that RTree::SearchEach reports on the tree the grid was
// taken from, in the same order.
#pragma once

#include "Collision/RTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class RTreeLeafGrid
{
  public:
    // Lays out the tree's leaves. False when the grid cannot stand in for the tree: it has an entry with a NaN side
    // (the tree's covers may drop a NaN, so which searches reach that entry depends on the tree's shape).
    bool Take(const RTree& tree);
    // The leaf entries overlapping the query, in the tree's search order, each handed to the visitor (a callable
    // taking the entry's rank and data and returning false to stop). A query with a NaN side is tested against every
    // entry, as the tree's covers test it when no entry has one.
    template <class Visit> void SearchEach(const RTreeRect& query, Visit&& visit);
    // Every pair of overlapping entries (as RTree_Overlap has it, which is symmetric), once each and in no particular
    // order, handed to the visitor as the two entries' ranks.
    template <class Visit> void PairsEach(Visit&& visit);

    int32_t Size() const { return int32_t(m_rects.size()); }
    // The data of the entry at that rank (its position in the tree's search order), and its rectangle.
    CInstance* Data(int32_t rank) const { return m_data[size_t(rank)]; }
    const RTreeRect& Rect(int32_t rank) const { return m_rects[size_t(rank)]; }
    // The rank of the data's entry in the leaf that its reference names (RTree::TrackLeaves), found without a search;
    // -1 when the reference names no leaf of the tree the grid was taken from that holds the data.
    int32_t RankOf(const CInstance* data, const RTreeLeafRef& ref) const;

  private:
    // A cell's column or row: monotonic in the coordinate, so a point between two others falls in a cell between
    // theirs, and clamped to +-2^30 so that far and infinite coordinates keep to the outermost cells.
    int32_t Cell(float v) const
    {
        const float f = v * m_inverseSide;
        if (!(f > -kCellLimit)) return -int32_t(kCellLimit);
        if (f >= kCellLimit) return int32_t(kCellLimit);
        // The floor through a truncation (std::floor is a long sequence of its own on the baseline instruction set).
        const int32_t t = int32_t(f);
        return t - int32_t(float(t) > f);
    }
    // The cells are unbounded and hashed into a power-of-two table of buckets; a bucket holds the entries of every
    // cell that hashes there, each entry once.
    int32_t Bucket(int32_t x, int32_t y) const
    {
        uint32_t h = uint32_t(x) * 0x9e3779b1u ^ uint32_t(y) * 0x85ebca77u;
        h ^= h >> 15;
        return int32_t(h & m_bucketMask);
    }
    void Collect(const RTreeNode* node);

    static constexpr float kCellLimit = 1073741824.0f;

    std::vector<RTreeRect> m_rects; // by rank, the position in the tree's search order
    std::vector<CInstance*> m_data;
    // An entry as its bucket holds it, so that a bucket's scan reads one array in order, with the column and row of
    // its top-left cell.
    struct Placed
    {
        RTreeRect rect;
        int32_t rank;
        int32_t cellX;
        int32_t cellY;
    };
    // The cells an entry covers, from its top-left to its bottom-right cell; kWide in x0 for an entry searched one
    // by one.
    struct Span
    {
        int32_t x0, y0, x1, y1;
    };
    static constexpr int32_t kWide = INT32_MIN;
    std::vector<int32_t> m_bucketStart; // bucket count + 1 offsets into m_bucketEntries
    std::vector<Placed> m_bucketEntries;
    std::vector<int32_t> m_wide; // entries spanning too many cells or with an infinite side, searched one by one
    std::vector<int32_t> m_hits; // a search's hits, its first entries
    std::vector<float> m_sides;
    std::vector<Span> m_spans;
    uint32_t m_treeSerial = 0; // the serial of the tree the grid was taken from
    float m_inverseSide = 1.0f;
    int32_t m_sideCount = 0;      // the count of entries when the cells' side was worked out
    int32_t m_takesSinceSide = 0; // the grid's layouts since then
    uint32_t m_bucketMask = 0;
    bool m_hasNaN = false;
};

template <class Visit> void RTreeLeafGrid::SearchEach(const RTreeRect& query, Visit&& visit)
{
    const int32_t x0 = Cell(query.minX), x1 = Cell(query.maxX);
    const int32_t y0 = Cell(query.minY), y1 = Cell(query.maxY);
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > 64 ||
        std::isnan(query.minX + query.minY + query.maxX + query.maxY))
    {
        // A query over many cells: one scan in rank order.
        for (int32_t r = 0, n = Size(); r < n; ++r)
            if (RTree_Overlap(m_rects[size_t(r)], query) && !visit(r, m_data[size_t(r)])) return;
        return;
    }
    // The arrays and the query in locals: the hits' growth cannot be seen to leave them alone.
    const int32_t* starts = m_bucketStart.data();
    const Placed* placed = m_bucketEntries.data();
    const RTreeRect q = query;
    size_t count = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const int32_t bucket = Bucket(x, y);
            const size_t first = size_t(starts[bucket]), length = size_t(starts[bucket + 1]) - first;
            const Placed *p = placed + first, *end = p + length;
            // Every entry's rank is written, and kept only when it is a hit: whether an entry overlaps is as good as
            // random, and a branch on it would be mispredicted about every other entry.
            if (m_hits.size() < count + length) m_hits.resize(2 * (count + length));
            int32_t* hits = m_hits.data();
            for (; p < end; ++p)
            {
                const RTreeRect& e = p->rect;
                // An entry over several cells is reported from one of them only: the cell of the top-left corner of
                // its overlap with the query, which both cover. That also skips the entries of other cells that
                // share the bucket. The cells being monotonic in the coordinate, that cell's column is the larger of
                // the entry's first column and the query's, and so is its row.
                const int32_t hit = int32_t(!(e.minX > q.maxX)) & int32_t(!(q.minX > e.maxX)) &
                                    int32_t(!(e.minY > q.maxY)) & int32_t(!(q.minY > e.maxY)) &
                                    int32_t(std::max(p->cellX, x0) == x) & int32_t(std::max(p->cellY, y0) == y);
                hits[count] = p->rank;
                count += size_t(hit);
            }
        }
    if (!m_wide.empty() && m_hits.size() < count + m_wide.size()) m_hits.resize(count + m_wide.size());
    for (const int32_t r : m_wide)
        if (RTree_Overlap(m_rects[size_t(r)], query)) m_hits[count++] = r;
    int32_t* const hits = m_hits.data();
    if (count > 1) std::sort(hits, hits + count);
    for (size_t k = 0; k < count; ++k)
        if (!visit(hits[k], m_data[size_t(hits[k])])) return;
}

template <class Visit> void RTreeLeafGrid::PairsEach(Visit&& visit)
{
    const int32_t* starts = m_bucketStart.data();
    const Placed* placed = m_bucketEntries.data();
    const int32_t buckets = int32_t(m_bucketMask) + 1;
    for (int32_t b = 0; b < buckets; ++b)
    {
        const Placed *e = placed + starts[b], *end = placed + starts[b + 1];
        if (end - e < 2) continue;
        if (m_hits.size() < size_t(end - e)) m_hits.resize(2 * size_t(end - e));
        int32_t* const hits = m_hits.data();
        for (; e + 1 < end; ++e)
        {
            // As in the searches: every later entry's place is written and kept only when it overlaps, without a
            // branch on whether it does.
            const RTreeRect r = e->rect;
            size_t count = 0;
            for (const Placed* f = e + 1; f < end; ++f)
            {
                const RTreeRect& q = f->rect;
                hits[count] = int32_t(f - placed);
                count += size_t(int32_t(!(r.minX > q.maxX)) & int32_t(!(q.minX > r.maxX)) &
                                int32_t(!(r.minY > q.maxY)) & int32_t(!(q.minY > r.maxY)));
            }
            for (size_t k = 0; k < count; ++k)
            {
                // Two overlapping entries both cover the cell of the top-left corner of their overlap, whose column is
                // the larger of their first columns (the cells being monotonic) and whose row is the larger of their
                // first rows: the pair is reported from that cell's bucket only.
                const Placed& f = placed[hits[k]];
                if (Bucket(std::max(e->cellX, f.cellX), std::max(e->cellY, f.cellY)) == b) visit(e->rank, f.rank);
            }
        }
    }
    // The entries kept out of the cells, against every entry; two of them once, from the earlier one.
    for (const int32_t w : m_wide)
    {
        const RTreeRect r = m_rects[size_t(w)];
        for (int32_t k = 0, n = Size(); k < n; ++k)
            if (k != w && !(k < w && m_spans[size_t(k)].x0 == kWide) && RTree_Overlap(r, m_rects[size_t(k)]))
                visit(w, k);
    }
}

inline int32_t RTreeLeafGrid::RankOf(const CInstance* data, const RTreeLeafRef& ref) const
{
    const RTreeNode* leaf = ref.leaf;
    if (!leaf || ref.tree != m_treeSerial) return -1;
    // Only the leaf's first line is read: its entries' ranks follow its first one, and the grid's own array of their
    // data says which is the datum's. The node may have left the tree since it last held the data (freed, or reused):
    // whatever its fields then hold, a rank is taken only where the grid's entry of that rank is the datum's.
    const int64_t first = leaf->gridRank;
    const int32_t count = std::min(leaf->count, RTREE_MAX_ENTRIES);
    for (int32_t k = 0; k < count; ++k)
        if (first + k >= 0 && first + k < Size() && m_data[size_t(first + k)] == data) return int32_t(first + k);
    return -1;
}
