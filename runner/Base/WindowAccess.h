// The display, its event pump and the game window as every area reaches them. The main loop's window code
// (Run/Run_Window.h) opens the display, creates the window and hands both here with its window procedure; the areas
// below it read them, pump the messages and post the quit through this.
#pragma once

#include "Host/Events/Events.h"
#include "Host/Window/Window.h"

#include <memory>

// The window procedure: the window code's handling of one host event.
using WindowProcedure = void (*)(const Host::Event& event);

// The display and its pump in use (null: none), and the procedure every pumped event goes to.
void Window_SetDisplay(Host::Video* video, Host::EventPump* pump, WindowProcedure procedure);
Host::Video* Window_Video();
Host::EventPump* Window_Pump();
WindowProcedure Window_Procedure();
// Takes the game window over (null destroys the one there was).
void Window_Adopt(std::unique_ptr<Host::Window> window);
// The game window, or null (none yet, headless, or destroyed).
Host::Window* Window_Get();

// Hands every waiting event to the window procedure (installed as g_pfnProcessMessages).
void Window_ProcessMessages();
void Window_BringToFront();

// The quit message: posted by closing, by the end of the game after an error, and by the system.
void Window_PostQuit();
bool Window_QuitPosted();
void Window_ClearQuit();

// Size limits for interactive sizing, client sizes (0: none).
void Window_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
// The cursor shown over the client area while the show-cursor option is on.
void Window_SetCursor(Host::SystemCursor cursor);
// Shows the state's cursor when the header flag and the game option allow it, else hides it.
void Window_ApplyCursor();
