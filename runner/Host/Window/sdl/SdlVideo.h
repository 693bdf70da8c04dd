// The SDL2 display system: real windows (or the offscreen driver's), monitors, clipboard and cursors.
#pragma once

#include "Host/Window/Window.h"

struct SDL_Window;
struct SDL_Cursor;

namespace Host
{

class SdlVideo final : public Video
{
  public:
    // Starts SDL's video subsystem; null and the reason when there is no usable video driver.
    static std::unique_ptr<SdlVideo> Open(std::string& error);
    ~SdlVideo() override;

    std::string_view Name() const override { return "sdl"; }
    bool HasScreen() const override { return m_hasScreen; }
    std::unique_ptr<Window> OpenWindow(const WindowDesc& desc, std::string& error) override;
    int DisplayCount() const override;
    DisplayInfo Display(int index) const override;
    bool SetClipboardText(std::string_view utf8) override;
    std::string ClipboardText() const override;
    bool HasClipboardText() const override;

    // The standard cursor, made on first use and kept until the video system closes.
    SDL_Cursor* Cursor(SystemCursor which);

  private:
    SdlVideo() = default;
    bool m_hasScreen = false;
    SDL_Cursor* m_cursors[size_t(SystemCursor::Count)] = {};
};

// What the display library's handler of a lost connection does, inside the library's call, on the thread that met
// the loss: on a device's thread the device is marked lost and the thread stays there for good (the game's thread
// runs the handler); elsewhere the first loss goes to the window system's lost handler, which ends the process.
void WindowSystemLostOnThisThread();

// The SDL window behind a window of the "sdl" display system (for the graphics device); null for any other.
SDL_Window* SdlWindowHandle(Window& window);

} // namespace Host
