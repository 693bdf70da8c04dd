// Outside Room, Intersect Boundary, Outside View and Boundary View, with the area each room view covers.
#include "Run/Run_StepPhases.h"

#include "Resource/Sprite_Table.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Main.h"
#include "Room/Room_Matrix.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_DispatchPass.h"
#include "Run/Run_FrameState.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int32_t kOther = int32_t(EventType::Other);
constexpr int32_t kViews = 8;

// An instance has a shape when its sprite or its mask names a sprite; its box is brought up to date first.
bool HasShape(CInstance* i)
{
    // The early return leaves the box as it was, so the m_bbox fields and BoxOf may be used only
    // after this function has returned true; otherwise the callers fall back to the instance's
    // position.
    if (!Sprite_Exists(i->m_spriteIndex) && !Sprite_Exists(i->m_maskIndex)) return false;
    i->RefreshBoundingBox();
    return true;
}

struct Box
{
    float left, top, right, bottom;
};

bool Overlaps(const Box& b, const ViewArea& a)
{
    // Touching counts as overlapping: a box whose right side is 0 still overlaps an area whose
    // left side is 0.
    return !(b.right < a.left || b.left > a.right || b.bottom < a.top || b.top > a.bottom);
}

bool PointInRect(float x, float y, const ViewArea& a)
{
    return !(x < a.left || x > a.right || y < a.top || y > a.bottom);
}

// ---- The rotated area: a convex quadrilateral, tested whatever the winding of its corners ----

// s of point (x, y) against the edge from corner e to the next, made positive on the inner side.
float Side(const ViewArea& a, int e, float x, float y)
{
    const int f = (e + 1) % 4;
    const float ex = a.cornerX[f] - a.cornerX[e], ey = a.cornerY[f] - a.cornerY[e];
    // The cross product of the edge with the vector from corner e to the point; its sign tells the
    // side of the edge, and 0 means the point is on the edge's line.
    const float s = ex * (y - a.cornerY[e]) - ey * (x - a.cornerX[e]);
    // Twice the signed area of the quadrilateral, whose sign gives the winding. For corners (0,0),
    // (10,0), (10,10), (0,10) it is 200, and point (5,5) gives s = 50 at edge 0. With the corners
    // in reverse order it is -200 and s is -50, which the return turns into 50 again.
    float area = 0;
    for (int i = 0; i < 4; ++i)
        area += a.cornerX[i] * a.cornerY[(i + 1) % 4] - a.cornerX[(i + 1) % 4] * a.cornerY[i];
    return area < 0 ? -s : s;
}

bool PointInQuad(const ViewArea& a, float x, float y)
{
    // A point exactly on an edge gives 0 and counts as inside, in line with the inclusive
    // PointInRect.
    for (int e = 0; e < 4; ++e)
        if (Side(a, e, x, y) < 0) return false;
    return true;
}

void BoxCorners(const Box& b, float xs[4], float ys[4])
{
    xs[0] = b.left, ys[0] = b.top;
    xs[1] = b.right, ys[1] = b.top;
    xs[2] = b.right, ys[2] = b.bottom;
    xs[3] = b.left, ys[3] = b.bottom;
}

// Some edge of the quadrilateral has every corner of the box on its outer side.
bool SeparatedByQuadEdge(const ViewArea& a, const Box& b)
{
    // Only the quadrilateral's edges are tried as separating lines. The box's own sides are
    // covered by the Overlaps test against the enclosing rectangle, which callers make first; both
    // are needed to tell that a box near a slanted corner is apart.
    float xs[4], ys[4];
    BoxCorners(b, xs, ys);
    for (int e = 0; e < 4; ++e)
    {
        bool allOut = true;
        // A corner lying on the edge gives 0, which is not outside, so a box that merely touches
        // the area is not separated from it.
        for (int c = 0; c < 4 && allOut; ++c)
            allOut = Side(a, e, xs[c], ys[c]) < 0;
        if (allOut) return true;
    }
    return false;
}

bool StrictlyInsideQuad(const ViewArea& a, const Box& b)
{
    float xs[4], ys[4];
    BoxCorners(b, xs, ys);
    // The area is convex, so four corners strictly inside put the whole box inside. A corner on an
    // edge fails the test, which makes a touching box count as crossing in BoundaryView.
    for (int e = 0; e < 4; ++e)
        for (int c = 0; c < 4; ++c)
            if (!(Side(a, e, xs[c], ys[c]) > 0)) return false;
    return true;
}

Box BoxOf(const CInstance* i)
{
    return Box{i->m_bboxLeft, i->m_bboxTop, i->m_bboxRight, i->m_bboxBottom};
}

void OutsideRoom(const CRoom& room)
{
    const float w = float(room.width), h = float(room.height);
    Event_ForEachListed(kOther, EVENT_OTHER_OUTSIDE_ROOM,
                        [&](CInstance* i, const CObject* listed, const CEvent* handler)
                        {
                            bool inside;
                            // With a shape the whole box has to leave the room, without one the
                            // position decides. The limits are inclusive: in a room 640 wide, a
                            // box whose left side is at 640 is still inside, at 641 it is outside.
                            if (HasShape(i))
                                inside = i->m_bboxRight >= 0 && i->m_bboxLeft <= w && i->m_bboxBottom >= 0 &&
                                         i->m_bboxTop <= h;
                            else
                                inside = i->m_x >= 0 && i->m_x <= w && i->m_y >= 0 && i->m_y <= h;
                            if (inside)
                            {
                                // Coming back inside rearms the event, so the next departure fires
                                // it again.
                                i->m_instanceFlags &= ~INSTANCE_FLAG_OUTSIDE_ROOM;
                                return;
                            }
                            // The flag makes this fire once per departure rather than in each step
                            // spent outside.
                            if (!(i->m_instanceFlags & INSTANCE_FLAG_OUTSIDE_ROOM))
                                PerformListedEvent(i, listed, handler, kOther, EVENT_OTHER_OUTSIDE_ROOM);
                            // Set after the handler, so a handler that moves the instance back
                            // inside still leaves the flag set; the next pass that finds the
                            // instance inside clears it.
                            i->m_instanceFlags |= INSTANCE_FLAG_OUTSIDE_ROOM;
                        });
}

void IntersectBoundary(const CRoom& room)
{
    const float w = float(room.width), h = float(room.height);
    Event_ForEachListed(kOther, EVENT_OTHER_BOUNDARY,
                        [&](CInstance* i, const CObject* listed, const CEvent* handler)
                        {
                            // No flag is kept here, so the event repeats in each step while the
                            // condition holds. A box wholly outside also qualifies: one from 700
                            // to 720 in a room 640 wide has its right side beyond the width.
                            const bool crosses = HasShape(i) ? i->m_bboxLeft < 0 || i->m_bboxRight > w ||
                                                                   i->m_bboxTop < 0 || i->m_bboxBottom > h
                                                             : i->m_x < 0 || i->m_x > w || i->m_y < 0 || i->m_y > h;
                            if (crosses) PerformListedEvent(i, listed, handler, kOther, EVENT_OTHER_BOUNDARY);
                        });
}

void OutsideView(const ViewArea& area, int32_t view)
{
    // Each view has its own subtype, counted up from that of view 0. Unlike Outside Room, this
    // event repeats for as long as the instance stays outside.
    const int32_t subtype = EVENT_OTHER_OUTSIDE_VIEW + view;
    Event_ForEachListed(kOther, subtype,
                        [&](CInstance* i, const CObject* listed, const CEvent* handler)
                        {
                            bool outside;
                            if (HasShape(i))
                            {
                                const Box b = BoxOf(i);
                                // The enclosing rectangle is tested first because it settles most
                                // distant boxes cheaply. For a rotated area it covers more than
                                // the quadrilateral does, so a box in one of its empty corners
                                // needs the second test.
                                outside = !Overlaps(b, area) || (area.rotated && SeparatedByQuadEdge(area, b));
                            }
                            else
                                outside = !PointInRect(i->m_x, i->m_y, area) ||
                                          (area.rotated && !PointInQuad(area, i->m_x, i->m_y));
                            if (outside) PerformListedEvent(i, listed, handler, kOther, subtype);
                        });
}

void BoundaryView(const ViewArea& area, int32_t view)
{
    const int32_t subtype = EVENT_OTHER_BOUNDARY_VIEW + view;
    Event_ForEachListed(kOther, subtype,
                        [&](CInstance* i, const CObject* listed, const CEvent* handler)
                        {
                            // An instance without a shape has no extent that could straddle the
                            // edge, so its position is not used as a substitute here.
                            if (!HasShape(i)) return;
                            const Box b = BoxOf(i);
                            // A box wholly outside is not on the boundary; without this return the
                            // upright test below would fire for it too.
                            if (!Overlaps(b, area)) return;
                            bool fires;
                            // Both branches fire unless the box is strictly inside. In an upright
                            // area from 0 to 320, a box from 0 to 16 fires because it touches the
                            // left side; one from 1 to 17 does not, if it is also clear of the top
                            // and bottom.
                            if (area.rotated)
                                fires = !SeparatedByQuadEdge(area, b) && !StrictlyInsideQuad(area, b);
                            else
                                fires = !(b.left > area.left && b.right < area.right && b.top > area.top &&
                                          b.bottom < area.bottom);
                            if (fires) PerformListedEvent(i, listed, handler, kOther, subtype);
                        });
}

void SetRectFromCorners(ViewArea& a)
{
    // Truncation goes toward zero, so corners at -10.7 and 330.7 give sides at -10 and 330. The
    // corners themselves keep their fractions for the edge tests.
    a.left = std::trunc(*std::min_element(a.cornerX, a.cornerX + 4));
    a.right = std::trunc(*std::max_element(a.cornerX, a.cornerX + 4));
    a.top = std::trunc(*std::min_element(a.cornerY, a.cornerY + 4));
    a.bottom = std::trunc(*std::max_element(a.cornerY, a.cornerY + 4));
    // Set for each area built from corners, even an upright camera's, so those areas go through
    // the edge tests as well.
    a.rotated = true;
}

} // namespace

ViewArea Run_ViewArea(const CRoom& room, int32_t view)
{
    // A bad view number or a missing camera returns this default: an unrotated area whose four
    // sides are all 0.
    ViewArea a;
    if (view < 0 || view >= kViews) return a;
    const CRoomView& v = room.views[size_t(view)];
    if (g_RoomLayersEnabled)
    {
        CCamera* camera = g_CameraManager.GetCamera(v.cameraId);
        if (!camera) return a;
        // The inverse read below has to belong to the camera's present state, so changed matrices
        // are rebuilt first.
        if (camera->IsViewDirty()) camera->BuildMatrices();
        float m[16];
        camera->GetInverseViewProjection(m);
        // Clip-space corners (-1, 1), (1, 1), (1, -1), (-1, -1) through the inverse view-projection.
        const float ax = m[MatrixAt(0, 0)], ay = m[MatrixAt(0, 1)], bx = m[MatrixAt(1, 0)], by = m[MatrixAt(1, 1)];
        const float tx = m[MatrixAt(3, 0)], ty = m[MatrixAt(3, 1)];
        const float sx[4] = {-1, 1, 1, -1}, sy[4] = {1, 1, -1, -1};
        // For an upright orthographic view 320 wide centred at x = 160, ax is 160, bx is 0 and tx
        // is 160, so the corners' x values are 0, 320, 320 and 0.
        for (int c = 0; c < 4; ++c)
        {
            a.cornerX[c] = tx + sx[c] * ax + sy[c] * bx;
            a.cornerY[c] = ty + sx[c] * ay + sy[c] * by;
        }
        SetRectFromCorners(a);
        return a;
    }
    // A view turned either way counts as rotated; only an angle within 0.0001 degrees of 0 does not.
    if (std::fabs(v.angle) <= 0.0001f)
    {
        a.left = std::nearbyint(v.xview);
        a.top = std::nearbyint(v.yview);
        // The sum is rounded, not the width: a view at 0.4 with width 100.2 runs from 0 to 101. In
        // the default rounding mode halves go to the even number, so 10.5 becomes 10.
        a.right = std::nearbyint(v.xview + v.wview);
        a.bottom = std::nearbyint(v.yview + v.hview);
        return a;
    }
    const float rad = -v.angle * (3.14159265f / 180.0f);
    const float c = std::cos(rad), s = std::sin(rad);
    const float hw = v.wview / 2, hh = v.hview / 2;
    const float cx = v.xview + hw, cy = v.yview + hh;
    // Offsets of the corners from the view's centre, listed around the outline because Side joins
    // each corner to the next. For a 320 by 180 view at 90 degrees, c is about 0 and s is -1, so
    // dx is -90, -90, 90, 90 and dy is -160, 160, 160, -160: an area 180 wide and 320 high.
    const float dx[4] = {-hw * c + hh * s, hw * c + hh * s, hw * c - hh * s, -hw * c - hh * s};
    const float dy[4] = {hw * s + hh * c, -hw * s + hh * c, -hw * s - hh * c, hw * s - hh * c};
    for (int k = 0; k < 4; ++k)
    {
        a.cornerX[k] = cx + dx[k];
        a.cornerY[k] = cy + dy[k];
    }
    SetRectFromCorners(a);
    return a;
}

void Run_PerformOutsideEvents()
{
    RunPhaseMarker marker(10);
    const CRoom* room = Room_Current;
    if (!room) return;
    OutsideRoom(*room);
    IntersectBoundary(*room);
    if (!room->viewsEnabled) return;
    for (int32_t k = 0; k < kViews; ++k)
    {
        if (!room->views[size_t(k)].visible) continue;
        // Spares the camera and corner work for a view whose events no object handles.
        if (EventList_Count(uint32_t(kOther), EVENT_OTHER_OUTSIDE_VIEW + k) == 0 &&
            EventList_Count(uint32_t(kOther), EVENT_OTHER_BOUNDARY_VIEW + k) == 0)
            continue;
        // Computed once before either pass, so both events of a view are judged against the same
        // area even if an Outside View handler moves the view. The next view's area is computed
        // after those handlers have run.
        const ViewArea area = Run_ViewArea(*room, k);
        OutsideView(area, k);
        BoundaryView(area, k);
    }
}
