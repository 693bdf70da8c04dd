// What the game window is set up with and the state its procedure keeps, and the touch pointer table.
#pragma once

#include "Host/Window/Window.h"

#include <cstdint>
#include <string>

// Header window flags the window reads.
inline constexpr uint32_t WINDOW_FLAG_FULLSCREEN = 0x1;
inline constexpr uint32_t WINDOW_FLAG_KEEP_ASPECT = 0x10;
inline constexpr uint32_t WINDOW_FLAG_SHOW_CURSOR = 0x20;
inline constexpr uint32_t WINDOW_FLAG_RESIZABLE = 0x40;
inline constexpr uint32_t WINDOW_FLAG_BORDERLESS = 0x4000;

// What the start-up gives the window before Window_Create (from the header, the game options and the command line).
struct WindowSetup
{
    uint32_t flags = 0;                // header window flags
    std::string displayName;           // the caption; empty: "Made with Plinthwork"
    bool showCursorOption = true;      // game option
    bool allowFullscreenSwitch = true; // game option: Alt+Enter toggles full screen
    bool gpuContext = false;           // the window carries the graphics device's context
    bool headless = false;             // no window at all
    bool noDirectInput = false;        // "-nodirectinput"
};
extern WindowSetup g_WindowSetup;

// Window state kept by the procedure.
struct WindowState
{
    int clientWidth = 0, clientHeight = 0; // at creation
    int outerWidth = 0, outerHeight = 0;
    int headerWidth = 0, headerHeight = 0;                        // also the size to return to from full screen
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0; // client limits, 0: none
    bool focus = false;
    int captureCount = 0;
    bool sizing = false;
    bool resizePending = false;
    int pendingWidth = 0, pendingHeight = 0;
    int resizeCountdown = 0;
    bool gone = false; // the window was destroyed
    bool quitPosted = false;
    int mouseX = 0, mouseY = 0;
    Host::SystemCursor cursor = Host::SystemCursor::Arrow;
};
extern WindowState g_WindowState;

// The touch pointer table: 128 records of 20 bytes, copied whole into the input layer's frame copy every frame.
struct PointerRecord
{
    uint32_t state; // 0 free; POINTER_STATE_DOWN or POINTER_STATE_MOVED (the top bit marks a record in use)
    int32_t x, y;   // client coordinates
    int32_t unused;
    int32_t id;
};
inline constexpr uint32_t POINTER_STATE_DOWN = 0x80000003;
inline constexpr uint32_t POINTER_STATE_MOVED = 0x80000002;
inline constexpr int POINTER_TABLE_SIZE = 128;
static_assert(sizeof(PointerRecord) * POINTER_TABLE_SIZE == 2560, "the pointer table is copied as 2,560 bytes");
extern PointerRecord g_PointerTable[POINTER_TABLE_SIZE];
