// The instance R-tree's leaves in a hashed grid kept in step with the tree: the entries' slots, the cells' size, and
// the buckets' runs.
#include "Collision/RTreeLeafGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

bool Finite(const RTreeRect& r)
{
    return std::isfinite(r.minX) && std::isfinite(r.minY) && std::isfinite(r.maxX) && std::isfinite(r.maxY);
}

bool HasNaN(const RTreeRect& r)
{
#if defined(__SSE2__)
    const __m128 v = _mm_loadu_ps(&r.minX);
    return _mm_movemask_ps(_mm_cmpunord_ps(v, v)) != 0;
#else
    return std::isnan(r.minX) || std::isnan(r.minY) || std::isnan(r.maxX) || std::isnan(r.maxY);
#endif
}

// The room a bucket's run is given beyond its entries when the buckets are laid out, so that an entry crossing into
// the bucket's cells seldom moves the run.
constexpr int32_t kSpareRoom = 2;

} // namespace

void RTreeLeafGrid::Clear()
{
    m_entries.clear();
    m_data.clear();
    m_free.clear();
    m_wide.clear();
    m_count = 0;
    m_nanCount = 0;
    m_laidOut = false;
}

RTreeLeafGrid::Span RTreeLeafGrid::SpanOf(const RTreeRect& r) const
{
#if defined(__SSE2__)
    // The four sides at once, as Cell has each: every refresh of a moved entry asks. A side minus itself is 0 only
    // where it is finite.
    const __m128 v = _mm_loadu_ps(&r.minX);
    if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps())) != 0xF) return {kWide, 0, 0, 0};
    const __m128 limit = _mm_set1_ps(kCellLimit);
    const __m128 f =
        _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, _mm_set1_ps(m_inverseSide)), _mm_sub_ps(_mm_setzero_ps(), limit)), limit);
    const __m128i t = _mm_cvttps_epi32(f);
    // Less one where the truncation rounded up (all ones is -1).
    const __m128i cells = _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), f)));
    alignas(16) int32_t c[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(c), cells);
    if (int64_t(c[2]) - c[0] < kMaxSpan && int64_t(c[3]) - c[1] < kMaxSpan) return {c[0], c[1], c[2], c[3]};
    return {kWide, 0, 0, 0};
#else
    if (!Finite(r)) return {kWide, 0, 0, 0};
    const Span c{Cell(r.minX), Cell(r.minY), Cell(r.maxX), Cell(r.maxY)};
    if (int64_t(c.x1) - c.x0 < kMaxSpan && int64_t(c.y1) - c.y0 < kMaxSpan) return c;
    return {kWide, 0, 0, 0};
#endif
}

template <class Each> void RTreeLeafGrid::EachBucket(const Span& s, Each&& each) const
{
    int32_t seen[kMaxSpan * kMaxSpan];
    int32_t count = 0;
    for (int32_t y = s.y0; y <= s.y1; ++y)
        for (int32_t x = s.x0; x <= s.x1; ++x)
        {
            const int32_t b = Bucket(x, y);
            if (std::find(seen, seen + count, b) != seen + count) continue;
            seen[count++] = b;
            each(b);
        }
}

void RTreeLeafGrid::AddToBucket(int32_t bucket, int32_t slot)
{
    BucketRun& run = m_buckets[size_t(bucket)];
    if (run.count == run.room)
    {
        // Moved to the pool's end with twice the room (the old run's places are left unused until the next layout).
        const int32_t room = std::max(4, 2 * run.room);
        const size_t at = m_pool.size();
        m_pool.resize(at + size_t(room));
        std::copy_n(m_pool.begin() + run.first, run.count, m_pool.begin() + std::ptrdiff_t(at));
        m_poolLive += room - run.room;
        run.first = int32_t(at);
        run.room = room;
    }
    m_pool[size_t(run.first + run.count++)] = slot;
    NoteCount(bucket);
}

void RTreeLeafGrid::Enter(int32_t slot, const Span& s)
{
    if (s.x0 == kWide)
    {
        m_wide.push_back(slot);
        return;
    }
    EachBucket(s, [&](int32_t b) { AddToBucket(b, slot); });
}

void RTreeLeafGrid::Leave(int32_t slot, const Span& s)
{
    if (s.x0 == kWide)
    {
        const auto at = std::find(m_wide.begin(), m_wide.end(), slot);
        if (at != m_wide.end())
        {
            *at = m_wide.back();
            m_wide.pop_back();
        }
        return;
    }
    EachBucket(s,
               [&](int32_t b)
               {
                   BucketRun& run = m_buckets[size_t(b)];
                   int32_t* const first = m_pool.data() + run.first;
                   int32_t* const at = std::find(first, first + run.count, slot);
                   if (at == first + run.count) return;
                   *at = first[--run.count];
                   NoteCount(b);
               });
}

void RTreeLeafGrid::Place(CInstance* data, const RTreeRect& rect, int32_t& slot)
{
    if (SlotOf(data, slot) < 0)
    {
        if (m_free.empty())
        {
            slot = Size();
            m_entries.push_back({rect, {kWide, 0, 0, 0}});
            m_data.push_back(data);
        }
        else
        {
            slot = m_free.back();
            m_free.pop_back();
            m_entries[size_t(slot)].rect = rect;
            m_data[size_t(slot)] = data;
        }
        ++m_count;
        m_nanCount += HasNaN(rect);
        const Span span = SpanOf(rect);
        m_entries[size_t(slot)].span = span;
        if (m_laidOut) Enter(slot, span);
        return;
    }
    RTreeRect& held = m_entries[size_t(slot)].rect;
    m_nanCount += int32_t(HasNaN(rect)) - int32_t(HasNaN(held));
    held = rect;
    // Most moves stay within the entry's cells: then its buckets stay as they are.
    const Span span = SpanOf(rect);
    Span& was = m_entries[size_t(slot)].span;
    if (span == was) return;
    if (m_laidOut)
    {
        Leave(slot, was);
        Enter(slot, span);
    }
    was = span;
}

void RTreeLeafGrid::Remove(const CInstance* data, int32_t slot)
{
    if (SlotOf(data, slot) < 0) return;
    if (m_laidOut) Leave(slot, m_entries[size_t(slot)].span);
    m_nanCount -= HasNaN(m_entries[size_t(slot)].rect);
    m_data[size_t(slot)] = nullptr;
    m_entries[size_t(slot)].span = {kWide, 0, 0, 0};
    m_free.push_back(slot);
    --m_count;
}

bool RTreeLeafGrid::Prepare()
{
    if (m_nanCount > 0) return false;
    // Cells three times the entries' mean longer side, each side counted at most as four times the median one, whatever
    // the spread of the entries: a room's few far-off instances must not widen the cells of the crowd, nor its few
    // huge ones. A mean moves little with one entry more or less, where the median of a crowd of a few sizes jumps
    // from one size to the next (and the cells with it, by half or twice). The side changes how fast a search runs,
    // never what it reports, so it is worked out again only every 16th time or when the count of entries has moved by
    // more than an eighth, and the buckets are laid out anew for it only when it has changed by more than a quarter.
    const int32_t n = m_count;
    bool layout = !m_laidOut;
    if (m_side == 0.0f || m_preparesSinceSide >= 16 || std::abs(n - m_sideCount) > m_sideCount / 8)
    {
        m_sides.clear();
        for (int32_t k = 0, slots = Size(); k < slots; ++k)
            if (m_data[size_t(k)] && Finite(m_entries[size_t(k)].rect))
            {
                const RTreeRect& r = m_entries[size_t(k)].rect;
                m_sides.push_back(std::max(r.maxX - r.minX, r.maxY - r.minY));
            }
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
        if (m_side == 0.0f || side > 1.25 * double(m_side) || side < 0.8 * double(m_side))
        {
            m_side = float(side);
            layout = true;
        }
        m_sideCount = n;
        m_preparesSinceSide = 0;
    }
    ++m_preparesSinceSide;
    // Buckets for at least twice the entries, and no more than sixteen times; a pool mostly of runs left behind.
    const size_t buckets = size_t(m_bucketMask) + 1;
    if (buckets < size_t(n) * 2 || (buckets > 64 && buckets > size_t(n) * 16) ||
        m_pool.size() > 2 * size_t(m_poolLive) + 1024)
        layout = true;
    if (layout) Layout();
    return true;
}

void RTreeLeafGrid::Layout()
{
    ++m_layouts;
    m_inverseSide = float(1.0 / double(m_side));
    size_t buckets = 64;
    while (buckets < size_t(m_count) * 2)
        buckets *= 2;
    m_bucketMask = uint32_t(buckets - 1);
    m_wide.clear();
    // Each entry's cells worked out for the new side, the buckets' entries counted, then each bucket given its run
    // (with room to spare) and filled in slot order.
    m_buckets.assign(buckets, BucketRun{0, 0, 0});
    m_paired.assign((buckets + 63) / 64, 0);
    const int32_t slots = Size();
    for (int32_t k = 0; k < slots; ++k)
    {
        if (!m_data[size_t(k)]) continue;
        const Span s = SpanOf(m_entries[size_t(k)].rect);
        m_entries[size_t(k)].span = s;
        if (s.x0 == kWide) continue;
        EachBucket(s, [&](int32_t b) { ++m_buckets[size_t(b)].room; });
    }
    int32_t at = 0;
    for (BucketRun& run : m_buckets)
    {
        run.first = at;
        run.count = 0;
        if (run.room > 0) run.room += kSpareRoom;
        at += run.room;
    }
    m_pool.assign(size_t(at), 0);
    m_poolLive = at;
    m_laidOut = true;
    for (int32_t k = 0; k < slots; ++k)
        if (m_data[size_t(k)]) Enter(k, m_entries[size_t(k)].span);
}
