// The debug overlay: the time-bar markers of a frame, the frame statistics, the tap sequences that open the banner
// and its menu.
#pragma once

#include <cstdint>

struct TimeBarMarker
{
    int64_t start = 0;
    int64_t end = 0;
    uint32_t colour = 0;
    const char* name = nullptr; // a constant text, not copied
};
inline constexpr int32_t TIMEBAR_MAX_MARKERS = 1024;
inline constexpr float TIMEBAR_SCALE = 66666.664f; // microseconds per window width

// Overlay flag word bits.
inline constexpr uint32_t OVERLAY_BANNER = 1, OVERLAY_TIMEBARS = 2, OVERLAY_MENU = 8, OVERLAY_AUDIO = 16,
                          OVERLAY_AUDIO_SYNC = 32, OVERLAY_TEXTURE_GROUPS = 128;

struct DebugOverlayState
{
    uint32_t flags = 0;
    TimeBarMarker markers[TIMEBAR_MAX_MARKERS];
    int32_t count = 0;
    TimeBarMarker* stack[TIMEBAR_MAX_MARKERS] = {};
    int32_t depth = 0;
    int64_t frameStart = 0;
    bool frameStarted = false;
    int32_t frameCounter = 0;
    int32_t minFps = 0x7FFFFFFF, maxFps = 0, averageFps = 0;
    int32_t lastFps = 0;
    float workFps = 0.0f;
    int32_t textureBinds = 0, batchFlushes = 0;
    int32_t tapCounter = 0;
    int32_t tapX = 0, tapY = 0;
};
extern DebugOverlayState g_DebugOverlay;
// The microsecond clock the markers read (tests replace it).
extern int64_t (*g_DebugOverlayClock)();

void DebugOverlay_Init();
void DebugOverlay_StartFrame();
void DebugOverlay_PushTimeBar(uint32_t colour, const char* name);
void DebugOverlay_PopTimeBar();
// Ends the frame's markers and statistics; `presentTime` is what the last present took (microseconds).
void DebugOverlay_EndFrame(int64_t presentTime);

// The tap targets: bits 0-7 column and 8-15 row of a 10 x 10 grid over the window, 16-23 the tolerance in cells.
// Entries 0-6 open the banner, 8-15 the menu.
extern const int32_t g_DebugOverlayTapTargets[16];
// One left-button release at the tap position against a sequence; true when the sequence is complete.
bool DebugOverlay_TapSequence(const int32_t* targets, int32_t length, int32_t windowWidth, int32_t windowHeight);
// The banner's and menu's reaction to a left-button release at (x, y) in the window.
void DebugOverlay_HandleRelease(int32_t x, int32_t y, int32_t windowWidth, int32_t windowHeight);

// Whether a connected debugger holds the game (no time bars are drawn meanwhile).
extern bool (*g_DebugOverlayHalted)();
// The overlay's drawing set-up: one unit per back-buffer pixel, y down, no depth test, cull, lighting or fog, blending.
void DebugOverlay_BeginDraw();
void DebugOverlay_EndDraw();
// An untextured 4-vertex triangle strip (x, y + h), (x, y), (x + w, y + h), (x + w, y) at z 0.
void DebugOverlay_DrawRect(float x, float y, float w, float h, uint32_t colour);
// The frame's markers as bars over the windowed width, with the quarter lines.
void DebugOverlay_DrawTimeBars(int32_t windowWidth);
// The renderer's end of frame: statistics, the banner's input, then the overlay's layers (before the present).
void DebugOverlay_FrameEnd();

// ---- debug-font text (codes 32 to 136 of the built-in debug font; a tab moves to the next multiple of 64) ----
// The debug font's texture record (made once by DebugOverlay_Init from built-in image 15).
struct GRTexture;
GRTexture* DebugOverlay_FontTexture();
// Draws at most maxLength characters; the drawn width.
int32_t DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                              int32_t maxLength);
int32_t DebugOverlay_DrawTextFormatted(float x, float y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int32_t DebugOverlay_DrawTextCentred(float y, int32_t width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The text four times in the outline colour one pixel off each diagonal, then in the text colour; width + 2.
int32_t DebugOverlay_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
int32_t DebugOverlay_TextWidth(const char* text, int32_t maxLength);
// The table height of "@" + 2: the line step of the overlay's views.
int32_t DebugOverlay_LineHeight();
// The banner: the band, the runner and game versions, CLOSE, and the menu's toggles when open.
void DebugOverlay_DrawBanner(int32_t windowWidth);
