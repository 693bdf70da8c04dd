// The room camera with its cache of 2D cameras, the plain 2D view of texture copies, and the GUI projection.
#include "RoomRender/Room_Draw.h"

#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Drawing/Draw_Window.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Gui.h"
#include "Graphics/Graphics_Matrix.h"
#include "Room/Room_Camera.h"
#include "Base/WindowState.h"
#include "Variable/Variable_RunState.h"

#include <cmath>
#include <numbers>

// Turns a room view or the GUI settings into the matrices and rectangles that drawing then uses.
// Room views go through Camera_SetViewRect, which reuses a cached 2D view when the same rectangle
// and angle come back, or builds and stores a new one. Display_SetGuiProjection sets the viewport
// and projection, then has Display_UpdateGuiProjection set the view and keep its inverse in
// GuiInverseMatrix. Display_WindowToGui reads that shared matrix, so its answers follow the last
// update; until the first one it is the identity and returns window coordinates unchanged.
float GuiInverseMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
bool InGui = false;

namespace
{

constexpr int kCacheEntries = 16;
// An absolute tolerance: from 128 up, neighbouring floats lie farther apart than this, so there
// two values match only when equal.
constexpr float kCacheTolerance = 0.00001f;

// A stored view with the frame number of its last use; the lowest stamp marks the entry to
// replace.
struct CacheEntry
{
    CCamera camera;
    int64_t stamp = -1; // -1: empty
};
CacheEntry g_cache[kCacheEntries];
int32_t g_misses = 0;

bool Near(float a, float b)
{
    return std::fabs(a - b) <= kCacheTolerance;
}

int64_t FrameNumber()
{
    return int64_t(g_Graphics.frames);
}

} // namespace

void Camera_CreateRoomCamera()
{
    if (CCamera* camera = g_CameraManager.CreateCamera()) RoomCameraId = camera->GetId();
}

// Returns the camera that was active before the call, so the caller can put it back. A room camera
// id that finds nothing falls back to the default camera; with neither, the active camera stays as
// it is.
CCamera* Camera_ActivateRoomCamera(float x, float y, float width, float height, float angle)
{
    CCamera* previous = g_CameraManager.GetActiveCamera();
    CCamera* camera = g_CameraManager.GetCamera(RoomCameraId);
    if (!camera) camera = g_CameraManager.GetDefaultCamera();
    if (!camera) return previous;
    Camera_SetViewRect(x, y, width, height, angle, camera);
    g_CameraManager.SetActive(camera->GetId());
    return previous;
}

void Camera_SetViewRect(float x, float y, float width, float height, float angle, CCamera* camera)
{
    if (!camera) return;
    const float cx = x + width * 0.5f, cy = y + height * 0.5f;
    // A camera that is not 2D bypasses the cache: its matrices are rebuilt on each call, and the
    // view and cull rectangles are set here too.
    if (!camera->Is2D())
    {
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(width);
        camera->SetViewHeight(height);
        camera->SetAngle(angle);
        camera->BuildPerspective(cx, cy);
        camera->Update();
        g_ViewRect = {x, y, width, height, angle};
        GR_SetCullRectFromView(x, y, width, height, angle);
        return;
    }
    for (CacheEntry& e : g_cache)
    {
        if (e.stamp < 0) continue;
        const CCamera& c = e.camera;
        if (Near(c.viewHeight, height) && Near(c.viewWidth, width) && Near(c.viewX, x) && Near(c.viewY, y) &&
            Near(c.angle, angle))
        {
            // Renewing the stamp keeps a view in current use from being replaced while older
            // entries remain.
            e.stamp = FrameNumber();
            camera->CopyViewFrom(c);
            camera->Update();
            return;
        }
    }
    ++g_misses;
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(width);
    camera->SetViewHeight(height);
    camera->SetAngle(angle);
    camera->Build2D(cx, cy);
    camera->Update();
    CacheEntry* slot = nullptr;
    for (CacheEntry& e : g_cache)
        if (e.stamp < 0)
        {
            slot = &e;
            break;
        }
    if (!slot)
    {
        // With all 16 slots taken, the lowest stamp loses its place; on equal stamps the lower
        // index goes, since the test is strict.
        slot = &g_cache[0];
        for (CacheEntry& e : g_cache)
            if (e.stamp < slot->stamp) slot = &e;
    }
    slot->camera.CopyViewFrom(*camera);
    slot->stamp = FrameNumber();
}

void CameraViewCache_Reset()
{
    for (CacheEntry& e : g_cache)
        e.stamp = -1;
    g_misses = 0;
}

int32_t CameraViewCache_Misses()
{
    return g_misses;
}

void View_SetOrtho2D(float x, float y, float width, float height, float angle)
{
    // Degrees, negated: an angle of 90 gives an up vector of about (-1, 0, 0).
    const float a = -angle * std::numbers::pi_v<float> / 180.0f;
    // With planes at 1 and 32000, an eye 16000 away puts depth 0 at about the middle of the
    // visible range.
    const float eye[3] = {x + width * 0.5f, y + height * 0.5f, -16000.0f};
    const float target[3] = {x + width * 0.5f, y + height * 0.5f, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    float view[16], projection[16];
    Matrix_BuildLookAt(view, eye, target, up);
    Matrix_BuildOrtho(projection, width, -height, 1.0f, 32000.0f);
    GR_SetMatrices(nullptr, view, projection);
    GR_MarkCullRectDirty();
    View2D = true;
}

// ---- GUI ----

void Display_BuildGuiMatrices(GuiMatrices& m, int32_t windowWidth, int32_t windowHeight)
{
    const float W = float(windowWidth), H = float(windowHeight);
    const GuiSettings& s = g_GuiSettings;
    if (s.maximise)
    {
        // Coordinates count from the window centre, so half the window is taken off to put GUI x 0
        // at the left edge.
        m.offsetX = -std::floor(W * 0.5f) + (s.offsetX != GUI_OFFSET_UNSET ? s.offsetX : 0.0f);
        m.offsetY = -std::floor(H * 0.5f) + (s.offsetY != GUI_OFFSET_UNSET ? s.offsetY : 0.0f);
        m.scaleX = s.scaleX;
        m.scaleY = s.scaleY;
    }
    else
    {
        // A GUI size of 0 counts as not set, like a negative one.
        float gw = float(s.width), gh = float(s.height);
        int32_t aw = 0, ah = 0;
        if (g_RunState.applicationSurface != 0xfeeedeadu)
            AppSurface_GetSize(aw, ah);
        else
            aw = windowWidth, ah = windowHeight;
        if (s.width <= 0) gw = float(aw);
        if (s.height <= 0) gh = float(ah);
        int32_t l = 0, t = 0, r = 0, b = 0;
        AppSurface_GetPosition(l, t, r, b);
        // A 640x360 GUI on a surface rectangle from (0, 0) to (1280, 720) gets scales of 2 and
        // offsets of -640 and -360.
        m.scaleX = gw > 0.0f ? float(r - l) / gw : 1.0f;
        m.scaleY = gh > 0.0f ? float(b - t) / gh : 1.0f;
        m.offsetX = -float(r - l) * 0.5f;
        m.offsetY = -float(b - t) * 0.5f;
    }
    // A minimised window (or a zero maximise scale) must not divide by zero.
    if (!(m.scaleX != 0.0f && std::isfinite(m.scaleX))) m.scaleX = 1.0f;
    if (!(m.scaleY != 0.0f && std::isfinite(m.scaleY))) m.scaleY = 1.0f;
    Matrix_Identity(m.view);
    m.view[0] = m.scaleX;
    m.view[5] = m.scaleY;
    m.view[12] = m.offsetX;
    m.view[13] = m.offsetY;
    m.view[14] = 16000.0f;
    Matrix_Identity(m.inverse);
    m.inverse[0] = 1.0f / m.scaleX;
    m.inverse[5] = 1.0f / m.scaleY;
    // The half window is added because the input counts from the window's corner, not its centre.
    // In the 640x360 example with a 1280x720 window this term is 0, and window x 1280 becomes GUI
    // x 640.
    m.inverse[12] = -(W * 0.5f + m.offsetX) / m.scaleX;
    m.inverse[13] = -(H * 0.5f + m.offsetY) / m.scaleY;
    m.inverse[14] = -1.0f;
}

RoomViewRect Display_GuiRect(const GuiMatrices& m, int32_t windowWidth, int32_t windowHeight)
{
    const float W = float(windowWidth), H = float(windowHeight);
    RoomViewRect r;
    // Left and top round down, right and bottom round up, so a GUI unit that is partly visible
    // still lies inside the rectangle.
    r.left = float(int64_t(std::floor((-W * 0.5f - m.offsetX) / m.scaleX)));
    r.right = float(int64_t(std::ceil((W * 0.5f - m.offsetX) / m.scaleX)));
    r.top = float(int64_t(std::floor((-H * 0.5f - m.offsetY) / m.scaleY)));
    r.bottom = float(int64_t(std::ceil((H * 0.5f - m.offsetY) / m.scaleY)));
    return r;
}

// Sets the view matrix, the stored inverse and the view rectangle; the projection matrix comes
// from Display_SetGuiProjection.
void Display_UpdateGuiProjection()
{
    const int32_t W = Window_GetWidth(), H = Window_GetHeight();
    GuiMatrices m;
    Display_BuildGuiMatrices(m, W, H);
    std::copy(m.inverse, m.inverse + 16, GuiInverseMatrix);
    GR_SetMatrix(MATRIX_VIEW, m.view);
    RoomRender_SetViewRect(Display_GuiRect(m, W, H));
}

void Display_WindowToGui(float x, float y, float* guiX, float* guiY)
{
    const float* m = GuiInverseMatrix;
    *guiX = x * m[0] + y * m[4] + m[12];
    *guiY = x * m[1] + y * m[5] + m[13];
}

void Display_SetGuiProjection()
{
    const int32_t W = Window_GetWidth(), H = Window_GetHeight();
    GR_SetViewport(0, 0, W, H);
    float projection[16];
    Matrix_BuildOrtho(projection, float(W), -float(H), 1.0f, 32000.0f);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    Display_UpdateGuiProjection();
}
