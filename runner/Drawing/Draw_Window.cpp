// Window and display state for scripts, and their built-ins.
#include "Drawing/Draw_Window.h"

#include "Drawing/Draw_Views.h"
#include "Graphics/Graphics_Builtins.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Input/IO_Input.h"
#include "Platform/Timing.h"
#include "Base/FrameState.h"
#include "Base/WindowAccess.h"
#include "Base/WindowState.h"
#include "Value/Value_Array.h"

#include <algorithm>

// Holds the window settings chosen by scripts and carries them to the host window, then exposes
// them through a table of built-ins. Setters store the value in g_GameWindow, act on the window
// directly, or hand a size or full-screen request to the display code. The window may be absent,
// so the functions test Window_Get: setters then skip the window call, and getters use a stored
// value or zero. The built-ins are thin wrappers that unpack arguments, call these functions or
// the view mapping, and write the result. Window_RegisterBuiltins must run before scripts can find
// them by name.
GameWindowState g_GameWindow;

namespace
{

// The system cursor of each table index; indices 1 and 15 show none.
constexpr int32_t kNoCursor = -1;
// Window_CursorIndex returns positions in this table, so the order must match its cases. Constant
// -4, for example, gives index 3, the IBeam entry.
constexpr int32_t kCursorTable[16] = {
    int32_t(Host::SystemCursor::Arrow),       kNoCursor,
    int32_t(Host::SystemCursor::Cross),       int32_t(Host::SystemCursor::IBeam),
    int32_t(Host::SystemCursor::SizeNESW),    int32_t(Host::SystemCursor::SizeNS),
    int32_t(Host::SystemCursor::SizeNWSE),    int32_t(Host::SystemCursor::SizeWE),
    int32_t(Host::SystemCursor::UpArrow),     int32_t(Host::SystemCursor::Wait),
    int32_t(Host::SystemCursor::Hand),        int32_t(Host::SystemCursor::No),
    int32_t(Host::SystemCursor::AppStarting), int32_t(Host::SystemCursor::Help),
    int32_t(Host::SystemCursor::SizeAll),     kNoCursor,
};

// True also means that a window exists, which lets the pointer functions use Window_Get() without
// testing it again.
bool HasFocus()
{
    Host::Window* w = Window_Get();
    return w && g_WindowState.focus;
}

} // namespace

// Null and empty text both store an empty caption. captionSet is raised even then, so the getter
// returns the empty text and not the start-up title. Without a window the caption is only stored.
void Window_SetCaption(const char* text)
{
    g_GameWindow.captionSet = true;
    g_GameWindow.caption = text && text[0] ? text : "";
    if (Host::Window* w = Window_Get()) w->SetTitle(g_GameWindow.caption);
}

std::string Window_GetCaption()
{
    // Until a script sets one, the caption is the title the start-up gave the window.
    Host::Window* w = Window_Get();
    if (!g_GameWindow.captionSet && w) return w->Title();
    return g_GameWindow.caption;
}

void Window_SetColour(int32_t colour)
{
    // The top byte is forced to full and the getter strips it again: 0x12345678 is stored as
    // 0xFF345678 and read back as 0x345678.
    g_GameWindow.colour = uint32_t(colour) | 0xFF000000u;
}

int32_t Window_GetColour()
{
    return int32_t(g_GameWindow.colour & 0xFFFFFFu);
}

// Several constants share an index: 0 and -2 give the arrow, -1 and -5 no cursor, and -13 to -18
// all give 11. A value outside the cases, such as -20 or 5, gives -1, which the caller must test
// before indexing the table.
int32_t Window_CursorIndex(int32_t c)
{
    switch (c)
    {
    case 0:
    case -2:
        return 0;
    case -1:
    case -5:
        return 1;
    case -3:
        return 2;
    case -4:
        return 3;
    case -6:
        return 4;
    case -7:
        return 5;
    case -8:
        return 6;
    case -9:
        return 7;
    case -10:
        return 8;
    case -11:
        return 9;
    case -12:
    case -21:
        return 10;
    case -19:
        return 12;
    case -22:
        return 14;
    default:
        return c <= -13 && c >= -18 ? 11 : -1;
    }
}

void Window_SetCursor(int32_t constant)
{
    // Stored before any check, so Window_GetCursor returns the script's own constant even when the
    // shape does not change.
    g_GameWindow.cursor = constant;
    const int32_t index = Window_CursorIndex(constant);
    if (index < 0) return;
    // Both the set-up flag and the option must allow a cursor; otherwise the visible cursor and
    // cursorHidden stay as they were.
    const bool showOption = (g_WindowSetup.flags & WINDOW_FLAG_SHOW_CURSOR) && g_WindowSetup.showCursorOption;
    if (!showOption) return;
    const int32_t system = kCursorTable[index];
    g_GameWindow.cursorHidden = system == kNoCursor;
    // The SystemCursor argument selects a different overload, so this is not recursion. For
    // constant -1 the table gives kNoCursor: the shape is left alone, cursorHidden becomes true
    // and the window hides the pointer.
    if (system != kNoCursor) Window_SetCursor(Host::SystemCursor(system));
    if (Host::Window* w = Window_Get()) w->SetCursorVisible(system != kNoCursor);
}

int32_t Window_GetCursor()
{
    return g_GameWindow.cursor;
}

void Window_SetFullscreen(bool on)
{
    Display_RequestFullscreen(on);
}

bool Window_GetFullscreen()
{
    // Reports what was last requested, which is also the flag that blocks moving and centring the
    // window.
    return g_Graphics.fullscreenRequested;
}

void Window_SetSize(int32_t width, int32_t height)
{
    Display_RequestWindowSize(width, height);
}

// Moves the window at once, unlike the size, which goes through a request. Nothing happens while
// full screen is requested.
void Window_SetPosition(int32_t x, int32_t y)
{
    Host::Window* w = Window_Get();
    if (!w || g_Graphics.fullscreenRequested) return;
    w->SetPosition(x, y);
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Raised here and not in Window_SetPosition, so a plain move leaves the flag unchanged.
    g_GameWindow.positionSet = true;
}

void Window_Center()
{
    Host::Window* w = Window_Get();
    if (!w || g_Graphics.fullscreenRequested) return;
    w->Centre();
}

// Prefers the live client size, which follows the window's real state, over the stored
// windowWidth.
int32_t Window_GetWidth()
{
    Host::Window* w = Window_Get();
    return w ? w->ClientSize().width : g_Graphics.windowWidth;
}

int32_t Window_GetHeight()
{
    Host::Window* w = Window_Get();
    return w ? w->ClientSize().height : g_Graphics.windowHeight;
}

int32_t Window_GetX()
{
    Host::Window* w = Window_Get();
    return w ? w->Position().x : 0;
}

int32_t Window_GetY()
{
    Host::Window* w = Window_Get();
    return w ? w->Position().y : 0;
}

void Window_SetMousePosition(int32_t x, int32_t y)
{
    if (!HasFocus()) return;
    Window_Get()->WarpMouse(x, y);
}

void Display_SetMousePosition(int32_t x, int32_t y)
{
    if (!HasFocus()) return;
    Host::Window* w = Window_Get();
    // Turns a display position into one relative to the window: with the window at (100, 50),
    // display point (400, 300) becomes (300, 250).
    w->WarpMouse(x - w->Position().x, y - w->Position().y);
}

// Returns a flat list, four numbers per monitor in the order Display_GetVisibleRects reads them.
// No video system gives an empty list.
std::vector<int32_t> Display_Monitors()
{
    std::vector<int32_t> out;
    Host::Video* video = Window_Video();
    const int n = video ? video->DisplayCount() : 0;
    for (int i = 0; i < n; ++i)
    {
        const Host::DisplayInfo d = video->Display(i);
        out.insert(out.end(), {d.bounds.x, d.bounds.y, d.bounds.width, d.bounds.height});
    }
    return out;
}

std::vector<MonitorRect> Display_GetVisibleRects(double x1, double y1, double x2, double y2,
                                                 const std::vector<int32_t>& monitors)
{
    // One result per complete group of four; left-over numbers are ignored.
    std::vector<MonitorRect> out(monitors.size() / 4);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double px = monitors[4 * i], py = monitors[4 * i + 1];
        const double w = monitors[4 * i + 2], h = monitors[4 * i + 3];
        MonitorRect& m = out[i];
        // Sizes become right and bottom edges here, so both rectangles in the result use the same
        // form.
        m.bounds[0] = px, m.bounds[1] = py, m.bounds[2] = px + w, m.bounds[3] = py + h;
        m.visible[0] = m.visible[1] = m.visible[2] = m.visible[3] = 0;
        // The comparisons are strict, so rectangles that merely touch do not overlap. With
        // monitors at x 0 to 1920 and 1920 to 3200, a query from x 1800 to 2000 gives 1800 to 1920
        // on the first and 1920 to 2000 on the second. A query starting at 1920 leaves zeros for
        // the first.
        if (x2 > px && x1 < px + w && y2 > py && y1 < py + h)
        {
            m.visible[0] = std::max(x1, px);
            m.visible[1] = std::max(y1, py);
            m.visible[2] = std::min(x2, px + w);
            m.visible[3] = std::min(y2, py + h);
        }
    }
    return out;
}

// ---- Built-ins ----

namespace
{

void SetString(RValue& result, const std::string& text)
{
    Builtin_SetStringBytes(result, text.data(), text.size());
}

PW_BUILTIN(display_get_width)
{
    SetReal(result, GR_D3D_GetDisplayWidth());
}
PW_BUILTIN(display_get_height)
{
    SetReal(result, GR_D3D_GetDisplayHeight());
}
// Uses the monitor the window is on, or monitor 0 without a window. The result is 0 when there is
// no video system.
PW_BUILTIN(display_get_frequency)
{
    Host::Video* video = Window_Video();
    Host::Window* w = Window_Get();
    SetReal(result, video ? video->Display(w ? w->DisplayIndex() : 0).refreshHz : 0);
}
PW_BUILTIN(display_get_orientation)
{
    SetReal(result, 0);
}
PW_BUILTIN(display_reset)
{
    // Only the low eight bits of the first argument are passed on, so 260 arrives as 4.
    Display_Reset(ArgInt(args, argc, 0) & 0xFF, ArgBool(args, argc, 1));
}
PW_BUILTIN(display_mouse_get_x)
{
    SetReal(result, GR_D3D_GetCursorX());
}
PW_BUILTIN(display_mouse_get_y)
{
    SetReal(result, GR_D3D_GetCursorY());
}
// Takes display coordinates and does nothing without focus; window_mouse_set is the counterpart in
// window coordinates.
PW_BUILTIN(display_mouse_set)
{
    Display_SetMousePosition(ArgInt(args, argc, 0), ArgInt(args, argc, 1));
}
PW_BUILTIN(display_set_timing_method)
{
    Display_SetTimingMethod(ArgInt(args, argc, 0));
}
PW_BUILTIN(display_get_timing_method)
{
    SetReal(result, Display_GetTimingMethod());
}
PW_BUILTIN(display_set_sleep_margin)
{
    g_SleepMargin = ArgInt(args, argc, 0);
}
PW_BUILTIN(display_get_sleep_margin)
{
    // The margin is read back as unsigned, so a stored -1 is reported as 4294967295.
    SetReal(result, double(uint32_t(g_SleepMargin)));
}
// Shared by table entries that need a numeric answer but have no effect here, such as
// window_get_sizeable.
PW_BUILTIN(display_nothing_zero)
{
    SetReal(result, 0);
}
PW_BUILTIN(window_set_caption)
{
    // Window_SetCaption copies the text into a std::string, so the argument's string is needed
    // only during the call.
    Window_SetCaption(QoGetString(Builtin_ArgArray(args, argc, 0), 0));
}
PW_BUILTIN(window_get_caption)
{
    SetString(result, Window_GetCaption());
}
PW_BUILTIN(window_set_colour)
{
    Window_SetColour(ArgInt(args, argc, 0));
}
PW_BUILTIN(window_get_colour)
{
    SetReal(result, Window_GetColour());
}
PW_BUILTIN(window_set_cursor)
{
    Window_SetCursor(ArgInt(args, argc, 0));
}
PW_BUILTIN(window_get_cursor)
{
    SetReal(result, Window_GetCursor());
}
PW_BUILTIN(window_set_fullscreen)
{
    Window_SetFullscreen(ArgBool(args, argc, 0));
}
PW_BUILTIN(window_get_fullscreen)
{
    SetReal(result, Window_GetFullscreen() ? 1 : 0);
}
PW_BUILTIN(window_set_size)
{
    Window_SetSize(ArgInt(args, argc, 0), ArgInt(args, argc, 1));
}
PW_BUILTIN(window_set_position)
{
    Window_SetPosition(ArgInt(args, argc, 0), ArgInt(args, argc, 1));
}
PW_BUILTIN(window_set_rectangle)
{
    Window_SetRectangle(ArgInt(args, argc, 0), ArgInt(args, argc, 1), ArgInt(args, argc, 2), ArgInt(args, argc, 3));
}
PW_BUILTIN(window_center)
{
    Window_Center();
}
// Sends all four limits together after any one changes, since the call takes the complete set.
// Unset limits are -1 and are raised to 0: with only minWidth set to 320, the call receives 320,
// 0, 0, 0. Both minimums come before the maximums.
void Limits()
{
    const GameWindowState& s = g_GameWindow;
    Window_SetSizeLimits(std::max(s.minWidth, 0), std::max(s.minHeight, 0), std::max(s.maxWidth, 0),
                         std::max(s.maxHeight, 0));
}
PW_BUILTIN(window_set_min_width)
{
    // The raw value is kept, negative or not; clamping happens only in Limits.
    g_GameWindow.minWidth = ArgInt(args, argc, 0);
    Limits();
}
PW_BUILTIN(window_set_max_width)
{
    g_GameWindow.maxWidth = ArgInt(args, argc, 0);
    Limits();
}
PW_BUILTIN(window_set_min_height)
{
    g_GameWindow.minHeight = ArgInt(args, argc, 0);
    Limits();
}
PW_BUILTIN(window_set_max_height)
{
    g_GameWindow.maxHeight = ArgInt(args, argc, 0);
    Limits();
}
PW_BUILTIN(window_get_width)
{
    SetReal(result, Window_GetWidth());
}
PW_BUILTIN(window_get_height)
{
    SetReal(result, Window_GetHeight());
}
PW_BUILTIN(window_get_x)
{
    SetReal(result, Window_GetX());
}
PW_BUILTIN(window_get_y)
{
    SetReal(result, Window_GetY());
}
// The answer is constant, in line with window_set_visible, which is bound to a handler that does
// nothing.
PW_BUILTIN(window_get_visible)
{
    SetReal(result, 1);
}
// Flattens the monitor records into one array, the four visible edges before the four bounds. Two
// monitors give 16 numbers, and a monitor without overlap still takes its eight places, so scripts
// can step through in eights.
PW_BUILTIN(window_get_visible_rects)
{
    const std::vector<MonitorRect> rects =
        Display_GetVisibleRects(ArgReal(args, argc, 0), ArgReal(args, argc, 1), ArgReal(args, argc, 2),
                                ArgReal(args, argc, 3), Display_Monitors());
    std::vector<double> values;
    values.reserve(rects.size() * 8);
    for (const MonitorRect& m : rects)
    {
        values.insert(values.end(), m.visible, m.visible + 4);
        values.insert(values.end(), m.bounds, m.bounds + 4);
    }
    SetRealArray(result, values.data(), int32_t(values.size()));
}
PW_BUILTIN(window_mouse_get_x)
{
    // The raw pointer position, with neither letterbox offsets nor a view applied.
    SetReal(result, Device_GetRawX(0));
}
PW_BUILTIN(window_mouse_get_y)
{
    SetReal(result, Device_GetRawY(0));
}
PW_BUILTIN(window_mouse_set)
{
    Window_SetMousePosition(ArgInt(args, argc, 0), ArgInt(args, argc, 1));
}
// Maps the pointer through whichever view lies under it, while window_view_mouse_get_x uses the
// view given by the script. Both axes are needed to find that view, though only x is returned.
PW_BUILTIN(window_views_mouse_get_x)
{
    int32_t x = 0, y = 0;
    View_WindowToRoom(Device_GetRawX(0), Device_GetRawY(0), x, y);
    SetReal(result, x);
}
PW_BUILTIN(window_views_mouse_get_y)
{
    int32_t x = 0, y = 0;
    View_WindowToRoom(Device_GetRawX(0), Device_GetRawY(0), x, y);
    SetReal(result, y);
}
PW_BUILTIN(window_view_mouse_get_x)
{
    SetReal(result, View_GetMouseXInView(ArgInt(args, argc, 0)));
}
PW_BUILTIN(window_view_mouse_get_y)
{
    SetReal(result, View_GetMouseYInView(ArgInt(args, argc, 0)));
}
// Leaves result untouched, unlike display_nothing_zero, which writes a 0.
PW_BUILTIN(window_nothing) {}

// One row per script name: the handler and the argument count given at registration. Names can
// share a handler, as the two spellings of colour do.
struct Entry
{
    const char* name;
    void (*function)(PW_BUILTIN_ARGS);
    int32_t count;
};

// clang-format off
constexpr Entry kEntries[] = {
    {"display_get_width", F_display_get_width, 0},
    {"display_get_height", F_display_get_height, 0},
    {"display_get_frequency", F_display_get_frequency, 0},
    {"display_get_orientation", F_display_get_orientation, 0},
    {"display_reset", F_display_reset, 2},
    {"display_mouse_get_x", F_display_mouse_get_x, 0},
    {"display_mouse_get_y", F_display_mouse_get_y, 0},
    {"display_mouse_set", F_display_mouse_set, 2},
    {"display_set_timing_method", F_display_set_timing_method, 1},
    {"display_get_timing_method", F_display_get_timing_method, 0},
    {"display_set_sleep_margin", F_display_set_sleep_margin, 1},
    {"display_get_sleep_margin", F_display_get_sleep_margin, 0},
    {"display_set_ui_visibility", F_display_nothing_zero, 1},
    {"display_set_windows_alternate_sync", F_display_nothing_zero, 1},
    {"window_set_caption", F_window_set_caption, 1},
    {"window_get_caption", F_window_get_caption, 0},
    {"window_set_colour", F_window_set_colour, 1},
    {"window_set_color", F_window_set_colour, 1},
    {"window_get_colour", F_window_get_colour, 0},
    {"window_get_color", F_window_get_colour, 0},
    {"window_set_cursor", F_window_set_cursor, 1},
    {"window_get_cursor", F_window_get_cursor, 0},
    {"window_set_fullscreen", F_window_set_fullscreen, 1},
    {"window_get_fullscreen", F_window_get_fullscreen, 0},
    {"window_set_size", F_window_set_size, 2},
    {"window_set_position", F_window_set_position, 2},
    {"window_set_rectangle", F_window_set_rectangle, 4},
    {"window_center", F_window_center, 0},
    {"window_set_min_width", F_window_set_min_width, 1},
    {"window_set_max_width", F_window_set_max_width, 1},
    {"window_set_min_height", F_window_set_min_height, 1},
    {"window_set_max_height", F_window_set_max_height, 1},
    {"window_get_width", F_window_get_width, 0},
    {"window_get_height", F_window_get_height, 0},
    {"window_get_x", F_window_get_x, 0},
    {"window_get_y", F_window_get_y, 0},
    {"window_get_visible", F_window_get_visible, 0},
    {"window_get_visible_rects", F_window_get_visible_rects, 4},
    {"window_mouse_get_x", F_window_mouse_get_x, 0},
    {"window_mouse_get_y", F_window_mouse_get_y, 0},
    {"window_mouse_set", F_window_mouse_set, 2},
    {"window_views_mouse_get_x", F_window_views_mouse_get_x, 0},
    {"window_views_mouse_get_y", F_window_views_mouse_get_y, 0},
    {"window_view_mouse_get_x", F_window_view_mouse_get_x, 1},
    {"window_view_mouse_get_y", F_window_view_mouse_get_y, 1},
    {"window_get_showborder", F_display_nothing_zero, 0},
    {"window_get_showicons", F_display_nothing_zero, 0},
    {"window_get_sizeable", F_display_nothing_zero, 0},
    {"window_get_stayontop", F_display_nothing_zero, 0},
    {"window_default", F_window_nothing, 0},
    {"window_set_showborder", F_window_nothing, 1},
    {"window_set_showicons", F_window_nothing, 1},
    {"window_set_sizeable", F_window_nothing, 1},
    {"window_set_stayontop", F_window_nothing, 1},
    {"window_set_visible", F_window_nothing, 1},
    {"window_view_mouse_set", F_window_nothing, 3},
    {"window_views_mouse_set", F_window_nothing, 2},
};
// clang-format on

} // namespace

// Only names listed in kEntries are registered here, so a new built-in needs a row there as well
// as its handler.
void Window_RegisterBuiltins()
{
    for (const Entry& e : kEntries)
        Builtin_Register(e.name, e.function, e.count);
}
