/*
 * Keeps the display, the pump and the procedure as plain pointers it does not delete, and the game
 * window as an owned one, for other code to reach through free functions. Window_ProcessMessages
 * drains the pump into the procedure and then turns an ending signal into a Quit event. The size
 * limits and the cursor go into g_WindowState first, so they are remembered even while there is no
 * window.
 */
#include "Base/WindowAccess.h"

#include "Base/WindowState.h"
#include "Host/Process/Process.h"
#include "Platform/Console.h"

#include <cstring>

namespace
{

Host::Video* g_video = nullptr;
Host::EventPump* g_pump = nullptr;
WindowProcedure g_procedure = nullptr;
std::unique_ptr<Host::Window> g_window;

} // namespace

void Window_SetDisplay(Host::Video* video, Host::EventPump* pump, WindowProcedure procedure)
{
    g_video = video;
    g_pump = pump;
    g_procedure = procedure;
}

Host::Video* Window_Video()
{
    return g_video;
}

Host::EventPump* Window_Pump()
{
    return g_pump;
}

WindowProcedure Window_Procedure()
{
    return g_procedure;
}

void Window_Adopt(std::unique_ptr<Host::Window> window)
{
    // The window held before is destroyed by this assignment, so pointers got earlier from
    // Window_Get dangle.
    g_window = std::move(window);
}

Host::Window* Window_Get()
{
    return g_window.get();
}

void Window_ProcessMessages()
{
    // Returning here leaves an ending signal untaken, as there would be no procedure to hand it
    // to.
    if (!g_pump || !g_procedure) return;
    Host::Event e;
    while (g_pump->Poll(e))
        g_procedure(e);
    // The terminal closed or the output's reader went: the game ends as it does when the system asks it to quit.
    if (const int signal = Host::TakeEndingSignal())
    {
        g_DebugConsole->Output("Signal %d: the game ends as when it is asked to quit\n", signal);
        // The event still holds what the last poll left in it, or nothing defined, so it is
        // cleared before it becomes a Quit.
        std::memset(&e, 0, sizeof e);
        e.kind = Host::EventKind::Quit;
        g_procedure(e);
    }
}

void Window_BringToFront()
{
    if (!g_window) return;
    g_window->Show();
    g_window->Raise();
}

void Window_PostQuit()
{
    g_WindowState.quitPosted = true;
}

bool Window_QuitPosted()
{
    return g_WindowState.quitPosted;
}

void Window_ClearQuit()
{
    g_WindowState.quitPosted = false;
}

void Window_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    g_WindowState.minWidth = minWidth;
    g_WindowState.minHeight = minHeight;
    g_WindowState.maxWidth = maxWidth;
    g_WindowState.maxHeight = maxHeight;
    if (!g_window) return;
    g_window->SetMinimumSize(minWidth, minHeight);
    g_window->SetMaximumSize(maxWidth, maxHeight);
}

void Window_SetCursor(Host::SystemCursor cursor)
{
    g_WindowState.cursor = cursor;
    Window_ApplyCursor();
}

void Window_ApplyCursor()
{
    if (!g_window) return;
    bool show = (g_WindowSetup.flags & WINDOW_FLAG_SHOW_CURSOR) && g_WindowSetup.showCursorOption;
    // While hidden, the chosen shape stays in the state only; a later call that shows the cursor
    // sets it.
    if (show) g_window->SetCursor(g_WindowState.cursor);
    g_window->SetCursorVisible(show);
}
