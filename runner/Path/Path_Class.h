// Path record: user points, the computed point table (straight or smooth, open or closed) and lookups along it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A point as the game gives it; speed is a percentage of the path speed (100 is normal).
struct PathPoint
{
    float x;
    float y;
    float speed;
};

// A computed point: the user point or a point on the smooth curve, with its distance along the path.
struct PathSamplePoint
{
    float x;
    float y;
    float speed;
    float distance;
};

// A path resource. Every edit recomputes the samples and the length, so readers only read.
class CPath
{
  public:
    enum Kind : int32_t
    {
        Straight = 0,
        Smooth = 1,
    };
    static constexpr int32_t kMaxPrecision = 8;
    static constexpr int32_t kDefaultPrecision = 4;

    // No points, straight, closed, precision 4.
    CPath() = default;

    // Appends a point; returns its index.
    int32_t AddPoint(float x, float y, float speed);
    // n from 0 to the point count (else ignored); the points from n on move up.
    void InsertPoint(int32_t n, float x, float y, float speed);
    // For an existing n only.
    void ChangePoint(int32_t n, float x, float y, float speed);
    void DeletePoint(int32_t n);
    // Drops every point and sample; the length becomes 0 (kind, closed and precision stay).
    void Clear();
    // Appends the other path's points.
    void Append(const CPath& other);
    // Copies kind, closed, precision and the points.
    void Assign(const CPath& other);
    // Draws the path as one line strip in the draw colour, relative to its start moved to (x, y) unless absolute
    // (defined by the drawing area, Drawing/Draw_Builtins.cpp).
    void Draw(float x, float y, bool absolute) const;
    // Replaces everything at once (as the setters would store them) and computes once: the loader's form.
    void Set(std::vector<PathPoint> points, int32_t kind, bool closed, int32_t precision);

    // 0 or 1; anything else gives 0.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to [0, 8].
    void SetPrecision(int32_t precision);

    // Transforms of the points. Rotate, Scale, Mirror and Flip work about the centre of the points' bounding box.
    void Shift(float dx, float dy);
    // Middle of the bounding box of the points; (0, 0) without points.
    void GetCentre(float& cx, float& cy) const;
    // Counter-clockwise on screen (y down) by angle degrees.
    void Rotate(float angle);
    void Scale(float sx, float sy);
    void Mirror();
    void Flip();
    void Reverse();

    // Position and speed at fraction t of the length (t clamped to [0, 1]). Without samples: (0, 0), speed 100.
    void GetPosition(float t, float& x, float& y, float& speed) const;
    // The same, trying the given segment (between samples segment and segment + 1) first: a reader stepping along the
    // path keeps the segment, which this sets to the one the position lies in whenever it has to look for it.
    void GetPositionNear(float t, int32_t& segment, float& x, float& y, float& speed) const;
    float GetX(float t) const;
    float GetY(float t) const;
    float GetSpeed(float t) const;

    // The path fraction one step further along a path followed at pathSpeed room pixels per step (negative runs
    // backwards) when placed at the given scale, from the fraction position, using the point speed there. Not
    // clamped. A path that has no length once placed (scale 0, a single point, length 0) does not advance: the
    // result is position itself.
    float AdvancePosition(float position, float pathSpeed, float scale) const;
    // The same with the point speed at position given, as GetPosition gives it there (for a follower that looked it
    // up already).
    float AdvancePositionAtSpeed(float position, float pointSpeed, float pathSpeed, float scale) const;

    // User point n, or a shared point (0, 0, 0) when n is out of range.
    const PathPoint& GetPoint(int32_t n) const;
    int32_t GetPointCount() const { return int32_t(m_points.size()); }
    int32_t GetKind() const { return m_kind; }
    bool IsClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    float GetLength() const { return m_length; }
    int32_t GetSampleCount() const { return int32_t(m_samples.size()); }
    const PathSamplePoint& GetSample(int32_t i) const { return m_samples[size_t(i)]; }

    // Rebuilds the samples and the length from the points, kind, closed flag and precision.
    void Compute();

    // Names the samples as they are: every change of them gives a stamp no path has had, and a copy keeps its
    // original's. A reader that remembers a position looked up on a path knows it still holds while the path at the
    // same address has the same stamp.
    uint64_t GetStamp() const { return m_stamp; }

  private:
    void ComputeSmooth();
    void Subdivide(const PathSamplePoint& a, const PathSamplePoint& b, const PathSamplePoint& c, int32_t depth);
    void AddSample(float x, float y, float speed);
    template <class F> void TransformAboutCentre(F transform);
    void Restamp();

    std::vector<PathPoint> m_points;
    std::vector<PathSamplePoint> m_samples;
    int32_t m_kind = Straight;
    bool m_closed = true;
    int32_t m_precision = kDefaultPrecision;
    float m_length = 0.0f;
    uint64_t m_stamp = 0;
};
