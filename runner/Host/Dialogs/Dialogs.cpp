// Host dialogs on Linux: SDL message boxes when a display is there, standard error when there is none.
#include "Host/Dialogs/Dialogs.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Puts messages and questions to the player through a chain of fallbacks: DialogsCanShow decides
// whether the screen may be used, ShowMessageBox tries SDL's box, then ShowDrawnBox, and last
// prints the text and answers with the caller's fallback. ShowMessage, AskYesNo and
// ShowErrorDialog choose the buttons and interpret the answer. ShowNotice instead spawns a
// separate process and keeps its pid, so that the next notice can end it; SetNoticeProgram must
// come first for a notice to reach the screen. The headless switch is atomic, while the program
// name and the pid share one mutex.
extern char** environ;

namespace Host
{
namespace
{

std::atomic<bool> g_headless{false};

const char* ButtonText(DialogButton b);

// A variable that is set but empty counts as not set, so DISPLAY="" does not pass for a display.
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
    // The tests go from cheapest to most specific, and a single failed one is enough to keep
    // everything off the screen.
    if (DialogsHeadless()) return false;
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
    // A message box opens its own connection to the display even when the game's video driver is the
    // offscreen one; that must not happen in a run meant to show nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO))
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && DriverShowsWindows(driver);
    }
    // Video is not up yet, so the driver asked for in the environment is judged instead. With none
    // asked for, SDL picks one itself, and that is taken to show windows.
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
        // A fallback that is not among the buttons leaves the box without a Return-key default.
        uint32_t flags = b == fallback ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        // The enumerator's number serves as the button id, so the id SDL reports converts straight
        // back: Abort goes in as 3 and a press on it returns 3. The label pointers refer to static
        // strings and stay valid while the box is open.
        data.push_back({flags, int(b), ButtonText(b)});
    }
    // SDL takes NUL-terminated strings, which a string_view does not promise; these copies must
    // live until SDL_ShowMessageBox returns.
    std::string titleText(title), bodyText = WrapForBox(text);
    SDL_MessageBoxData box{};
    box.flags = KindFlags(kind) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = titleText.c_str();
    box.message = bodyText.c_str();
    box.numbuttons = int(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
    {
        // Copied before the second attempt, because ShowDrawnBox makes SDL calls of its own that
        // can overwrite SDL's error text. The message below then reports both reasons: this one
        // first, the drawn box's second.
        const std::string why = SDL_GetError();
        DialogButton drawn = fallback;
        // Gets the unwrapped text, since ShowDrawnBox does its own wrapping.
        if (ShowDrawnBox(title, text, buttons, fallback, drawn)) return drawn;
        // No box could open after all: the text where it can still be read, and why.
        ToStandardError(title, text);
        std::fprintf(stderr, "(no box could be shown: %s; %s)\n", why.c_str(), SDL_GetError());
        return fallback;
    }
    // A box closed without a button leaves -1 here; the range check keeps that, and an id outside
    // the enumeration, from being cast to a DialogButton.
    if (pressed < 0 || pressed >= int(DialogButton::Count)) return fallback;
    return DialogButton(pressed);
}

void ShowMessage(std::string_view title, std::string_view text)
{
    const DialogButton ok[] = {DialogButton::Ok};
    ShowMessageBox(DialogKind::Info, title, text, ok, DialogButton::Ok);
}

namespace
{
// Guards both g_noticeProgram and g_notice.
std::mutex g_noticeMutex;
std::string g_noticeProgram;
// Is -1 when there is no child to end; set after a successful spawn and cleared once the child has
// been waited for.
pid_t g_notice = -1; // the box of the notice shown last
} // namespace

void SetNoticeProgram(std::string program)
{
    std::lock_guard lock(g_noticeMutex);
    g_noticeProgram = std::move(program);
}

void ShowNotice(std::string_view title, std::string_view text)
{
    ToStandardError(title, text);
    std::lock_guard lock(g_noticeMutex);
    // The earlier box is ended and reaped before a new one starts, even if this notice then stays
    // off the screen. A child that has already exited still holds its pid until it is waited for.
    // The wait is repeated when a signal interrupts it.
    if (g_notice > 0)
    {
        ::kill(g_notice, SIGTERM);
        while (::waitpid(g_notice, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        g_notice = -1;
    }
    if (g_noticeProgram.empty() || !DialogsCanShow()) return;
    // argv needs writable, NUL-terminated strings, hence the local copies; they have to outlive
    // the posix_spawn call.
    std::string program = g_noticeProgram, argument = kNoticeArgument, titleText(title), bodyText(text);
    char* argv[] = {program.data(), argument.data(), titleText.data(), bodyText.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing the game holds open (its save area's lock above all) may outlive it in the box's process.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, and does not search PATH, so
    // the program must be given as a path. On failure g_notice stays -1 and the text on standard
    // error is all that remains of the notice.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0) g_notice = pid;
    posix_spawn_file_actions_destroy(&actions);
}

// Null arguments are treated as empty strings. The status is 0 when either kind of box could be
// shown, and 1 when both failed.
int RunNoticeBox(const char* title, const char* text)
{
    const std::string body = WrapForBox(text ? text : "");
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", body.c_str(), nullptr) == 0) return 0;
    const DialogButton ok[] = {DialogButton::Ok};
    DialogButton pressed = DialogButton::Ok;
    return ShowDrawnBox(title ? title : "", text ? text : "", ok, DialogButton::Ok, pressed) ? 0 : 1;
}

// Fills one output line at a time, word by word, within each paragraph of the input. Leading
// spaces and runs of spaces disappear, since a single space is put back between words. Empty text
// gives an empty string, and a trailing line break is kept.
std::string WrapForBox(std::string_view text, size_t columns)
{
    // Characters, not bytes: a UTF-8 sequence counts once.
    const auto width = [](std::string_view s)
    {
        // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is the two
        // bytes C3 A9 and has width 1.
        size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    // The byte at which the first `count` characters of `s` end.
    const auto bytesOf = [](std::string_view s, size_t count)
    {
        size_t at = 0;
        // Stops at the lead byte of the character after the last one wanted, so a cut never splits
        // a sequence. For "aéb" and a count of 2 the result is 3, the byte where "b" starts.
        for (size_t n = 0; at < s.size(); ++at)
            if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80 && n++ == count) break;
        return at;
    };
    // The minimum guarantees room on an empty line, without which the loop over a long word could
    // not advance.
    columns = std::max<size_t>(columns, 8);
    std::string out;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        size_t lineWidth = 0;
        size_t at = 0;
        while (at < paragraph.size())
        {
            if (paragraph[at] == ' ')
            {
                ++at;
                continue;
            }
            size_t stop = paragraph.find(' ', at);
            if (stop == std::string_view::npos) stop = paragraph.size();
            std::string_view word = paragraph.substr(at, stop - at);
            at = stop;
            while (!word.empty())
            {
                // The space before the next word is already taken off: with 64 columns, a line of
                // 60 leaves 3 and a line of 63 leaves 0.
                const size_t room = lineWidth == 0 ? columns : (lineWidth + 1 < columns ? columns - lineWidth - 1 : 0);
                if (width(word) <= room)
                {
                    if (lineWidth) line += ' ';
                    line += word;
                    lineWidth += (lineWidth ? 1 : 0) + width(word);
                    break;
                }
                // The word fits on a line of its own, so the current one is ended and the word is
                // tried again with the full width.
                if (lineWidth && width(word) <= columns)
                {
                    out += line + '\n';
                    line.clear();
                    lineWidth = 0;
                    continue;
                }
                // A word longer than what is left of the line: as much of it as fits, up to one of its "/" when
                // there is one, then the rest on the next lines.
                if (room < 2 && lineWidth)
                {
                    out += line + '\n';
                    line.clear();
                    lineWidth = 0;
                    continue;
                }
                // With 8 columns, "/usr/share/doc" is first cut at 8 bytes, "/usr/sha"; the last
                // "/" there is at 4, so "/usr/" is written. "share/doc" is still 9 wide and gives
                // "share/", and "doc" then fits. A "/" at position 0 is passed over, as it would
                // leave a line holding nothing else.
                size_t cut = bytesOf(word, room);
                const size_t slash = word.substr(0, cut).rfind('/');
                if (slash != std::string_view::npos && slash > 0) cut = slash + 1;
                if (lineWidth) line += ' ';
                line += word.substr(0, cut);
                out += line + '\n';
                line.clear();
                lineWidth = 0;
                word.remove_prefix(cut);
            }
        }
        out += line;
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// The fallback is also what Enter and closing the box give: with false, both answer No.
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
    // Copy leads to another round. Because the fallback is Abort, a run with no screen leaves on
    // the first pass instead of looping.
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

// Indexed by DialogButton, so the order must follow the enumeration. The assertion below catches a
// missing or extra entry, but not two that are swapped.
constexpr const char* kButtonTexts[] = {"OK", "Yes", "No", "Abort", "Ignore", "Copy"};
static_assert(std::size(kButtonTexts) == size_t(DialogButton::Count));

// The argument must be a real button: Count is one past the end of the table.
const char* ButtonText(DialogButton b)
{
    return kButtonTexts[size_t(b)];
}

} // namespace

const char* DialogButtonText(DialogButton button)
{
    return ButtonText(button);
}

} // namespace Host
