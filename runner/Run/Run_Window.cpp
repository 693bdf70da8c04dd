// The game window: creation over the host display, the procedure that turns host events into input and window state.
#include "Run/Run_Window.h"

#include "Base/FrameState.h"
#include "Function/Function_Quorvant.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Install.h"
#include "Host/Events/Keys.h"
#include "Host/Threads/Threads.h"
#include "Input/Gamepad.h"
#include "Input/IO_Input.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_StepPhases.h"
#include "Platform/Console.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::unique_ptr<Host::Video> g_ownedVideo;
std::unique_ptr<Host::EventPump> g_ownedPump;

void ScheduleResize(int width, int height)
{
    g_WindowState.resizePending = true;
    g_WindowState.pendingWidth = width;
    g_WindowState.pendingHeight = height;
    g_WindowState.resizeCountdown = WINDOW_RESIZE_DELAY;
}

// The window system went away under the game (the X server ended): nothing can be shown any more, so the game ends
// as a quit ends it, its rooms' end saving the game, with no further call to the window's graphics context, and the
// process ends at once with the game's exit code (the display library would end it otherwise, and the engine's
// shutdown would release the window and the device through the lost display).
[[noreturn]] void OnWindowSystemLost()
{
    std::string thread = Thread_IsMainThread() ? "the game's thread" : Host::CurrentThreadName();
    if (thread.empty()) thread = "another thread";
    g_ErrorConsole->Output("The window system went away: the game is saved and ends (on %s).\n", thread.c_str());
    Graphics_AbandonDevice();
    Run_EndGame();
    g_ErrorConsole->Output("###game_end###%d\n", Game_EndExitCode());
    std::fflush(nullptr);
    std::_Exit(Game_EndExitCode());
}

void OnClose()
{
    g_ErrorConsole->Output("###game_end###254\n");
    Window_PostQuit();
}

void OnFocus(bool gained)
{
    // Activation of the application: the keys and mouse buttons held so far belong to whatever had the focus.
    IO_ClearKeys();
    IO_ClearMouseDevice(0);
    g_WindowState.focus = gained;
    bool fullscreen = Window_Get() && Window_Get()->IsFullscreen();
    if (gained)
    {
        if (fullscreen) Window_Get()->Restore();
        if (g_Graphics.fullscreenRequested && !g_Graphics.fullscreenAchieved)
        {
            g_MainConsole->Output("Trying to reset display as we're not in fullscreen\n");
            Display_RetryFullscreen(WINDOW_RESIZE_DELAY);
        }
    }
    else
    {
        Platform_RequestPause(); // the activation went to another program
        if (fullscreen) Window_Get()->Minimise();
    }
}

void OnResized(int width, int height)
{
    if (g_WindowState.sizing) return;
    if (Window_Get() && Window_Get()->IsFullscreen()) return;
    // A desktop sends sizes while the user drags and no end-of-sizing notice, so every size restarts the countdown:
    // the graphics back end resizes once, to the last size.
    if (width <= 0 || height <= 0)
        ScheduleResize(-1, -1);
    else
        ScheduleResize(width, height);
    Display_ScheduleReset(WINDOW_RESIZE_DELAY);
}

void OnMouseButton(const Host::MouseEvent& m, bool down)
{
    if (m.button < 1 || m.button > 5) return;
    if (down)
    {
        if (g_WindowState.captureCount++ == 0 && Window_Get()) Window_Get()->SetMouseCapture(true);
        IO_OnMouseDown(m.button, m.x, m.y);
    }
    else
    {
        if (g_WindowState.captureCount > 0 && --g_WindowState.captureCount == 0 && Window_Get())
            Window_Get()->SetMouseCapture(false);
        IO_OnMouseUp(m.button, m.x, m.y);
    }
}

// The display's change to or from full screen (it applies at the start of a coming frame).
void ToggleFullscreen()
{
    Display_RequestFullscreen(!g_Graphics.fullscreenRequested);
}

bool Sided(const Host::KeyEvent& k)
{
    return k.sidedKey && k.key != Host::Keys::VK_SHIFT;
}

void OnKey(const Host::KeyEvent& k, bool down)
{
    const bool alt = k.modifiers & Host::kModAlt;
    if (down)
    {
        // Alt+F4 is the desktop's close, not a key for the game.
        if (k.key == Host::Keys::VK_F1 + 3 && alt)
        {
            OnClose();
            return;
        }
        if (k.key == Host::Keys::VK_RETURN && alt && !k.repeat && g_WindowSetup.allowFullscreenSwitch)
            ToggleFullscreen();
        if (k.key) IO_OnKeyDown(k.key, k.repeat);
        // The sided code follows the unsided one, so keyboard checks of the left and right keys see them. Left and
        // right Shift are read from the keyboard when the step merges its input.
        if (Sided(k)) IO_OnKeyDown(k.sidedKey, k.repeat);
    }
    else
    {
        if (k.key) IO_OnKeyUp(k.key);
        if (Sided(k)) IO_OnKeyUp(k.sidedKey);
    }
}

// Typed text arrives as UTF-8; the keyboard string takes it one code point at a time.
void OnText(const char* utf8)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + sizeof(Host::TextEvent::utf8);
    while (p < end && *p)
    {
        uint32_t c = *p++;
        int more = 0;
        if (c >= 0xF0)
        {
            c &= 0x07;
            more = 3;
        }
        else if (c >= 0xE0)
        {
            c &= 0x0F;
            more = 2;
        }
        else if (c >= 0xC0)
        {
            c &= 0x1F;
            more = 1;
        }
        else if (c >= 0x80)
            continue; // a stray continuation byte
        bool ok = true;
        for (int i = 0; i < more; ++i)
        {
            if (p >= end || (*p & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (ok) IO_OnChar(c);
    }
}

int FindPointer(int32_t id)
{
    for (int i = 0; i < POINTER_TABLE_SIZE; ++i)
        if ((g_PointerTable[i].state & 0x80000000u) && g_PointerTable[i].id == id) return i;
    return -1;
}

void OnPointer(const Host::Event& e)
{
    const Host::PointerEvent& p = e.pointer;
    int32_t id = static_cast<int32_t>(p.id);
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    int slot = -1;
    if (e.kind == Host::EventKind::PointerDown)
    {
        for (int i = 0; i < POINTER_TABLE_SIZE && slot < 0; ++i)
            if (!(g_PointerTable[i].state & 0x80000000u)) slot = i;
        if (slot < 0) return;
        g_PointerTable[slot] = PointerRecord{POINTER_STATE_DOWN, x, y, 0, id};
    }
    else
    {
        slot = FindPointer(id);
        if (slot < 0) return;
        g_PointerTable[slot].x = x;
        g_PointerTable[slot].y = y;
        if (e.kind == Host::EventKind::PointerMove)
            g_PointerTable[slot].state = POINTER_STATE_MOVED;
        else
        {
            g_PointerTable[slot].id = 0;
            g_PointerTable[slot].state = 0;
        }
    }
    if (slot < IO_DEVICE_COUNT) IO_OnPointerDevice(slot, x, y, e.kind != Host::EventKind::PointerUp);
}

} // namespace

int Window_FrameHeight(uint32_t flags)
{
    return (flags & WINDOW_FLAG_BORDERLESS) ? 0 : WINDOW_FRAME_HEIGHT;
}

WindowSize Window_FitToScreen(int width, int height, uint32_t flags, int screenWidth, int screenHeight)
{
    bool keepAspect = flags & WINDOW_FLAG_KEEP_ASPECT;
    if (screenWidth > 0 && screenWidth < width)
    {
        if (keepAspect) height = static_cast<int>(static_cast<int64_t>(height) * screenWidth / width);
        width = screenWidth;
    }
    int room = screenHeight - Window_FrameHeight(flags);
    if (screenHeight > 0 && room > 0 && room < height)
    {
        if (keepAspect) width = static_cast<int>(static_cast<int64_t>(width) * room / height);
        height = room;
    }
    return WindowSize{width, height};
}

bool Window_OpenDisplay(bool headless, std::string& error)
{
    Window_CloseDisplay();
    std::vector<Host::BackendFailure> failures;
    static constexpr std::string_view kNullOnly[] = {"null"};
    std::span<const std::string_view> order =
        headless ? std::span<const std::string_view>(kNullOnly) : Host::DefaultVideoOrder();
    g_ownedVideo = Host::OpenVideo(order, failures);
    if (!g_ownedVideo)
    {
        error = failures.empty() ? "no display system" : failures.back().name + ": " + failures.back().reason;
        return false;
    }
    Host::SetWindowSystemLostHandler(headless ? nullptr : &OnWindowSystemLost);
    g_ownedPump = Host::OpenEventPump(*g_ownedVideo);
    Window_SetDisplay(g_ownedVideo.get(), g_ownedPump.get(), &Window_Proc);
    g_pfnProcessMessages = &Window_ProcessMessages;
    return true;
}

void Window_UseDisplay(Host::Video* video, Host::EventPump* pump)
{
    Window_CloseDisplay();
    Window_SetDisplay(video, pump, &Window_Proc);
    g_pfnProcessMessages = &Window_ProcessMessages;
}

void Window_CloseDisplay()
{
    Window_Adopt(nullptr);
    Window_SetDisplay(nullptr, nullptr, nullptr);
    g_ownedPump.reset();
    g_ownedVideo.reset();
    if (g_pfnProcessMessages == &Window_ProcessMessages) g_pfnProcessMessages = nullptr;
    g_WindowState = WindowState();
    for (PointerRecord& r : g_PointerTable)
        r = PointerRecord{};
}

bool Window_Create(int width, int height)
{
    const uint32_t flags = g_WindowSetup.flags;
    Gamepad_CreatePool();
    g_WindowState.headerWidth = width;
    g_WindowState.headerHeight = height;
    if (g_WindowSetup.headless)
    {
        Gamepad_Init(true, g_WindowSetup.noDirectInput);
        return true;
    }
    if (!Window_Video())
    {
        g_ErrorConsole->Output("Failed to create mainwindow\n");
        return false;
    }

    Host::Rect screen = Window_Video()->Display(0).bounds;
    WindowSize size = Window_FitToScreen(width, height, flags, screen.width, screen.height);

    Host::WindowDesc desc;
    desc.width = size.width;
    desc.height = size.height;
    desc.borderless = flags & WINDOW_FLAG_BORDERLESS;
    desc.resizable = !desc.borderless && (flags & WINDOW_FLAG_RESIZABLE);
    desc.fullscreen = flags & WINDOW_FLAG_FULLSCREEN;
    desc.gpuContext = g_WindowSetup.gpuContext;
    // A window for the graphics device stays unseen until the first frame is presented: the device's start-up
    // check of its back buffer swaps test colours through it.
    desc.hidden = desc.gpuContext;
    g_DebugConsole->Output("AdjustWindowRectEx\n");
    g_DebugConsole->Output("RegisterClassEx\n");
    g_DebugConsole->Output("CreateWindowEx\n");

    std::string error;
    Window_Adopt(Window_Video()->OpenWindow(desc, error));
    Host::Window* const window = Window_Get();
    if (!window)
    {
        g_ErrorConsole->Output("Failed to create mainwindow\n");
        return false;
    }
    g_WindowState.gone = false;
    g_WindowState.clientWidth = size.width;
    g_WindowState.clientHeight = size.height;
    Host::FrameBorders b = window->Borders();
    g_WindowState.outerWidth = size.width + b.left + b.right;
    g_WindowState.outerHeight = size.height + b.top + b.bottom;
    g_WindowState.focus = window->HasFocus();

    window->SetTitle(g_WindowSetup.displayName.empty() ? "Made with Plinthwork" : g_WindowSetup.displayName);
    g_WindowState.cursor = Host::SystemCursor::Arrow;
    Window_ApplyCursor();
    Gamepad_Init(false, g_WindowSetup.noDirectInput);
    return true;
}

void Window_Destroy()
{
    if (!Window_Get()) return;
    Window_Adopt(nullptr);
    g_WindowState.gone = true;
    Window_PostQuit();
}

void Window_Proc(const Host::Event& e)
{
    using K = Host::EventKind;
    switch (e.kind)
    {
    case K::CloseRequested:
        OnClose();
        break;
    case K::Quit:
        Window_PostQuit();
        break;
    case K::FocusGained:
        OnFocus(true);
        break;
    case K::FocusLost:
        OnFocus(false);
        break;
    case K::Resized:
        OnResized(e.size.width, e.size.height);
        Run_DisplayChanged();
        break;
    case K::Moved:
    case K::Shown:
    case K::Restored:
    case K::Maximised:
    case K::DisplayChanged:
        Run_DisplayChanged();
        break;
    case K::MouseEntered:
        Window_ApplyCursor();
        break;
    case K::MouseMove:
        g_WindowState.mouseX = e.mouse.x;
        g_WindowState.mouseY = e.mouse.y;
        IO_OnMouseMove(e.mouse.x, e.mouse.y);
        break;
    case K::MouseDown:
        OnMouseButton(e.mouse, true);
        break;
    case K::MouseUp:
        OnMouseButton(e.mouse, false);
        break;
    case K::MouseWheel:
        if (e.wheel.dy > 0)
            IO_OnWheelUp();
        else if (e.wheel.dy < 0)
            IO_OnWheelDown();
        break;
    case K::KeyDown:
        OnKey(e.key, true);
        break;
    case K::KeyUp:
        OnKey(e.key, false);
        break;
    case K::TextInput:
        OnText(e.text.utf8);
        break;
    case K::PointerDown:
    case K::PointerMove:
    case K::PointerUp:
        OnPointer(e);
        break;
    case K::DevicesChanged:
        Gamepad_Rescan();
        Joystick_RefreshPresence();
        break;
    default:
        break;
    }
}

bool Window_ResizeTick(int* width, int* height)
{
    if (!g_WindowState.resizePending) return false;
    if (--g_WindowState.resizeCountdown > 0) return false;
    g_WindowState.resizePending = false;
    g_WindowState.resizeCountdown = 0;
    if (width) *width = g_WindowState.pendingWidth;
    if (height) *height = g_WindowState.pendingHeight;
    return true;
}

void Runner_InitRunState()
{
    RunState& s = g_RunState;
    s.captionScore.SetString("Score: ");
    s.captionLives.SetString("Lives: ");
    s.captionHealth.SetString("Health: ");
    // Only the health caption keeps its text; score and lives show no caption until the game sets one.
    s.captionScore.SetUndefined();
    s.captionLives.SetUndefined();
    s.running = false;
    s.quit = false;
    s.debuggerWait = false;
    s.newRoom = ROOM_CHANGE_NONE;
    s.score = 0;
    s.lives = -1;
    s.health = 100;
    s.showScore = true;
    s.showLives = false;
    s.showHealth = false;
    s.drawEvents = true;
    s.viewCurrent = 0;
    s.cursorSprite = -1;
    s.gameId = 0;
    s.applicationSurface = 0xfeeedead;
    s.applicationSurfaceWidth = -1;
    s.applicationSurfaceHeight = -1;
    s.applicationSurfaceDrawEnable = true;
    s.pendingSurfaceWidth = -1;
    s.pendingSurfaceHeight = -1;
}
