// Animation curves: the curve table, the channel caches (linear, centripetal catmull-rom, bezier) and evaluation.
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_View.h"

#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Platform/Console.h"
#include "Sequence/Sequence_Keys.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

// Curves live in a slot table whose position is the curve's index, and each channel keeps a flat
// cache of x, value pairs that evaluation searches instead of the points. Reading goes from
// Evaluate or AppendChannelToTrackRow to MakeCurrent, which asks NeedsRebuild and, when a point
// has a newer stamp, refills the cache by the channel's type. Change stamps and the shared
// SequenceChangeCounter decide when that happens, so code that edits points must mark them
// changed. Curves, channels and points belong to the collector: links are reported in Mark and
// through write barriers, and removal from the table does not delete a curve.
CAnimCurveManagerTable CAnimCurveManager;

int32_t AnimCurve_ClampIterations(int32_t iterations)
{
    // The lower bound of 1 matters as much as the upper one, because both builders divide by a
    // number derived from the result.
    return std::clamp(iterations, 1, CURVE_MAX_ITERATIONS);
}

// ---- Points ----

CCurvePoint::CCurvePoint() : CSequenceBaseClass(SequenceKind::CurvePoint)
{
    SequenceView_Apply(this);
}

// ---- Channels ----

CAnimCurveChannel::CAnimCurveChannel() : CSequenceBaseClass(SequenceKind::CurveChannel)
{
    SequenceView_Apply(this);
}

CAnimCurveChannel::~CAnimCurveChannel()
{
    Sequence_FreeText(name);
}

bool CAnimCurveChannel::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    for (CCurvePoint* p : points)
        Sequence_PushGray(p);
    return true;
}

void CAnimCurveChannel::RefreshChangeStamp()
{
    // One changed point is enough, since RebuildCache reads the whole list and raises the
    // channel's stamp to the newest point stamp.
    for (CCurvePoint* p : points)
        if (p && p->HasChangedSince(changeStamp))
        {
            RebuildCache();
            return;
        }
}

void CAnimCurveChannel::SetPoints(std::vector<CCurvePoint*> list)
{
    points = std::move(list);
    // The list is stored without passing through the collector, so each new link is reported here.
    for (CCurvePoint* p : points)
        GC_WriteBarrier(this, p);
    // An empty cache makes NeedsRebuild answer true without comparing stamps, so points with old
    // stamps are picked up too.
    cache.clear();
    MarkChanged();
}

bool CAnimCurveChannel::NeedsRebuild()
{
    if (cache.empty()) return true;
    // While the shared counter stands still nothing can have changed since the last look, so the
    // walk over the points is skipped.
    if (lastRefreshStamp >= SequenceChangeCounter) return false;
    bool stale = false;
    for (CCurvePoint* p : points)
        if (p && p->HasChangedSince(changeStamp))
        {
            stale = true;
            break;
        }
    // The look is recorded even when the answer is true. A second call before the counter moves
    // would answer false, so the caller has to rebuild on the first true, as MakeCurrent does.
    lastRefreshStamp = SequenceChangeCounter;
    return stale;
}

namespace
{

struct Pair
{
    float x, y;
};

std::vector<Pair>& Scratch()
{
    // The buffer is shared by all channels and keeps its largest size, so its contents hold only
    // within one build and entries beyond the current point count are leftovers.
    static std::vector<Pair> scratch;
    return scratch;
}

void BuildBezier(CAnimCurveChannel& c)
{
    const size_t k = c.points.size();
    if (k < 2)
    {
        g_DebugConsole->Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        // The cache stays empty here, so Evaluate returns 0.
        return;
    }
    // Each segment gets twice the iteration count: 16 iterations give 32 samples per segment, and
    // three points give 2 * 32 + 1 = 65 cache pairs.
    const int32_t n = 2 * AnimCurve_ClampIterations(c.iterations);
    const float step = 1.0f / float(n);
    for (size_t i = 0; i + 1 < k; ++i)
    {
        const CCurvePoint& a = *c.points[i];
        const CCurvePoint& b = *c.points[i + 1];
        const float p0x = a.posx, p0y = a.value, p3x = b.posx, p3y = b.value;
        // Handles are offsets from their own point: a point at (0.2, 1) with out handle (0.1, 0.5)
        // puts the control point at (0.3, 1.5).
        const float p1x = p0x + a.outHandleX, p1y = p0y + a.outHandleY;
        const float p2x = p3x + b.inHandleX, p2y = p3y + b.inHandleY;
        // The samples stop one step short of t = 1, because the next segment's first sample is
        // that same point. The last point is appended after the loops.
        for (int32_t j = 0; j < n; ++j)
        {
            const float t = float(j) * step, u = 1.0f - t;
            const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
            c.AppendCachePoint(w0 * p0x + w1 * p1x + w2 * p2x + w3 * p3x, w0 * p0y + w1 * p1y + w2 * p2y + w3 * p3y);
        }
    }
    c.AppendCachePoint(c.points[k - 1]->posx, c.points[k - 1]->value);
}

double KnotStep(const Pair& a, const Pair& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    double d2 = double(dx * dx + dy * dy);
    // Coincident points, such as the doubled ends in BuildCatmullRom, would give a zero knot span
    // and a division by zero in Lerp. The substitute gives a step of 0.1.
    if (d2 == 0.0) d2 = 0.0001;
    // The step is the square root of the distance, which makes the spline centripetal: points 0.25
    // apart are 0.5 apart in knots.
    return std::pow(std::sqrt(d2), 0.5);
}

Pair Lerp(const Pair& p, const Pair& q, double tp, double tq, double t, double span)
{
    // Gives p at t = tp and q at t = tq, and extrapolates outside them; span must be tq - tp.
    return Pair{float(((tq - t) * p.x + (t - tp) * q.x) / span), float(((tq - t) * p.y + (t - tp) * q.y) / span)};
}

void BuildCatmullRom(CAnimCurveChannel& c)
{
    const size_t k = c.points.size();
    if (k < 2)
    {
        g_DebugConsole->Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    std::vector<Pair>& s = Scratch();
    if (s.size() < k + 2) s.resize(k + 2);
    float lowest = FLT_MAX, highest = FLT_MIN;
    for (const CCurvePoint* p : c.points)
    {
        if (p->value <= lowest) lowest = p->value;
        if (p->value >= highest) highest = p->value;
    }
    const float range = highest - lowest;
    // Values are scaled down only when they span more than 1, so that x and value weigh alike in
    // the knot distances; a flat curve divides by 1. With values from 10 to 60 the scale is 50 and
    // 35 becomes 0.5.
    const float scale = range > 1.0f ? range : 1.0f;
    for (size_t i = 0; i < k; ++i)
        s[i + 1] = Pair{c.points[i]->posx, (c.points[i]->value - lowest) / scale};
    // The end points are doubled because a segment needs a neighbour on both sides; the real
    // points sit at 1 to k.
    s[0] = s[1];
    s[k + 1] = s[k];
    const int32_t iterations = AnimCurve_ClampIterations(c.iterations);
    for (size_t seg = 0; seg + 1 < k; ++seg)
    {
        const Pair q0 = s[seg], q1 = s[seg + 1], q2 = s[seg + 2], q3 = s[seg + 3];
        const double t0 = 0.0, t1 = t0 + KnotStep(q0, q1), t2 = t1 + KnotStep(q1, q2), t3 = t2 + KnotStep(q2, q3);
        float bound = q1.x;
        for (int32_t j = 0; j < iterations; ++j)
        {
            const double t = t1 + double(j) * (t2 - t1) / double(iterations);
            const Pair a1 = Lerp(q0, q1, t0, t1, t, t1 - t0);
            const Pair a2 = Lerp(q1, q2, t1, t2, t, t2 - t1);
            const Pair a3 = Lerp(q2, q3, t2, t3, t, t3 - t2);
            const Pair b1 = Lerp(a1, a2, t0, t2, t, t2 - t0);
            const Pair b2 = Lerp(a2, a3, t1, t3, t, t3 - t1);
            const Pair cc = Lerp(b1, b2, t1, t2, t, t2 - t1);
            float x = cc.x;
            // For points sorted by posx, x is kept from falling below the previous sample or
            // passing the segment's end. The spline can overshoot, and the binary search in
            // Evaluate needs x in rising order.
            if (x <= bound) x = bound;
            if (x >= q2.x) x = q2.x;
            bound = x;
            c.AppendCachePoint(x, cc.y * scale + lowest);
        }
    }
    c.AppendCachePoint(c.points[k - 1]->posx, c.points[k - 1]->value);
}

} // namespace

void CAnimCurveChannel::RebuildCache()
{
    cache.clear();
    if (type == CurveType::CatmullRom)
        BuildCatmullRom(*this);
    else if (type == CurveType::Bezier)
        BuildBezier(*this);
    else
        for (const CCurvePoint* p : points)
            if (p) AppendCachePoint(p->posx, p->value);
    // Taking over the newest point stamp keeps these same changes from being reported again.
    for (const CCurvePoint* p : points)
        if (p && p->changeStamp > changeStamp) changeStamp = p->changeStamp;
}

void CAnimCurveChannel::MakeCurrent()
{
    // The stamp after a rebuild is a new one: a point changed right afterwards takes a later stamp, so the change
    // is seen (a stamp equal to the counter would be shared with that point's and the change lost).
    if (NeedsRebuild())
    {
        RebuildCache();
        MarkChanged();
    }
}

float CAnimCurveChannel::Evaluate(float position)
{
    MakeCurrent();
    if (position < 0.0f) position = 0.0f;
    if (position > 1.0f) position = 1.0f;
    const int32_t count = CacheCount();
    if (count == 0) return 0.0f;
    if (count == 1) return cache[1];
    // Binary search for the last pair whose x is not above the position. With x at 0, 0.25, 0.5,
    // 0.75, 1 and position 0.6, mid goes 2, 3, 2 and stops. It cannot stop on the last pair, so
    // mid + 1 can be read.
    int32_t hi = count - 1, lo = 0, mid = hi >> 1;
    while (mid != lo)
    {
        if (cache[size_t(mid) * 2] <= position)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    const float ax = cache[size_t(mid) * 2], ay = cache[size_t(mid) * 2 + 1];
    const float bx = cache[size_t(mid) * 2 + 2], by = cache[size_t(mid) * 2 + 3];
    // Two pairs at the same x form a step; the first value is returned and the division by zero
    // avoided.
    if (ax == bx) return ay;
    // A position before the first cached x or after the last one is extrapolated along the end
    // segment.
    return ay + (position - ax) / (bx - ax) * (by - ay);
}

// ---- Curves ----

CAnimCurve::CAnimCurve() : CSequenceBaseClass(SequenceKind::AnimCurve)
{
    SequenceView_Apply(this);
}

CAnimCurve::~CAnimCurve()
{
    // A release of every object deletes curves without their PreFree (the container goes with them).
    if (GC_IsTearingDown())
        for (CAnimCurve*& entry : CAnimCurveManager.curves)
            if (entry == this)
            {
                entry = nullptr;
                --CAnimCurveManager.count;
            }
    Sequence_FreeText(name);
}

bool CAnimCurve::Mark(uint32_t* bitmap, uint32_t bits)
{
    if (!QoObjectBase::Mark(bitmap, bits)) return false;
    for (CAnimCurveChannel* c : channels)
        Sequence_PushGray(c);
    return true;
}

void CAnimCurve::RefreshChangeStamp()
{
    // The stamp is held from before the loop so that each channel is compared with the same value.
    const int32_t since = changeStamp;
    for (CAnimCurveChannel* c : channels)
        TakeStampFrom(c, since);
}

void CAnimCurve::PreFree()
{
    AnimCurve_Unregister(this);
    QoObjectBase::PreFree();
}

void CAnimCurve::SetChannels(std::vector<CAnimCurveChannel*> list)
{
    channels = std::move(list);
    for (CAnimCurveChannel* c : channels)
        GC_WriteBarrier(this, c);
    MarkChanged();
}

void CAnimCurve::AppendChannelToTrackRow(int32_t channel, std::vector<float>& row, float timeOffset, float timeScale,
                                         float valueScale)
{
    if (channel < 0 || channel >= int32_t(channels.size()) || !channels[size_t(channel)]) return;
    CAnimCurveChannel& c = *channels[size_t(channel)];
    // The cache is read directly below, so it has to be refreshed first.
    c.MakeCurrent();
    for (size_t i = 0; i + 1 < c.cache.size(); i += 2)
    {
        // With timeScale 60 and timeOffset 30, a cached x of 0.5 lands at 60.
        row.push_back(timeScale * c.cache[i] + timeOffset);
        row.push_back(valueScale * c.cache[i + 1]);
    }
}

// ---- Table ----

CAnimCurve* AnimCurve_Create()
{
    CAnimCurveManagerTable& t = CAnimCurveManager;
    // A count equal to the size means no slot is free; the added slots are null, so the search
    // below finds one.
    if (t.count == int32_t(t.curves.size())) t.curves.resize(t.curves.empty() ? 1 : t.curves.size() * 2, nullptr);
    CAnimCurve* curve = new CAnimCurve();
    for (size_t i = 0; i < t.curves.size(); ++i)
        if (!t.curves[i])
        {
            t.curves[i] = curve;
            ++t.count;
            curve->index = int32_t(i);
            GC_AddToCurrentContainer(curve);
            return curve;
        }
    delete curve;
    return nullptr;
}

CAnimCurve* AnimCurve_CreateAt(int32_t index)
{
    CAnimCurveManagerTable& t = CAnimCurveManager;
    // The limit of 16777216 slots keeps a wild index from driving a huge allocation.
    if (index < 0 || index >= (1 << 24)) return nullptr;
    size_t size = t.curves.empty() ? 1 : t.curves.size();
    // The size keeps doubling until the index fits: index 5 in an empty table gives 1, 2, 4, 8.
    while (size <= size_t(index))
        size *= 2;
    if (size > t.curves.size()) t.curves.resize(size, nullptr);
    if (t.curves[size_t(index)]) return nullptr;
    CAnimCurve* curve = new CAnimCurve();
    t.curves[size_t(index)] = curve;
    ++t.count;
    curve->index = index;
    GC_AddToCurrentContainer(curve);
    return curve;
}

CAnimCurve* AnimCurve_Get(int32_t index)
{
    return index >= 0 && index < int32_t(CAnimCurveManager.curves.size()) ? CAnimCurveManager.curves[size_t(index)]
                                                                          : nullptr;
}

bool AnimCurve_Exists(const CAnimCurve* curve)
{
    // Only addresses are compared, so the curve is not read. Without the null test a null argument
    // would match an empty slot.
    return curve && std::find(CAnimCurveManager.curves.begin(), CAnimCurveManager.curves.end(), curve) !=
                        CAnimCurveManager.curves.end();
}

bool AnimCurve_IndexExists(int32_t index)
{
    return AnimCurve_Get(index) != nullptr;
}

int32_t AnimCurve_FindByName(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < CAnimCurveManager.curves.size(); ++i)
    {
        const CAnimCurve* c = CAnimCurveManager.curves[i];
        if (c && c->name && std::strcmp(c->name, name) == 0) return int32_t(i);
    }
    return -1;
}

const char* AnimCurve_GetName(int32_t index)
{
    const CAnimCurve* c = AnimCurve_Get(index);
    return c ? c->name : nullptr;
}

void AnimCurve_Unregister(CAnimCurve* curve)
{
    if (!curve) return;
    for (CAnimCurve*& entry : CAnimCurveManager.curves)
        if (entry == curve)
        {
            entry = nullptr;
            --CAnimCurveManager.count;
            GC_RemoveFromCurrentContainer(curve);
            return;
        }
}

void AnimCurve_Destroy(CAnimCurve* curve)
{
    AnimCurve_Unregister(curve);
}

void AnimCurve_FreeAll()
{
    for (CAnimCurve* c : CAnimCurveManager.curves)
        if (c) GC_RemoveFromCurrentContainer(c);
    // Once the table is empty, a later PreFree of these curves finds no entry and leaves the count
    // at 0.
    CAnimCurveManager.curves.clear();
    CAnimCurveManager.curves.shrink_to_fit();
    CAnimCurveManager.count = 0;
}
