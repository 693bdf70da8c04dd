// Path record: point edits, transforms, the straight and smooth sampling, and the position-at-fraction lookup.
#include "Path/Path_Class.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{

const PathPoint kNoPoint{0.0f, 0.0f, 0.0f};

// The curve is subdivided only where its control legs are longer than 4 pixels.
constexpr float kSubdivideSquared = 16.0f;

float SquaredDistance(const PathSamplePoint& a, const PathSamplePoint& b)
{
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

PathSamplePoint Mid(const PathSamplePoint& a, const PathSamplePoint& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0.0f};
}

PathSamplePoint FromPoint(const PathPoint& p)
{
    return {p.x, p.y, p.speed, 0.0f};
}

// The last stamp given; a path never changed keeps 0 (and has no samples).
std::atomic<uint64_t> g_lastStamp{0};

} // namespace

void CPath::Restamp()
{
    m_stamp = g_lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t CPath::AddPoint(float x, float y, float speed)
{
    m_points.push_back({x, y, speed});
    Compute();
    return int32_t(m_points.size()) - 1;
}

void CPath::InsertPoint(int32_t n, float x, float y, float speed)
{
    if (n < 0 || n > GetPointCount()) return;
    m_points.insert(m_points.begin() + n, PathPoint{x, y, speed});
    Compute();
}

void CPath::ChangePoint(int32_t n, float x, float y, float speed)
{
    if (n < 0 || n >= GetPointCount()) return;
    m_points[size_t(n)] = {x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t n)
{
    if (n < 0 || n >= GetPointCount()) return;
    m_points.erase(m_points.begin() + n);
    Compute();
}

void CPath::Clear()
{
    m_points = {};
    m_samples = {};
    m_length = 0.0f;
    Restamp();
}

void CPath::Append(const CPath& other)
{
    if (&other == this)
    {
        std::vector<PathPoint> copy = m_points;
        m_points.insert(m_points.end(), copy.begin(), copy.end());
    }
    else
        m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
    Compute();
}

void CPath::Assign(const CPath& other)
{
    if (&other == this) return;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    m_points = other.m_points;
    Compute();
}

void CPath::Set(std::vector<PathPoint> points, int32_t kind, bool closed, int32_t precision)
{
    m_points = std::move(points);
    m_kind = (kind == Straight || kind == Smooth) ? kind : Straight;
    m_closed = closed;
    m_precision = std::clamp(precision, int32_t(0), kMaxPrecision);
    Compute();
}

void CPath::SetKind(int32_t kind)
{
    m_kind = (kind == Straight || kind == Smooth) ? kind : Straight;
    Compute();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    Compute();
}

void CPath::SetPrecision(int32_t precision)
{
    m_precision = std::clamp(precision, int32_t(0), kMaxPrecision);
    Compute();
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& p : m_points)
    {
        p.x += dx;
        p.y += dy;
    }
    Compute();
}

void CPath::GetCentre(float& cx, float& cy) const
{
    cx = cy = 0.0f;
    if (m_points.empty()) return;
    float left = m_points[0].x, right = left, top = m_points[0].y, bottom = top;
    for (const PathPoint& p : m_points)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    cx = (left + right) / 2;
    cy = (top + bottom) / 2;
}

template <class F> void CPath::TransformAboutCentre(F transform)
{
    float cx, cy;
    GetCentre(cx, cy);
    for (PathPoint& p : m_points)
    {
        float x = p.x - cx, y = p.y - cy;
        transform(x, y);
        p.x = x + cx;
        p.y = y + cy;
    }
    Compute();
}

void CPath::Rotate(float angle)
{
    const double a = double(angle) * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    TransformAboutCentre(
        [c, s](float& x, float& y)
        {
            double nx = c * x + s * y;
            double ny = c * y - s * x;
            x = float(nx);
            y = float(ny);
        });
}

void CPath::Scale(float sx, float sy)
{
    TransformAboutCentre(
        [sx, sy](float& x, float& y)
        {
            x *= sx;
            y *= sy;
        });
}

void CPath::Mirror()
{
    TransformAboutCentre([](float& x, float&) { x = -x; });
}

void CPath::Flip()
{
    TransformAboutCentre([](float&, float& y) { y = -y; });
}

void CPath::Reverse()
{
    if (m_points.size() < 2) return;
    std::reverse(m_points.begin(), m_points.end());
    Compute();
}

const PathPoint& CPath::GetPoint(int32_t n) const
{
    if (n < 0 || n >= GetPointCount()) return kNoPoint;
    return m_points[size_t(n)];
}

void CPath::AddSample(float x, float y, float speed)
{
    m_samples.push_back({x, y, speed, 0.0f});
}

void CPath::Subdivide(const PathSamplePoint& a, const PathSamplePoint& b, const PathSamplePoint& c, int32_t depth)
{
    if (depth <= 0) return;
    PathSamplePoint m{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4, (a.speed + 2 * b.speed + c.speed) / 4, 0};
    if (SquaredDistance(a, b) > kSubdivideSquared) Subdivide(a, Mid(a, b), m, depth - 1);
    AddSample(m.x, m.y, m.speed);
    if (SquaredDistance(b, c) > kSubdivideSquared) Subdivide(m, Mid(b, c), c, depth - 1);
}

void CPath::ComputeSmooth()
{
    const int32_t n = GetPointCount();
    if (n == 0) return;
    if (!m_closed) AddSample(m_points[0].x, m_points[0].y, m_points[0].speed);
    const int32_t lastCorner = m_closed ? n - 1 : n - 3;
    for (int32_t i = 0; i <= lastCorner; ++i)
    {
        PathSamplePoint p0 = FromPoint(m_points[size_t(i)]);
        PathSamplePoint p1 = FromPoint(m_points[size_t((i + 1) % n)]);
        PathSamplePoint p2 = FromPoint(m_points[size_t((i + 2) % n)]);
        Subdivide(Mid(p0, p1), p1, Mid(p1, p2), m_precision);
    }
    if (m_closed)
    {
        // With precision 0 a closed curve yields no sample at all, so there may be nothing to repeat.
        if (!m_samples.empty()) m_samples.push_back(m_samples.front());
    }
    else
    {
        const PathPoint& last = m_points.back();
        AddSample(last.x, last.y, last.speed);
    }
}

void CPath::Compute()
{
    Restamp();
    m_samples.clear();
    if (m_kind == Smooth)
        ComputeSmooth();
    else
    {
        for (const PathPoint& p : m_points)
            AddSample(p.x, p.y, p.speed);
        if (m_closed && !m_points.empty()) AddSample(m_points[0].x, m_points[0].y, m_points[0].speed);
    }
    m_length = 0.0f;
    for (size_t i = 0; i < m_samples.size(); ++i)
    {
        if (i > 0)
        {
            const PathSamplePoint& prev = m_samples[i - 1];
            float dx = m_samples[i].x - prev.x, dy = m_samples[i].y - prev.y;
            m_length = prev.distance + std::sqrt(dx * dx + dy * dy);
        }
        m_samples[i].distance = m_length;
    }
}

void CPath::GetPosition(float t, float& x, float& y, float& speed) const
{
    int32_t segment = -1;
    GetPositionNear(t, segment, x, y, speed);
}

void CPath::GetPositionNear(float t, int32_t& segment, float& x, float& y, float& speed) const
{
    x = 0.0f;
    y = 0.0f;
    speed = 100.0f;
    const int32_t count = GetSampleCount();
    if (count == 0) return;
    // NaN compares false everywhere; treat it as the start rather than let it pick a segment.
    if (count == 1 || m_length == 0.0f || !(t > 0.0f))
    {
        x = m_samples[0].x;
        y = m_samples[0].y;
        speed = m_samples[0].speed;
        return;
    }
    if (t >= 1.0f)
    {
        const PathSamplePoint& last = m_samples.back();
        x = last.x;
        y = last.y;
        speed = last.speed;
        return;
    }
    const float d = m_length * t;
    // The segment whose end lies past d, the last one when none does. The distances never decrease (a NaN among them
    // makes the length NaN, and then d is NaN and no end lies past it), so it is the given one when d lies past that
    // one's start and before its end, and is found by halving otherwise.
    const int32_t last = count - 2;
    int32_t b = segment;
    const bool near = b >= 0 && b <= last && (b == last || d < m_samples[size_t(b) + 1].distance) &&
                      (b == 0 || !(d < m_samples[size_t(b)].distance));
    if (!near)
    {
        const auto ends = m_samples.begin() + 1;
        b = int32_t(std::upper_bound(ends, m_samples.begin() + (count - 1), d,
                                     [](float at, const PathSamplePoint& end) { return at < end.distance; }) -
                    ends);
        segment = b;
    }
    const PathSamplePoint& p = m_samples[size_t(b)];
    const PathSamplePoint& q = m_samples[size_t(b) + 1];
    const float span = q.distance - p.distance;
    if (span == 0.0f)
    {
        x = p.x;
        y = p.y;
        speed = p.speed;
        return;
    }
    const float f = (d - p.distance) / span;
    x = p.x + (q.x - p.x) * f;
    y = p.y + (q.y - p.y) * f;
    speed = p.speed + (q.speed - p.speed) * f;
}

float CPath::GetX(float t) const
{
    float x, y, s;
    GetPosition(t, x, y, s);
    return x;
}

float CPath::GetY(float t) const
{
    float x, y, s;
    GetPosition(t, x, y, s);
    return y;
}

float CPath::GetSpeed(float t) const
{
    float x, y, s;
    GetPosition(t, x, y, s);
    return s;
}

float CPath::AdvancePosition(float position, float pathSpeed, float scale) const
{
    if (!(m_length > 0.0f) || !std::isfinite(scale)) return position;
    return AdvancePositionAtSpeed(position, GetSpeed(position), pathSpeed, scale);
}

float CPath::AdvancePositionAtSpeed(float position, float pointSpeed, float pathSpeed, float scale) const
{
    // The placed path is scale * length long. A path without length in itself has no fraction to move by.
    if (!(m_length > 0.0f) || !std::isfinite(scale)) return position;
    // Placed with scale 0 the path is run through in no time: the quotient is infinite, so a moving follower reaches
    // the end in the direction it moves in one step (once; the end action then applies); one that does not move stays.
    if (scale == 0.0f)
    {
        const float direction = pointSpeed * pathSpeed;
        if (!(direction != 0.0f)) return position;
        return direction > 0.0f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    const float next = pointSpeed / (scale * 100.0f) * pathSpeed / m_length + position;
    return std::isnan(next) ? position : next;
}
