// The debug overlay's marker store, frame statistics and tap sequences.
#include "Drawing/Draw_Overlay.h"

#include "Audio/Audio_Main.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Input/IO_Input.h"
#include "Platform/Timing.h"
#include "Room/Room_Matrix.h"
#include "Base/CommandLine.h"
#include "Texture/Texture_Groups.h"

#include <algorithm>
#include <cstdlib>

// Times the parts of a frame, keeps frame-rate figures and draws both over the game. All of it
// shares this one state: StartFrame empties the marker store and opens a total bar, push and pop
// nest further bars inside it, and FrameEnd closes the frame, handles a tap and draws the layers
// whose flags are set. Drawing must sit between BeginDraw and EndDraw, which swap the game's
// matrices and render states out and back.
DebugOverlayState g_DebugOverlay;
int64_t (*g_DebugOverlayClock)() = &Timing_GetMicroseconds;

// The sequences, as cells of a 10 x 10 grid over the window (column, row, tolerance):
//   banner (7 taps): top-left, top-right, bottom-right, bottom-left, top-left, centre, centre;
//   menu (8 taps, the banner open): left middle, right middle, left middle, right middle, top middle, bottom middle,
//   top middle, bottom middle.
// Corners and edges take a tolerance of one cell, the centre of two, so that the taps can be made on a phone without
// aiming. Entry 7 is not used.
#define PW_TAP(column, row, tolerance) int32_t((column) | ((row) << 8) | ((tolerance) << 16))
// Each entry packs three bytes: PW_TAP(9, 0, 1) is 0x10009, column 9, row 0, tolerance 1.
// DebugOverlay_TapSequence unpacks them in the same order.
const int32_t g_DebugOverlayTapTargets[16] = {
    PW_TAP(0, 0, 1), PW_TAP(9, 0, 1), PW_TAP(9, 9, 1), PW_TAP(0, 9, 1),
    PW_TAP(0, 0, 1), PW_TAP(5, 5, 2), PW_TAP(5, 5, 2), 0,
    PW_TAP(0, 5, 1), PW_TAP(9, 5, 1), PW_TAP(0, 5, 1), PW_TAP(9, 5, 1),
    PW_TAP(5, 0, 1), PW_TAP(5, 9, 1), PW_TAP(5, 0, 1), PW_TAP(5, 9, 1),
};
#undef PW_TAP

void DebugOverlay_Init()
{
    // Start-up options only add flags; those already set stay.
    DebugOverlayState& s = g_DebugOverlay;
    // "-debug" (or the option file's Debug key) shows the time bars, "-audiodebug" the audio view.
    s.flags |= g_CommandLine.debugLevel & (OVERLAY_TIMEBARS | OVERLAY_AUDIO);
    s.depth = 0;
    s.frameStarted = false;
    DebugOverlay_FontTexture();
}

void DebugOverlay_StartFrame()
{
    DebugOverlayState& s = g_DebugOverlay;
    // This must be set before the push below, which would otherwise find no started frame and call
    // back here without end.
    s.frameStarted = true;
    s.depth = 0;
    s.count = 0;
    s.frameStart = g_DebugOverlayClock();
    s.textureBinds = s.batchFlushes = 0;
    DebugOverlay_PushTimeBar(0xFF000080u, "Total");
}

void DebugOverlay_PushTimeBar(uint32_t colour, const char* name)
{
    DebugOverlayState& s = g_DebugOverlay;
    if (!s.frameStarted) DebugOverlay_StartFrame();
    // When the store is full the marker is dropped. The same test protects the stack, since depth
    // never exceeds count.
    if (s.count >= TIMEBAR_MAX_MARKERS) return;
    TimeBarMarker& m = s.markers[s.count++];
    m.start = g_DebugOverlayClock();
    // A bar that is never popped keeps zero length.
    m.end = m.start;
    m.colour = colour;
    m.name = name;
    s.stack[s.depth++] = &m;
}

void DebugOverlay_PopTimeBar()
{
    DebugOverlayState& s = g_DebugOverlay;
    if (s.depth <= 0) return;
    s.stack[--s.depth]->end = g_DebugOverlayClock();
}

void DebugOverlay_EndFrame(int64_t presentTime)
{
    DebugOverlayState& s = g_DebugOverlay;
    if (!s.frameStarted) DebugOverlay_StartFrame();
    // One pop closes the total bar, provided every bar pushed after it has already been popped.
    if (s.depth > 0) DebugOverlay_PopTimeBar();
    s.depth = 0;
    const TimeBarMarker& total = s.markers[0];
    // At least one microsecond, so the divisions below never meet zero.
    const int64_t work = std::max<int64_t>(total.end - total.start, 1);
    s.workFps = float(1000000.0 / double(work));
    // Work alone gives workFps, and work plus present gives this figure: 10000 microseconds each
    // make 100 and 50.
    const int32_t f = int32_t(1000000.0 / double(std::max<int64_t>(work + presentTime, 1)));
    s.lastFps = f;
    // The first 101 frames are left out, so slow start-up frames do not spoil the extremes.
    if (s.frameCounter > 100)
    {
        s.minFps = std::min(s.minFps, f);
        s.maxFps = std::max(s.maxFps, f);
        // The newest frame weighs half. From 0, a steady 60 gives 30, 45, 52, 56.
        s.averageFps = (s.averageFps + f) / 2;
    }
    ++s.frameCounter;
    s.frameStarted = false;
}

bool DebugOverlay_TapSequence(const int32_t* targets, int32_t length, int32_t windowWidth, int32_t windowHeight)
{
    DebugOverlayState& s = g_DebugOverlay;
    if (windowWidth <= 0 || windowHeight <= 0) return false;
    // Scales the tap to a cell from 0 to 9: x 950 in a window 1000 wide is column 9, while x 1000
    // gives 10 and is ignored without resetting the progress.
    const int32_t cx = int32_t(float(s.tapX) / float(windowWidth) * 10.0f);
    const int32_t cy = int32_t(float(s.tapY) / float(windowHeight) * 10.0f);
    if (cx < 0 || cx > 9 || cy < 0 || cy > 9) return false;
    if (s.tapCounter < 0 || s.tapCounter >= length) s.tapCounter = 0;
    const int32_t t = targets[s.tapCounter];
    const int32_t column = t & 0xFF, row = (t >> 8) & 0xFF, tolerance = (t >> 16) & 0xFF;
    // A tolerance of 1 around column 9 accepts 8 and 9; the centre's 2 accepts 3 to 7.
    if (std::abs(cx - column) <= tolerance && std::abs(cy - row) <= tolerance)
    {
        if (++s.tapCounter == length)
        {
            s.tapCounter = 0;
            return true;
        }
        return false;
    }
    // A miss starts the sequence over and does not itself count as a first tap.
    s.tapCounter = 0;
    return false;
}

void DebugOverlay_HandleRelease(int32_t x, int32_t y, int32_t windowWidth, int32_t windowHeight)
{
    DebugOverlayState& s = g_DebugOverlay;
    s.tapX = x;
    s.tapY = y;
    if (!(s.flags & OVERLAY_BANNER))
    {
        if (DebugOverlay_TapSequence(g_DebugOverlayTapTargets, 7, windowWidth, windowHeight)) s.flags |= OVERLAY_BANNER;
        return;
    }
    // The CLOSE area is measured from the right edge: in a window 800 wide, x 721 to 783. The menu
    // flag goes too, so a reopened banner starts with its menu shut.
    if (windowWidth - 80 < x && x < windowWidth - 16 && 81 <= y && y <= 95) s.flags &= ~(OVERLAY_BANNER | OVERLAY_MENU);
    if (!(s.flags & OVERLAY_BANNER)) return;
    if (!(s.flags & OVERLAY_MENU))
    {
        if (DebugOverlay_TapSequence(g_DebugOverlayTapTargets + 8, 8, windowWidth, windowHeight))
            s.flags |= OVERLAY_MENU;
        return;
    }
    // The two toggles share these columns; rows 26 to 30 between them do nothing.
    if (11 <= x && x <= 73)
    {
        if (11 <= y && y <= 25) s.flags ^= OVERLAY_TIMEBARS;
        if (31 <= y && y <= 45) s.flags ^= OVERLAY_AUDIO;
    }
}

// ---- Drawing ----

namespace
{

bool NotHalted()
{
    return false;
}

// There is a single saved set, so BeginDraw and EndDraw must alternate and cannot nest.
struct SavedDraw
{
    int32_t zEnable = 0, cull = 0, lighting = 0, fog = 0;
    float view[16] = {}, projection[16] = {};
};
SavedDraw g_saved;

} // namespace

bool (*g_DebugOverlayHalted)() = &NotHalted;

void DebugOverlay_BeginDraw()
{
    RenderStateManager::PushStates();
    SavedDraw& s = g_saved;
    s.zEnable = RenderStateManager::GetRenderState(RS_ZENABLE);
    s.cull = RenderStateManager::GetRenderState(RS_CULLMODE);
    s.lighting = RenderStateManager::GetRenderState(RS_LIGHTING);
    s.fog = RenderStateManager::GetRenderState(RS_FOGENABLE);
    GR_GetMatrix(MATRIX_VIEW, s.view);
    GR_GetMatrix(MATRIX_PROJECTION, s.projection);
    int32_t w = 0, h = 0;
    GR_GetSize(w, h);
    // Both sizes are divisors below, so zero is raised to 1.
    w = std::max(w, 1), h = std::max(h, 1);
    float world[16], view[16], projection[16];
    Matrix_Identity(world);
    Matrix_Identity(view);
    // Moves the origin from the centre to the top-left corner: about -400 for a width of 800. The
    // negative height in the projection turns y downwards.
    view[12] = -float(w / 2) - 1.0f / float(w);
    view[13] = -float(h / 2) + 1.0f / float(h);
    // Puts z 0 about midway between the planes at 1 and 32000, so the small z values used here are
    // not clipped.
    view[14] = 16000.0f;
    Matrix_BuildOrtho(projection, float(w), -float(h), 1.0f, 32000.0f);
    GR_SetMatrices(world, view, projection);
    RenderStateManager::SetRenderState(RS_ZENABLE, 0);
    RenderStateManager::SetRenderState(RS_CULLMODE, 0);
    RenderStateManager::SetRenderState(RS_LIGHTING, 0);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 0);
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
}

void DebugOverlay_EndDraw()
{
    // Waiting vertices must go out before the states change back, or they would be drawn with the
    // game's settings.
    VertexBuilder_Flush();
    const SavedDraw& s = g_saved;
    RenderStateManager::SetRenderState(RS_ZENABLE, s.zEnable);
    RenderStateManager::SetRenderState(RS_CULLMODE, s.cull);
    RenderStateManager::SetRenderState(RS_LIGHTING, s.lighting);
    RenderStateManager::SetRenderState(RS_FOGENABLE, s.fog);
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    GR_SetMatrices(nullptr, s.view, s.projection);
    RenderStateManager::PopStates(true);
}

void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour)
{
    auto* v = static_cast<ColouredVertex*>(VertexBuilder_AllocVerts(PR_TRIANGLESTRIP, GR_WhiteTexture(), 16, 4));
    if (!v) return;
    v[0] = {x, y + h, 0.0f, colour};
    v[1] = {x, y, 0.0f, colour};
    v[2] = {x + w, y + h, 0.0f, colour};
    v[3] = {x + w, y, 0.0f, colour};
}

void DebugOverlay_DrawTimeBars(int32_t windowWidth)
{
    if (g_DebugOverlayHalted()) return;
    const DebugOverlayState& s = g_DebugOverlay;
    const float W = float(windowWidth);
    if (s.count > 0)
        if (auto* v = static_cast<ColouredVertex*>(
                VertexBuilder_AllocVerts(PR_TRIANGLELIST, GR_WhiteTexture(), 16, 6 * s.count)))
            for (int32_t i = 0; i < s.count; ++i, v += 6)
            {
                const TimeBarMarker& m = s.markers[i];
                // TIMEBAR_SCALE microseconds fill the window: at 1000 wide, a bar from 16667 to
                // 33333 runs from about 250 to 500.
                const float x0 = float(m.start - s.frameStart) / TIMEBAR_SCALE * W;
                const float x1 = float(m.end - s.frameStart) / TIMEBAR_SCALE * W;
                // Two triangles form each bar, between y 10 and 20.
                const float px[6] = {x0, x1, x1, x1, x0, x0}, py[6] = {10, 10, 20, 20, 20, 10};
                for (int k = 0; k < 6; ++k)
                    v[k] = {px[k], py[k], 0.5f, m.colour};
            }
    // Five lines bound four quarters, each about 16.7 milliseconds, one frame at 60 per second.
    const int32_t q = windowWidth / 4;
    if (auto* v = static_cast<ColouredVertex*>(VertexBuilder_AllocVerts(PR_LINELIST, GR_WhiteTexture(), 16, 10)))
        for (int32_t k = 0; k < 5; ++k)
        {
            v[2 * k] = {float(k * q), 8.0f, 0.4f, 0xFFFFFFFFu};
            v[2 * k + 1] = {float(k * q), 20.0f, 0.4f, 0xFFFFFFFFu};
        }
}

void DebugOverlay_FrameEnd()
{
    // Statistics and taps are handled even with nothing shown; otherwise the sequence could never
    // open the banner.
    DebugOverlay_EndFrame(g_Graphics.presentTime);
    DebugOverlayState& s = g_DebugOverlay;
    const int32_t W = g_DisplayChange.windowedWidth, H = g_DisplayChange.windowedHeight;
    if (IO_MouseButtonReleased(1, 0)) DebugOverlay_HandleRelease(Device_GetRawX(0), Device_GetRawY(0), W, H);
    if (!(s.flags & (OVERLAY_TIMEBARS | OVERLAY_BANNER | OVERLAY_AUDIO | OVERLAY_AUDIO_SYNC | OVERLAY_TEXTURE_GROUPS)))
        return;
    if (!g_Graphics.device) return;
    DebugOverlay_BeginDraw();
    if (s.flags & OVERLAY_TIMEBARS)
    {
        DebugOverlay_DrawTimeBars(W);
        DebugOverlay_DrawTextOutlined(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)", s.lastFps, s.textureBinds,
                                      s.batchFlushes);
    }
    if (s.flags & OVERLAY_BANNER) DebugOverlay_DrawBanner(W);
    if (s.flags & OVERLAY_AUDIO) Audio_DebugDraw();
    if (s.flags & OVERLAY_AUDIO_SYNC) Audio_SyncGroupDebugDraw();
    if (s.flags & OVERLAY_TEXTURE_GROUPS) TextureGroup_DrawDebugInfo();
    DebugOverlay_EndDraw();
}
