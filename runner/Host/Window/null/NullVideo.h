// The null display system: windows that exist only as recorded state (headless runs and tests).
#pragma once

#include "Host/Window/Window.h"

namespace Host
{

// No screen, no real windows: every window call is remembered and read back, so engine code that sizes,
// titles or moves its window behaves the same with nothing on screen.
class NullVideo final : public Video
{
  public:
    NullVideo();

    std::string_view Name() const override { return "null"; }
    bool HasScreen() const override { return false; }
    std::unique_ptr<Window> OpenWindow(const WindowDesc& desc, std::string& error) override;
    int DisplayCount() const override { return 1; }
    DisplayInfo Display(int index) const override { return m_display; }
    bool SetClipboardText(std::string_view utf8) override;
    std::string ClipboardText() const override { return m_clipboard; }
    bool HasClipboardText() const override { return !m_clipboard.empty(); }

    // The one pretend monitor (1920 x 1080 at 60 Hz unless a test says otherwise).
    void SetDisplay(const DisplayInfo& display) { m_display = display; }
    int WindowsOpened() const { return m_windowsOpened; }

  private:
    DisplayInfo m_display;
    std::string m_clipboard;
    int m_windowsOpened = 0;
};

} // namespace Host
