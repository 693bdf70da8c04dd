// The draw phase, the per-view drawing (with the depth-merged drawing of rooms without layers), the views' following
// and port transforms, and the application surface.
#include "RoomRender/Room_Draw.h"

#include "Drawing/Draw_State.h"
#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Drawing/Draw_Window.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Gui.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Input/IO_Input.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Draw.h"
#include "Platform/Timing.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_DrawLayers.h"
#include "Resource/Texture_Backgrounds.h"
#include "Base/FrameState.h"
#include "Base/ProfileMarkers.h"
#include "RoomRender/Room_Pending.h"
#include "Base/WindowState.h"
#include "Variable/Variable_RunState.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// Marks that there is no application surface. Cast to int32_t it is negative, so
// KeepApplicationSurface sees it before asking Surface_Exists.
constexpr uint32_t kNoSurface = 0xfeeedeadu;

// What the draw phase keeps from one frame to the next.
struct AppSurfaceState
{
    // Written both when the surface is created and when a room asks for a new render size; -1
    // stands for no size yet.
    int32_t createdWidth = -1, createdHeight = -1;
};
AppSurfaceState g_app;

uint32_t WindowClearColour()
{
    // The alpha is forced to opaque and the colour's own top byte dropped: 0x12345678 gives
    // 0xFF345678.
    return 0xFF000000u | (uint32_t(Window_GetColour()) & 0xFFFFFFu);
}

bool CameraMode()
{
    // This is a global switch, not a property of the room: a room with an empty layer list can
    // still be drawn through cameras.
    return g_RoomLayersEnabled;
}

void SetViewCurrent(int32_t view)
{
    // Two records hold the current view; they are written together so that readers of either see
    // the same index.
    g_RunState.viewCurrent = view;
    g_ViewMapping.currentView = view;
}

// The rectangle the camera update or default view has just set.
RoomViewRect CullRect()
{
    return {g_CullBounds.left, g_CullBounds.top, g_CullBounds.right, g_CullBounds.bottom};
}

// Adds its own lifetime to ClearTimeCounter when the scope ends, so several timed stretches in one
// frame add up. Copying is deleted because a copy's destructor would add the same stretch again.
class ClearTimer
{
  public:
    ClearTimer() : m_start(Timing_GetMicroseconds()) {}
    ~ClearTimer() { ClearTimeCounter += Timing_GetMicroseconds() - m_start; }
    ClearTimer(const ClearTimer&) = delete;
    ClearTimer& operator=(const ClearTimer&) = delete;

  private:
    int64_t m_start;
};

// Step 2: the application surface follows its switches.
void KeepApplicationSurface(int32_t W, int32_t H)
{
    RunState& run = g_RunState;
    AppSurfaceSwitches& sw = g_AppSurfaceSwitches;
    if (sw.enabled)
    {
        // surfaceInUse is not refreshed until the end of this function, so here it still tells how
        // things stood before. The restore size thus applies when the surface comes back into use,
        // not on each frame.
        if (!g_ViewMapping.surfaceInUse && sw.restoreWidth > 0 && sw.restoreHeight > 0)
        {
            run.applicationSurfaceWidth = sw.restoreWidth;
            run.applicationSurfaceHeight = sw.restoreHeight;
        }
        if (run.applicationSurfaceWidth <= 0 || run.applicationSurfaceHeight <= 0)
            GR_GetSize(run.applicationSurfaceWidth, run.applicationSurfaceHeight);
        // Catches the no-surface marker as well as a surface freed elsewhere. A failed create
        // stores the marker again, so the next draw phase tries once more.
        if (int32_t(run.applicationSurface) < 0 || !Surface_Exists(int32_t(run.applicationSurface)))
        {
            const int32_t id = Surface_Create(run.applicationSurfaceWidth, run.applicationSurfaceHeight);
            run.applicationSurface = id >= 0 ? uint32_t(id) : kNoSurface;
            g_app.createdWidth = run.applicationSurfaceWidth;
            g_app.createdHeight = run.applicationSurfaceHeight;
        }
        if (run.pendingSurfaceWidth > 0 && run.pendingSurfaceHeight > 0)
        {
            const int32_t w = run.pendingSurfaceWidth, h = run.pendingSurfaceHeight;
            // The request is cleared before the resize is tried: one that fails is dropped instead
            // of repeated each frame, and the recorded size stays as it was.
            run.pendingSurfaceWidth = run.pendingSurfaceHeight = -1;
            if (Surface_Resize(int32_t(run.applicationSurface), w, h))
            {
                run.applicationSurfaceWidth = w;
                run.applicationSurfaceHeight = h;
            }
        }
    }
    else
    {
        // With the surface switched off, the recorded size follows the window, so it changes with
        // it from frame to frame.
        run.applicationSurfaceWidth = W;
        run.applicationSurfaceHeight = H;
        if (run.applicationSurface != kNoSurface && Surface_Exists(int32_t(run.applicationSurface)))
            Surface_Free(int32_t(run.applicationSurface));
        run.applicationSurface = kNoSurface;
    }
    g_ViewMapping.appSurfaceEnabled = sw.enabled;
    // Stays false after a failed create even though the switch is on; the frame is then drawn
    // straight to the window.
    g_ViewMapping.surfaceInUse = sw.enabled && run.applicationSurface != kNoSurface;
}

bool SurfaceApplied()
{
    return g_ViewMapping.surfaceInUse;
}

// Gives the size of the target the room is drawn into: the surface's real size when one is in use,
// else the window size passed in.
void AppSurfaceSize(int32_t W, int32_t H, int32_t& w, int32_t& h)
{
    if (SurfaceApplied())
    {
        w = Surface_GetWidth(int32_t(g_RunState.applicationSurface));
        h = Surface_GetHeight(int32_t(g_RunState.applicationSurface));
        return;
    }
    w = W;
    h = H;
}

// ---- the application surface in the window's back buffer ----

bool CopiesOneForOne(int32_t surface, int32_t W, int32_t H);

bool RunsBeginScript(int32_t cameraId)
{
    // An id without a camera counts as having no begin script.
    const CCamera* camera = g_CameraManager.GetCamera(cameraId);
    return camera && camera->HasBeginScript();
}

// Whether the room's first drawing into the application surface (sw x sh) this frame clears its whole colour: the
// views' background clear, or the room's colour over the first visible view when that view draws into the surface
// over all of it and no camera script runs before.
bool WorldRepaintsSurface(const CRoom& room, int32_t sw, int32_t sh)
{
    // Run_Draw makes this clear before it draws the first view, so no further test is needed.
    if (room.viewsEnabled && room.clearViewBackground) return true;
    if (!room.showColour) return false;
    // With views off the viewport spans the whole target, so only a begin script could draw ahead
    // of the room's clear. Both cameras are asked because the default camera can stand in for the
    // room camera.
    if (!room.viewsEnabled)
        return !CameraMode() ||
               (!RunsBeginScript(RoomCameraId) &&
                !(g_CameraManager.GetDefaultCamera() && g_CameraManager.GetDefaultCamera()->HasBeginScript()));
    for (const CRoomView& v : room.views)
    {
        // The first visible view decides and ends the loop, since later views no longer change
        // what was drawn first.
        if (!v.visible) continue;
        if (v.surfaceId != -1 && Surface_Exists(v.surfaceId)) return false;
        // The port must be computed just as DrawOneView does, truncation included, or the answer
        // would not match the viewport really set. A 640 x 360 port at 0,0 with scale 2 covers a
        // 1280 x 720 surface exactly.
        const int32_t x = int32_t(float(v.xport) * g_ViewMapping.scaleX),
                      y = int32_t(float(v.yport) * g_ViewMapping.scaleY);
        const int32_t w = int32_t(float(v.wport) * g_ViewMapping.scaleX),
                      h = int32_t(float(v.hport) * g_ViewMapping.scaleY);
        return x == 0 && y == 0 && w == sw && h == sh && !(CameraMode() && RunsBeginScript(v.cameraId));
    }
    return false;
}

// Whether this frame's room may be drawn straight into the window's back buffer in place of the application surface:
// the surface is copied one for one over the whole window after the room (drawn by the frame, of the window's size),
// the game has never been given its id, nothing but the deferred clear touches the window before the copy (no
// Pre-Draw or Post-Draw handler), and the room's drawing starts with a clear of the surface's whole colour. Not while
// a batch watcher watches: it follows the surface's pixels to the window through that copy.
bool RoomInPlace(const CRoom* room, int32_t surface, int32_t W, int32_t H, bool deferredClear)
{
    const RunState& run = g_RunState;
    if (!room || !deferredClear || !run.applicationSurfaceDrawEnable || run.applicationSurfaceNamed) return false;
    if (VertexBuilder_Watched()) return false;
    const SurfaceRecord* s = Surface_Get(surface);
    if (!s || s->width != W || s->height != H || Surface_GetWidth(surface) != W || Surface_GetHeight(surface) != H ||
        W != g_Graphics.windowWidth || H != g_Graphics.windowHeight)
        return false;
    if (EventList_Count(EVENT_TYPE_DRAW, EVENT_DRAW_PRE) != 0 || EventList_Count(EVENT_TYPE_DRAW, EVENT_DRAW_POST) != 0)
        return false;
    if (room->layersHead && Layer_GetScriptInstance()) return false;
    return WorldRepaintsSurface(*room, W, H);
}

// ---- rooms without layers ----

void DrawLegacyBackgrounds(const CRoom& room, bool foreground)
{
    const RoomViewRect& v = CurrentViewRect;
    for (const CRoomBackground& b : room.backgrounds)
    {
        // DrawWithoutLayers calls this twice, first for the backgrounds behind the room's content
        // and at the end for the foregrounds.
        if (!b.visible || b.foreground != foreground) continue;
        if (const CBackground* set = Background_Get(b.index))
            set->DrawTiled(b.x, b.y, b.xscale, b.yscale, b.htiled, b.vtiled, v.left, v.top, v.right - v.left,
                           v.bottom - v.top, int32_t(b.blend), b.alpha);
    }
}

void DrawLegacyTile(const CRoomTile& t)
{
    const CBackground* set = Background_Get(t.background);
    if (!set) return;
    const float x2 = t.x + float(t.width) * t.xscale, y2 = t.y + float(t.height) * t.yscale;
    // A negative scale extends the tile to the left of or above its position, so the edges are put
    // in order before culling: x 100, width 32 and xscale -1 span 68 to 100.
    const float l = std::min(t.x, x2), r = std::max(t.x, x2), top = std::min(t.y, y2), b = std::max(t.y, y2);
    const RoomViewRect& v = CurrentViewRect;
    // The comparisons are strict, so a tile that just touches the view's edge is still drawn.
    if (r < v.left || l > v.right || b < v.top || top > v.bottom) return;
    set->DrawPart(float(t.sourceX), float(t.sourceY), float(t.width), float(t.height), t.x, t.y, t.xscale, t.yscale,
                  int32_t(t.blend), t.alpha);
}

bool Drawable(const CInstance* i)
{
    return Instance_IsDrawable(i);
}

// Instances (last of the active list first), legacy tiles (sorted by descending depth) and particle systems merged
// by depth.
void DrawByDepth(CRoom& room)
{
    // Each turn of the loop compares the heads of the three sequences and draws the deepest, so
    // the result runs back to front only if each sequence is itself in descending depth. Run_Draw
    // sorts the tiles beforehand; the instances are taken in list order.
    CInstance* instance = room.activeInstances.last;
    size_t tile = 0;
    float particles = ParticleSystem_GetMaxDepth();
    // A depth at or below -100000000 means that no particle system is left, which lets the loop
    // end.
    auto particlesLeft = [&] { return particles > -100000000.0f; };
    for (;;)
    {
        // Entries that will not be drawn are passed over before depths are compared, so they
        // cannot hold back a tile or particle system.
        while (instance && !Drawable(instance))
            instance = instance->m_pPrev;
        while (tile < room.tiles.size() && !room.tiles[tile].visible)
            ++tile;
        const bool haveInstance = instance != nullptr, haveTile = tile < room.tiles.size();
        if (!haveInstance && !haveTile && !particlesLeft()) break;
        const float instanceDepth = haveInstance ? instance->m_depth : 0.0f;
        const float tileDepth = haveTile ? room.tiles[tile].depth : 0.0f;
        // The mix of > and >= settles ties. With all three at depth 100, neither this test nor the
        // tile test passes, so the instance is drawn first; the particles follow because they may
        // equal the tile, and the tile comes last.
        if (particlesLeft() && (!haveInstance || particles > instanceDepth) && (!haveTile || particles >= tileDepth))
        {
            // The cap keeps the content below the 12000 used for backgrounds. It changes only the
            // draw depth: something at 15000 is drawn at 11000 but still merged as 15000.
            Draw_SetDepth(std::min(11000.0f, particles));
            ParticleSystem_DrawAtDepth(particles);
            particles = ParticleSystem_GetNextDepthBelow(particles);
            continue;
        }
        if (haveTile && (!haveInstance || tileDepth > instanceDepth))
        {
            Draw_SetDepth(std::min(11000.0f, tileDepth));
            DrawLegacyTile(room.tiles[tile]);
            ++tile;
            continue;
        }
        // The link is read before the instance is drawn, so the walk does not depend on what its
        // Draw event does to that link.
        CInstance* previous = instance->m_pPrev;
        Draw_SetDepth(std::min(11000.0f, instanceDepth));
        Room_DrawInstance(instance);
        instance = previous;
    }
    VertexBuilder_Flush();
}

void DrawWithoutLayers(CRoom& room)
{
    // The fixed depths frame the room's content: backgrounds at 12000, merged content at no more
    // than 11000, foregrounds at -12000. The -13000 set last is the depth in force when
    // Room_DrawView goes on to Draw End.
    Draw_SetDepth(12000.0f);
    DrawLegacyBackgrounds(room, false);
    const bool anyParticles = ParticleSystem_GetMaxDepth() > -100000000.0f;
    // Merging is needed only when tiles or particles exist. Otherwise the instances are simply
    // walked from last to first, the same order the merge uses.
    if (!room.tiles.empty() || !room.activeInstances.first || anyParticles)
        DrawByDepth(room);
    else
        for (CInstance* i = room.activeInstances.last; i;)
        {
            CInstance* previous = i->m_pPrev;
            if (Drawable(i)) Room_DrawInstance(i);
            i = previous;
        }
    Draw_SetDepth(-12000.0f);
    DrawLegacyBackgrounds(room, true);
    Draw_SetDepth(-13000.0f);
}

// ---- views ----

// View mode: the instance an old-style view follows, or null.
CInstance* FollowedInstance(int32_t target)
{
    constexpr uint32_t kGone = INSTANCE_FLAGS_NOT_LIVE;
    // Targets from 100000 up are instance ids; smaller ones are object indices, for which the
    // first live instance in the object's family list is followed.
    if (target >= 100000)
    {
        CInstance* i = Instance_Find(target);
        return i && !(i->m_instanceFlags & kGone) ? i : nullptr;
    }
    const CObject* object = Object_Get(target);
    if (!object) return nullptr;
    for (CInstance* i : object->familyInstances.Instances())
        if (!(i->m_instanceFlags & kGone)) return i;
    return nullptr;
}

void FollowAxis(float& view, float extent, float border, float position, float roomExtent, int32_t speed)
{
    // Example: view 0, extent 640, border 100, position 700, room 2000, speed 10. The position
    // plus border reaches 800, past the right edge at 640, so the view wants to be at 160; the
    // speed limit lets it move only to 10 this time.
    const float old = view;
    float v = view;
    // When the two borders meet or overlap there is no free zone between them, so the target is
    // centred.
    if (extent <= 2.0f * border)
        v = position - extent / 2.0f;
    else if (v > position - border)
        v = position - border;
    else if (position + border > v + extent)
        v = position + border - extent;
    // The far edge is limited last and wins when the view is larger than the room: extent 800 in a
    // room of 640 ends at -160.
    if (v < 0.0f) v = 0.0f;
    if (v + extent > roomExtent) v = roomExtent - extent;
    // A negative speed means no limit, and 0 keeps the view where it is. Coming after the room
    // limits, this also slows the return of a view that lies outside the room.
    if (speed >= 0) v = std::clamp(v, old - float(speed), old + float(speed));
    view = v;
}

void FollowView(const CRoom& room, CRoomView& view)
{
    if (view.followObject < 0) return;
    CInstance* target = FollowedInstance(view.followObject);
    if (!target) return;
    target->RefreshBoundingBox();
    // Rounding down gives the view whole-number targets: 10.7 becomes 10 and -0.5 becomes -1.
    const float px = std::floor(target->m_x), py = std::floor(target->m_y);
    FollowAxis(view.xview, view.wview, float(view.hborder), px, float(room.width), view.hspeed);
    FollowAxis(view.yview, view.hview, float(view.vborder), py, float(room.height), view.vspeed);
}

// Step 8: one visible view.
void DrawOneView(CRoom& room, int32_t index)
{
    CRoomView& v = room.views[size_t(index)];
    // The index is set before the visibility test, so it moves on for hidden views too.
    SetViewCurrent(index);
    if (!v.visible) return;
    // Kept and put back at the end, so that the next view's port uses the same scale whatever the
    // target switch or the game's events do to the mapping.
    const float scaleX = g_ViewMapping.scaleX, scaleY = g_ViewMapping.scaleY;
    bool onSurface = false;
    int32_t port[4];
    if (v.surfaceId != -1 && Surface_Exists(v.surfaceId))
    {
        // Vertices batched so far belong to the old target and must go out before it changes.
        VertexBuilder_Flush();
        if (CameraMode()) g_CameraManager.SetActive(v.cameraId);
        // The result is kept so that the target is reset at the end only if it was really set; an
        // extra reset would unbalance the surface stack.
        onSurface = Surface_SetTarget(0, v.surfaceId);
        // A view with its own surface fills all of it: its port position, port size and the port
        // scale are not used.
        port[0] = port[1] = 0;
        port[2] = Surface_GetWidth(v.surfaceId);
        port[3] = Surface_GetHeight(v.surfaceId);
    }
    else
    {
        port[0] = int32_t(float(v.xport) * scaleX);
        port[1] = int32_t(float(v.yport) * scaleY);
        port[2] = int32_t(float(v.wport) * scaleX);
        port[3] = int32_t(float(v.hport) * scaleY);
    }
    GR_SetViewport(port[0], port[1], port[2], port[3]);
    if (CameraMode())
    {
        g_CameraManager.SetActive(v.cameraId);
        if (CCamera* camera = g_CameraManager.GetActiveCamera())
        {
            // The begin script runs first, so Update works from the camera as the script left it.
            // Update must in turn come before CullRect is read.
            camera->RunBeginScript();
            camera->Update();
        }
    }
    else
        GR_SetDefaultView(v.xview, v.yview, v.wview, v.hview, v.angle);
    Room_DrawView(CullRect());
    if (CameraMode())
    {
        // Events in the view may have made another camera active, so the view's own is selected
        // again for its end script. Afterwards no camera stays active.
        g_CameraManager.SetActive(v.cameraId);
        if (CCamera* camera = g_CameraManager.GetActiveCamera()) camera->RunEndScript();
        g_CameraManager.SetActive(-1);
    }
    if (onSurface) Surface_ResetTarget();
    g_ViewMapping.scaleX = scaleX;
    g_ViewMapping.scaleY = scaleY;
}

// Step 9: the whole room when views are off.
void DrawWholeRoom(CRoom& room, int32_t W, int32_t H)
{
    SetViewCurrent(0);
    VertexBuilder_Flush();
    int32_t sw = 0, sh = 0;
    AppSurfaceSize(W, H, sw, sh);
    // The room is stretched over the whole target: a 1280 x 720 room on a 640 x 360 surface
    // appears at half size.
    GR_SetViewport(0, 0, sw, sh);
    if (CameraMode())
    {
        Camera_ActivateRoomCamera(0, 0, float(room.width), float(room.height), 0);
        if (CCamera* camera = g_CameraManager.GetActiveCamera())
        {
            camera->RunBeginScript();
            camera->Update();
        }
    }
    else
        GR_SetDefaultView(0, 0, float(room.width), float(room.height), 0);
    Room_DrawView(CullRect());
    if (CameraMode())
    {
        // Looked up afresh instead of taking the active camera, which the events may have changed;
        // the default camera is the fallback.
        CCamera* camera = g_CameraManager.GetCamera(RoomCameraId);
        if (!camera) camera = g_CameraManager.GetDefaultCamera();
        if (camera) camera->RunEndScript();
        g_CameraManager.SetActive(-1);
    }
}

void DrawGui(int32_t W, int32_t H)
{
    // Raised before the projection is set up and lowered by the destructor, however the function
    // is left.
    struct GuiFlag
    {
        GuiFlag() { InGui = true; }
        ~GuiFlag() { InGui = false; }
    } flag;
    Display_SetGuiProjection();
    // A copy, so the three events get the same rectangle even if one of them rebuilds the GUI
    // projection.
    const RoomViewRect gui = CurrentViewRect;
    (void)W, (void)H;
    for (int32_t subtype : {EVENT_DRAW_GUI_BEGIN, EVENT_DRAW_GUI, EVENT_DRAW_GUI_END})
    {
        Room_PerformDrawEvent(gui, EVENT_TYPE_DRAW, subtype);
        Room_ProcessPending();
    }
}

void DrawCursor(int32_t W, int32_t H)
{
    CSprite* sprite = Sprite_Get(g_RunState.cursorSprite);
    if (!sprite) return;
    float view[16];
    Matrix_Identity(view);
    // Moves the origin to the middle of the window: at 1280 x 720 the point 640,360 lands on 0,0,
    // so device positions can be passed on in window pixels. Only the view matrix is replaced; the
    // projection stays as the GUI pass left it.
    view[12] = -float(W) * 0.5f;
    view[13] = -float(H) * 0.5f;
    view[14] = 16000.0f;
    GR_SetMatrix(MATRIX_VIEW, view);
    // Sprite drawing culls only while View2D is set, so the flag is limited to this one draw.
    struct Flag
    {
        Flag() { View2D = true; }
        ~Flag() { View2D = false; }
    } flag;
    sprite->Draw(float(g_DrawnStepCount), float(Device_GetRawX(0)), float(Device_GetRawY(0)), 1, 1, 0, 0xFFFFFF, 1);
}

} // namespace

// The window is the target for Pre-Draw and Post-Draw, and the application surface for the room
// between them. Without a surface everything goes straight to the window.
void Run_Draw()
{
    ProfileMarker marker(PROFILE_ENGINE, 12);
    const int32_t W = Window_GetWidth(), H = Window_GetHeight();
    CRoom* room = Room_Current;

    KeepApplicationSurface(W, H);
    const bool applied = SurfaceApplied();
    // May be the no-surface marker, so it is used below only behind `applied` or a flag that
    // depends on it.
    const int32_t surface = int32_t(g_RunState.applicationSurface);

    GR_SetViewport(0, 0, W, H);
    if (CameraMode())
        Camera_ActivateRoomCamera(0, 0, float(W), float(H), 0);
    else
        GR_SetDefaultView(0, 0, float(W), float(H), 0);
    // Pre-Draw works in window pixels. With views off, Room_UpdateViews leaves this scale alone.
    g_ViewMapping.scaleX = g_ViewMapping.scaleY = 1.0f;

    const bool clearFlag = room && room->clearDisplayBuffer;
    bool deferredClear = false;
    const bool cleared =
        Room_PerformPreDrawEvent({0, 0, float(W), float(H)}, EVENT_TYPE_DRAW, EVENT_DRAW_PRE, clearFlag);
    if (clearFlag && !cleared)
    {
        // With a surface in use the window's clear can wait until the room is finished, which is
        // also what makes in-place drawing possible. Without one the room is drawn onto the window
        // itself, so the clear has to come first.
        if (applied)
            deferredClear = true;
        else
            Draw_Clear(WindowClearColour());
    }

    if (applied) Surface_SetTarget(0, surface);
    Room_UpdateViews();
    // DrawByDepth relies on this order; rooms with layers do not use it.
    if (room && !room->layersHead) room->SortTiles();
    GRTexture* const record = applied ? Surface_GetRecord(surface) : nullptr;
    // The tests run from left to right, and GR_PutSurfaceOnWindow comes last because it acts on
    // the device while the others only look.
    const bool inPlace = applied && RoomInPlace(room, surface, W, H, deferredClear) && GR_PutSurfaceOnWindow(record);

    if (room && room->viewsEnabled)
    {
        if (room->clearViewBackground) Draw_Clear(WindowClearColour());
        // Views are drawn in index order, so where ports overlap the later view covers the earlier
        // one.
        for (int32_t i = 0; i < 8; ++i)
            DrawOneView(*room, i);
        VertexBuilder_Flush();
    }
    else if (room)
        DrawWholeRoom(*room, W, H);

    if (applied)
    {
        ClearTimer timer;
        Surface_ResetTarget();
    }
    // The back buffer holds the surface's picture, which the copy would have put over the cleared window.
    const bool held = inPlace && GR_SurfaceEndsOnWindow(record);
    GR_SetViewport(0, 0, W, H);
    GR_SetDefaultView(0, 0, float(W), float(H), 0);
    // Post-Draw works in window pixels too, so the port scale is set aside for it and restored
    // before the GUI events.
    const float portScaleX = g_ViewMapping.scaleX, portScaleY = g_ViewMapping.scaleY;
    g_ViewMapping.scaleX = g_ViewMapping.scaleY = 1.0f;
    // The picture in the back buffer keeps its colour: the clear's depth and stencil still apply.
    if (deferredClear) held ? GR_D3D_Clear(WindowClearColour(), 1.0f, 0, 6) : Draw_Clear(WindowClearColour());

    Room_PerformDrawEvent({0, 0, float(W), float(H)}, EVENT_TYPE_DRAW, EVENT_DRAW_POST);
    Room_ProcessPending();

    // A target left set would catch the window copy and the GUI, so the frame ends here with an
    // error and without either.
    if (Surface_StackDepth() > 0)
    {
        SetViewCurrent(0);
        Error_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        return;
    }
    g_ViewMapping.scaleX = portScaleX;
    g_ViewMapping.scaleY = portScaleY;
    // Has to come before the copy is judged or made, because both CopiesOneForOne and
    // AppSurface_DrawToWindow use the current depth.
    if (CameraMode()) Draw_SetDepth(0.0f);
    bool drawn = g_RunState.applicationSurfaceDrawEnable && applied;
    // If the copy would show exactly what the back buffer already holds, it is skipped below. It
    // would not when, for instance, a Draw event left a shader set or switched off the drawing of
    // the application surface.
    if (held && !(drawn && GR_SurfaceHeldOnWindow(record) && CopiesOneForOne(surface, W, H)))
    {
        // The copy would not give the back buffer's picture: the surface takes it, and the window is cleared.
        GR_SurfacePictureNeeded(record);
        Draw_Clear(WindowClearColour());
    }
    else if (held)
        drawn = false;
    if (drawn) AppSurface_DrawToWindow(surface, 0, 0, float(W), float(H), g_Graphics.keepAspect, true);

    DrawGui(W, H);
    DrawCursor(W, H);
    SetViewCurrent(0);
}

void Room_DrawView(const RoomViewRect& rect)
{
    ProfileMarker marker(PROFILE_ENGINE, 13);
    RoomRender_SetViewRect(rect);
    CRoom* room = Room_Current;
    if (!room) return;
    // Bit 1 clears colour; 2 and 4 clear depth and stencil. Since 6 is always added below,
    // clearDisplayBuffer alone gives 6 and leaves the colour, while showColour gives 7. With both
    // off nothing is cleared.
    const uint32_t flags = (room->clearDisplayBuffer ? 2u : 0u) | (room->showColour ? 1u : 0u);
    if (flags != 0)
    {
        ClearTimer timer;
        // Vertices still batched would otherwise be sent after the clear and show on top of it.
        VertexBuilder_Flush();
        GR_D3D_Clear(0xFF000000u | (room->colour & 0xFFFFFFu), 1.0f, 0, flags | 6u);
    }
    // A copy, so Draw Begin, the layers and Draw End share one rectangle even if an event changes
    // CurrentViewRect.
    const RoomViewRect view = CurrentViewRect;
    Room_PerformDrawEvent(view, EVENT_TYPE_DRAW, EVENT_DRAW_BEGIN);
    Room_ProcessPending();
    if (room->layersHead)
    {
        Room_DrawLayers(view);
        Room_ProcessPending();
    }
    else
        DrawWithoutLayers(*room);
    Room_PerformDrawEvent(view, EVENT_TYPE_DRAW, EVENT_DRAW_END);
    Room_ProcessPending();
}

void Room_UpdateViews()
{
    CRoom* room = Room_Current;
    if (!room) return;
    if (!room->viewsEnabled)
    {
        for (int32_t i = 0; i < 8; ++i)
            View_ClearPortTransform(i);
        return;
    }
    // All views move in this first pass; the second records their transforms, which therefore hold
    // this frame's positions.
    for (int32_t i = 0; i < 8; ++i)
    {
        CRoomView& v = room->views[size_t(i)];
        if (!v.visible) continue;
        if (CameraMode())
        {
            if (v.cameraId == -1) continue;
            CCamera* camera = g_CameraManager.GetCamera(v.cameraId);
            if (!camera) continue;
            // The follow code runs with its own view as the current one; 0 is put back before the
            // next.
            SetViewCurrent(i);
            camera->UpdateFollow();
            SetViewCurrent(0);
        }
        else
            FollowView(*room, v);
    }
    float minX = 999999.0f, minY = 999999.0f, maxX = -999999.0f, maxY = -999999.0f;
    for (int32_t i = 0; i < 8; ++i)
    {
        // Cleared before the visibility test, so a view hidden since the last frame leaves no old
        // transform behind.
        View_ClearPortTransform(i);
        const CRoomView& v = room->views[size_t(i)];
        if (!v.visible) continue;
        View_SetPortTransform(i, float(v.xport), float(v.yport), float(v.wport), float(v.hport), v.xview, v.yview,
                              v.wview, v.hview, v.angle, v.surfaceId, v.cameraId);
        minX = std::min(minX, float(v.xport));
        minY = std::min(minY, float(v.yport));
        maxX = std::max(maxX, float(v.xport + v.wport));
        maxY = std::max(maxY, float(v.yport + v.hport));
    }
    // The scale fits the box around all visible ports to the target. Ports spanning 0 to 1280 on a
    // surface 1920 wide give 1.5. Views with their own surface count towards the box as well.
    int32_t sw = 0, sh = 0;
    AppSurfaceSize(Window_GetWidth(), Window_GetHeight(), sw, sh);
    // No visible view, or ports without extent: the ports are drawn at their own size.
    g_ViewMapping.scaleX = maxX > minX ? float(sw) / (maxX - minX) : 1.0f;
    g_ViewMapping.scaleY = maxY > minY ? float(sh) / (maxY - minY) : 1.0f;
}

void AppSurface_Named()
{
    // While this is set RoomInPlace refuses, so the room is drawn into the surface and copied from
    // there.
    g_RunState.applicationSurfaceNamed = true;
}

void Room_ResetDrawState()
{
    // Back to -1 x -1, so the next room start sets the render size even if it wants the same one
    // as before.
    g_app = AppSurfaceState{};
}

void Room_ResizeApplicationSurface()
{
    CRoom* room = Room_Current;
    if (!room) return;
    int32_t w = 0, h = 0;
    if (room->viewsEnabled)
    {
        bool any = false;
        for (const CRoomView& v : room->views)
        {
            if (!v.visible) continue;
            any = true;
            // Measured from 0 and not from the leftmost port, unlike the box in Room_UpdateViews:
            // a port at 640 that is 320 wide asks for 960.
            w = std::max(w, v.xport + v.wport);
            h = std::max(h, v.yport + v.hport);
        }
        // Never below 8 x 8 at this point, also when no view is visible.
        w = any ? std::max(w, 8) : 8;
        h = any ? std::max(h, 8) : 8;
    }
    else
    {
        w = room->width;
        h = room->height;
    }
    w = std::min(w, GR_D3D_GetScreenWidth());
    h = std::min(h, GR_D3D_GetScreenHeight());
    // Nothing to do when the size matches the one last recorded.
    if (w == g_app.createdWidth && h == g_app.createdHeight) return;
    GR_SetSize(w, h);
    // The application surface takes the new render size at the next draw phase.
    int32_t gw = 0, gh = 0;
    // Read back instead of assumed, so the records follow the size the device reports.
    GR_GetSize(gw, gh);
    g_app.createdWidth = gw;
    g_app.createdHeight = gh;
    RunState& run = g_RunState;
    if (run.applicationSurface != kNoSurface && Surface_Exists(int32_t(run.applicationSurface)))
    {
        // An existing surface is only marked here; KeepApplicationSurface does the resize. Without
        // one, the size is stored directly for the next create.
        run.pendingSurfaceWidth = gw;
        run.pendingSurfaceHeight = gh;
    }
    else
    {
        run.applicationSurfaceWidth = gw;
        run.applicationSurfaceHeight = gh;
    }
}

namespace
{

// Whether the application surface's copy into the window (W x H) now puts every pixel of it one for one on the
// window's, as it is: of the window's size, with the plain shader, every channel written and the window's own view.
bool CopiesOneForOne(int32_t surface, int32_t W, int32_t H)
{
    // The answer depends on the shader, render state, view and depth at the moment of the call, so
    // it holds only if none of them changes before the copy.
    const SurfaceRecord* s = Surface_Get(surface);
    if (!s || s->width != W || s->height != H || W != g_Graphics.windowWidth || H != g_Graphics.windowHeight ||
        Shader_Current())
        return false;
    // 15 has the bits of all four colour channels set.
    return RenderStateManager::GetRenderState(RS_COLORWRITEENABLE) == 15 &&
           GR_MapsOntoViewport(0, 0, float(W), float(H), g_DrawState.depth);
}

} // namespace

void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates)
{
    // Earlier vertices must be drawn with the states they were batched under, before those are
    // switched off below.
    VertexBuilder_Flush();
    SurfaceRecord* s = Surface_Get(surface);
    // Leaves before PushStates, so the push and pop stay balanced.
    if (!s || !Surface_GetRecord(surface) || s->width <= 0 || s->height <= 0) return;
    if (resetStates)
    {
        // Each later way out pops this again; the early return below is reached only with
        // resetStates, since `whole` requires it.
        RenderStateManager::PushStates();
        for (int32_t state : {RS_CULLMODE, RS_ZENABLE, RS_LIGHTING, RS_FOGENABLE, RS_ALPHABLENDENABLE,
                              RS_ALPHATESTENABLE, RS_STENCILENABLE})
            RenderStateManager::SetRenderState(state, 0);
    }
    const float sw = float(s->width), sh = float(s->height), aspect = sw / sh;
    if (keepAspect)
    {
        // The box is too tall, so the height shrinks: a 1920 x 1080 surface in a 1280 x 1024 box
        // is drawn 720 high, starting 152 down.
        if (height > width / aspect)
        {
            const float drawn = width * sh / sw;
            y += (height - drawn) * 0.5f;
            height = drawn;
        }
        else if (width / aspect > height)
        {
            // The box is too wide, so the width shrinks: a 640 x 480 surface in a 1280 x 720 box
            // is drawn 960 wide, starting 160 in.
            const float drawn = height * sw / sh;
            x += (width - drawn) * 0.5f;
            width = drawn;
        }
    }
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Pixel for pixel over the whole window with the plain shader: the screen may take it in the back buffer.
    const bool whole = resetStates && x == 0 && y == 0 && width == sw && height == sh &&
                       int32_t(sw) == g_Graphics.windowWidth && int32_t(sh) == g_Graphics.windowHeight &&
                       !Shader_Current();
    // And where the draw would leave every texel as it is (all colours written, the window's one-for-one view):
    // the device may copy the surface into the back buffer without drawing it.
    if (whole && RenderStateManager::GetRenderState(RS_COLORWRITEENABLE) == 15 &&
        GR_MapsOntoViewport(0, 0, sw, sh, g_DrawState.depth) && GR_CopyWholeScreen(Surface_GetRecord(surface)))
    {
        RenderStateManager::PopStates(false);
        return;
    }
    // The mark has to stay on until after the flush, because the draw may only be batched until
    // then.
    if (whole) GR_SetWholeScreenCopy(true);
    Surface_DrawGeneral(surface, 0, 0, sw, sh, x, y, width / sw, height / sh, 0, white);
    VertexBuilder_Flush();
    if (whole) GR_SetWholeScreenCopy(false);
    if (resetStates) RenderStateManager::PopStates(false);
}
