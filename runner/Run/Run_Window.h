// The game window on the engine side: creation and sizing, the window procedure over host events, the message pump,
// and the per-run game state that the caption built-ins show.
#pragma once

#include "Base/WindowAccess.h"
#include "Base/WindowState.h"
#include "Variable/Variable_RunState.h"
#include "Host/Events/Events.h"
#include "Host/Window/Window.h"

#include <cstdint>
#include <string>

// Height the desktop adds above and below the client area of a framed window (two frame edges and a caption). Linux
// desktops only say once a window exists, so the fitting before creation takes this usual value.
inline constexpr int WINDOW_FRAME_HEIGHT = 2 * 4 + 23;
// Frames between a size change and the graphics back end's resize.
inline constexpr int WINDOW_RESIZE_DELAY = 10;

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

// The display system and its event pump: "null" for headless runs, else the first that works of the default order.
// Installs the message pump into the precise sleep. False with the reason when none opens.
bool Window_OpenDisplay(bool headless, std::string& error);
// Uses a display and pump that the caller owns and keeps alive (tests, or a start-up that opened its own).
void Window_UseDisplay(Host::Video* video, Host::EventPump* pump);
// Destroys the window and forgets the display.
void Window_CloseDisplay();

// Creates the game window for a game of width x height with g_WindowSetup. On failure logs
// "Failed to create mainwindow\n" on the error console and returns false with no window. Headless: no window, true.
bool Window_Create(int width, int height);
// Destroys the window: it is gone and a quit is posted.
void Window_Destroy();
// The window procedure for one host event.
void Window_Proc(const Host::Event& event);

// Counts a pending resize down by one frame; true (with the size) on the frame the graphics back end should resize.
bool Window_ResizeTick(int* width, int* height);

// Creates the caption texts and sets the run state's start values. The score and lives captions are then set back
// to none, so only the health caption keeps its text ("Health: ").
void Runner_InitRunState();
