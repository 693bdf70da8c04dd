// The game window on the engine side: creation and sizing, the window procedure over host events, the message pump,
// and the per-run game state that the caption built-ins show.
#pragma once

#include "Value/RValue.h"
#include "Host/Events/Events.h"
#include "Host/Window/Window.h"

#include <cstdint>
#include <string>

// Header window flags the window reads.
inline constexpr uint32_t WINDOW_FLAG_FULLSCREEN = 0x1;
inline constexpr uint32_t WINDOW_FLAG_KEEP_ASPECT = 0x10;
inline constexpr uint32_t WINDOW_FLAG_SHOW_CURSOR = 0x20;
inline constexpr uint32_t WINDOW_FLAG_RESIZABLE = 0x40;
inline constexpr uint32_t WINDOW_FLAG_BORDERLESS = 0x4000;

// Height the desktop adds above and below the client area of a framed window (two frame edges and a caption). Linux
// desktops only say once a window exists, so the fitting before creation takes this usual value.
inline constexpr int WINDOW_FRAME_HEIGHT = 2 * 4 + 23;
// Frames between a size change and the graphics back end's resize.
inline constexpr int WINDOW_RESIZE_DELAY = 10;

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

// The client size a game of width x height gets on a screen (Window_Create steps 2 and 3): too wide a game takes the
// screen width, too tall a game the screen height less the frame; with WINDOW_FLAG_KEEP_ASPECT the other side is
// scaled along.
struct WindowSize
{
    int width = 0;
    int height = 0;
};
WindowSize Window_FitToScreen(int width, int height, uint32_t flags, int screenWidth, int screenHeight);
// 0 for a borderless window, else WINDOW_FRAME_HEIGHT.
int Window_FrameHeight(uint32_t flags);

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

// The display system and its event pump: "null" for headless runs, else the first that works of the default order.
// Installs the message pump into the precise sleep. False with the reason when none opens.
bool Window_OpenDisplay(bool headless, std::string& error);
// Uses a display and pump that the caller owns and keeps alive (tests, or a start-up that opened its own).
void Window_UseDisplay(Host::Video* video, Host::EventPump* pump);
// Destroys the window and forgets the display.
void Window_CloseDisplay();
Host::Video* Window_Video();
Host::EventPump* Window_Pump();
// The game window, or null (none yet, headless, or destroyed).
Host::Window* Window_Get();

// Creates the game window for a game of width x height with g_WindowSetup. On failure logs
// "Failed to create mainwindow\n" on the error console and returns false with no window. Headless: no window, true.
bool Window_Create(int width, int height);
void Window_BringToFront();
// Destroys the window: it is gone and a quit is posted.
void Window_Destroy();
// The window procedure for one host event.
void Window_Proc(const Host::Event& event);
// Hands every waiting event to Window_Proc (installed as g_pfnProcessMessages).
void Window_ProcessMessages();

// The quit message: posted by closing, by the end of the game after an error, and by the system.
void Window_PostQuit();
bool Window_QuitPosted();
void Window_ClearQuit();

// Size limits for interactive sizing, client sizes (0: none).
void Window_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
// The cursor shown over the client area while the show-cursor option is on.
void Window_SetCursor(Host::SystemCursor cursor);
// Counts a pending resize down by one frame; true (with the size) on the frame the graphics back end should resize.
bool Window_ResizeTick(int* width, int* height);

// Room-change codes (the room-change request is g_RunState.newRoom).
inline constexpr int32_t ROOM_CHANGE_NONE = -1;
inline constexpr int32_t ROOM_CHANGE_END_GAME = -100;
inline constexpr int32_t ROOM_CHANGE_RESTART = -200;
inline constexpr int32_t ROOM_CHANGE_LOAD = -300;
inline constexpr int32_t ROOM_CHANGE_END_NOW = -400;

// Per-run game state, set by Runner_InitRunState at every start of the game.
struct RunState
{
    RValue captionScore, captionLives, captionHealth; // strings, or undefined for none
    double score = 0, lives = -1, health = 100;
    bool showScore = true, showLives = false, showHealth = false;
    bool running = false, quit = false, debuggerWait = false;
    int32_t newRoom = ROOM_CHANGE_NONE; // the room-change request
    bool drawEvents = true;
    int32_t viewCurrent = 0;
    int32_t cursorSprite = -1;
    int32_t gameId = 0;
    uint32_t applicationSurface = 0xfeeedead; // none
    int32_t applicationSurfaceWidth = -1, applicationSurfaceHeight = -1;
    bool applicationSurfaceDrawEnable = true;
    int32_t pendingSurfaceWidth = -1, pendingSurfaceHeight = -1;

    bool RoomChangePending() const { return newRoom != ROOM_CHANGE_NONE; }
};
extern RunState g_RunState;

// Creates the caption texts and sets the run state's start values. The score and lives captions are then set back
// to none, so only the health caption keeps its text ("Health: ").
void Runner_InitRunState();
