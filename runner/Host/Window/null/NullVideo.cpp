// The null display system: windows kept as plain state, one pretend monitor, an in-process clipboard.
#include "Host/Window/null/NullVideo.h"

#include <algorithm>

namespace Host
{
namespace
{

// A window that is nothing but its fields: setters record a value and getters read it back, so no
// call here reaches a desktop or reports a failure. Size is the part with rules, since limits,
// full screen and the size to return to all meet in it.
class NullWindow final : public Window
{
  public:
    // Sizes below 1 are raised to 1. The display is copied, so a later NullVideo::SetDisplay
    // reaches only windows opened after it.
    NullWindow(const WindowDesc& d, const DisplayInfo& display, uint32_t id)
        : m_id(id), m_title(d.title), m_size{std::max(d.width, 1), std::max(d.height, 1)}, m_display(display),
          m_resizable(d.resizable), m_borderless(d.borderless), m_visible(!d.hidden)
    {
        // Centring uses the size already raised to at least 1: a 640 x 480 window on a 1920 x 1080
        // display at 0, 0 lands at 640, 300.
        m_position.x = d.x == kWindowCentred ? display.bounds.x + (display.bounds.width - m_size.width) / 2 : d.x;
        m_position.y = d.y == kWindowCentred ? display.bounds.y + (display.bounds.height - m_size.height) / 2 : d.y;
        // Must come last: it saves m_size as the size to return to, and the centring above needs
        // the windowed size.
        if (d.fullscreen) SetFullscreen(true);
    }

    uint32_t Id() const override { return m_id; }
    void SetTitle(std::string_view utf8) override { m_title.assign(utf8); }
    std::string Title() const override { return m_title; }

    Size ClientSize() const override { return m_size; }
    Size PixelSize() const override { return m_size; }
    void SetClientSize(int width, int height) override
    {
        if (width <= 0 || height <= 0) return;
        if (m_fullscreen)
        {
            // The window keeps the display's size for now; SetFullscreen(false) puts this size in
            // place.
            m_windowedSize = {width, height};
            return;
        }
        // With a minimum of 320 x 240 and no maximum, a request for 200 x 600 gives 320 x 600.
        m_size = {Clamp(width, m_min.width, m_max.width), Clamp(height, m_min.height, m_max.height)};
    }
    // Negative limits become 0, meaning no limit. The current size stays as it is until the next
    // SetClientSize.
    void SetMinimumSize(int width, int height) override { m_min = {std::max(width, 0), std::max(height, 0)}; }
    void SetMaximumSize(int width, int height) override { m_max = {std::max(width, 0), std::max(height, 0)}; }
    FrameBorders Borders() const override { return {}; }

    Point Position() const override { return m_position; }
    void SetPosition(int x, int y) override
    {
        m_position.x = x == kWindowCentred ? m_display.bounds.x + (m_display.bounds.width - m_size.width) / 2 : x;
        m_position.y = y == kWindowCentred ? m_display.bounds.y + (m_display.bounds.height - m_size.height) / 2 : y;
    }
    void Centre() override { SetPosition(kWindowCentred, kWindowCentred); }
    int DisplayIndex() const override { return 0; }

    void SetResizable(bool on) override { m_resizable = on; }
    bool IsResizable() const override { return m_resizable; }
    void SetBorderless(bool on) override { m_borderless = on; }
    bool IsBorderless() const override { return m_borderless; }
    bool SetFullscreen(bool on) override
    {
        // Without this return, a second switch to full screen would save the display's size over
        // the windowed one.
        if (on == m_fullscreen) return true;
        if (on)
        {
            m_windowedSize = m_size;
            m_size = {m_display.bounds.width, m_display.bounds.height};
        }
        else
        {
            m_size = m_windowedSize;
        }
        m_fullscreen = on;
        return true;
    }
    bool IsFullscreen() const override { return m_fullscreen; }

    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    bool IsVisible() const override { return m_visible; }
    void Minimise() override { m_minimised = true; }
    void Maximise() override
    {
        m_minimised = false;
        m_maximised = true;
    }
    void Restore() override { m_minimised = m_maximised = false; }
    bool IsMinimised() const override { return m_minimised; }
    bool IsMaximised() const override { return m_maximised; }
    void Raise() override { m_visible = true; }
    // Derived from this window's state alone, so several open windows can report focus at once.
    bool HasFocus() const override { return m_visible && !m_minimised; }
    bool HasMouse() const override { return false; }

    void SetCursor(SystemCursor) override {}
    void SetCursorVisible(bool visible) override { m_cursorVisible = visible; }
    bool CursorVisible() const override { return m_cursorVisible; }
    Point MousePosition() const override { return m_mouse; }
    void WarpMouse(int x, int y) override { m_mouse = {x, y}; }
    bool SetMouseCapture(bool) override { return true; }

  private:
    // The lower limit is applied last and wins a conflict: 500 with limits 400 to 300 becomes 300,
    // then 400.
    static int Clamp(int v, int lo, int hi)
    {
        if (hi > 0) v = std::min(v, hi);
        if (lo > 0) v = std::max(v, lo);
        return v;
    }

    uint32_t m_id;
    std::string m_title;
    Size m_size;
    // Meaningful only while m_fullscreen is set; entering full screen overwrites it.
    Size m_windowedSize;
    Size m_min, m_max;
    Point m_position;
    Point m_mouse;
    DisplayInfo m_display;
    bool m_resizable, m_borderless, m_visible;
    bool m_fullscreen = false, m_minimised = false, m_maximised = false, m_cursorVisible = true;
};

} // namespace

NullVideo::NullVideo()
{
    m_display.bounds = {0, 0, 1920, 1080};
    // No panels or docks are pretended, so the whole monitor is usable.
    m_display.usable = m_display.bounds;
    m_display.refreshHz = 60;
}

std::unique_ptr<Window> NullVideo::OpenWindow(const WindowDesc& desc, std::string& error)
{
    // Counted before use, so the first window gets id 1. The count never goes down, so closing a
    // window does not free its id.
    ++m_windowsOpened;
    return std::make_unique<NullWindow>(desc, m_display, uint32_t(m_windowsOpened));
}

bool NullVideo::SetClipboardText(std::string_view utf8)
{
    m_clipboard.assign(utf8);
    return true;
}

} // namespace Host
