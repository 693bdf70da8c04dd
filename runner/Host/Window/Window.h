// Host window and display: the game window, monitors, clipboard and cursor, behind one small interface.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Host
{

struct Size
{
    int width = 0;
    int height = 0;
};

struct Point
{
    int x = 0;
    int y = 0;
};

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One monitor: its whole area, the part not taken by panels and docks, and its refresh rate.
struct DisplayInfo
{
    Rect bounds;
    Rect usable;
    int refreshHz = 0; // 0 when the system does not say
};

// The standard cursors, in the order the engine's cursor table lists them.
enum class SystemCursor : uint8_t
{
    Arrow,
    Cross,
    IBeam,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    UpArrow,
    Wait,
    Hand,
    No,
    AppStarting,
    Help,
    SizeAll,
    Count
};

// Window edge thicknesses added by the desktop around the client area (0 when unknown or borderless).
struct FrameBorders
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

inline constexpr int kWindowCentred = INT_MIN; // for WindowDesc::x / y: centre on the display

struct WindowDesc
{
    std::string title; // UTF-8
    int width = 640;   // client area
    int height = 480;
    int x = kWindowCentred; // outer position of the window
    int y = kWindowCentred;
    bool resizable = false;
    bool borderless = false;
    bool fullscreen = false; // desktop full screen; the client size given here is the size to return to
    bool hidden = false;     // created hidden; Show() makes it visible
    bool gpuContext = false; // the window will carry a GPU rendering context (the graphics device needs it at creation)
};

// The game window. Destroying the object destroys the window. All calls belong on the main thread.
class Window
{
  public:
    virtual ~Window() = default;

    virtual uint32_t Id() const = 0; // matches Event::window

    virtual void SetTitle(std::string_view utf8) = 0;
    virtual std::string Title() const = 0;

    // Client area in window coordinates, and in pixels (they differ on high-density displays).
    virtual Size ClientSize() const = 0;
    virtual Size PixelSize() const = 0;
    virtual void SetClientSize(int width, int height) = 0;
    // Limits for interactive sizing; 0 means no limit.
    virtual void SetMinimumSize(int width, int height) = 0;
    virtual void SetMaximumSize(int width, int height) = 0;
    virtual FrameBorders Borders() const = 0;

    virtual Point Position() const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void Centre() = 0;
    virtual int DisplayIndex() const = 0;

    virtual void SetResizable(bool on) = 0;
    virtual bool IsResizable() const = 0;
    virtual void SetBorderless(bool on) = 0;
    virtual bool IsBorderless() const = 0;
    // Desktop full screen on or off; leaving it restores the client size the window had before.
    virtual bool SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Minimise() = 0;
    virtual void Maximise() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimised() const = 0;
    virtual bool IsMaximised() const = 0;
    virtual void Raise() = 0;          // bring to front and ask for the keyboard focus
    virtual bool HasFocus() const = 0; // keyboard focus
    virtual bool HasMouse() const = 0; // the pointer is over the window

    virtual void SetCursor(SystemCursor cursor) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool CursorVisible() const = 0;
    virtual Point MousePosition() const = 0; // client coordinates
    virtual void WarpMouse(int x, int y) = 0;
    // Keep receiving mouse events while the pointer is outside the window (between a press and its release).
    virtual bool SetMouseCapture(bool on) = 0;
};

// The display system a window lives in. It must outlive its windows and event pumps.
class Video
{
  public:
    virtual ~Video() = default;

    virtual std::string_view Name() const = 0; // "sdl" or "null"
    // True when a person can see the windows (false with no display server or with the offscreen driver).
    virtual bool HasScreen() const = 0;

    // Opens a window, or gives null and the reason.
    virtual std::unique_ptr<Window> OpenWindow(const WindowDesc& desc, std::string& error) = 0;

    virtual int DisplayCount() const = 0;
    virtual DisplayInfo Display(int index) const = 0; // an index out of range gives display 0

    // Clipboard text in UTF-8; an empty text when there is none.
    virtual bool SetClipboardText(std::string_view utf8) = 0;
    virtual std::string ClipboardText() const = 0;
    virtual bool HasClipboardText() const = 0;
};

struct BackendFailure
{
    std::string name;
    std::string reason;
};

// Opens the first display system of `order` that works ("sdl", "null"); each one that fails is added to
// `failures` with its reason. "null" always works, so an order ending in it never gives null.
std::unique_ptr<Video> OpenVideo(std::span<const std::string_view> order, std::vector<BackendFailure>& failures);

// The order used when the engine has no preference: a real display only (no window at all is asked for by name).
std::span<const std::string_view> DefaultVideoOrder();

// Called once when the window system the windows live on goes away under the process (the X server ends or drops the
// connection). It runs inside the display library's call that noticed, before that call returns to its caller, or,
// when a device's thread noticed (in its swap), on the game's thread once it waits for the device; it must never
// return: the library ends the process when it does. It must not call the window system or
// the graphics device again (the device's context went with the display). Null (the default) leaves the library's
// own ending.
using WindowSystemLostHandler = void (*)();
void SetWindowSystemLostHandler(WindowSystemLostHandler handler);
WindowSystemLostHandler CurrentWindowSystemLostHandler();

} // namespace Host
