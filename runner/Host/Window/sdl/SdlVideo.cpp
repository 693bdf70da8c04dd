// The SDL2 display system: window creation and control, monitor queries, clipboard and cursors.
#include "Host/Window/sdl/SdlVideo.h"

#include "Host/Gpu/ThreadedGpu.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <dlfcn.h>

// The X client library SDL's X11 driver loads: only its handler of a lost connection is set here.
struct _XDisplay;

namespace Host
{
namespace
{

// The X client library's release of a display locked for the calling thread.
void (*g_unlockXDisplay)(_XDisplay*) = nullptr;

// A connection to the X server was lost (the server ended, or the connection broke). The library ends the process
// itself once this returns. It calls this with the display locked for this thread: a device's thread, which stays
// here for good, lets the display go, so that the game's thread can still call into the library (each call on the
// lost connection fails at once) while it ends the game.
int XConnectionLost(_XDisplay* display)
{
    if (ThreadedGpu::OnDevicesThread() && g_unlockXDisplay) g_unlockXDisplay(display);
    WindowSystemLostOnThisThread();
    return 0;
}

// Takes the X client library's lost-connection handler (for every connection of the process: SDL's, the graphics
// context's) when SDL's video runs on X. The library is the one SDL loaded; nothing is loaded here.
void WatchXConnection(const char* driver)
{
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    using Handler = int (*)(_XDisplay*);
    using SetHandler = Handler (*)(Handler);
    g_unlockXDisplay = reinterpret_cast<void (*)(_XDisplay*)>(::dlsym(library, "XUnlockDisplay"));
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(library, "XSetIOErrorHandler"))) set(&XConnectionLost);
    ::dlclose(library);
}

SDL_SystemCursor SdlCursorFor(SystemCursor c);

// What SDL offers as a maximum size when the engine asks for "no limit".
constexpr int kNoMaximum = 65535;

class SdlWindow final : public Window
{
  public:
    SdlWindow(SdlVideo& video, SDL_Window* w, Size windowed) : m_video(video), m_window(w), m_windowedSize(windowed) {}
    ~SdlWindow() override
    {
        SDL_CaptureMouse(SDL_FALSE);
        SDL_DestroyWindow(m_window);
    }

    SDL_Window* Handle() const { return m_window; }

    uint32_t Id() const override { return SDL_GetWindowID(m_window); }
    void SetTitle(std::string_view utf8) override { SDL_SetWindowTitle(m_window, std::string(utf8).c_str()); }
    std::string Title() const override { return SDL_GetWindowTitle(m_window); }

    Size ClientSize() const override
    {
        Size s;
        SDL_GetWindowSize(m_window, &s.width, &s.height);
        return s;
    }
    Size PixelSize() const override
    {
        Size s;
        SDL_GetWindowSizeInPixels(m_window, &s.width, &s.height);
        return s;
    }
    void SetClientSize(int width, int height) override
    {
        if (width <= 0 || height <= 0) return;
        // In full screen the new size is the one to return to; the screen keeps its size meanwhile.
        m_windowedSize = {width, height};
        if (!IsFullscreen()) SDL_SetWindowSize(m_window, width, height);
    }
    void SetMinimumSize(int width, int height) override
    {
        SDL_SetWindowMinimumSize(m_window, std::max(width, 1), std::max(height, 1));
    }
    void SetMaximumSize(int width, int height) override
    {
        SDL_SetWindowMaximumSize(m_window, width > 0 ? width : kNoMaximum, height > 0 ? height : kNoMaximum);
    }
    FrameBorders Borders() const override
    {
        FrameBorders b;
        if (SDL_GetWindowBordersSize(m_window, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
        return b;
    }

    Point Position() const override
    {
        Point p;
        SDL_GetWindowPosition(m_window, &p.x, &p.y);
        return p;
    }
    void SetPosition(int x, int y) override
    {
        SDL_SetWindowPosition(m_window, x == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : x,
                              y == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : y);
    }
    void Centre() override { SetPosition(kWindowCentred, kWindowCentred); }
    int DisplayIndex() const override { return std::max(SDL_GetWindowDisplayIndex(m_window), 0); }

    void SetResizable(bool on) override { SDL_SetWindowResizable(m_window, on ? SDL_TRUE : SDL_FALSE); }
    bool IsResizable() const override { return Flags() & SDL_WINDOW_RESIZABLE; }
    void SetBorderless(bool on) override { SDL_SetWindowBordered(m_window, on ? SDL_FALSE : SDL_TRUE); }
    bool IsBorderless() const override { return Flags() & SDL_WINDOW_BORDERLESS; }
    bool SetFullscreen(bool on) override
    {
        if (on == IsFullscreen()) return true;
        if (on) m_windowedSize = ClientSize();
        if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
        // Not every driver puts the old size back by itself.
        if (!on)
        {
            Size now = ClientSize();
            if (now.width != m_windowedSize.width || now.height != m_windowedSize.height)
                SDL_SetWindowSize(m_window, m_windowedSize.width, m_windowedSize.height);
        }
        return true;
    }
    bool IsFullscreen() const override { return Flags() & SDL_WINDOW_FULLSCREEN; }

    void Show() override { SDL_ShowWindow(m_window); }
    void Hide() override { SDL_HideWindow(m_window); }
    bool IsVisible() const override { return Flags() & SDL_WINDOW_SHOWN; }
    void Minimise() override { SDL_MinimizeWindow(m_window); }
    void Maximise() override { SDL_MaximizeWindow(m_window); }
    void Restore() override { SDL_RestoreWindow(m_window); }
    bool IsMinimised() const override { return Flags() & SDL_WINDOW_MINIMIZED; }
    bool IsMaximised() const override { return Flags() & SDL_WINDOW_MAXIMIZED; }
    void Raise() override { SDL_RaiseWindow(m_window); }
    bool HasFocus() const override { return Flags() & SDL_WINDOW_INPUT_FOCUS; }
    bool HasMouse() const override { return Flags() & SDL_WINDOW_MOUSE_FOCUS; }

    void SetCursor(SystemCursor cursor) override
    {
        if (SDL_Cursor* c = m_video.Cursor(cursor)) SDL_SetCursor(c);
    }
    void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    bool CursorVisible() const override { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
    Point MousePosition() const override
    {
        Point p;
        SDL_GetMouseState(&p.x, &p.y);
        return p;
    }
    void WarpMouse(int x, int y) override { SDL_WarpMouseInWindow(m_window, x, y); }
    bool SetMouseCapture(bool on) override { return SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE) == 0; }

  private:
    uint32_t Flags() const { return SDL_GetWindowFlags(m_window); }

    SdlVideo& m_video;
    SDL_Window* m_window;
    Size m_windowedSize;
};

bool DriverShowsWindows(const char* driver)
{
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

} // namespace

std::unique_ptr<SdlVideo> SdlVideo::Open(std::string& error)
{
    // The engine decides what a full-screen window does on focus loss, and a click that activates the
    // window is still a click for the game.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = std::string("SDL video could not start: ") + SDL_GetError();
        return nullptr;
    }
    // With no display SDL falls back to a driver whose windows nobody sees; a game would then run unseen. That
    // driver is taken only when SDL_VIDEODRIVER names it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!DriverShowsWindows(driver) && !(asked && driver && SDL_strcasecmp(asked, driver) == 0))
    {
        error = "no display to show a window on (set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER=offscreen to "
                "run without one)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    WatchXConnection(driver);
    std::unique_ptr<SdlVideo> video(new SdlVideo());
    video->m_hasScreen = DriverShowsWindows(driver);
    return video;
}

SdlVideo::~SdlVideo()
{
    for (SDL_Cursor*& c : m_cursors)
    {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> SdlVideo::OpenWindow(const WindowDesc& d, std::string& error)
{
    if (d.width <= 0 || d.height <= 0)
    {
        error = "window size must be positive (" + std::to_string(d.width) + " x " + std::to_string(d.height) + ")";
        return nullptr;
    }
    uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (d.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (d.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (d.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (d.gpuContext)
    {
        // The back buffer's format is chosen with the window: clip layers drawn straight to it need a stencil.
        flags |= SDL_WINDOW_OPENGL;
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    }
    int x = d.x == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : d.x;
    int y = d.y == kWindowCentred ? int(SDL_WINDOWPOS_CENTERED) : d.y;
    SDL_Window* w = SDL_CreateWindow(d.title.c_str(), x, y, d.width, d.height, flags);
    if (!w)
    {
        error = std::string("SDL could not create the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlWindow>(*this, w, Size{d.width, d.height});
}

int SdlVideo::DisplayCount() const
{
    return std::max(SDL_GetNumVideoDisplays(), 0);
}

DisplayInfo SdlVideo::Display(int index) const
{
    if (index < 0 || index >= DisplayCount()) index = 0;
    DisplayInfo info;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(index, &r) == 0) info.bounds = {r.x, r.y, r.w, r.h};
    info.usable = info.bounds;
    if (SDL_GetDisplayUsableBounds(index, &r) == 0) info.usable = {r.x, r.y, r.w, r.h};
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(index, &mode) == 0) info.refreshHz = mode.refresh_rate;
    return info;
}

bool SdlVideo::SetClipboardText(std::string_view utf8)
{
    return SDL_SetClipboardText(std::string(utf8).c_str()) == 0;
}

std::string SdlVideo::ClipboardText() const
{
    char* text = SDL_GetClipboardText(); // never null; empty on failure
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool SdlVideo::HasClipboardText() const
{
    return SDL_HasClipboardText() == SDL_TRUE;
}

SDL_Cursor* SdlVideo::Cursor(SystemCursor which)
{
    size_t i = size_t(which);
    if (i >= std::size(m_cursors)) return nullptr;
    if (!m_cursors[i]) m_cursors[i] = SDL_CreateSystemCursor(SdlCursorFor(which));
    return m_cursors[i];
}

void WindowSystemLostOnThisThread()
{
    // Met on the device's thread (in its swap, while the game's thread goes on with its step): the game is ended
    // from the game's thread, which waits for the device at its next frame end at the latest.
    ThreadedGpu::StayIfDevicesThread();
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        if (WindowSystemLostHandler handler = CurrentWindowSystemLostHandler()) handler();
}

SDL_Window* SdlWindowHandle(Window& window)
{
    auto* w = dynamic_cast<SdlWindow*>(&window);
    return w ? w->Handle() : nullptr;
}

namespace
{

// The engine's standard cursors in SystemCursor order; the desktop has no up-arrow or help cursor, so
// those show the arrow.
constexpr SDL_SystemCursor kCursors[] = {
    SDL_SYSTEM_CURSOR_ARROW,     // Arrow
    SDL_SYSTEM_CURSOR_CROSSHAIR, // Cross
    SDL_SYSTEM_CURSOR_IBEAM,     // IBeam
    SDL_SYSTEM_CURSOR_SIZENESW,  // SizeNESW
    SDL_SYSTEM_CURSOR_SIZENS,    // SizeNS
    SDL_SYSTEM_CURSOR_SIZENWSE,  // SizeNWSE
    SDL_SYSTEM_CURSOR_SIZEWE,    // SizeWE
    SDL_SYSTEM_CURSOR_ARROW,     // UpArrow
    SDL_SYSTEM_CURSOR_WAIT,      // Wait
    SDL_SYSTEM_CURSOR_HAND,      // Hand
    SDL_SYSTEM_CURSOR_NO,        // No
    SDL_SYSTEM_CURSOR_WAITARROW, // AppStarting
    SDL_SYSTEM_CURSOR_ARROW,     // Help
    SDL_SYSTEM_CURSOR_SIZEALL,   // SizeAll
};
static_assert(std::size(kCursors) == size_t(SystemCursor::Count));

SDL_SystemCursor SdlCursorFor(SystemCursor c)
{
    return kCursors[size_t(c)];
}

} // namespace

} // namespace Host
