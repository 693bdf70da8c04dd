// The collision members of the "Game.." family: collision queries and their list forms, place and position tests,
// and the geometry predicates.
#include "Function/Function_Game.h"
#include "Function/Function_GameArgs.h"

#include "Value/Value_Error.h"
#include "Collector/Object_Kinds.h"
#include "Collision/Collision_Queries.h"
#include "Instance/Instance_Main.h"
#include "Support/DS_List.h"

#include <algorithm>
#include <cmath>

namespace
{

using GameArgs::AsInstance;
using GameArgs::B;
using GameArgs::F;
using GameArgs::I;

// Turns a search outcome into a script value: a hit becomes a reference built from the instance
// id, and null becomes the plain real -4, so every single-result query here reports a miss the
// same way.
void SetFound(RValue& result, CInstance* found)
{
    if (found)
        Instance_MakeReference(result, found->m_id);
    else
        result.SetReal(-4);
}

// The list forms: the destination is checked first; the instances found go in as references, nearest first to
// (rx, ry) when ordered; the result is their number.
template <class Search>
void ListForm(RValue& result, int32_t destination, bool ordered, float rx, float ry, Search&& search)
{
    // A list that fails the check ends the call before the search runs, and the result is left as
    // the caller set it rather than being set to 0.
    CDS_List* list = DsList_GetChecked(destination);
    if (list == nullptr) return;
    CollisionFoundList found;
    search(&found);
    // Ordering works on the local found list before anything reaches the destination, so entries
    // already in the destination take no part in it.
    if (ordered) Collision_OrderByDistance(found, rx, ry);
    for (CInstance* i : found)
    {
        RValue reference;
        // A null entry is still added, as a reference to -1, which keeps the number of additions
        // equal to the count returned below.
        Instance_MakeReference(reference, i ? i->m_id : -1);
        list->Add(reference);
        // The reference lives for one pass: it is released once Add has been given it, and the
        // next pass builds a fresh one.
        reference.Free();
    }
    // Counts what this search found, not the length of the destination, which may have held
    // entries before the call.
    result.SetReal(double(found.size()));
}

} // namespace

// ---- Geometry ----

bool Geom_PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    // Writes the point as corner 1 plus u times the edge to corner 2 plus v times the edge to
    // corner 3, solving for both from dot products. For corners (0,0), (4,0), (0,4) and point
    // (1,1): ee = ff = 16, ef = 0, ge = gf = 4, so u = v = 64 / 256 = 0.25 and the point is
    // inside.
    const float ex = x2 - x1, ey = y2 - y1, fx = x3 - x1, fy = y3 - y1, gx = px - x1, gy = py - y1;
    const float ee = ex * ex + ey * ey, ef = ex * fx + ey * fy, ff = fx * fx + fy * fy;
    const float ge = gx * ex + gy * ey, gf = gx * fx + gy * fy;
    // Corners on one line can make the divisor exactly 0. The weights then become infinite or NaN,
    // the final comparisons fail, and the answer is false without a separate test.
    const float inv = 1.0f / (ee * ff - ef * ef);
    const float v = (ee * gf - ge * ef) * inv;
    const float u = (ge * ff - gf * ef) * inv;
    // The two edges meeting at corner 1 belong to the triangle, but the edge opposite it does not,
    // because u + v must stay below 1. In the triangle above, (0,0) is inside while (2,2) gives
    // 0.5 + 0.5 and is outside.
    return v >= 0.0f && u >= 0.0f && u + v < 1.0f;
}

// Gives the interval the points cover along the axis (ax, ay). Count must be at least 1, since the
// first point seeds both ends. The axis is not normalised, so intervals can be compared only when
// they come from the same axis.
void Geom_ProjectPoints(const float* xs, const float* ys, int count, float ax, float ay, float& lo, float& hi)
{
    lo = hi = xs[0] * ax + ys[0] * ay;
    for (int k = 1; k < count; ++k)
    {
        const float d = xs[k] * ax + ys[k] * ay;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Returns 1 when the source lies wholly in the destination, 2 for a partial overlap and 0 for
// none. The order of the two rectangles matters: a source that encloses the destination gives 2,
// not 1.
int32_t Geom_RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                  float dy2)
{
    // Sorting the sides lets the caller give either pair of opposite corners, in any order; the
    // tests below rely on low and high being in place.
    const float sl = std::min(sx1, sx2), sr = std::max(sx1, sx2), st = std::min(sy1, sy2), sb = std::max(sy1, sy2);
    const float dl = std::min(dx1, dx2), dr = std::max(dx1, dx2), dt = std::min(dy1, dy2), db = std::max(dy1, dy2);
    auto inDest = [&](float x, float y) { return x >= dl && x <= dr && y >= dt && y <= db; };
    auto inSource = [&](float x, float y) { return x >= sl && x <= sr && y >= st && y <= sb; };
    // The bounds are inclusive, so touching counts: source (0,0)-(10,10) against destination
    // (10,10)-(20,20) has one corner inside and gives 2.
    const int inside = int(inDest(sl, st)) + int(inDest(sr, st)) + int(inDest(sl, sb)) + int(inDest(sr, sb));
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    // Catches a destination lying inside the source, where no source corner falls in the
    // destination.
    if (inSource(dl, dt) || inSource(dr, dt) || inSource(dl, db) || inSource(dr, db)) return 2;
    // Where a vertical side of one meets the line of a horizontal side of the other.
    const float crossings[8][2] = {{sl, dt}, {sl, db}, {sr, dt}, {sr, db}, {dl, st}, {dl, sb}, {dr, st}, {dr, sb}};
    // Needed for rectangles that cross like a plus sign, with no corner of either inside the
    // other. Source (0,4)-(10,6) and destination (4,0)-(6,10) fail both corner tests, but the
    // point (4,4) lies in both, so the answer is 2.
    for (const auto& p : crossings)
        if (inDest(p[0], p[1]) && inSource(p[0], p[1])) return 2;
    return 0;
}

// Uses the same codes as the rectangle test: 1 for wholly inside the triangle, 2 for a partial
// overlap, 0 for apart. Corner counts settle the easy cases, and a separating-axis test settles
// the rest.
int32_t Geom_RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                                 float x3, float y3)
{
    // The corners need no sorting here, because the projection takes its own minimum and maximum.
    const float rx[4] = {sx1, sx2, sx2, sx1}, ry[4] = {sy1, sy1, sy2, sy2};
    int inside = 0;
    for (int k = 0; k < 4; ++k)
        inside += Geom_PointInTriangle(rx[k], ry[k], x1, y1, x2, y2, x3, y3) ? 1 : 0;
    // A triangle is convex, so having all four corners inside puts the whole rectangle inside.
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    const float tx[3] = {x1, x2, x3}, ty[3] = {y1, y2, y3};
    // The first two axes are the rectangle's own; the other three are perpendicular to the
    // triangle's edges. The edge (0,0) to (4,0), for example, gives (0, 4). Two convex shapes are
    // apart exactly when some axis in this set separates them.
    const float axes[5][2] = {{0, 1}, {1, 0}, {y1 - y2, x2 - x1}, {y2 - y3, x3 - x2}, {y3 - y1, x1 - x3}};
    for (const auto& a : axes)
    {
        float tlo, thi, rlo, rhi;
        Geom_ProjectPoints(tx, ty, 3, a[0], a[1], tlo, thi);
        Geom_ProjectPoints(rx, ry, 4, a[0], a[1], rlo, rhi);
        // One separating axis is enough to answer 0. Intervals that merely touch count as apart
        // here, unlike the inclusive comparisons of the rectangle test.
        if (tlo >= rhi || rlo >= thi) return 0;
    }
    return 2;
}

// Returns 0 when the circle misses the rectangle, 1 when the rectangle lies wholly in the circle
// and 2 otherwise. The sides are not sorted, so it expects sx1 <= sx2 and sy1 <= sy2.
int32_t Geom_RectangleInCircle(float sx1, float sy1, float sx2, float sy2, float cx, float cy, float r)
{
    // Comparing squared distances avoids a square root; a point exactly on the circle counts as
    // within it.
    const float r2 = r * r;
    auto within = [&](float x, float y)
    {
        const float dx = x - cx, dy = y - cy;
        return r2 >= dx * dx + dy * dy;
    };
    // Clamping the centre to the sides gives the rectangle's nearest point. For (0,0)-(10,10) and
    // a circle at (13,14) with radius 5, that is (10,10): 9 + 16 = 25 equals the squared radius,
    // so the shapes meet and the test goes on.
    if (!within(std::min(sx2, std::max(sx1, cx)), std::min(sy2, std::max(sy1, cy)))) return 0;
    // A circle is convex, so four corners within it mean the whole rectangle is.
    if (within(sx1, sy1) && within(sx2, sy1) && within(sx2, sy2) && within(sx1, sy2)) return 1;
    return 2;
}

// The edges are inclusive and the corners are not sorted: arguments 2 and 3 must be the low sides
// and 4 and 5 the high ones, otherwise the answer is 0.
void F_PointInRectangle(PW_BUILTIN_ARGS)
{
    const float px = F(args, argc, 0), py = F(args, argc, 1);
    const bool in =
        F(args, argc, 2) <= px && px <= F(args, argc, 4) && F(args, argc, 3) <= py && py <= F(args, argc, 5);
    result.SetReal(in ? 1 : 0);
}

void F_PointInTriangle(PW_BUILTIN_ARGS)
{
    float v[8];
    for (int k = 0; k < 8; ++k)
        v[k] = F(args, argc, k);
    result.SetReal(Geom_PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

void F_PointInCircle(PW_BUILTIN_ARGS)
{
    const float dx = F(args, argc, 0) - F(args, argc, 2), dy = F(args, argc, 1) - F(args, argc, 3);
    // A point on the circle counts as inside, and a negative radius gives 0 because a distance
    // cannot be below zero.
    result.SetReal(std::sqrt(dx * dx + dy * dy) <= F(args, argc, 4) ? 1 : 0);
}

void F_RectangleInRectangle(PW_BUILTIN_ARGS)
{
    float v[8];
    for (int k = 0; k < 8; ++k)
        v[k] = F(args, argc, k);
    result.SetReal(Geom_RectangleInRectangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

void F_RectangleInTriangle(PW_BUILTIN_ARGS)
{
    float v[10];
    for (int k = 0; k < 10; ++k)
        v[k] = F(args, argc, k);
    result.SetReal(Geom_RectangleInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
}

void F_RectangleInCircle(PW_BUILTIN_ARGS)
{
    float v[7];
    for (int k = 0; k < 7; ++k)
        v[k] = F(args, argc, k);
    result.SetReal(Geom_RectangleInCircle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
}

// ---- Collision queries ----

void F_CollisionPoint(PW_BUILTIN_ARGS)
{
    // A self that is not an instance is passed on as null with no error. The trailing null marks
    // the single-result form; the list forms pass their found list there.
    SetFound(result, Collision_FindPoint(AsInstance(self), F(args, argc, 0), F(args, argc, 1), I(args, argc, 2),
                                         B(args, argc, 3), B(args, argc, 4), nullptr));
}

void F_CollisionPointList(PW_BUILTIN_ARGS)
{
    // The arguments are read up front because the search and the ordering share the coordinates.
    // The list and the ordering flag follow the plain query's arguments, at 5 and 6.
    const float x = F(args, argc, 0), y = F(args, argc, 1);
    const int32_t target = I(args, argc, 2);
    const bool precise = B(args, argc, 3), notme = B(args, argc, 4);
    ListForm(result, I(args, argc, 5), B(args, argc, 6), x, y,
             [&](CollisionFoundList* found)
             { Collision_FindPoint(AsInstance(self), x, y, target, precise, notme, found); });
}

void F_CollisionRectangle(PW_BUILTIN_ARGS)
{
    SetFound(result,
             Collision_FindRectangle(AsInstance(self), F(args, argc, 0), F(args, argc, 1), F(args, argc, 2),
                                     F(args, argc, 3), I(args, argc, 4), B(args, argc, 5), B(args, argc, 6), nullptr));
}

void F_CollisionRectangleList(PW_BUILTIN_ARGS)
{
    const float x1 = F(args, argc, 0), y1 = F(args, argc, 1), x2 = F(args, argc, 2), y2 = F(args, argc, 3);
    const int32_t target = I(args, argc, 4);
    const bool precise = B(args, argc, 5), notme = B(args, argc, 6);
    // Ordered results are measured from the middle of the rectangle: corners (0,0) and (10,20)
    // give the point (5,10).
    ListForm(result, I(args, argc, 7), B(args, argc, 8), (x1 + x2) / 2, (y1 + y2) / 2,
             [&](CollisionFoundList* found)
             { Collision_FindRectangle(AsInstance(self), x1, y1, x2, y2, target, precise, notme, found); });
}

void F_CollisionCircle(PW_BUILTIN_ARGS)
{
    const float x = F(args, argc, 0), y = F(args, argc, 1), r = F(args, argc, 2);
    // The circle is passed as an ellipse by its bounding box: centre (50,40) with radius 10
    // becomes (40,30)-(60,50).
    SetFound(result, Collision_FindEllipse(AsInstance(self), x - r, y - r, x + r, y + r, I(args, argc, 3),
                                           B(args, argc, 4), B(args, argc, 5), nullptr));
}

void F_CollisionCircleList(PW_BUILTIN_ARGS)
{
    const float x = F(args, argc, 0), y = F(args, argc, 1), r = F(args, argc, 2);
    const int32_t target = I(args, argc, 3);
    const bool precise = B(args, argc, 4), notme = B(args, argc, 5);
    ListForm(result, I(args, argc, 6), B(args, argc, 7), x, y,
             [&](CollisionFoundList* found)
             { Collision_FindEllipse(AsInstance(self), x - r, y - r, x + r, y + r, target, precise, notme, found); });
}

void F_CollisionEllipse(PW_BUILTIN_ARGS)
{
    SetFound(result,
             Collision_FindEllipse(AsInstance(self), F(args, argc, 0), F(args, argc, 1), F(args, argc, 2),
                                   F(args, argc, 3), I(args, argc, 4), B(args, argc, 5), B(args, argc, 6), nullptr));
}

void F_CollisionEllipseList(PW_BUILTIN_ARGS)
{
    const float x1 = F(args, argc, 0), y1 = F(args, argc, 1), x2 = F(args, argc, 2), y2 = F(args, argc, 3);
    const int32_t target = I(args, argc, 4);
    const bool precise = B(args, argc, 5), notme = B(args, argc, 6);
    // An ellipse is given by its box, so the ordering point is the middle of that box.
    ListForm(result, I(args, argc, 7), B(args, argc, 8), (x1 + x2) / 2, (y1 + y2) / 2,
             [&](CollisionFoundList* found)
             { Collision_FindEllipse(AsInstance(self), x1, y1, x2, y2, target, precise, notme, found); });
}

void F_CollisionLine(PW_BUILTIN_ARGS)
{
    SetFound(result,
             Collision_FindLine(AsInstance(self), F(args, argc, 0), F(args, argc, 1), F(args, argc, 2),
                                F(args, argc, 3), I(args, argc, 4), B(args, argc, 5), B(args, argc, 6), nullptr));
}

void F_CollisionLineList(PW_BUILTIN_ARGS)
{
    const float x1 = F(args, argc, 0), y1 = F(args, argc, 1), x2 = F(args, argc, 2), y2 = F(args, argc, 3);
    const int32_t target = I(args, argc, 4);
    const bool precise = B(args, argc, 5), notme = B(args, argc, 6);
    // Ordering is measured from the line's first point, not its middle, so hits come out from the
    // start towards the end.
    ListForm(result, I(args, argc, 7), B(args, argc, 8), x1, y1,
             [&](CollisionFoundList* found)
             { Collision_FindLine(AsInstance(self), x1, y1, x2, y2, target, precise, notme, found); });
}

// ---- Instances at a place or position ----

void F_InstancePlace(PW_BUILTIN_ARGS)
{
    SetFound(result, CInstance::InstancePlace(self, F(args, argc, 0), F(args, argc, 1), I(args, argc, 2), nullptr));
}

void F_InstancePlaceList(PW_BUILTIN_ARGS)
{
    const float x = F(args, argc, 0), y = F(args, argc, 1);
    const int32_t target = I(args, argc, 2);
    // Distances are taken from the tested place, which need not be where the calling instance
    // stands.
    ListForm(result, I(args, argc, 3), B(args, argc, 4), x, y,
             [&](CollisionFoundList* found) { CInstance::InstancePlace(self, x, y, target, found); });
}

void F_InstancePosition(PW_BUILTIN_ARGS)
{
    SetFound(result, Instance_FindAtPosition(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2), nullptr));
}

void F_InstancePositionList(PW_BUILTIN_ARGS)
{
    const float x = F(args, argc, 0), y = F(args, argc, 1);
    const int32_t target = I(args, argc, 2);
    ListForm(result, I(args, argc, 3), B(args, argc, 4), x, y,
             [&](CollisionFoundList* found) { Instance_FindAtPosition(x, y, target, found); });
}

void F_PlaceFree(PW_BUILTIN_ARGS)
{
    result.SetReal(CInstance::PlaceFree(self, F(args, argc, 0), F(args, argc, 1)) ? 1 : 0);
}

void F_PlaceEmpty(PW_BUILTIN_ARGS)
{
    // Leaving out the third argument selects -3, the target F_PositionEmpty also passes. The count
    // has to be tested, because reading a missing argument would convert undefined instead.
    const int32_t target = argc > 2 ? I(args, argc, 2) : -3;
    result.SetReal(CInstance::PlaceEmpty(self, F(args, argc, 0), F(args, argc, 1), target) ? 1 : 0);
}

void F_PlaceMeeting(PW_BUILTIN_ARGS)
{
    const float x = F(args, argc, 0), y = F(args, argc, 1);
    int32_t target = I(args, argc, 2);
    // The target -4 is answered with 0 at once, without running a query.
    if (target == -4)
    {
        result.SetReal(0);
        return;
    }
    if (target == -1 || target == -2)
    {
        // The targets -1 and -2 are replaced by the id of self or other before the query. When
        // that object is not an instance the target becomes -4, which here still goes on to
        // PlaceMeeting.
        CInstance* named = AsInstance(target == -1 ? self : other);
        target = named ? named->m_id : -4;
    }
    result.SetReal(CInstance::PlaceMeeting(self, target, x, y) ? 1 : 0);
}

// Tells whether the calling instance stands on the snap grid. A self that is not an instance
// counts as snapped and raises no error.
void F_PlaceSnapped(PW_BUILTIN_ARGS)
{
    CInstance* i = AsInstance(self);
    const double hsnap = QoGetReal(Builtin_ArgArray(args, argc, 0), 0);
    const double vsnap = QoGetReal(Builtin_ArgArray(args, argc, 1), 1);
    // Measures the distance to the nearest multiple of the snap, with a tolerance of 0.001. With
    // snap 16, the value 33 is 1 away from 32 and is off, while 32.0005 counts as on. A snap of 0
    // or less leaves that axis out of the test.
    auto off = [](double value, double snap)
    { return snap > 0 && std::fabs(value - std::nearbyint(value / snap) * snap) >= 0.001; };
    const bool snapped = !i || !(off(i->m_x, hsnap) || off(i->m_y, vsnap));
    result.SetReal(snapped ? 1 : 0);
}

void F_PositionEmpty(PW_BUILTIN_ARGS)
{
    // The answer is the reverse of a meeting test, so a hit gives 0.
    result.SetReal(Instance_PositionMeeting(F(args, argc, 0), F(args, argc, 1), -3) ? 0 : 1);
}

void F_PositionMeeting(PW_BUILTIN_ARGS)
{
    result.SetBool(Instance_PositionMeetingQuery(self, other, F(args, argc, 0), F(args, argc, 1), I(args, argc, 2)));
}

void F_PositionDestroy(PW_BUILTIN_ARGS)
{
    Instance_DestroyAtPosition(F(args, argc, 0), F(args, argc, 1));
}

void F_PositionChange(PW_BUILTIN_ARGS)
{
    Instance_ChangeAtPosition(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2), B(args, argc, 3));
}
