// Window points to room points through the views drawn last frame, and back.
#include "Drawing/Draw_Views.h"

#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Input/IO_Input.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <cmath>

// Maps window pixels to room coordinates and back through the port records that
// View_SetPortTransform fills in g_ViewMapping. A window point first loses the letterbox offsets,
// is scaled into port space, and is then carried into the room by one view's record. With
// g_RoomLayersEnabled set, that last step uses the camera's matrices; otherwise it uses the
// record's rectangles and angle. The searches over views share the same eligibility and hit tests.
// Records must therefore be set before a lookup, since an unused one gives only a fallback result.
ViewMapping g_ViewMapping;

namespace
{

// Drops the fraction toward zero, so 2.9 gives 2 and -0.5 gives 0.
inline int32_t Trunc(float v)
{
    return int32_t(v);
}

// Under the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline int32_t RoundEven(double v)
{
    return int32_t(std::nearbyint(v));
}

struct Sizes
{
    int32_t aw, ah, w, h, bw, bh, ox, oy;
};

// Takes one snapshot of the sizes, so a search over several views measures each of them against
// the same numbers.
Sizes Read()
{
    Sizes s{};
    AppSurface_GetSize(s.aw, s.ah);
    s.w = g_Graphics.windowWidth;
    s.h = g_Graphics.windowHeight;
    // The back buffer the window shows: the pointer's window position is measured against it.
    s.bw = g_Graphics.swapWidth;
    s.bh = g_Graphics.swapHeight;
    View_LetterboxOffsets(s.ox, s.oy);
    return s;
}

// Only indices 0 to 7 can pass, although the table has 32 records, because the index also selects
// a room view. A view with its own surface is left out of the window searches. The range test must
// come before the array accesses.
bool Eligible(int32_t i)
{
    const CRoom* room = Room_Current;
    if (!room || i < 0 || i > 7 || !g_ViewMapping.ports[i].inUse) return false;
    const CRoomView& v = room->views[size_t(i)];
    return v.visible && v.surfaceId == -1;
}

// The window point in port space before the port's own offset is taken off; false when the letterboxed back buffer
// has no size (a minimised window).
bool PortSpace(const Sizes& s, int32_t wx, int32_t wy, int32_t& qx, int32_t& qy)
{
    const int32_t dw = s.bw - 2 * s.ox, dh = s.bh - 2 * s.oy;
    if (dw == 0 || dh == 0) return false;
    // With a surface 480 wide, a back buffer 1280 wide, ox 160 and scale 1, dw is 960 and the
    // factor 0.5, so window x 640 becomes 240.
    qx = Trunc(float(s.aw) / float(dw) / g_ViewMapping.scaleX * float(wx - s.ox));
    qy = Trunc(float(s.ah) / float(dh) / g_ViewMapping.scaleY * float(wy - s.oy));
    return true;
}

// Works through successively better answers: the letterbox-corrected window point, then the point
// inside the port, then the room point. An early return leaves the last one reached in rx and ry.
// The zero checks on the port size protect the divisions below.
void ForView(const Sizes& s, int32_t i, int32_t wx, int32_t wy, int32_t& rx, int32_t& ry)
{
    rx = wx - s.ox;
    ry = wy - s.oy;
    if (i < 0 || i >= PORT_TRANSFORM_COUNT) return;
    const PortTransform& p = g_ViewMapping.ports[i];
    if (!p.inUse || p.portWidth == 0.0f || p.portHeight == 0.0f) return;
    int32_t qx = 0, qy = 0;
    if (!PortSpace(s, wx, wy, qx, qy)) return;
    const int32_t px = qx - Trunc(p.portX), py = qy - Trunc(p.portY);
    rx = px;
    ry = py;
    if (g_RoomLayersEnabled)
    {
        CCamera* camera = g_CameraManager.GetCamera(p.camera);
        if (!camera) return;
        // The inverse matrix is read just below, so pending view changes have to be built into it
        // first.
        if (camera->IsViewDirty()) camera->BuildMatrices();
        // Maps the port to the range -1 to 1: px 0 gives -1 and px equal to portWidth gives 1.
        const float nx = float(px) / p.portWidth * 2 - 1, ny = float(py) / p.portHeight * 2 - 1;
        float m[16];
        camera->GetInverseViewProjection(m);
        rx = Trunc(m[4] * ny + m[0] * nx + m[12] + 0.5f);
        ry = Trunc(m[5] * ny + m[1] * nx + m[13] + 0.5f);
        return;
    }
    // Scales from port size to view size: a 320 wide view in a 640 wide port turns px 100 into dx
    // 50.
    const float dx = float(px) * p.viewWidth / p.portWidth, dy = float(py) * p.viewHeight / p.portHeight;
    if (std::fabs(p.angle) < 0.0001f)
    {
        rx = RoundEven(double(p.viewX + dx));
        ry = RoundEven(double(dy + p.viewY));
        return;
    }
    // The angle is negated here and positive in View_RoomToWindowForView, so the two rotations
    // undo each other. The turn is about the view's centre: at 90 degrees, a point 10 right of the
    // centre lands 10 below it.
    const double t = double(-p.angle * 3.1415927f / 180.0f);
    const double hx = double(dx - p.viewWidth * 0.5f), hy = double(dy - p.viewHeight * 0.5f);
    rx = RoundEven(std::cos(t) * hx + double(p.viewX + p.viewWidth * 0.5f) + std::sin(t) * hy);
    ry = RoundEven(double(p.viewHeight * 0.5f + p.viewY) - std::sin(t) * hx + std::cos(t) * hy);
}

// Expects an index that passed Eligible. With layers enabled it tests the port-space point against
// the port; otherwise it tests the room point from ForView against the view. Left and top edges
// are inside, right and bottom edges outside, so adjoining views do not both claim a shared edge.
bool Hit(const Sizes& s, int32_t i, int32_t wx, int32_t wy, int32_t rx, int32_t ry)
{
    const PortTransform& p = g_ViewMapping.ports[i];
    if (g_RoomLayersEnabled)
    {
        int32_t qx = 0, qy = 0;
        if (!PortSpace(s, wx, wy, qx, qy)) return false;
        return p.portX <= float(qx) && float(qx) < p.portX + p.portWidth && p.portY <= float(qy) &&
               float(qy) < p.portY + p.portHeight;
    }
    return p.viewX <= float(rx) && float(rx) < p.viewX + p.viewWidth && p.viewY <= float(ry) &&
           float(ry) < p.viewY + p.viewHeight;
}

} // namespace

// Both result pointers are written without a check, so they must not be null.
void View_WindowPointToRoom(float x, float y, float* roomX, float* roomY)
{
    int32_t ix = 0, iy = 0;
    View_WindowToRoom(int32_t(x), int32_t(y), ix, iy);
    *roomX = float(ix);
    *roomY = float(iy);
}

void View_WindowPointToRoomForView(int32_t view, float x, float y, float* roomX, float* roomY)
{
    int32_t ix = 0, iy = 0;
    View_WindowToRoomForView(view, int32_t(x), int32_t(y), ix, iy);
    *roomX = float(ix);
    *roomY = float(iy);
}

void View_SetPortTransform(int32_t index, float portX, float portY, float portWidth, float portHeight, float viewX,
                           float viewY, float viewWidth, float viewHeight, float angle, int32_t surface, int32_t camera)
{
    if (index < 0 || index >= PORT_TRANSFORM_COUNT) return;
    // The record stores the view rectangle before the port rectangle, the reverse of the parameter
    // order. This list must follow the member order of PortTransform.
    g_ViewMapping.ports[index] = {true,  viewX,     viewY,      viewWidth, viewHeight, portX,
                                  portY, portWidth, portHeight, angle,     surface,    camera};
}

void View_ClearPortTransform(int32_t index)
{
    if (index < 0 || index >= PORT_TRANSFORM_COUNT) return;
    // The old rectangles stay in the record; the mapping code tests inUse before it uses them.
    g_ViewMapping.ports[index].inUse = false;
}

void View_ResetPortTransforms()
{
    g_ViewMapping.appSurfaceEnabled = g_ViewMapping.surfaceInUse = true;
    for (PortTransform& p : g_ViewMapping.ports)
        p.inUse = false;
}

int32_t View_Current()
{
    return g_ViewMapping.currentView;
}

// At most one offset becomes non-zero. A 200 by 100 surface in a 1000 by 1000 window has aspect 2
// and fills 500 rows, so oy is 250. An empty surface leaves both at 0 and avoids dividing by zero.
void View_LetterboxOffsets(int32_t& ox, int32_t& oy)
{
    ox = oy = 0;
    if (!g_Graphics.keepAspect || !g_ViewMapping.surfaceInUse) return;
    int32_t aw = 0, ah = 0;
    AppSurface_GetSize(aw, ah);
    if (aw <= 0 || ah <= 0) return;
    const float W = float(g_Graphics.windowWidth), H = float(g_Graphics.windowHeight);
    const float a = float(aw) / float(ah);
    if (H > W / a)
        oy = Trunc((H - float(ah) / float(aw) * W) * 0.5f);
    else
        ox = Trunc((W - a * H) * 0.5f);
}

// Gives the whole window unless the aspect is kept and the surface is in use. The far edge is
// counted from the already truncated near edge: a 200 by 100 surface in a 1000 by 1000 window
// gives top 250 and bottom 750.
void AppSurface_GetPosition(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    const int32_t iw = g_Graphics.windowWidth, ih = g_Graphics.windowHeight;
    left = top = 0;
    right = iw;
    bottom = ih;
    int32_t aw = 0, ah = 0;
    AppSurface_GetSize(aw, ah);
    if (!g_Graphics.keepAspect || !g_ViewMapping.surfaceInUse || aw <= 0 || ah <= 0) return;
    const float W = float(iw), H = float(ih), a = float(aw) / float(ah);
    if (H > W / a)
    {
        const float h = float(ah) / float(aw) * W;
        top = Trunc((H - h) * 0.5f);
        bottom = Trunc(h + float(top));
    }
    else
    {
        const float w = a * H;
        left = Trunc((W - w) * 0.5f);
        right = Trunc(w + float(left));
    }
}

void View_WindowToRoomForView(int32_t view, int32_t wx, int32_t wy, int32_t& roomX, int32_t& roomY)
{
    ForView(Read(), view, wx, wy, roomX, roomY);
}

void View_WindowToRoom(int32_t wx, int32_t wy, int32_t& roomX, int32_t& roomY)
{
    const Sizes s = Read();
    roomX = wx - s.ox;
    roomY = wy - s.oy;
    const CRoom* room = Room_Current;
    if (!room) return;
    bool any = false;
    // Going downward lets the higher index win where views overlap.
    for (int32_t i = PORT_TRANSFORM_COUNT - 1; i >= 0; --i)
    {
        if (!Eligible(i)) continue;
        any = true;
        ForView(s, i, wx, wy, roomX, roomY);
        if (Hit(s, i, wx, wy, roomX, roomY)) return;
    }
    // When views exist but none is hit, the result stays that of the last one tried, the lowest
    // eligible index. This lets a point outside the views still map to room coordinates.
    if (any) return;
    const int32_t dw = s.bw - 2 * s.ox, dh = s.bh - 2 * s.oy;
    if (dw == 0 || dh == 0) return;
    // Without eligible views the whole room is stretched over the letterboxed area: a 640 wide
    // room over 1280 pixels turns 200 into 100.
    roomX = Trunc(float(wx - s.ox) * (float(room->width) / float(dw)));
    roomY = Trunc(float(wy - s.oy) * (float(room->height) / float(dh)));
}

// Searches in the same order as View_WindowToRoom, but a miss gives -1 instead of falling back to
// a view.
int32_t View_FindAtWindowPoint(int32_t wx, int32_t wy)
{
    if (!Room_Current) return -1;
    const Sizes s = Read();
    for (int32_t i = PORT_TRANSFORM_COUNT - 1; i >= 0; --i)
    {
        if (!Eligible(i)) continue;
        int32_t rx = 0, ry = 0;
        ForView(s, i, wx, wy, rx, ry);
        if (Hit(s, i, wx, wy, rx, ry)) return i;
    }
    return -1;
}

void View_RoomToWindowForView(int32_t view, float x, float y, int32_t& wx, int32_t& wy)
{
    // The rounded room point is the answer whenever a return below comes before a full mapping.
    wx = RoundEven(double(x));
    wy = RoundEven(double(y));
    if (view < 0 || view >= PORT_TRANSFORM_COUNT) return;
    const PortTransform& p = g_ViewMapping.ports[view];
    if (!p.inUse || p.viewWidth == 0.0f || p.viewHeight == 0.0f) return;
    if (g_RoomLayersEnabled)
    {
        CCamera* camera = g_CameraManager.GetCamera(p.camera);
        if (!camera) return;
        float m[16];
        camera->GetViewProjection(m);
        // The projected point has to be divided by w; a zero w cannot be, and keeps the fallback.
        const float w = m[3] * x + m[7] * y + m[15];
        if (w == 0.0f) return;
        const float cx = (m[0] * x + m[4] * y + m[12]) / w, cy = (m[1] * x + m[5] * y + m[13]) / w;
        // Takes -1 to 1 back onto the port: cx 0 with portWidth 640 and portX 100 gives 420.
        wx = Trunc((cx * 0.5f + 0.5f) * p.portWidth + p.portX);
        wy = Trunc((cy * 0.5f + 0.5f) * p.portHeight + p.portY);
        return;
    }
    const float dx = (x - p.viewX) * p.portWidth / p.viewWidth, dy = (y - p.viewY) * p.portHeight / p.viewHeight;
    if (double(std::fabs(p.angle)) < 0.01)
    {
        wx = RoundEven(double(p.portX + dx));
        wy = RoundEven(double(dy + p.portY));
        return;
    }
    const double t = double(p.angle * 3.1415927f / 180.0f);
    const double hx = double(dx - p.portWidth * 0.5f), hy = double(dy - p.portHeight * 0.5f);
    wx = RoundEven(std::cos(t) * hx + double(p.portX + p.portWidth * 0.5f) + std::sin(t) * hy);
    wy = RoundEven(double(p.portHeight * 0.5f + p.portY) - std::sin(t) * hx + std::cos(t) * hy);
}

// Maps both axes and returns one, because with a rotated view the room x depends on the pointer's
// y as well.
int32_t View_GetMouseXInView(int32_t view)
{
    int32_t x = 0, y = 0;
    View_WindowToRoomForView(view, Device_GetRawX(0), Device_GetRawY(0), x, y);
    return x;
}

int32_t View_GetMouseYInView(int32_t view)
{
    int32_t x = 0, y = 0;
    View_WindowToRoomForView(view, Device_GetRawX(0), Device_GetRawY(0), x, y);
    return y;
}
