// Host dialogs on Linux: SDL message boxes when a display is there, standard error when there is none.
#include "Host/Dialogs/Dialogs.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Host
{
namespace
{

std::atomic<bool> g_headless{false};

const char* ButtonText(DialogButton b);

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

bool DriverShowsWindows(const char* driver)
{
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

uint32_t KindFlags(DialogKind kind)
{
    switch (kind)
    {
    case DialogKind::Warning:
        return SDL_MESSAGEBOX_WARNING;
    case DialogKind::Error:
        return SDL_MESSAGEBOX_ERROR;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// A dialog nobody can see: its text once on standard error, after its title.
void ToStandardError(std::string_view title, std::string_view text)
{
    if (title.empty())
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    else
        std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
    std::fflush(stderr);
}

} // namespace

void SetDialogsHeadless(bool headless)
{
    g_headless.store(headless);
}
bool DialogsHeadless()
{
    return g_headless.load();
}

bool DialogsCanShow()
{
    if (DialogsHeadless()) return false;
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
    // A message box opens its own connection to the display even when the game's video driver is the
    // offscreen one; that must not happen in a run meant to show nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && DriverShowsWindows(driver);
    }
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    return !wanted || DriverShowsWindows(wanted);
}

DialogButton ShowMessageBox(DialogKind kind, std::string_view title, std::string_view text,
                            std::span<const DialogButton> buttons, DialogButton fallback)
{
    if (buttons.empty() || !DialogsCanShow())
    {
        ToStandardError(title, text);
        return fallback;
    }

    std::vector<SDL_MessageBoxButtonData> data;
    for (DialogButton b : buttons)
    {
        uint32_t flags = b == fallback ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        data.push_back({flags, int(b), ButtonText(b)});
    }
    std::string titleText(title), bodyText(text);
    SDL_MessageBoxData box{};
    box.flags = KindFlags(kind) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = titleText.c_str();
    box.message = bodyText.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
    {
        ToStandardError(title, text); // the box could not open after all
        return fallback;
    }
    if (pressed < 0 || pressed >= int(DialogButton::Count)) return fallback;
    return DialogButton(pressed);
}

void ShowMessage(std::string_view title, std::string_view text)
{
    const DialogButton ok[] = {DialogButton::Ok};
    ShowMessageBox(DialogKind::Info, title, text, ok, DialogButton::Ok);
}

bool AskYesNo(std::string_view title, std::string_view text, bool fallback)
{
    const DialogButton yesNo[] = {DialogButton::Yes, DialogButton::No};
    return ShowMessageBox(DialogKind::Info, title, text, yesNo, fallback ? DialogButton::Yes : DialogButton::No) ==
           DialogButton::Yes;
}

bool ShowErrorDialog(std::string_view title, std::string_view text, bool ignoreAllowed)
{
    const DialogButton withIgnore[] = {DialogButton::Abort, DialogButton::Ignore, DialogButton::Copy};
    const DialogButton withoutIgnore[] = {DialogButton::Abort, DialogButton::Copy};
    std::span<const DialogButton> buttons =
        ignoreAllowed ? std::span<const DialogButton>(withIgnore) : std::span<const DialogButton>(withoutIgnore);
    for (;;)
    {
        DialogButton b = ShowMessageBox(DialogKind::Error, title, text, buttons, DialogButton::Abort);
        if (b != DialogButton::Copy) return b != DialogButton::Ignore || !ignoreAllowed;
        // The clipboard belongs to the video system; without it the copy is simply lost.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(std::string(text).c_str());
    }
}

namespace
{

constexpr const char* kButtonTexts[] = {"OK", "Yes", "No", "Abort", "Ignore", "Copy"};
static_assert(std::size(kButtonTexts) == size_t(DialogButton::Count));

const char* ButtonText(DialogButton b)
{
    return kButtonTexts[size_t(b)];
}

} // namespace

} // namespace Host
