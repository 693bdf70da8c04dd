// The debug overlay's marker store, frame statistics and tap sequences.
#include "Drawing/Draw_Overlay.h"

#include "Platform/Timing.h"

#include <algorithm>
#include <cstdlib>

DebugOverlayState g_DebugOverlay;
int64_t (*g_DebugOverlayClock)() = &Timing_GetMicroseconds;

// The sequences, as cells of a 10 x 10 grid over the window (column, row, tolerance):
//   banner (7 taps): top-left, top-right, bottom-right, bottom-left, top-left, centre, centre;
//   menu (8 taps, the banner open): left middle, right middle, left middle, right middle, top middle, bottom middle,
//   top middle, bottom middle.
// Corners and edges take a tolerance of one cell, the centre of two, so that the taps can be made on a phone without
// aiming. Entry 7 is not used.
#define PW_TAP(column, row, tolerance) int32_t((column) | ((row) << 8) | ((tolerance) << 16))
const int32_t g_DebugOverlayTapTargets[16] = {
    PW_TAP(0, 0, 1), PW_TAP(9, 0, 1), PW_TAP(9, 9, 1), PW_TAP(0, 9, 1),
    PW_TAP(0, 0, 1), PW_TAP(5, 5, 2), PW_TAP(5, 5, 2), 0,
    PW_TAP(0, 5, 1), PW_TAP(9, 5, 1), PW_TAP(0, 5, 1), PW_TAP(9, 5, 1),
    PW_TAP(5, 0, 1), PW_TAP(5, 9, 1), PW_TAP(5, 0, 1), PW_TAP(5, 9, 1),
};
#undef PW_TAP

void DebugOverlay_Init()
{
    DebugOverlayState& s = g_DebugOverlay;
    s.depth = 0;
    s.frameStarted = false;
}

void DebugOverlay_StartFrame()
{
    DebugOverlayState& s = g_DebugOverlay;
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
    if (s.count >= TIMEBAR_MAX_MARKERS) return;
    TimeBarMarker& m = s.markers[s.count++];
    m.start = g_DebugOverlayClock();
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
    if (s.depth > 0) DebugOverlay_PopTimeBar();
    s.depth = 0;
    const TimeBarMarker& total = s.markers[0];
    const int64_t work = std::max<int64_t>(total.end - total.start, 1);
    s.workFps = float(1000000.0 / double(work));
    const int32_t f = int32_t(1000000.0 / double(std::max<int64_t>(work + presentTime, 1)));
    s.lastFps = f;
    if (s.frameCounter > 100)
    {
        s.minFps = std::min(s.minFps, f);
        s.maxFps = std::max(s.maxFps, f);
        s.averageFps = (s.averageFps + f) / 2;
    }
    ++s.frameCounter;
    s.frameStarted = false;
}

bool DebugOverlay_TapSequence(const int32_t* targets, int32_t length, int32_t windowWidth, int32_t windowHeight)
{
    DebugOverlayState& s = g_DebugOverlay;
    if (windowWidth <= 0 || windowHeight <= 0) return false;
    const int32_t cx = int32_t(float(s.tapX) / float(windowWidth) * 10.0f);
    const int32_t cy = int32_t(float(s.tapY) / float(windowHeight) * 10.0f);
    if (cx < 0 || cx > 9 || cy < 0 || cy > 9) return false;
    if (s.tapCounter < 0 || s.tapCounter >= length) s.tapCounter = 0;
    const int32_t t = targets[s.tapCounter];
    const int32_t column = t & 0xFF, row = (t >> 8) & 0xFF, tolerance = (t >> 16) & 0xFF;
    if (std::abs(cx - column) <= tolerance && std::abs(cy - row) <= tolerance)
    {
        if (++s.tapCounter == length)
        {
            s.tapCounter = 0;
            return true;
        }
        return false;
    }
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
    if (windowWidth - 80 < x && x < windowWidth - 16 && 81 <= y && y <= 95) s.flags &= ~(OVERLAY_BANNER | OVERLAY_MENU);
    if (!(s.flags & OVERLAY_BANNER)) return;
    if (!(s.flags & OVERLAY_MENU))
    {
        if (DebugOverlay_TapSequence(g_DebugOverlayTapTargets + 8, 8, windowWidth, windowHeight))
            s.flags |= OVERLAY_MENU;
        return;
    }
    if (11 <= x && x <= 73)
    {
        if (11 <= y && y <= 25) s.flags ^= OVERLAY_TIMEBARS;
        if (31 <= y && y <= 45) s.flags ^= OVERLAY_AUDIO;
    }
}
