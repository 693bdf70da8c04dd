// Precise collision tests of an instance against another instance, a point, a rectangle, a segment and an ellipse:
// the box first, then the oriented box of rotated-rectangle sprites, then masks or skeleton shapes.
#include "Collision/Collision_Tests.h"

#include "Collision/Collision_Main.h"
#include "Base/ProfileMarkers.h"
#include "Base/Rounding.h"
#include "Instance/Instance.h"
#include "Resource/Skeleton.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Base/GameOptions.h"

#include <algorithm>
#include <cmath>

namespace
{

// Runs each test from cheap to costly, so that most of the work is skipped once a step finds the
// shapes apart. The shape tests first bring the instance's box and flags up to date, because the
// later steps read them; the pair test does so for sprites only when asked. What passes the box
// goes to an OrientedBox built from the sprite's bounds, scale and angle, and then, if precision
// is wanted, to the skeleton or mask with a SpritePose snapshot of the instance. While a skeleton
// is asked, the global SpriteOwnerInstance names its instance. The whole-pixel option changes how
// far boxes reach and how coordinates are rounded.
constexpr uint32_t kGone = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;

// Either flag is enough: an instance whose destruction is still pending no longer collides.
bool Gone(const CInstance* i)
{
    return (i->m_instanceFlags & kGone) != 0;
}

// The collision sprite when it exists with frames.
bool CollisionSprite(const CInstance* i, SpriteInfo& out)
{
    return Sprite_GetInfo(Collision_SpriteIndex(i), out) && out.frameCount > 0;
}

// The instance a skeleton is posed for while it lives (animation events go to it).
class SkeletonOwner
{
  public:
    // The previous owner is kept rather than cleared, so scopes can nest: an inner one hands back
    // the outer instance when it ends.
    explicit SkeletonOwner(CInstance* i) : m_saved(SpriteOwnerInstance) { SpriteOwnerInstance = i; }
    ~SkeletonOwner() { SpriteOwnerInstance = m_saved; }
    // A copy would restore the saved owner a second time, possibly after another scope had set its
    // own.
    SkeletonOwner(const SkeletonOwner&) = delete;
    SkeletonOwner& operator=(const SkeletonOwner&) = delete;

  private:
    CInstance* m_saved;
};

// A snapshot of the instance, box included, so the box must be current before the pose is taken
// for a mask or shape test. Rounding touches only the position; frame, scales and angle pass
// unchanged.
SpritePose Pose(const CInstance* i, bool roundPosition)
{
    SpritePose p;
    p.frame = i->m_imageIndex;
    p.bbox[0] = i->m_bboxLeft;
    p.bbox[1] = i->m_bboxTop;
    p.bbox[2] = i->m_bboxRight;
    p.bbox[3] = i->m_bboxBottom;
    p.x = roundPosition ? Collision_Nearest(i->m_x) : i->m_x;
    p.y = roundPosition ? Collision_Nearest(i->m_y) : i->m_y;
    p.xscale = i->m_imageXScale;
    p.yscale = i->m_imageYScale;
    p.angle = i->m_imageAngle;
    return p;
}

// Skeleton bounds posed into the box (flag 0x8 cleared, 0x200 set), then a stale box recomputed.
void PrepareBox(CInstance* i)
{
    // A skeleton that has bounding boxes supplies the box itself. Clearing the stale flag here
    // keeps the recomputation below from overwriting it; when posing fails the flag stays as it
    // was and the ordinary computation serves instead.
    if (CSkeletonInstance* skeleton = i->GetSkeletonInstance())
    {
        float box[4];
        if (Collision_PoseSkeleton(i, skeleton, box))
        {
            i->m_bboxLeft = box[0];
            i->m_bboxTop = box[1];
            i->m_bboxRight = box[2];
            i->m_bboxBottom = box[3];
            i->m_instanceFlags = (i->m_instanceFlags & ~INSTANCE_FLAG_BBOX_STALE) | INSTANCE_FLAG_PRECISE;
        }
    }
    if (i->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE) i->ComputeBoundingBox(true);
}

// How far past the right and bottom sides a coordinate may lie. For a box from 10 to 20, whole
// pixels accept 20.5 and refuse 21; otherwise 20 is already outside, and the small negative value
// pulls the limit just inside the side.
float PointSlack()
{
    return Collision_WholePixel() ? 1.0f : -0.00001f;
}

// Projection of four corners onto an axis.
void Project(const float* xs, const float* ys, int n, float ax, float ay, float& lo, float& hi)
{
    // Starts from the first point, so n must be at least 1. Callers pass four corners of a box or
    // the two ends of a segment.
    lo = hi = xs[0] * ax + ys[0] * ay;
    for (int k = 1; k < n; ++k)
    {
        const float d = xs[k] * ax + ys[k] * ay;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// The unit normal of the edge from corner a to corner b; false for a zero-length (or non-finite) edge.
bool EdgeAxis(const OrientedBox& box, int a, int b, float& ax, float& ay)
{
    const float dx = box.x[b] - box.x[a], dy = box.y[b] - box.y[a];
    const float length = std::sqrt(dx * dx + dy * dy);
    // The negated comparison also catches a NaN length, and the second check an infinite one, so
    // the divisions below never yield a meaningless axis.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    ax = -dy / length;
    ay = dx / length;
    return true;
}

// Two neighbouring edges suffice for a rectangle, since opposite edges share their normals. False
// as soon as one edge gives no axis, and the callers then report no contact.
bool Axes(const OrientedBox& box, float axes[2][2])
{
    return EdgeAxis(box, 0, 1, axes[0][0], axes[0][1]) && EdgeAxis(box, 1, 2, axes[1][0], axes[1][1]);
}

} // namespace

bool Collision_WholePixel()
{
    return g_GameOptions.Has(GameOptionBit::InclusiveCollisionEdges);
}

float Collision_Nearest(float v)
{
    // Follows the current floating-point rounding mode; under the default one 2.5 gives 2 and 3.5
    // gives 4.
    return std::nearbyintf(v);
}

// Uses the unrounded position and leaves the instance's own box untouched: callers copy the result
// into it, and only when this returns true.
bool Collision_PoseSkeleton(CInstance* instance, CSkeletonInstance* skeleton, float box[4])
{
    const SkeletonOwner owner(instance);
    const SpritePose p = Pose(instance, false);
    return skeleton->GetBoundingBox(box, p.frame, p.x, p.y, p.xscale, p.yscale, p.angle);
}

// ---- Oriented boxes ----

bool OrientedBox::Overlaps(const OrientedBox& other) const
{
    float axes[4][2];
    // The first two rows take this box's normals and the last two the other's. Convex shapes are
    // apart exactly when their projections are apart on one of these axes, so a single gap settles
    // it.
    if (!Axes(*this, axes) || !Axes(other, axes + 2)) return false;
    for (const auto& axis : axes)
    {
        float lo, hi, olo, ohi;
        Project(x, y, 4, axis[0], axis[1], lo, hi);
        Project(other.x, other.y, 4, axis[0], axis[1], olo, ohi);
        if (olo >= hi || lo >= ohi) return false;
    }
    return true;
}

bool OrientedBox::Contains(float px, float py) const
{
    float axes[2][2];
    if (!Axes(*this, axes)) return false;
    for (const auto& axis : axes)
    {
        float lo, hi;
        Project(x, y, 4, axis[0], axis[1], lo, hi);
        const float p = px * axis[0] + py * axis[1];
        // Both comparisons are strict on the inside, so a point on an edge is not contained.
        if (p >= hi || p <= lo) return false;
    }
    return true;
}

bool OrientedBox::OverlapsSegment(float x1, float y1, float x2, float y2) const
{
    float axes[3][2];
    if (!Axes(*this, axes)) return false;
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment has no normal, and dividing by its length would spoil the axis; it is
    // then tested as a point on the box's own two axes.
    const int count = length > 0.0f ? 3 : 2;
    if (count == 3)
    {
        axes[2][0] = -dy / length;
        axes[2][1] = dx / length;
    }
    const float sx[2] = {x1, x2}, sy[2] = {y1, y2};
    for (int k = 0; k < count; ++k)
    {
        float lo, hi, slo, shi;
        Project(x, y, 4, axes[k][0], axes[k][1], lo, hi);
        Project(sx, sy, 2, axes[k][0], axes[k][1], slo, shi);
        // Apart on one axis is enough, and merely touching counts as apart.
        if (hi <= slo || shi <= lo) return false;
    }
    return true;
}

bool OrientedBox::OverlapsEllipse(float cx, float cy, float rx, float ry) const
{
    // A flat ellipse meets nothing here, which also keeps the ratio below from dividing by zero.
    if (rx == 0.0f || ry == 0.0f) return false;
    // Scaling x by this ratio turns the ellipse into a circle of radius |ry|. With rx 20 and ry 10
    // the factor is 0.5: the box's corners and the centre have their x halved, and the radius is
    // 10.
    const float k = std::fabs(ry / rx);
    const float r = std::fabs(ry);
    OrientedBox scaled = *this;
    // Only the copy is scaled, and its axes must be taken afterwards, because the scaling changes
    // the directions of slanted edges.
    for (float& v : scaled.x)
        v *= k;
    float axes[2][2];
    if (!Axes(scaled, axes)) return false;
    for (const auto& axis : axes)
    {
        float lo, hi;
        Project(scaled.x, scaled.y, 4, axis[0], axis[1], lo, hi);
        const float p = cx * k * axis[0] + cy * axis[1];
        if (p - r >= hi || p + r <= lo) return false;
    }
    return true;
}

// Returns the four rotated corners in world coordinates. Without a sprite all corners stay zero;
// such a box has no edges of any length, so the OrientedBox tests on it answer false.
OrientedBox CInstance::GetOrientedBox()
{
    OrientedBox box;
    const int32_t index = Collision_SpriteIndex(this);
    SpriteInfo s;
    if (!Sprite_GetInfo(index, s)) return box;
    float l, t, r, b;
    if (s.nineSlice)
    {
        float nine[4];
        // The scales go into this call, so its result is used as it comes and is not multiplied
        // again below.
        Sprite_NineSliceBBox(index, m_imageXScale, m_imageYScale, nine);
        l = nine[0];
        t = nine[1];
        r = nine[2];
        b = nine[3];
    }
    else
    {
        const float ox = float(s.xorigin), oy = float(s.yorigin);
        // The sprite's right and bottom bounds name the last pixel covered, hence the added 1.
        // Bounds 0 to 15 with origin 8 and scale 2 give -16 to 16, a width of 32. A negative scale
        // swaps the sides, which the projections tolerate because they take minima and maxima.
        l = (std::min(s.bboxLeft, s.bboxRight) - ox) * m_imageXScale;
        r = (std::max(s.bboxLeft, s.bboxRight) - ox + 1.0f) * m_imageXScale;
        t = (std::min(s.bboxTop, s.bboxBottom) - oy) * m_imageYScale;
        b = (std::max(s.bboxTop, s.bboxBottom) - oy + 1.0f) * m_imageYScale;
    }
    // Negated because y grows downwards while angles turn anticlockwise: at 90 degrees the
    // sprite's right side points up, towards smaller y.
    const float theta = -m_imageAngle * INSTANCE_PI / 180.0f;
    const float c = std::cos(theta), sn = std::sin(theta);
    const float X = m_x - 0.5f, Y = m_y - 0.5f;
    box.x[0] = X + c * l - sn * t;
    box.y[0] = Y + c * t + sn * l;
    box.x[1] = X + c * r - sn * t;
    box.y[1] = Y + c * t + sn * r;
    box.x[2] = X + c * r - sn * b;
    box.y[2] = Y + c * b + sn * r;
    box.x[3] = X + c * l - sn * b;
    box.y[3] = Y + c * b + sn * l;
    return box;
}

// ---- Instance tests ----

bool CInstance::CollisionPoint(float px, float py, bool precise)
{
    // Has to come first: the comparisons below read the box this may rewrite.
    PrepareBox(this);
    const float e = PointSlack();
    if (px >= m_bboxRight + e || px < m_bboxLeft || py >= m_bboxBottom + e || py < m_bboxTop || Gone(this))
        return false;
    const CSprite* sprite = Sprite_Get(Collision_SpriteIndex(this));
    if (!sprite || sprite->m_frameCount <= 0) return false;
    if (sprite->m_rotatedBounds && !GetOrientedBox().Contains(px, py)) return false;
    // The box, rotated where the sprite asks for it, is the answer unless both the caller and the
    // sprite want precision.
    if (!precise || !sprite->m_precise) return true;
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
    {
        const SkeletonOwner owner(this);
        return skeleton->CollisionPoint(Pose(this, false), px, py);
    }
    // The mask is asked with position and point both rounded, while the skeleton above gets both
    // unrounded.
    return Sprite_Get(Collision_SpriteIndex(this))
        ->CollisionPoint(Pose(this, true), Collision_Nearest(px), Collision_Nearest(py));
}

// The corners may come in any order. The far sides are treated differently: for a box from 10 to
// 20, a rectangle ending at 10 meets it, while one starting at 20 meets it only with whole pixels.
bool CInstance::BoxMeetsRectangle(float x1, float y1, float x2, float y2)
{
    PrepareBox(this);
    const float e = Collision_WholePixel() ? 1.0f : 0.0f;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    return !(minX >= m_bboxRight + e || m_bboxLeft > maxX || minY >= m_bboxBottom + e || m_bboxTop > maxY ||
             Gone(this));
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise)
{
    // Also refreshes the box and flags through PrepareBox, so it must stay ahead of the steps that
    // read them.
    if (!BoxMeetsRectangle(x1, y1, x2, y2)) return false;
    const bool whole = Collision_WholePixel();
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    SpriteInfo s;
    if (!CollisionSprite(this, s)) return false;
    if (s.rotatedRect)
    {
        // The corners in this order make the second box's second axis the normal of a diagonal.
        OrientedBox other;
        const float xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
        for (int k = 0; k < 4; ++k)
        {
            other.x[k] = xs[k];
            other.y[k] = ys[k];
        }
        if (!GetOrientedBox().Overlaps(other)) return false;
    }
    // Reads the instance's flag rather than the sprite's, as posing a skeleton's bounds sets that
    // flag.
    if (precise && (m_instanceFlags & INSTANCE_FLAG_PRECISE))
    {
        if (CSkeletonInstance* skeleton = GetSkeletonInstance())
        {
            const SkeletonOwner owner(this);
            return skeleton->CollisionRectangle(Pose(this, false), x1, y1, x2, y2);
        }
        // The mask gets ordered corners, rounded only with whole pixels; the skeleton gets them as
        // the caller gave them.
        auto r = [whole](float v) { return whole ? Collision_Nearest(v) : v; };
        return Sprite_Get(Collision_SpriteIndex(this))
            ->CollisionRectangle(Pose(this, true), r(minX), r(minY), r(maxX), r(maxY));
    }
    if (whole) return true;
    // The overlap must cover a pixel centre on each axis. With a box ending at 20, a rectangle
    // starting at 19.6 gives 20 on both sides and misses; one starting at 19.4 gives 19 against 20
    // and hits.
    if (std::floor(std::max(minX, m_bboxLeft) + 0.5f) == std::floor(std::min(maxX, m_bboxRight) + 0.5f)) return false;
    if (std::floor(std::max(minY, m_bboxTop) + 0.5f) == std::floor(std::min(maxY, m_bboxBottom) + 0.5f)) return false;
    return true;
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise)
{
    PrepareBox(this);
    const float e = PointSlack();
    const float R = m_bboxRight + e, B = m_bboxBottom + e;
    if (std::min(x1, x2) >= R || m_bboxLeft > std::max(x1, x2) || std::min(y1, y2) >= B ||
        m_bboxTop > std::max(y1, y2) || Gone(this))
        return false;
    // Ordered left to right so that the clipping has one case for each side; both coordinates are
    // swapped to keep the ends whole.
    if (x2 < x1)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The division is sound here: the test above left x2 at or beyond the box's left side, and x1
    // lies before it.
    if (m_bboxLeft > x1)
    {
        y1 = y1 + (m_bboxLeft - x1) * (y2 - y1) / (x2 - x1);
        x1 = m_bboxLeft;
    }
    const float xE = std::min(R, x2);
    // Clips the far end at the right limit. The slope may use the moved start, which still lies on
    // the same line.
    const float yE = R < x2 ? y2 + (R - x2) * (y2 - y1) / (x2 - x1) : y2;
    // Catches slanted segments whose own bounds meet the box though they pass by it. From (-10, 0)
    // to (10, 20) against a box 0 to 10 wide and 0 to 5 high, the clipped start is (0, 10), so
    // both ends lie below the box.
    if (m_bboxTop > y1 && m_bboxTop > yE) return false;
    if (B <= y1 && B <= yE) return false;
    SpriteInfo s;
    if (!CollisionSprite(this, s)) return false;
    if (s.rotatedRect && !GetOrientedBox().OverlapsSegment(x1, y1, xE, yE)) return false;
    if (!precise || !(m_instanceFlags & INSTANCE_FLAG_PRECISE)) return true;
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
    {
        const SkeletonOwner owner(this);
        return skeleton->CollisionLine(Pose(this, false), x1, y1, xE, yE);
    }
    // From here on only the clipped part is tested, not the caller's whole segment.
    return Sprite_Get(Collision_SpriteIndex(this))
        ->CollisionLine(Pose(this, true), Collision_Nearest(x1), Collision_Nearest(y1), Collision_Nearest(xE),
                        Collision_Nearest(yE));
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise)
{
    PrepareBox(this);
    const float e = PointSlack();
    if (std::min(x1, x2) >= m_bboxRight + e || m_bboxLeft > std::max(x1, x2) || std::min(y1, y2) >= m_bboxBottom + e ||
        m_bboxTop > std::max(y1, y2) || Gone(this))
        return false;
    // An ellipse that rounds to no width or height is tested as a rectangle; its radius would
    // otherwise be a zero divisor in the corner test.
    if (Collision_Nearest(x1) == Collision_Nearest(x2) || Collision_Nearest(y1) == Collision_Nearest(y2))
        return CollisionRectangle(x1, y1, x2, y2, precise);
    const float gx1 = Collision_Nearest(std::min(x1, x2)), gy1 = Collision_Nearest(std::min(y1, y2));
    const float gx2 = Collision_Nearest(std::max(x1, x2)), gy2 = Collision_Nearest(std::max(y1, y2));
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    // When the centre is outside the box's span on both axes, the box's nearest point is a corner,
    // so some corner must lie in the ellipse. For an ellipse from (0, 0) to (10, 10), a box
    // starting at (9, 9) gives 0.64 + 0.64 = 1.28 and misses; one at (8, 8) gives 0.72 and goes
    // on. With the centre inside either span, the overlap of bounds already suffices.
    if ((cx < m_bboxLeft || cx > m_bboxRight) && (cy < m_bboxTop || cy > m_bboxBottom))
    {
        const double ex = (double(gx1) + gx2) / 2.0, ey = (double(gy1) + gy2) / 2.0;
        const double rx = (double(gx2) - gx1) / 2.0, ry = (double(gy2) - gy1) / 2.0;
        const float corners[4][2] = {
            {m_bboxLeft, m_bboxTop}, {m_bboxLeft, m_bboxBottom}, {m_bboxRight, m_bboxTop}, {m_bboxRight, m_bboxBottom}};
        bool inside = false;
        for (const auto& c : corners)
        {
            const double dx = (c[0] - ex) / rx, dy = (c[1] - ey) / ry;
            if (dx * dx + dy * dy <= 1.0)
            {
                inside = true;
                break;
            }
        }
        if (!inside) return false;
    }
    SpriteInfo s;
    if (!CollisionSprite(this, s)) return false;
    // Takes the unrounded centre and radii, unlike the corner test above and the shape tests
    // below.
    if (s.rotatedRect &&
        !GetOrientedBox().OverlapsEllipse(cx, cy, std::fabs(x1 - x2) / 2.0f, std::fabs(y2 - y1) / 2.0f))
        return false;
    if (!precise || !(m_instanceFlags & INSTANCE_FLAG_PRECISE)) return true;
    if (CSkeletonInstance* skeleton = GetSkeletonInstance())
    {
        const SkeletonOwner owner(this);
        return skeleton->CollisionEllipse(Pose(this, true), gx1, gy1, gx2, gy2);
    }
    return Sprite_Get(Collision_SpriteIndex(this))->CollisionEllipse(Pose(this, true), gx1, gy1, gx2, gy2);
}

// An instance never meets itself. Passing false for refreshBoxes relies on both stored boxes being
// current; the skeleton road poses and refreshes regardless.
bool CInstance::Collision(CInstance* a, CInstance* b, bool refreshBoxes)
{
    ProfileMarker marker(PROFILE_ENGINE, 1);
    if (a == b || Gone(a) || Gone(b)) return false;
    // A skeleton is used only when no mask is set; with a mask index of 0 or more the instance
    // goes through the sprite tests. The one with the skeleton is passed first, as
    // CollisionSkeleton requires.
    if (a->m_maskIndex < 0 && a->GetSkeletonInstance()) return CollisionSkeleton(a, b, true);
    if (b->m_maskIndex < 0 && b->GetSkeletonInstance()) return CollisionSkeleton(b, a, true);
    if (refreshBoxes)
    {
        a->RefreshBoundingBox();
        b->RefreshBoundingBox();
    }
    const bool whole = Collision_WholePixel();
    const float e = whole ? 1.0f : 0.0f;
    // Boxes 0 to 10 and 10 to 20 are apart here, but meet with whole pixels, where the limit
    // becomes 11.
    if (b->m_bboxLeft >= a->m_bboxRight + e || a->m_bboxLeft >= b->m_bboxRight + e ||
        b->m_bboxTop >= a->m_bboxBottom + e || a->m_bboxTop >= b->m_bboxBottom + e)
        return false;
    // The collision sprites, read in place: both must exist with frames.
    const CSprite* first = Sprite_Get(Collision_SpriteIndex(a));
    if (!first || first->m_frameCount <= 0) return false;
    const CSprite* second = Sprite_Get(Collision_SpriteIndex(b));
    if (!second || second->m_frameCount <= 0) return false;
    // One rotated sprite is enough to compare both as oriented boxes.
    if ((first->m_rotatedBounds || second->m_rotatedBounds) && !a->GetOrientedBox().Overlaps(b->GetOrientedBox()))
        return false;
    // One precise sprite of the two is enough to ask for the mask test.
    if (first->m_precise || second->m_precise)
    {
        return whole ? first->CollisionSpriteInteger(Pose(a, false), second, Pose(b, false))
                     : first->CollisionSprite(Pose(a, false), second, Pose(b, false));
    }
    if (whole) return true;
    // The pixel-centre rule again, with the lower side nudged down so that an overlap starting
    // exactly on a centre counts: 19.5 to 20 gives 19 against 20 and hits.
    if (Rounding_Floor(std::max(a->m_bboxLeft, b->m_bboxLeft) + 0.49999f) ==
        Rounding_Floor(std::min(a->m_bboxRight, b->m_bboxRight) + 0.5f))
        return false;
    if (Rounding_Floor(std::max(a->m_bboxTop, b->m_bboxTop) + 0.49999f) ==
        Rounding_Floor(std::min(a->m_bboxBottom, b->m_bboxBottom) + 0.5f))
        return false;
    return true;
}

// The first instance must have a skeleton, as the final tests call it without a check; the second
// may have none and is then tested by its sprite.
bool CInstance::CollisionSkeleton(CInstance* a, CInstance* b, bool precise)
{
    CSkeletonInstance* skeletonA = a->GetSkeletonInstance();
    CSkeletonInstance* skeletonB = b->GetSkeletonInstance();
    float box[4];
    if (skeletonA && Collision_PoseSkeleton(a, skeletonA, box))
    {
        a->m_bboxLeft = box[0];
        a->m_bboxTop = box[1];
        a->m_bboxRight = box[2];
        a->m_bboxBottom = box[3];
        a->m_instanceFlags = (a->m_instanceFlags & ~INSTANCE_FLAG_BBOX_STALE) | INSTANCE_FLAG_PRECISE;
    }
    if (skeletonB && Collision_PoseSkeleton(b, skeletonB, box))
    {
        b->m_bboxLeft = box[0];
        b->m_bboxTop = box[1];
        b->m_bboxRight = box[2];
        b->m_bboxBottom = box[3];
        b->m_instanceFlags = (b->m_instanceFlags & ~INSTANCE_FLAG_BBOX_STALE) | INSTANCE_FLAG_PRECISE;
    }
    // Comes after the posing, which has already cleared the stale flag of a box taken from a
    // skeleton.
    a->RefreshBoundingBox();
    b->RefreshBoundingBox();
    const float e = PointSlack();
    if (b->m_bboxLeft >= a->m_bboxRight + e || a->m_bboxLeft >= b->m_bboxRight + 1.0f ||
        b->m_bboxTop >= a->m_bboxBottom + e || a->m_bboxTop >= b->m_bboxBottom + 1.0f)
        return false;
    SpriteInfo sb;
    if (!CollisionSprite(b, sb)) return false;
    SpriteInfo sa;
    const bool aPrecise = Sprite_GetInfo(a->m_spriteIndex, sa) && sa.precise;
    // With neither sprite precise, the meeting of the boxes is the answer.
    if (!precise || (!aPrecise && !sb.precise)) return true;
    // Set again because each posing above restored the earlier owner on return. The owner stays
    // the first instance even when the second has a skeleton too.
    const SkeletonOwner owner(a);
    if (skeletonB) return skeletonA->CollisionSkeleton(Pose(a, false), *skeletonB, Pose(b, false));
    return skeletonA->CollisionSprite(Pose(a, false), Sprite_Get(Collision_SpriteIndex(b)), Pose(b, false));
}
