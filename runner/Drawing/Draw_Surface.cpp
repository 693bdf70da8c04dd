// Surfaces: the surface table, the application surface, the surface target stack and the surface built-ins. A
// surface's pixels are a render-target texture of the texture table; a target change moves the back end's
// render-target stack one level along with the surface stack.
#include "Drawing/Draw_Surface.h"

#include "Buffer/IBuffer.h"
#include "Base/DebugEventLog.h"
#include "Drawing/Draw_State.h"
#include "Support/Support_PNGFile.h"
#include "Drawing/Draw_Views.h"
#include "Graphics/Graphics_Builtins.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Install.h"
#include "Graphics/GRTexture.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"
#include "Base/WindowAccess.h"
#include "Variable/Variable_RunState.h"
#include "Platform/Console.h"
#include "Sprite/Sprite_Draw.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

// Keeps the surfaces scripts draw into: a map from id to record, each record naming a
// render-target texture in the texture table. Setting a target saves the current targets,
// viewport, view and camera on a fixed stack, and resetting puts them back, so sets and resets
// must pair up. Batched vertices are flushed before a target changes or a texture is freed,
// because they belong to the old state. Drawing a surface puts two triangles in the vertex batch,
// or copies straight to the screen when that gives the same picture. The script functions check
// ids and arguments, then call these functions.
void AppSurface_GetSize(int32_t& width, int32_t& height)
{
    if (g_RunState.applicationSurfaceWidth > 0 && g_RunState.applicationSurfaceHeight > 0)
    {
        width = g_RunState.applicationSurfaceWidth;
        height = g_RunState.applicationSurfaceHeight;
        return;
    }
    width = g_Graphics.windowWidth;
    height = g_Graphics.windowHeight;
}

namespace
{

// What Surface_SetTarget saves for one level and Surface_ResetTarget restores. It describes the
// state before the level was entered, so entry 0 holds the frame's own state.
struct StackEntry
{
    int32_t viewport[4];
    ViewRect view;
    float viewMatrix[16], projection[16];       // the renderer's (older games)
    float cameraView[16], cameraProjection[16]; // the active camera's (games with cameras)
    // The ids bound before the push. At the reset they are compared with the current ones to tell
    // whether the back end has a level to pop.
    int32_t targets[4];
    int32_t camera;   // the camera active at the push (games with layers), -1 for none or once it is destroyed
    bool cameraSaved; // the camera's rectangle and matrices were saved
    uint8_t noCull;   // the sprite draws' culling switch as it was
};

// Owns the records. They live on the heap, so a SurfaceRecord pointer stays good while others come
// and go, until its own id is erased.
std::unordered_map<int32_t, std::unique_ptr<SurfaceRecord>> g_surfaces;
bool g_depthOption = true; // surfaces made from now on carry a depth and stencil buffer
// The first id to try for a new surface. It only grows until Surface_ForgetGame sets it back to 0,
// so a freed id is not given out again during a game.
int32_t g_nextId = 0;
// Surface ids bound to the four colour targets now, -1 where no surface is bound.
int32_t g_targets[4] = {-1, -1, -1, -1};
StackEntry g_stack[SURFACE_STACK_LIMIT];
// The number of levels in use; entries 0 to g_depth - 1 of g_stack are valid.
int32_t g_depth = 0;

// A render-target texture of the table with its device texture made; -1 (nothing left behind) when it cannot be.
int32_t MakeTexture(int32_t width, int32_t height)
{
    if (!g_Graphics.device) return -1;
    const int32_t texture = Texture_CreateRenderTarget(width, height, true, false, 0);
    GRTexture* t = Texture_GetD3D(texture);
    if (t) GR_Texture_Prepare(t, false, -1);
    // The table id alone proves nothing, so the device texture is checked, and the depth texture
    // as well while the option asks for one.
    if (t && GR_Texture_IsCurrent(t) && (t->depthTexture || !g_depthOption)) return texture;
    Texture_Free(texture);
    return -1;
}

// Resets the target once when the surface is one of the four current targets, then frees its texture.
void FreeTexture(SurfaceRecord& s)
{
    for (int32_t t : g_targets)
        if (t == s.id)
        {
            // The reset rewrites g_targets, the array being walked, so the loop has to stop right
            // after it.
            Surface_ResetTarget();
            break;
        }
    if (s.textureId >= 0) Texture_Free(s.textureId);
    s.textureId = -1;
}

} // namespace

// With id -1 this makes a new surface; with another id it gives an existing record a new texture,
// which is how Surface_Resize uses it. Returns the id, or -1 on failure.
int32_t Surface_Create(int32_t width, int32_t height, int32_t id)
{
    if (width <= 0 || height <= 0) return -1;
    SurfaceRecord* s = nullptr;
    if (id == -1)
    {
        // Steps over ids still in use, which can happen after Surface_ForgetGame only if records
        // exist again.
        while (g_surfaces.count(g_nextId))
            ++g_nextId;
        id = g_nextId++;
        auto made = std::make_unique<SurfaceRecord>();
        made->id = id;
        // Taken before the move; the record itself does not move, so the pointer stays good once
        // the map owns it.
        s = made.get();
        g_surfaces[id] = std::move(made);
    }
    else if (!(s = Surface_Get(id)))
        return -1;
    s->textureId = MakeTexture(width, height);
    if (s->textureId < 0)
    {
        // A failure removes the record even when the id was passed in, so no id is left without a
        // texture.
        g_surfaces.erase(id);
        return -1;
    }
    s->width = width;
    s->height = height;
    return id;
}

bool Surface_SetDepthOption(bool withDepth)
{
    // The old setting is returned so that a caller can put it back. Textures that exist already
    // are not touched.
    const bool old = g_depthOption;
    g_depthOption = withDepth;
    // Render targets of the texture table follow the setting.
    Texture_SetSurfaceDepth(withDepth);
    return old;
}

SurfaceRecord* Surface_Get(int32_t id)
{
    auto it = g_surfaces.find(id);
    return it == g_surfaces.end() ? nullptr : it->second.get();
}

int32_t Surface_GetTexture(int32_t id)
{
    const SurfaceRecord* s = Surface_Get(id);
    return s ? s->textureId : -1;
}

// The texture ready for device use, or null when the surface, the device or a current device
// texture is missing. Surface_GetTexture gives just the table id without any of these checks.
GRTexture* Surface_GetRecord(int32_t id)
{
    const SurfaceRecord* s = Surface_Get(id);
    GRTexture* t = s && s->textureId >= 0 ? Texture_GetD3D(s->textureId) : nullptr;
    if (!t || !g_Graphics.device) return nullptr;
    GR_Texture_Prepare(t, true, -1);
    return GR_Texture_IsCurrent(t) ? t : nullptr;
}

int32_t Surface_Count()
{
    return int32_t(g_surfaces.size());
}

bool Surface_Exists(int32_t id)
{
    return Surface_Get(id) != nullptr;
}

// The application surface answers with its own size, which the room drawing keeps.
int32_t Surface_GetWidth(int32_t id)
{
    const SurfaceRecord* s = Surface_Get(id);
    // The id is compared as unsigned because applicationSurface is an unsigned value whose "no
    // surface" mark lies above every valid id.
    if (s && uint32_t(id) == g_RunState.applicationSurface && g_RunState.applicationSurfaceWidth > 0)
        return g_RunState.applicationSurfaceWidth;
    return s ? s->width : -1;
}

int32_t Surface_GetHeight(int32_t id)
{
    const SurfaceRecord* s = Surface_Get(id);
    if (s && uint32_t(id) == g_RunState.applicationSurface && g_RunState.applicationSurfaceHeight > 0)
        return g_RunState.applicationSurfaceHeight;
    return s ? s->height : -1;
}

bool Surface_IsTarget(int32_t id)
{
    // Looks at the bound targets and at those saved on the stack, since a saved one will be bound
    // again at a reset. The id must be a real one: -1 matches any unbound slot.
    for (int32_t t : g_targets)
        if (t == id) return true;
    for (int32_t i = 0; i < g_depth; ++i)
        for (int32_t t : g_stack[i].targets)
            if (t == id) return true;
    return false;
}

void Surface_Free(int32_t id, bool force)
{
    // The application surface goes only when the caller insists; the script function passes false.
    if (!force && uint32_t(id) == g_RunState.applicationSurface) return;
    auto it = g_surfaces.find(id);
    if (it == g_surfaces.end()) return;
    // Vertices waiting in the batch may still use this texture, so they are drawn while it exists.
    VertexBuilder_Flush();
    FreeTexture(*it->second);
    // Last, because FreeTexture works on the record that the erase destroys.
    g_surfaces.erase(it);
}

bool Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    SurfaceRecord* s = Surface_Get(id);
    if (!s || width <= 0 || height <= 0) return false;
    // FreeTexture would reset just one level, so a surface bound or waiting on the stack is
    // refused.
    if (Surface_IsTarget(id))
    {
        Error_Report("Surface in use via surface_set_target(). It can not be resized until it has been removed from "
                     "the surface stack.");
        return false;
    }
    VertexBuilder_Flush();
    FreeTexture(*s);
    s->width = 0;
    // Until the real size is stored again, Surface_GetWidth and Surface_GetHeight answer 1 for the
    // application surface.
    if (uint32_t(id) == g_RunState.applicationSurface)
        g_RunState.applicationSurfaceWidth = g_RunState.applicationSurfaceHeight = 1;
    // Makes the new texture under the same id; the old picture is lost. If that fails, the surface
    // no longer exists.
    return Surface_Create(width, height, id) == id;
}

// Pops the targets before the textures are freed, so that no freed texture is still bound through
// the stack.
void Surface_FreeAll()
{
    VertexBuilder_Flush();
    // The surface levels of the back end's stack go with the surfaces.
    while (g_depth > 0 && GR_RenderTargetLevel() > 0)
    {
        GR_PopRenderTargets();
        --g_depth;
    }
    // Drops the levels that were left when the back end had none to pop.
    g_depth = 0;
    for (int32_t& t : g_targets)
        t = -1;
    for (auto& [id, s] : g_surfaces)
        if (s->textureId >= 0)
        {
            // The back end has to drop its references to the texture before the table frees it.
            if (GRTexture* t = Texture_Slot(s->textureId) ? Texture_Slot(s->textureId)->texture : nullptr)
                GR_ForgetTarget(t);
            Texture_Free(s->textureId);
        }
    g_surfaces.clear();
    // Marks that there is no application surface. As an unsigned number it is larger than any
    // positive int32_t, so no surface id can equal it.
    g_RunState.applicationSurface = 0xfeeedead;
}

void Surface_ForgetGame()
{
    Surface_FreeAll();
    // The next game numbers its surfaces from 0 again; Surface_FreeAll alone lets the numbering go
    // on.
    g_nextId = 0;
}

int32_t Surface_GetTarget(int32_t index)
{
    return index >= 0 && index < 4 ? g_targets[index] : -1;
}

int32_t Surface_StackDepth()
{
    return g_depth;
}

bool Surface_SetTarget(int32_t index, int32_t id)
{
    if (index < 0 || index > 3) return false;
    // Setting the surface that is already bound needs no change in the back end. At index 0 it
    // still takes a stack entry, so that the script's matching reset has something to pop.
    const bool changed = id != g_targets[index];
    if (changed)
    {
        if (!g_Graphics.device) return false;
        // What was batched so far was meant for the old target.
        VertexBuilder_Flush();
    }
    SurfaceRecord* s = Surface_Get(id);
    if (!s)
    {
        Error_Report("Trying to set a surface target that does not exist.");
        return false;
    }
    GRTexture* texture = s->textureId >= 0 ? Texture_GetD3D(s->textureId) : nullptr;
    if (!texture) return false;
    // Must come before g_stack[g_depth] is written, as that would be past the end of the array.
    if (g_depth >= SURFACE_STACK_LIMIT)
    {
        Error_Report("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (index > 0)
    {
        // Extra colour targets of the current level: no stack entry.
        if (!changed) return true;
        // No entry is needed because the level's own entry holds all four old ids, and its reset
        // restores them together.
        g_targets[index] = id;
        return GR_SetRenderTarget(index, texture);
    }
    // Filled in before g_depth goes up. If a later step fails, the entry simply does not count and
    // the next push overwrites it.
    StackEntry& e = g_stack[g_depth];
    for (int i = 0; i < 4; ++i)
    {
        e.viewport[i] = g_Graphics.viewport[i];
        e.targets[i] = g_targets[i];
    }
    e.view = g_ViewRect;
    // Cameras are consulted only in games with layers; otherwise the view comes from g_ViewRect
    // and the renderer's matrices.
    const CCamera* active = g_RoomLayersEnabled ? g_CameraManager.GetActiveCamera() : nullptr;
    e.camera = active ? active->GetId() : -1;
    e.cameraSaved = active != nullptr;
    if (active)
    {
        e.view = {active->GetViewX(), active->GetViewY(), active->GetViewWidth(), active->GetViewHeight(),
                  active->GetAngle()};
        active->GetViewMatrix(e.cameraView);
        active->GetProjection(e.cameraProjection);
    }
    // Read now, since the view set for the surface below replaces both matrices.
    GR_GetMatrix(MATRIX_VIEW, e.viewMatrix);
    GR_GetMatrix(MATRIX_PROJECTION, e.projection);
    e.noCull = g_SpriteNoCull;
    if (changed)
    {
        if (!GR_PushRenderTargets())
        {
            Error_Report(
                "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
            return false;
        }
        if (!GR_SetRenderTarget(0, texture))
        {
            // Takes back the push just made. g_depth has not been raised yet, so the two stacks
            // agree again.
            GR_PopRenderTargets();
            return false;
        }
    }
    ++g_depth;
    // For the same surface the viewport and view stay as the script left them; only the entry was
    // added.
    if (!changed) return true;
    g_targets[0] = id;
    // The surface's own size, so that one unit of the view set below is one pixel of it.
    GR_SetViewport(0, 0, s->width, s->height);
    // Games with cameras see the surface through the default camera, made active; older games through the view.
    if (g_RoomLayersEnabled)
        Camera_SetSurfaceView(0, 0, float(s->width), float(s->height), 0);
    else
        GR_SetDefaultView(0, 0, float(s->width), float(s->height), 0);
    GR_MarkCullRectDirty();
    return true;
}

// Gives the default camera the rectangle first and then makes it active. Without a default camera
// nothing changes.
void Camera_SetSurfaceView(float x, float y, float width, float height, float angle)
{
    CCamera* camera = g_CameraManager.GetDefaultCamera();
    if (!camera) return;
    Camera_SetViewRect(x, y, width, height, angle, camera);
    g_CameraManager.SetActive(camera->GetId());
}

bool Surface_ResetTarget()
{
    if (g_depth <= 0)
    {
        Error_Report("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    // Stays readable after g_depth goes down, because the slot is not written again before the
    // next push.
    const StackEntry& e = g_stack[g_depth - 1];
    bool changed = false;
    // Compares all four, so an extra target bound at this level counts as well. If surface 5 was
    // set while it was already bound, nothing differs and there is no back-end level to pop.
    for (int i = 0; i < 4; ++i)
        changed |= e.targets[i] != g_targets[i];
    if (changed)
    {
        if (!g_Graphics.device) return false;
        VertexBuilder_Flush();
        // On failure the level is kept: g_depth and the target ids have not been touched yet.
        if (!GR_PopRenderTargets()) return false;
    }
    --g_depth;
    for (int i = 0; i < 4; ++i)
        g_targets[i] = e.targets[i];
    g_SpriteNoCull = e.noCull;
    // Back on the frame during the GUI events: that phase's viewport and projection.
    if (InGui && g_depth == 0)
    {
        Display_SetGuiProjection();
        if (changed) GR_MarkCullRectDirty();
        return true;
    }
    // Nothing was switched when this level was entered, so the viewport and view need no repair.
    if (!changed) return true;
    GR_SetViewport(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
    if (!g_RoomLayersEnabled)
    {
        g_ViewRect = e.view;
        GR_SetMatrices(nullptr, e.viewMatrix, e.projection);
        GR_MarkCullRectDirty();
        return true;
    }
    // The saved camera, while it exists, is active again; any camera but the default one keeps its own view.
    if (CCamera* saved = e.camera >= 0 ? g_CameraManager.GetCamera(e.camera) : nullptr)
    {
        g_CameraManager.SetActive(e.camera);
        saved->Update();
        if (saved != g_CameraManager.GetDefaultCamera())
        {
            GR_MarkCullRectDirty();
            return true;
        }
    }
    // Otherwise the active camera (the default one the surface used) takes the saved view back.
    if (CCamera* active = g_CameraManager.GetActiveCamera())
    {
        // The rectangle goes in first and the saved matrices after it, so a projection the script
        // had set itself is what remains.
        Camera_SetViewRect(e.view.x, e.view.y, e.view.w, e.view.h, e.view.angle, active);
        if (e.cameraSaved)
        {
            active->SetViewMatrix(e.cameraView);
            active->SetProjectionMatrix(e.cameraProjection);
            active->Update();
        }
    }
    else
    {
        // With no camera at all the renderer's own saved view and matrices are used, as in games
        // without layers.
        g_ViewRect = e.view;
        GR_SetMatrices(nullptr, e.viewMatrix, e.projection);
    }
    GR_MarkCullRectDirty();
    return true;
}

// Called with the id of a camera that goes away, so that a later reset does not look the number
// up. The saved rectangle and matrices stay usable.
void Surface_ForgetCamera(int32_t cameraId)
{
    for (int32_t i = 0; i < g_depth; ++i)
        if (g_stack[i].camera == cameraId) g_stack[i].camera = -1;
}

// The buffer must hold w * h * 4 bytes, rows packed without gaps. On false it has not been
// written.
bool Surface_ReadRect(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out)
{
    if (w <= 0 || h <= 0) return false;
    GRTexture* t = Surface_GetRecord(id);
    if (!t) return false;
    // The read gives the part outside the surface as transparent black.
    std::unique_ptr<uint8_t[]> pixels(GR_Texture_ReadPixels(t, x, y, w, h));
    if (!pixels) return false;
    std::memcpy(out, pixels.get(), size_t(w) * size_t(h) * 4);
    return true;
}

TBitmap* Surface_GrabBitmap(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    GRTexture* t = Surface_GetRecord(id);
    if (!t || width <= 0 || height <= 0) return nullptr;
    // Draws still in the batch may be meant for this surface and have to be in it before it is
    // read.
    VertexBuilder_Flush();
    // Adds in 64 bits so that a huge x or width cannot wrap round. This only prints a notice; the
    // grab goes on.
    if (x < 0 || y < 0 || int64_t(x) + width > t->width || int64_t(y) + height > t->height)
        g_DebugConsole->Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                               y, width, height);
    // The read gives zeros outside the surface (and nothing when the rectangle misses it wholly).
    std::unique_ptr<uint8_t[]> pixels(GR_Texture_ReadPixels(t, x, y, width, height));
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(7);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    const size_t rowBytes = size_t(width) * 4;
    // Goes row by row because the bitmap gives its own address for each row, while the pixels read
    // are packed.
    for (int32_t row = 0; row < height; ++row)
    {
        uint8_t* to = bitmap->Lock(row, nullptr, nullptr);
        // When nothing could be read the rows are cleared, so the caller gets a blank bitmap of
        // the size asked for and not null.
        if (pixels)
            std::memcpy(to, pixels.get() + size_t(row) * rowBytes, rowBytes);
        else
            std::memset(to, 0, rowBytes);
        bitmap->Unlock();
    }
    return bitmap;
}

uint32_t Surface_GetPixel(int32_t id, int32_t x, int32_t y)
{
    uint8_t p[4];
    if (!Surface_ReadRect(id, x, y, 1, 1, p)) return 0;
    // The first byte lands in the low bits, as in the colour words: bytes 10, 20, 30, FF in hex
    // give 0xFF302010. 0 is returned when the pixel cannot be read.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

namespace
{

// Whether drawing the whole of a surface of the window's size upright at (x, y), w x h units, leaves each of its
// texels on one pixel of a window-sized viewport, as it is: untinted, and no blend, test, fog, light, culling or
// shader, every channel written.
bool LeavesEveryTexelAsItIs(const SurfaceRecord& s, float left, float top, float width, float height, float x, float y,
                            float w, float h, float angle, const uint32_t corners[4])
{
    // The float comparisons are exact because the usual callers pass the whole size converted from
    // the same integers.
    if (angle != 0 || left != 0 || top != 0 || width != float(s.width) || height != float(s.height) ||
        s.width != g_Graphics.windowWidth || s.height != g_Graphics.windowHeight || Shader_Current())
        return false;
    // While corner ids are on, Draw_GetQuadColours clears two bits in the first white corner, so
    // those draws fail here and go through the batch.
    for (int i = 0; i < 4; ++i)
        if (corners[i] != 0xFFFFFFFFu) return false;
    for (const int32_t state : {RS_ALPHABLENDENABLE, RS_ALPHATESTENABLE, RS_ZENABLE, RS_STENCILENABLE, RS_FOGENABLE,
                                RS_LIGHTING, RS_CULLMODE})
        if (RenderStateManager::GetRenderState(state) != 0) return false;
    // 15 has the bits of all four colour channels set.
    return RenderStateManager::GetRenderState(RS_COLORWRITEENABLE) == 15 &&
           GR_MapsOntoViewport(x, y, w, h, g_DrawState.depth);
}

} // namespace

// Draws the rectangle (left, top, width, height), given in surface pixels, with its top left
// corner at (x, y), which is also the point it turns about. The corner colours go clockwise from
// the top left.
void Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, const uint32_t corners[4])
{
    SurfaceRecord* s = Surface_Get(id);
    if (!s || s->width <= 0 || s->height <= 0) return;
    GRTexture* texture = s->textureId >= 0 ? Texture_GetD3D(s->textureId) : nullptr;
    if (!texture) return;
    // Such a draw over the screen in the window's back buffer is a copy, which the device makes without drawing,
    // leaving out a clear of the back buffer it covers at once (a window-sized fill for the rasteriser): a picture
    // kept in a surface and put back every frame under the rest.
    if (LeavesEveryTexelAsItIs(*s, left, top, width, height, x, y, width * xscale, height * yscale, angle, corners) &&
        GR_CopyOverScreen(texture))
        return;
    // Asks for six vertices of 24 bytes, the size of TexturedVertex. Without room the draw is
    // dropped.
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
    if (!v) return;
    // Texture coordinates are fractions of the surface: on one 200 wide, left 50 and width 100
    // give 0.25 to 0.75.
    const float u0 = left / float(s->width), v0 = top / float(s->height);
    const float u1 = (left + width) / float(s->width), v1 = (top + height) / float(s->height);
    // A negative scale gives a negative extent, which mirrors the picture to the other side of (x,
    // y).
    const float w = width * xscale, h = height * yscale;
    const float radians = angle * 3.1415927f / 180.0f, c = std::cos(radians), sn = std::sin(radians);
    // Corners about (x, y): a positive angle turns counter-clockwise on screen.
    auto place = [&](float dx, float dy, float& px, float& py)
    {
        // With angle 90, c is 0 and sn is 1, so the corner at dx 10, dy 0 lands at (x, y - 10),
        // straight above, as y grows downwards.
        px = x + dx * c + dy * sn;
        py = y - dx * sn + dy * c;
    };
    float px[4], py[4];
    place(0, 0, px[0], py[0]);
    place(w, 0, px[1], py[1]);
    place(w, h, px[2], py[2]);
    place(0, h, px[3], py[3]);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // Two triangles that share the diagonal from the top left to the bottom right corner.
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
    {
        const int k = kOrder[i];
        v[i] = {us[k], vs[k], corners[k], px[k], py[k], g_DrawState.depth};
    }
}

// ---- Built-ins ----

namespace
{

// The common check of the script functions: it reports the error itself, so the caller just
// returns.
bool Known(int32_t id)
{
    if (Surface_Exists(id)) return true;
    Error_Report("Trying to use non-existing surface.");
    return false;
}

// Copies the words out, because the buffer they come from is reused by the next request for quad
// colours.
void Corners(uint32_t out[4], int32_t colour, float alpha)
{
    const uint32_t* c = Draw_GetQuadColours(colour, alpha);
    for (int i = 0; i < 4; ++i)
        out[i] = c[i];
}

PW_BUILTIN(surface_create)
{
    const int32_t w = ArgInt(args, argc, 0), h = ArgInt(args, argc, 1);
    if (w <= 0 || h <= 0)
    {
        Error_Report("Can't create a surface with either a width or height with a value less than or equal to zero");
        SetReal(result, -1);
        return;
    }
    const int32_t id = Surface_Create(w, h);
    // Logged only for a surface that was really made.
    if (id >= 0 && Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GRAPHICS, "Create %ix%i surface (id %i)", w, h, id);
    SetReal(result, id);
}
PW_BUILTIN(surface_create_ext)
{
    Error_Report("surface_create_ext() not supported");
    SetReal(result, -1);
}
PW_BUILTIN(surface_resize)
{
    const int32_t id = ArgInt(args, argc, 0), w = ArgInt(args, argc, 1), h = ArgInt(args, argc, 2);
    // Scripts are held to sizes from 1 to 8192 in both directions; Surface_Resize itself only asks
    // for positive ones.
    if (w < 1 || w > 8192 || h < 1 || h > 8192)
    {
        Error_Report("Invalid surface dimensions");
        return;
    }
    if (!Surface_Exists(id))
    {
        Error_Report("Surface does not exist");
        return;
    }
    // The application surface takes its new size at the next draw phase.
    if (uint32_t(id) == g_RunState.applicationSurface)
    {
        // The size is only noted here and 1 is returned at once, so the surface still has its old
        // size when the script goes on.
        g_RunState.pendingSurfaceWidth = w;
        g_RunState.pendingSurfaceHeight = h;
        SetReal(result, 1);
        return;
    }
    if (Surface_IsTarget(id))
    {
        Error_Report("Surface in use via surface_set_target(). It can not be resized until it has been removed from "
                     "the surface stack.");
        return;
    }
    const bool resized = Surface_Resize(id, w, h);
    if (resized && Debug_EventsLogged())
        Debug_AddEvent(DEBUG_EVENT_GRAPHICS, "Resize surface to %ix%i (id %i)", w, h, id);
    SetReal(result, resized ? 1 : 0);
}
PW_BUILTIN(surface_free)
{
    const int32_t id = ArgInt(args, argc, 0);
    // Also keeps -1 away from Surface_IsTarget, which would find it in every unbound slot and
    // report a surface in use.
    if (id < 0) return;
    if (Surface_IsTarget(id))
    {
        Error_Report("Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
                     "surface stack.");
        return;
    }
    Surface_Free(id, false);
    if (Debug_EventsLogged()) Debug_AddEvent(DEBUG_EVENT_GRAPHICS, "Free surface (id %i)", id);
}
PW_BUILTIN(surface_exists)
{
    SetBool(result, Surface_Exists(ArgInt(args, argc, 0)));
}
PW_BUILTIN(surface_get_width)
{
    SetReal(result, Surface_GetWidth(ArgInt(args, argc, 0)));
}
PW_BUILTIN(surface_get_height)
{
    SetReal(result, Surface_GetHeight(ArgInt(args, argc, 0)));
}
// A pointer-kind value holding the texture id, which the primitive builder and the texture built-ins accept.
PW_BUILTIN(surface_get_texture)
{
    result.SetPtr(reinterpret_cast<void*>(intptr_t(Surface_GetTexture(ArgInt(args, argc, 0)))));
}
// The target's id, which names the application surface while the room draws into it.
int32_t NamedTarget(int32_t index)
{
    const int32_t id = Surface_GetTarget(index);
    // Tells the application surface's code that the script now holds its id.
    if (id >= 0 && uint32_t(id) == g_RunState.applicationSurface) AppSurface_Named();
    return id;
}

PW_BUILTIN(surface_get_target)
{
    SetReal(result, NamedTarget(0));
}
PW_BUILTIN(surface_get_target_ext)
{
    SetReal(result, NamedTarget(ArgInt(args, argc, 0)));
}
PW_BUILTIN(surface_set_target)
{
    // Index 0 is the main target, the one that takes a stack level; the extended form can also
    // bind the extra targets 1 to 3.
    SetReal(result, Surface_SetTarget(0, ArgInt(args, argc, 0)) ? 1 : 0);
}
PW_BUILTIN(surface_set_target_ext)
{
    SetReal(result, Surface_SetTarget(ArgInt(args, argc, 0), ArgInt(args, argc, 1)) ? 1 : 0);
}
PW_BUILTIN(surface_reset_target)
{
    SetReal(result, Surface_ResetTarget() ? 1 : 0);
}
PW_BUILTIN(draw_surface)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    const SurfaceRecord* s = Surface_Get(id);
    uint32_t c[4];
    // White leaves the picture's colours alone; of the draw state only the alpha takes part, not
    // the current colour.
    Corners(c, 0xFFFFFF, Draw_GetAlpha());
    Surface_DrawGeneral(id, 0, 0, float(s->width), float(s->height), ArgFloat(args, argc, 1), ArgFloat(args, argc, 2),
                        1, 1, 0, c);
}
PW_BUILTIN(draw_surface_ext)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    const SurfaceRecord* s = Surface_Get(id);
    uint32_t c[4];
    Corners(c, ArgInt(args, argc, 6), ArgFloat(args, argc, 7));
    Surface_DrawGeneral(id, 0, 0, float(s->width), float(s->height), ArgFloat(args, argc, 1), ArgFloat(args, argc, 2),
                        ArgFloat(args, argc, 3), ArgFloat(args, argc, 4), ArgFloat(args, argc, 5), c);
}
void Stretched(int32_t id, float x, float y, float w, float h, int32_t colour, float alpha)
{
    const SurfaceRecord* s = Surface_Get(id);
    // A size of zero or less draws nothing, so stretching cannot mirror. The check of the
    // surface's size also guards the divisions below.
    if (!s || w <= 0 || h <= 0 || s->width <= 0 || s->height <= 0) return;
    uint32_t c[4];
    Corners(c, colour, alpha);
    // The wanted size becomes a scale: a surface 320 wide drawn 160 wide gets 0.5.
    Surface_DrawGeneral(id, 0, 0, float(s->width), float(s->height), x, y, w / float(s->width), h / float(s->height), 0,
                        c);
}
PW_BUILTIN(draw_surface_stretched)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    Stretched(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3), ArgFloat(args, argc, 4),
              0xFFFFFF, Draw_GetAlpha());
}
PW_BUILTIN(draw_surface_stretched_ext)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    Stretched(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3), ArgFloat(args, argc, 4),
              ArgInt(args, argc, 5), ArgFloat(args, argc, 6));
}
PW_BUILTIN(draw_surface_part)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    uint32_t c[4];
    Corners(c, 0xFFFFFF, Draw_GetAlpha());
    // The part's rectangle comes first in the arguments and the position after it.
    Surface_DrawGeneral(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3),
                        ArgFloat(args, argc, 4), ArgFloat(args, argc, 5), ArgFloat(args, argc, 6), 1, 1, 0, c);
}
PW_BUILTIN(draw_surface_part_ext)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    uint32_t c[4];
    Corners(c, ArgInt(args, argc, 9), ArgFloat(args, argc, 10));
    Surface_DrawGeneral(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3),
                        ArgFloat(args, argc, 4), ArgFloat(args, argc, 5), ArgFloat(args, argc, 6),
                        ArgFloat(args, argc, 7), ArgFloat(args, argc, 8), 0, c);
}
PW_BUILTIN(surface_getpixel)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    // Leaves out the alpha byte, which surface_getpixel_ext keeps.
    SetReal(result, double(Surface_GetPixel(id, ArgInt(args, argc, 1), ArgInt(args, argc, 2)) & 0xFFFFFFu));
}
PW_BUILTIN(surface_getpixel_ext)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    SetReal(result, double(Surface_GetPixel(id, ArgInt(args, argc, 1), ArgInt(args, argc, 2))));
}
void Save(int32_t id, const char* name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const SurfaceRecord* s = Surface_Get(id);
    if (!s || w <= 0 || h <= 0) return;
    // A rectangle that overlaps in part is saved at the full size asked for, with the outside part
    // transparent.
    if (x >= s->width || y >= s->height || x + w <= 0 || y + h <= 0) return; // wholly outside: nothing written
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    Surface_ReadRect(id, x, y, w, h, pixels.data());
    if (!write_png_file(name, pixels.data(), w, h)) Error_Report("surface_save: could not write \"%s\"", name);
}
PW_BUILTIN(surface_save)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    const SurfaceRecord* s = Surface_Get(id);
    Save(id, QoGetString(Builtin_ArgArray(args, argc, 1), 1), 0, 0, s->width, s->height);
}
PW_BUILTIN(surface_save_part)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    Save(id, QoGetString(Builtin_ArgArray(args, argc, 1), 1), ArgInt(args, argc, 2), ArgInt(args, argc, 3),
         ArgInt(args, argc, 4), ArgInt(args, argc, 5));
}

PW_BUILTIN(draw_surface_general)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    // One alpha serves all four corners, each with its own colour. The words are built here, so
    // the corner ids of Draw_GetQuadColours do not come in.
    const uint32_t alpha = Colour_UnitToByte(ArgFloat(args, argc, 14));
    const uint32_t c[4] = {Colour_CombineAlpha(uint32_t(ArgInt(args, argc, 10)), alpha),
                           Colour_CombineAlpha(uint32_t(ArgInt(args, argc, 11)), alpha),
                           Colour_CombineAlpha(uint32_t(ArgInt(args, argc, 12)), alpha),
                           Colour_CombineAlpha(uint32_t(ArgInt(args, argc, 13)), alpha)};
    Surface_DrawGeneral(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3),
                        ArgFloat(args, argc, 4), ArgFloat(args, argc, 5), ArgFloat(args, argc, 6),
                        ArgFloat(args, argc, 7), ArgFloat(args, argc, 8), ArgFloat(args, argc, 9), c);
}
// Tiles the surface over the room in both directions, lined up with (x, y); nothing without a room.
void Tiled(int32_t id, float x, float y, float xscale, float yscale, int32_t colour, float alpha)
{
    const SurfaceRecord* s = Surface_Get(id);
    const CRoom* room = Room_Current;
    if (!s || !room) return;
    // The step between tiles is the size without its sign, so a mirrored surface still advances to
    // the right and down.
    const float w = float(s->width) * std::fabs(xscale), h = float(s->height) * std::fabs(yscale);
    // Written as a negated comparison so that NaN is refused too. Tiles under one unit would make
    // the loops run very long, or forever at 0.
    if (!(w >= 1.0f) || !(h >= 1.0f)) return;
    uint32_t c[4];
    Corners(c, colour, alpha);
    // Moves the start back by whole tiles to a point at or just left of 0. With x 70 and w 32,
    // ceil(70 / 32) is 3 and the start is -26; tiles then fall at 6, 38 and 70.
    const float startX = x - std::ceil(x / w) * w, startY = y - std::ceil(y / h) * h;
    for (float ty = startY; ty < float(room->height); ty += h)
        for (float tx = startX; tx < float(room->width); tx += w)
            Surface_DrawGeneral(id, 0, 0, float(s->width), float(s->height), tx, ty, xscale, yscale, 0, c);
}
PW_BUILTIN(draw_surface_tiled)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    Tiled(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), 1, 1, 0xFFFFFF, Draw_GetAlpha());
}
PW_BUILTIN(draw_surface_tiled_ext)
{
    const int32_t id = ArgInt(args, argc, 0);
    if (!Known(id)) return;
    Tiled(id, ArgFloat(args, argc, 1), ArgFloat(args, argc, 2), ArgFloat(args, argc, 3), ArgFloat(args, argc, 4),
          ArgInt(args, argc, 5), ArgFloat(args, argc, 6));
}
PW_BUILTIN(surface_depth_disable)
{
    // The script says whether to disable depth, while the setting says whether to have it, hence
    // the negation.
    Surface_SetDepthOption(!ArgBool(args, argc, 0));
}
PW_BUILTIN(surface_get_depth_disable)
{
    // The setting is read by changing it: the setter returns the old value, which is put back at
    // once.
    const bool depth = Surface_SetDepthOption(true);
    Surface_SetDepthOption(depth);
    SetBool(result, !depth);
}
// Draws the source's rectangle into the destination at (x, y), replacing the destination's pixels there.
void Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
          int32_t height)
{
    // Both ids are checked before the target changes, so an error leaves the surface stack alone.
    if (!Known(destination) || !Known(source)) return;
    if (!Surface_SetTarget(0, destination)) return;
    RenderStateManager::PushStates();
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    // Without blending the source's alpha replaces the destination's along with the colour.
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    GR_Texture_CopyRect(Texture_GetD3D(Surface_GetTexture(destination)), x, y,
                        Texture_GetD3D(Surface_GetTexture(source)), left, top, width, height);
    // The states go back before the target does, undoing the steps above in reverse order.
    RenderStateManager::PopStates(true);
    Surface_ResetTarget();
}
PW_BUILTIN(surface_copy)
{
    const int32_t source = ArgInt(args, argc, 3);
    // For an unknown source the sizes are -1, which does no harm as Copy refuses the id before it
    // uses them.
    Copy(ArgInt(args, argc, 0), ArgInt(args, argc, 1), ArgInt(args, argc, 2), source, 0, 0, Surface_GetWidth(source),
         Surface_GetHeight(source));
}
PW_BUILTIN(surface_copy_part)
{
    Copy(ArgInt(args, argc, 0), ArgInt(args, argc, 1), ArgInt(args, argc, 2), ArgInt(args, argc, 3),
         ArgInt(args, argc, 4), ArgInt(args, argc, 5), ArgInt(args, argc, 6), ArgInt(args, argc, 7));
}
// The part of the frame where the application surface is shown, with every alpha 255.
void ScreenSave(const char* name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!g_Graphics.device || w <= 0 || h <= 0) return;
    std::unique_ptr<uint8_t[]> pixels(GR_ReadScreenPixels(x, y, w, h));
    if (!pixels) return;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // Starts at the fourth byte and steps by four, so it meets the alpha of each pixel.
    for (size_t i = 3; i < bytes; i += 4)
        pixels[i] = 255;
    if (!write_png_file(name, pixels.get(), w, h)) Error_Report("screen_save: could not write \"%s\"", name);
}
PW_BUILTIN(screen_save)
{
    int32_t l = 0, t = 0, r = 0, b = 0;
    AppSurface_GetPosition(l, t, r, b);
    // The position comes as two corners, from which width and height are worked out.
    ScreenSave(QoGetString(Builtin_ArgArray(args, argc, 0), 0), l, t, r - l, b - t);
}
PW_BUILTIN(screen_save_part)
{
    int32_t x = ArgInt(args, argc, 1), y = ArgInt(args, argc, 2), w = ArgInt(args, argc, 3), h = ArgInt(args, argc, 4);
    // The width shrinks by the part left of the edge before x is set to 0; in the other order it
    // would be lost. x -10 with w 100 becomes x 0 with w 90.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    int32_t cw = g_Graphics.windowWidth, ch = g_Graphics.windowHeight;
    // The live client size is preferred where there is a window; otherwise the graphics layer's
    // window size is used.
    if (Host::Window* window = Window_Get()) cw = window->ClientSize().width, ch = window->ClientSize().height;
    // Trims the right and bottom edges: x 600 and w 100 in a client 640 wide leave 40.
    w = std::min(w, cw - x);
    h = std::min(h, ch - y);
    if (w <= 0 || h <= 0) return;
    ScreenSave(QoGetString(Builtin_ArgArray(args, argc, 0), 0), x, y, w, h);
}

// One row for Builtin_Register: the script name, its function and the number of arguments it
// takes.
struct Entry
{
    const char* name;
    void (*function)(PW_BUILTIN_ARGS);
    int32_t count;
};

// clang-format off
constexpr Entry kEntries[] = {
    {"surface_create", F_surface_create, 2},
    {"surface_create_ext", F_surface_create_ext, 3},
    {"surface_resize", F_surface_resize, 3},
    {"surface_free", F_surface_free, 1},
    {"surface_exists", F_surface_exists, 1},
    {"surface_get_width", F_surface_get_width, 1},
    {"surface_get_height", F_surface_get_height, 1},
    {"surface_get_texture", F_surface_get_texture, 1},
    {"surface_get_target", F_surface_get_target, 0},
    {"surface_get_target_ext", F_surface_get_target_ext, 1},
    {"surface_set_target", F_surface_set_target, 1},
    {"surface_set_target_ext", F_surface_set_target_ext, 2},
    {"surface_reset_target", F_surface_reset_target, 0},
    {"draw_surface", F_draw_surface, 3},
    {"draw_surface_ext", F_draw_surface_ext, 8},
    {"draw_surface_stretched", F_draw_surface_stretched, 5},
    {"draw_surface_stretched_ext", F_draw_surface_stretched_ext, 7},
    {"draw_surface_part", F_draw_surface_part, 7},
    {"draw_surface_part_ext", F_draw_surface_part_ext, 11},
    {"surface_getpixel", F_surface_getpixel, 3},
    {"surface_getpixel_ext", F_surface_getpixel_ext, 3},
    {"surface_save", F_surface_save, 2},
    {"surface_save_part", F_surface_save_part, 6},
    {"draw_surface_general", F_draw_surface_general, 15},
    {"draw_surface_tiled", F_draw_surface_tiled, 3},
    {"draw_surface_tiled_ext", F_draw_surface_tiled_ext, 7},
    {"surface_depth_disable", F_surface_depth_disable, 1},
    {"surface_get_depth_disable", F_surface_get_depth_disable, 0},
    {"surface_copy", F_surface_copy, 4},
    {"surface_copy_part", F_surface_copy_part, 8},
    {"screen_save", F_screen_save, 1},
    {"screen_save_part", F_screen_save_part, 5},
};
// clang-format on

} // namespace

void Surface_RegisterBuiltins()
{
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}

// Fills the whole surface from the buffer, starting at offset, with rows packed at 4 bytes a
// pixel. It is all or nothing: false means no pixel was written.
bool Buffer_CopyToSurface(IBuffer* b, int32_t surface, int32_t offset)
{
    SurfaceRecord* s = b ? Surface_Get(surface) : nullptr;
    if (!s) return false;
    // Computed in 64 bits so a large surface does not overflow; 64 x 32 needs 8192 bytes.
    const int64_t bytes = int64_t(s->width) * s->height * 4;
    Host::GpuDevice* device = Graphics_Device();
    GRTexture* texture = Surface_GetRecord(surface);
    // The buffer must hold the full picture after offset, as the write below reads that many bytes
    // from it without a check of its own here.
    if (offset < 0 || bytes <= 0 || offset + bytes > b->Capacity() || !device || !texture) return false;
    device->WriteTexture(texture->deviceTexture, 0, Host::Rect{0, 0, s->width, s->height}, b->m_data + offset);
    return true;
}
