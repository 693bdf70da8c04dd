// Window size and full-screen changes with their countdown, the graphics size, and the display queries.
#include "Graphics/Graphics_Display.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Window/Window.h"
#include "Platform/Console.h"
#include "Base/FrameState.h"
#include "Base/WindowAccess.h"
#include "Base/WindowState.h"

#include <algorithm>

// Carries out window size and full-screen changes between frames, after a countdown. The request
// functions record the wanted state in g_DisplayChange and g_Graphics and start the count;
// Display_FrameTick lowers it by one each call and runs GR_D3D_ResetDisplay when it stands at 1.
// While the count runs, GR_D3D_KeepWindowSize already brings the window and the graphics size to
// the pending size. GR_D3D_ApplyWindowChange then settles full screen, swap chain and screen
// texture in one go.
DisplayChange g_DisplayChange;

namespace
{

int32_t& Countdown()
{
    return g_DisplayState.changeCountdown;
}

} // namespace

int32_t g_DisplayCountdown()
{
    return Countdown();
}

void Display_RememberWindowedSize(int32_t width, int32_t height)
{
    g_DisplayChange.returnWidth = width;
    g_DisplayChange.returnHeight = height;
}

void Display_MonitorSize(int32_t& width, int32_t& height)
{
    Host::Window* window = Window_Get();
    Host::Video* video = Window_Video();
    if (video)
    {
        Host::DisplayInfo d = video->Display(window ? window->DisplayIndex() : 0);
        // A display with empty bounds counts as unknown, and the last known display size is used
        // instead.
        if (d.bounds.width > 0 && d.bounds.height > 0)
        {
            width = d.bounds.width;
            height = d.bounds.height;
            return;
        }
    }
    width = g_Graphics.displayWidth;
    height = g_Graphics.displayHeight;
}

void Display_ClearPendingSize()
{
    g_DisplayChange.pendingWidth = g_DisplayChange.pendingHeight = -1;
}

void Display_ShowWindow()
{
    if (Host::Window* window = Window_Get()) window->Show();
}

void Display_RequestFullscreen(bool on)
{
    GraphicsGlobals& g = g_Graphics;
    if (on == g.fullscreenRequested) return;
    // Taken while windowWidth and windowHeight still hold the windowed size; the change replaces
    // them with the monitor's.
    if (on) Display_RememberWindowedSize(g.windowWidth, g.windowHeight);
    g.fullscreenRequested = on;
    // Nine ticks bring 10 down to 1, and the tenth makes the change.
    Countdown() = 10;
}

void Display_RequestWindowSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return;
    // Recorded before the early returns, so a size asked for in full screen waits for the next
    // change without starting one.
    g_DisplayChange.pendingWidth = width;
    g_DisplayChange.pendingHeight = height;
    if (width == g_Graphics.windowWidth && height == g_Graphics.windowHeight) return;
    if (g_Graphics.fullscreenRequested) return;
    // A count of 1 is left alone because the change is due at the next tick, and a count above 10
    // is not shortened: 4 goes back to 10, while 30 stays 30.
    if (Countdown() != 1 && Countdown() <= 10) Countdown() = 10;
}

void Display_RetryFullscreen(int32_t frames)
{
    Countdown() = frames;
}

void Display_ScheduleReset(int32_t frames)
{
    // A change another request started goes first; the window's own sizes restart the count, so that a drag
    // resizes once, to its last size.
    if (g_Graphics.fullscreenRequested || (Countdown() > 0 && !g_DisplayChange.resizedByWindow)) return;
    const WindowState& w = g_WindowState;
    g_DisplayChange.resizedByWindow = true;
    // An empty window gives -1, which GR_D3D_KeepWindowSize and GR_D3D_ApplyWindowChange read as
    // no pending size.
    bool empty = w.pendingWidth <= 0 || w.pendingHeight <= 0;
    g_DisplayChange.pendingWidth = empty ? -1 : w.pendingWidth;
    g_DisplayChange.pendingHeight = empty ? -1 : w.pendingHeight;
    Countdown() = frames;
}

void Display_Reset(int32_t antialias, bool vsync)
{
    GR_D3D_SetAntialias(antialias);
    GR_D3D_SetVsync(vsync);
    // No waiting: the next tick makes the change, and GR_D3D_Present holds back the picture until
    // then.
    Countdown() = 1;
}

void Display_FrameTick()
{
    int32_t& countdown = Countdown();
    if (countdown > 1)
    {
        GR_D3D_KeepWindowSize();
        --countdown;
    }
    else if (countdown == 1)
    {
        GR_D3D_ResetDisplay();
        // Written after the change, so a count set while it ran does not start another one.
        countdown = 0;
    }
}

void GR_D3D_KeepWindowSize()
{
    GraphicsGlobals& g = g_Graphics;
    DisplayChange& c = g_DisplayChange;
    Host::Window* window = Window_Get();
    if (g.fullscreenRequested || g.fullscreenAchieved || c.pendingWidth < 0 || !window) return;
    // A window resized from outside already has this size, so only the graphics size follows it.
    // Otherwise the window is set as well.
    if (c.resizedByWindow)
        GR_SetSize(c.pendingWidth, c.pendingHeight);
    else
    {
        window->SetClientSize(c.pendingWidth, c.pendingHeight);
        GR_SetSize(c.pendingWidth, c.pendingHeight);
    }
}

void GR_SetSize(int32_t width, int32_t height)
{
    GraphicsGlobals& g = g_Graphics;
    // Each side is limited by itself: 2000 x 900 under a limit of 1920 x 1080 becomes 1920 x 900.
    width = std::min(width, g.screenLimitWidth);
    height = std::min(height, g.screenLimitHeight);
    if (width == g.graphicsWidth && height == g.graphicsHeight) return;
    g.graphicsWidth = width;
    g.graphicsHeight = height;
    if (!g.device) return;
    // Vertices queued for the old size are drawn before the viewport changes.
    VertexBuilder_Flush();
    GR_D3D_SetViewport(0, 0, width, height);
    GR_SetDefaultView(0, 0, float(width), float(height), 0);
}

bool GR_D3D_ResetDisplay()
{
    Surface_FreeAll();
    GR_D3D_ApplyWindowChange();
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    if (g_Graphics.newerDataFormat)
        RenderStateManager::ApplyAllStates();
    else
        GR_D3D_ResetStates();
    return true;
}

void GR_D3D_ApplyWindowChange()
{
    GraphicsGlobals& g = g_Graphics;
    DisplayChange& c = g_DisplayChange;
    Host::Window* window = Window_Get();
    g_DisplayState.fellBackToSleep = false;
    bool F = g.fullscreenRequested, A = g.fullscreenAchieved;
    bool wasFullscreen, staysFullscreen;
    // A remembered windowed size marks a return from full screen. It is used once and then
    // cleared, and a pending size takes precedence over it.
    if (!F && c.returnWidth > 0)
    {
        if (c.pendingWidth < 0) c.pendingWidth = c.returnWidth, c.pendingHeight = c.returnHeight;
        c.returnWidth = c.returnHeight = -1;
        wasFullscreen = true;
        staysFullscreen = false;
    }
    else
    {
        wasFullscreen = A;
        staysFullscreen = F && A;
    }
    bool pending = c.pendingWidth > 0 && c.pendingHeight > 0;
    int32_t targetW = pending && !staysFullscreen ? c.pendingWidth : g.windowWidth;
    int32_t targetH = pending && !staysFullscreen ? c.pendingHeight : g.windowHeight;
    // With no new size to give, or when staying in full screen, the window counts as already
    // resized, which skips the resizing and centring below.
    if ((targetW == g.windowWidth && targetH == g.windowHeight) || staysFullscreen) c.resizedByWindow = true;
    if (!F)
    {
        if (wasFullscreen && window) window->SetFullscreen(false);
        g_SharedBlock.fullscreenActive = 0;
        // Without a pending size the last windowed size is used again.
        int32_t w = pending ? c.pendingWidth : c.windowedWidth, h = pending ? c.pendingHeight : c.windowedHeight;
        if (pending) c.windowedWidth = w, c.windowedHeight = h;
        // The limits only grow here, so that GR_SetSize below does not cut a window larger than
        // the old limit.
        g.screenLimitWidth = std::max(g.screenLimitWidth, w);
        g.screenLimitHeight = std::max(g.screenLimitHeight, h);
        g.windowWidth = w, g.windowHeight = h;
        if (!c.resizedByWindow && window)
        {
            g_DebugConsole->Output("Resizing window...");
            window->SetClientSize(w, h);
            window->Centre();
        }
        GR_D3D_ResizeSwapChain(g.windowWidth, g.windowHeight, g.flags);
        g.fullscreenAchieved = false;
    }
    else
    {
        if (!staysFullscreen)
        {
            g_SharedBlock.fullscreenActive = 1;
            int32_t mw, mh;
            Display_MonitorSize(mw, mh);
            g.windowWidth = g.screenLimitWidth = g.displayWidth = mw;
            g.windowHeight = g.screenLimitHeight = g.displayHeight = mh;
            // A size asked for on the way into full screen is kept as the windowed size for later.
            if (pending) c.windowedWidth = c.pendingWidth, c.windowedHeight = c.pendingHeight;
            if (!c.resizedByWindow) g_DebugConsole->Output("Resizing fullscreen window...");
        }
        g.fullscreenAchieved = window ? window->SetFullscreen(true) : true;
        if (window)
        {
            // The pixel size the window really got replaces the monitor size assumed above, unless
            // it is empty.
            Host::Size s = window->PixelSize();
            if (s.width > 0 && s.height > 0) g.windowWidth = s.width, g.windowHeight = s.height;
        }
        GR_D3D_ResizeSwapChain(g.windowWidth, g.windowHeight, g.flags);
    }
    c.resizedByWindow = false;
    GR_RecreateScreenTexture();
    GR_SetSize(g.windowWidth, g.windowHeight);
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    if (!staysFullscreen) Display_ClearPendingSize();
}

void GR_D3D_SetAntialias(int32_t level)
{
    // An unsupported level turns antialiasing off: with 14 supported (2, 4 and 8), a request for 8
    // stays 8 and 16 becomes 0.
    g_Graphics.aaRequested = level != 0 && (level & g_Graphics.aaSupported) ? level : 0;
}

void GR_D3D_SetVsync(bool on)
{
    g_Graphics.vsync = on;
    g_DisplayState.vsync = on;
}

int32_t GR_D3D_GetCursorX()
{
    Host::Window* window = Window_Get();
    // Turns a position inside the window into a screen position: a window at 100 with the mouse at
    // 20 gives 120. GR_D3D_SetCursorPos does the reverse.
    return window ? window->Position().x + window->MousePosition().x : 0;
}

int32_t GR_D3D_GetCursorY()
{
    Host::Window* window = Window_Get();
    return window ? window->Position().y + window->MousePosition().y : 0;
}

void GR_D3D_SetCursorPos(int32_t x, int32_t y)
{
    Host::Window* window = Window_Get();
    // Without focus the cursor belongs to another program and is not moved.
    if (!window || !g_SharedBlock.focus) return;
    window->WarpMouse(x - window->Position().x, y - window->Position().y);
}

void Display_SetTimingMethod(int32_t method)
{
    // Other values are ignored and the current method stays.
    if (method == 0 || method == 1)
    {
        g_DisplayChange.sleepTiming = method == 0;
        g_DisplayState.timingMethod = method;
    }
}

int32_t Display_GetTimingMethod()
{
    return g_DisplayChange.sleepTiming ? 0 : 1;
}
