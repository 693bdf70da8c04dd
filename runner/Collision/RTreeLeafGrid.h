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
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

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
    int32_t Size() const { return int32_t(m_entries.size()); }
    // The data of the entry in that slot (null for a free slot), and its rectangle.
    CInstance* Data(int32_t slot) const { return m_data[size_t(slot)]; }
    const RTreeRect& Rect(int32_t slot) const { return m_entries[size_t(slot)].rect; }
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

    // By slot: each entry's rectangle and cells side by side (a search and the pair sweep read both of every entry
    // they meet), on half a line of their own; and its data.
    struct alignas(32) Entry
    {
        RTreeRect rect;
        Span span;
    };
    static_assert(sizeof(Entry) == 32);
    std::vector<Entry> m_entries;
    std::vector<CInstance*> m_data;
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
    // A bit a bucket, set while it holds two entries or more: the pair sweep visits only those (in a sparse room most
    // buckets hold none or one). Kept as the entries join and leave buckets.
    std::vector<uint64_t> m_paired;
    void NoteCount(int32_t bucket)
    {
        const uint64_t bit = uint64_t(1) << (uint32_t(bucket) & 63u);
        uint64_t& word = m_paired[size_t(bucket) >> 6];
        word = m_buckets[size_t(bucket)].count >= 2 ? word | bit : word & ~bit;
    }
    std::vector<int32_t> m_pool;
    int32_t m_poolLive = 0;      // the room of the runs in use
    std::vector<int32_t> m_wide; // entries kept out of the cells, searched one by one
    bool m_laidOut = false;      // the buckets hold every entry (otherwise only the rectangles are kept)
    // A bucket's entries gathered for its scan, side by side (each side, slot and top-left cell in an array of its
    // own, so that one entry is tested against four others at once), padded to a multiple of four with entries that
    // overlap nothing.
    struct Scan
    {
        std::vector<float> minX, minY, maxX, maxY;
        std::vector<int32_t> slot, cellX, cellY;
        void Reserve(size_t n)
        {
            if (minX.size() >= n) return;
            for (std::vector<float>* v : {&minX, &minY, &maxX, &maxY})
                v->resize(2 * n);
            for (std::vector<int32_t>* v : {&slot, &cellX, &cellY})
                v->resize(2 * n);
        }
    };
    // The bits (1 << k) of the four gathered entries from `at` that overlap r (as RTree_Overlap has it).
    static uint32_t OverlapBits(const RTreeRect& r, const Scan& scan, size_t at);
    // The pairs of a bucket's entries (their places in the scan) whose rectangles overlap, and then those of them to
    // report from this bucket.
    struct Candidate
    {
        int32_t e, f;
    };
    template <class Visit> void ReportCandidates(int32_t bucket, size_t count, Visit& visit);
    Scan m_scan;
    Scan m_wideScan; // the wide entries' rectangles, gathered for the pair sweep
    std::vector<Candidate> m_candidates;
    static constexpr size_t kCandidates = 4096;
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
            if (m_data[size_t(s)] && RTree_Overlap(m_entries[size_t(s)].rect, query) && !visit(s, m_data[size_t(s)]))
                return;
        return;
    }
    const RTreeRect q = query;
    const Entry* entries = m_entries.data();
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
                const RTreeRect& e = entries[*p].rect;
                const Span& s = entries[*p].span;
                const int32_t hit = int32_t(!(e.minX > q.maxX)) & int32_t(!(q.minX > e.maxX)) &
                                    int32_t(!(e.minY > q.maxY)) & int32_t(!(q.minY > e.maxY)) &
                                    int32_t(std::max(s.x0, x0) == x) & int32_t(std::max(s.y0, y0) == y);
                hits[count] = *p;
                count += size_t(hit);
            }
        }
    if (!m_wide.empty() && m_hits.size() < count + m_wide.size()) m_hits.resize(count + m_wide.size());
    for (const int32_t s : m_wide)
        if (RTree_Overlap(m_entries[size_t(s)].rect, query)) m_hits[count++] = s;
    int32_t* const hits = m_hits.data();
    if (count > 1) std::sort(hits, hits + count);
    for (size_t k = 0; k < count; ++k)
        if (!visit(hits[k], m_data[size_t(hits[k])])) return;
}

inline uint32_t RTreeLeafGrid::OverlapBits(const RTreeRect& r, const Scan& scan, size_t at)
{
#if defined(__SSE2__)
    // Not greater, as the comparisons of RTree_Overlap are (true where either side is NaN).
    const __m128 minX = _mm_loadu_ps(scan.minX.data() + at), maxX = _mm_loadu_ps(scan.maxX.data() + at);
    const __m128 minY = _mm_loadu_ps(scan.minY.data() + at), maxY = _mm_loadu_ps(scan.maxY.data() + at);
    const __m128 x = _mm_and_ps(_mm_cmpngt_ps(_mm_set1_ps(r.minX), maxX), _mm_cmpngt_ps(minX, _mm_set1_ps(r.maxX)));
    const __m128 y = _mm_and_ps(_mm_cmpngt_ps(_mm_set1_ps(r.minY), maxY), _mm_cmpngt_ps(minY, _mm_set1_ps(r.maxY)));
    return uint32_t(_mm_movemask_ps(_mm_and_ps(x, y)));
#else
    uint32_t bits = 0;
    for (size_t k = 0; k < 4; ++k)
        bits |= uint32_t(RTree_Overlap(r, {scan.minX[at + k], scan.minY[at + k], scan.maxX[at + k], scan.maxY[at + k]}))
                << k;
    return bits;
#endif
}

template <class Visit> void RTreeLeafGrid::ReportCandidates(int32_t bucket, size_t count, Visit& visit)
{
    // Two overlapping entries both cover the cell of the top-left corner of their overlap, whose column is the larger
    // of their first columns (the cells being monotonic) and whose row is the larger of their first rows: the pair is
    // reported from that cell's bucket only. The pairs to report are kept without a branch on whether they are.
    Candidate* const c = m_candidates.data();
    const int32_t *cellX = m_scan.cellX.data(), *cellY = m_scan.cellY.data();
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k)
    {
        const Candidate p = c[k];
        c[kept] = p;
        kept += size_t(Bucket(std::max(cellX[p.e], cellX[p.f]), std::max(cellY[p.e], cellY[p.f])) == bucket);
    }
    const int32_t* slot = m_scan.slot.data();
    for (size_t k = 0; k < kept; ++k)
        visit(slot[c[k].e], slot[c[k].f]);
}

template <class Visit> void RTreeLeafGrid::PairsEach(Visit&& visit)
{
    const Entry* entries = m_entries.data();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for (size_t w = 0, words = m_paired.size(); w < words; ++w)
        for (uint64_t paired = m_paired[w]; paired; paired &= paired - 1)
        {
            const int32_t b = int32_t(w * 64 + size_t(__builtin_ctzll(paired)));
            const BucketRun run = m_buckets[size_t(b)];
            const int32_t* slots = m_pool.data() + run.first;
            if (run.count == 2)
            {
                // The commonest bucket of a sparse room: its one pair tested as it is.
                const int32_t s = slots[0], t = slots[1];
                if (RTree_Overlap(entries[s].rect, entries[t].rect) &&
                    Bucket(std::max(entries[s].span.x0, entries[t].span.x0),
                           std::max(entries[s].span.y0, entries[t].span.y0)) == b)
                    visit(s, t);
                continue;
            }
            const size_t n = size_t(run.count), padded = (n + 3) & ~size_t(3);
            m_scan.Reserve(padded);
            if (m_candidates.size() < kCandidates + padded) m_candidates.resize(kCandidates + padded);
            Scan& scan = m_scan;
            for (size_t k = 0; k < n; ++k)
            {
                const int32_t s = slots[k];
                const RTreeRect& r = entries[s].rect;
                scan.minX[k] = r.minX;
                scan.minY[k] = r.minY;
                scan.maxX[k] = r.maxX;
                scan.maxY[k] = r.maxY;
                scan.slot[k] = s;
                scan.cellX[k] = entries[s].span.x0;
                scan.cellY[k] = entries[s].span.y0;
            }
            for (size_t k = n; k < padded; ++k)
            {
                // Its minimum beyond every maximum of the finite entries of the cells.
                scan.minX[k] = scan.minY[k] = kInf;
                scan.maxX[k] = scan.maxY[k] = -kInf;
            }
            // Each entry against every group of four of the bucket (the same number of groups for each, so that the
            // loops' ends are foreseen), keeping the overlapping ones after it without a branch on whether they
            // overlap.
            Candidate* const c = m_candidates.data();
            size_t count = 0;
            for (size_t e = 0; e + 1 < n; ++e)
            {
                const RTreeRect r{scan.minX[e], scan.minY[e], scan.maxX[e], scan.maxY[e]};
                for (size_t at = 0; at < padded; at += 4)
                {
                    // The entries of the group after e: from place e + 1 - at on.
                    const int32_t after = std::clamp(int32_t(e) + 1 - int32_t(at), 0, 4);
                    const uint32_t bits = OverlapBits(r, scan, at) & (0xFu << after);
                    // Written out four times over: left to itself, the compiler keeps it a loop here.
#pragma GCC unroll 4
                    for (uint32_t k = 0; k < 4; ++k)
                    {
                        c[count] = {int32_t(e), int32_t(at + k)};
                        count += (bits >> k) & 1u;
                    }
                }
                if (count > kCandidates)
                {
                    ReportCandidates(b, count, visit);
                    count = 0;
                }
            }
            ReportCandidates(b, count, visit);
        }
    // The entries kept out of the cells, against every entry; two of them once, from the lower slot. The wide ones
    // are gathered side by side, so that each entry is read once and tested against four of them at a time: a room
    // of many small instances has a few dozen wide ones, and more of them the more small ones crowd the cells.
    if (m_wide.empty()) return;
    const size_t wide = m_wide.size(), padded = (wide + 3) & ~size_t(3);
    Scan& scan = m_wideScan;
    scan.Reserve(padded);
    for (size_t j = 0; j < wide; ++j)
    {
        const RTreeRect& r = entries[m_wide[j]].rect;
        scan.minX[j] = r.minX;
        scan.minY[j] = r.minY;
        scan.maxX[j] = r.maxX;
        scan.maxY[j] = r.maxY;
    }
    for (size_t j = wide; j < padded; ++j)
    {
        scan.minX[j] = scan.minY[j] = kInf;
        scan.maxX[j] = scan.maxY[j] = -kInf;
    }
    const int32_t* wideSlots = m_wide.data();
    for (int32_t k = 0, n = Size(); k < n; ++k)
    {
        if (!m_data[size_t(k)]) continue;
        const RTreeRect r = entries[k].rect;
        const bool isWide = entries[k].span.x0 == kWide;
        for (size_t at = 0; at < padded; at += 4)
            // The padding is masked off too: an entry unbounded on every side meets it.
            for (uint32_t bits = OverlapBits(r, scan, at) & (wide - at >= 4 ? 0xFu : (1u << (wide - at)) - 1u); bits;
                 bits &= bits - 1)
            {
                const int32_t w = wideSlots[at + size_t(__builtin_ctz(bits))];
                if (k != w && !(isWide && k < w)) visit(w, k);
            }
    }
}
