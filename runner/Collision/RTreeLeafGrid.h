// The instance R-tree's leaf entries bucketed in a hashed grid of square cells, kept in step with the tree: every
// entry the tree takes, moves or drops is placed, moved or dropped in the grid too, and its buckets are kept from one
// collision-event pass to the next (an entry that moves within its cells only has its rectangle rewritten). For a run
// of rectangle searches while the tree stands still (the collision-event pass searches once per examined instance):
// a search reports exactly the entries that RTree::SearchEach reports on the tree, in the order of their slots.
#pragma once

#include "Collision/RTree.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class RTreeLeafGrid
{
  public:
    // Every entry dropped, as when the tree is.
    void Clear();
    // The data's entry now has that rectangle: placed in a slot of its own when it has none (the slot is kept in
    // `slot`, which the grid checks before it trusts it), else moved there.
    void Place(CInstance* data, const RTreeRect& rect, int32_t& slot);
    // The data's entry dropped (nothing when it has none).
    void Remove(const CInstance* data, int32_t slot);
    // Before a run of searches: false when the grid cannot stand in for the tree, because an entry has a NaN side
    // (the tree's covers may drop a NaN, so which searches reach that entry depends on the tree's shape). Otherwise
    // the cells' side and the table of buckets are checked against the entries, and the buckets laid out anew when
    // they no longer fit.
    bool Prepare();
    // The entries overlapping the query, in the order of their slots, each handed to the visitor (a callable taking
    // the entry's slot and data and returning false to stop). A query with a NaN side is tested against every entry,
    // as the tree's covers test it when no entry has one.
    template <class Visit> void SearchEach(const RTreeRect& query, Visit&& visit);
    // Every pair of overlapping entries (as RTree_Overlap has it, which is symmetric), once each and in no particular
    // order, handed to the visitor as the two entries' slots.
    template <class Visit> void PairsEach(Visit&& visit);

    // The number of entries held.
    int32_t Count() const { return m_count; }
    // The number of slots, free ones included.
    int32_t Size() const { return int32_t(m_rects.size()); }
    // The data of the entry in that slot (null for a free slot), and its rectangle.
    CInstance* Data(int32_t slot) const { return m_data[size_t(slot)]; }
    const RTreeRect& Rect(int32_t slot) const { return m_rects[size_t(slot)]; }
    // The slot when it holds the data's entry, else -1.
    int32_t SlotOf(const CInstance* data, int32_t slot) const
    {
        return slot >= 0 && slot < Size() && m_data[size_t(slot)] == data ? slot : -1;
    }
    // How many times the buckets were laid out anew (tests).
    int32_t Layouts() const { return m_layouts; }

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
    // The cells an entry covers, from its top-left to its bottom-right cell; kWide in x0 for an entry searched one
    // by one (too many cells, an infinite or NaN side).
    struct Span
    {
        int32_t x0, y0, x1, y1;
        bool operator==(const Span&) const = default;
    };
    static constexpr int32_t kWide = INT32_MIN;
    Span SpanOf(const RTreeRect& r) const;
    // Puts the slot into (or takes it out of) the bucket of each cell of its span, once even where several of them
    // share a bucket; a wide span into (or out of) the list of wide entries.
    void Enter(int32_t slot, const Span& span);
    void Leave(int32_t slot, const Span& span);
    void AddToBucket(int32_t bucket, int32_t slot);
    // Calls each(bucket) for each bucket of the span's cells once.
    template <class Each> void EachBucket(const Span& span, Each&& each) const;
    void Layout();

    static constexpr float kCellLimit = 1073741824.0f;
    // An entry spanning more cells than this on either side is kept out of the cells.
    static constexpr int32_t kMaxSpan = 4;

    // By slot.
    std::vector<RTreeRect> m_rects;
    std::vector<CInstance*> m_data;
    std::vector<Span> m_spans;
    std::vector<int32_t> m_free; // the free slots
    int32_t m_count = 0;         // the entries held
    int32_t m_nanCount = 0;      // the entries with a NaN side
    // The buckets: each a run of slots in m_pool (its first place, its length and its room), grown by moving it to
    // the pool's end; the pool is laid out afresh with the buckets.
    struct BucketRun
    {
        int32_t first, count, room;
    };
    std::vector<BucketRun> m_buckets;
    std::vector<int32_t> m_pool;
    int32_t m_poolLive = 0;      // the room of the runs in use
    std::vector<int32_t> m_wide; // entries kept out of the cells, searched one by one
    bool m_laidOut = false;      // the buckets hold every entry (otherwise only the rectangles are kept)
    // An entry as a bucket's scan reads it: its rectangle, slot, and the column and row of its top-left cell.
    struct Placed
    {
        RTreeRect rect;
        int32_t slot;
        int32_t cellX;
        int32_t cellY;
    };
    std::vector<Placed> m_scan;  // a bucket's entries gathered for its scan
    std::vector<int32_t> m_hits; // a search's hits, its first entries
    std::vector<float> m_sides;
    float m_side = 0.0f; // the cells' side (0 before the first layout)
    float m_inverseSide = 1.0f;
    int32_t m_sideCount = 0;         // the count of entries when the cells' side was worked out
    int32_t m_preparesSinceSide = 0; // the runs of searches since then
    uint32_t m_bucketMask = 0;
    int32_t m_layouts = 0;
};

template <class Visit> void RTreeLeafGrid::SearchEach(const RTreeRect& query, Visit&& visit)
{
    const int32_t x0 = Cell(query.minX), x1 = Cell(query.maxX);
    const int32_t y0 = Cell(query.minY), y1 = Cell(query.maxY);
    if ((int64_t(x1) - x0 + 1) * (int64_t(y1) - y0 + 1) > 64 ||
        std::isnan(query.minX + query.minY + query.maxX + query.maxY))
    {
        // A query over many cells: one scan in slot order.
        for (int32_t s = 0, n = Size(); s < n; ++s)
            if (m_data[size_t(s)] && RTree_Overlap(m_rects[size_t(s)], query) && !visit(s, m_data[size_t(s)])) return;
        return;
    }
    const RTreeRect q = query;
    const RTreeRect* rects = m_rects.data();
    const Span* spans = m_spans.data();
    size_t count = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            const BucketRun run = m_buckets[size_t(Bucket(x, y))];
            const int32_t *p = m_pool.data() + run.first, *end = p + run.count;
            if (m_hits.size() < count + size_t(run.count)) m_hits.resize(2 * (count + size_t(run.count)));
            int32_t* hits = m_hits.data();
            for (; p < end; ++p)
            {
                // An entry over several cells is reported from one of them only: the cell of the top-left corner of
                // its overlap with the query, which both cover. That also skips the entries of other cells that
                // share the bucket. The cells being monotonic in the coordinate, that cell's column is the larger of
                // the entry's first column and the query's, and so is its row.
                const RTreeRect& e = rects[*p];
                const Span& s = spans[*p];
                const int32_t hit = int32_t(!(e.minX > q.maxX)) & int32_t(!(q.minX > e.maxX)) &
                                    int32_t(!(e.minY > q.maxY)) & int32_t(!(q.minY > e.maxY)) &
                                    int32_t(std::max(s.x0, x0) == x) & int32_t(std::max(s.y0, y0) == y);
                hits[count] = *p;
                count += size_t(hit);
            }
        }
    if (!m_wide.empty() && m_hits.size() < count + m_wide.size()) m_hits.resize(count + m_wide.size());
    for (const int32_t s : m_wide)
        if (RTree_Overlap(m_rects[size_t(s)], query)) m_hits[count++] = s;
    int32_t* const hits = m_hits.data();
    if (count > 1) std::sort(hits, hits + count);
    for (size_t k = 0; k < count; ++k)
        if (!visit(hits[k], m_data[size_t(hits[k])])) return;
}

template <class Visit> void RTreeLeafGrid::PairsEach(Visit&& visit)
{
    const RTreeRect* rects = m_rects.data();
    const Span* spans = m_spans.data();
    const int32_t buckets = int32_t(m_bucketMask) + 1;
    for (int32_t b = 0; b < buckets; ++b)
    {
        const BucketRun run = m_buckets[size_t(b)];
        if (run.count < 2) continue;
        // The bucket's entries gathered in one array, so that the scan below reads it in order.
        if (m_scan.size() < size_t(run.count)) m_scan.resize(2 * size_t(run.count));
        if (m_hits.size() < size_t(run.count)) m_hits.resize(2 * size_t(run.count));
        Placed* const placed = m_scan.data();
        const int32_t* slots = m_pool.data() + run.first;
        for (int32_t k = 0; k < run.count; ++k)
        {
            const int32_t s = slots[k];
            placed[k] = {rects[s], s, spans[s].x0, spans[s].y0};
        }
        int32_t* const hits = m_hits.data();
        const Placed* const end = placed + run.count;
        for (const Placed* e = placed; e + 1 < end; ++e)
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
                if (Bucket(std::max(e->cellX, f.cellX), std::max(e->cellY, f.cellY)) == b) visit(e->slot, f.slot);
            }
        }
    }
    // The entries kept out of the cells, against every entry; two of them once, from the lower slot.
    for (const int32_t w : m_wide)
    {
        const RTreeRect r = m_rects[size_t(w)];
        for (int32_t k = 0, n = Size(); k < n; ++k)
            if (k != w && m_data[size_t(k)] && !(k < w && spans[k].x0 == kWide) && RTree_Overlap(r, rects[k]))
                visit(w, k);
    }
}
