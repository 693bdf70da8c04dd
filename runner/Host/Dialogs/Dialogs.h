// Host dialogs: message boxes with buttons, on screen when there is one and always on standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Host
{

enum class DialogButton : uint8_t
{
    Ok,
    Yes,
    No,
    Abort,
    Ignore,
    Copy,
    Count
};

enum class DialogKind : uint8_t
{
    Info,
    Warning,
    Error
};

// Headless runs never put a dialog on screen and never wait for an answer.
void SetDialogsHeadless(bool headless);
bool DialogsHeadless();

// True when a dialog would be shown on screen: not headless, a display server is there, and the video
// driver in use shows windows (the offscreen driver does not).
bool DialogsCanShow();

// Writes the title and text to standard error, then, when DialogsCanShow(), shows them with `buttons`
// (left to right; the text laid out by WrapForBox) in the system's box, else in a drawn one, and waits for one. Gives
// `fallback` when nothing can be shown, when the box cannot be opened, or when it is dismissed without a button.
// `fallback` is also the button Enter presses.
DialogButton ShowMessageBox(DialogKind kind, std::string_view title, std::string_view text,
                            std::span<const DialogButton> buttons, DialogButton fallback);

// An information box with one OK button.
void ShowMessage(std::string_view title, std::string_view text);

// A notice that never waits: its title and text on standard error, and, when DialogsCanShow and the program that shows
// notices is known, on screen in a box of its own with one OK button, shown by a process of its own: the game goes on
// under it, and ends when it is asked to, whatever the player does with the box. A later notice takes the place of one
// still shown; the last one stays until OK, after the game has ended too.
void ShowNotice(std::string_view title, std::string_view text);
// The program that shows the notices' boxes: this one, started as `<program> kNoticeArgument <title> <text>`. Until it
// is set (a runner inside another program) notices go to standard error only.
void SetNoticeProgram(std::string program);
inline constexpr const char* kNoticeArgument = "--show-notice";
// The notice process's work: the box until OK is pressed or the box is closed; the process's exit status.
int RunNoticeBox(const char* title, const char* text);

// The font of the boxes the game draws itself: a sheet of white glyphs whose coverage is their alpha (32-bit pixels,
// alpha in the top byte), one cell {x, y, width, height} a character from `first` to `last`, each advancing
// `cellWidth`. Without one, no box is drawn.
struct BoxFont
{
    const uint32_t* rgba = nullptr;
    int width = 0, height = 0;
    const uint8_t (*cells)[4] = nullptr;
    int first = 0, last = -1;
    int cellWidth = 0, cellHeight = 0;
};
void SetBoxFont(const BoxFont& font);
// A box drawn in a window of its own with the box font, for the displays where the system's box cannot open (it needs
// fonts of the window system that a machine may lack): the text laid out by WrapForBox, `buttons` left to right, Enter,
// Space and Escape pressing `fallback`, closing it too. A request to end the process (SIGTERM) closes it and is passed
// on. False when it cannot be shown (no font, no display).
bool ShowDrawnBox(std::string_view title, std::string_view text, std::span<const DialogButton> buttons,
                  DialogButton fallback, DialogButton& pressed);
// The word on a button.
const char* DialogButtonText(DialogButton button);

// The text as a box lays it out so that it fits any window from 640 pixels wide: lines of at most `columns`
// characters, broken between words (a word longer than a line, such as a path, after one of its "/", else where the
// line is full), the text's own line breaks kept.
inline constexpr size_t kBoxColumns = 64;
std::string WrapForBox(std::string_view text, size_t columns = kBoxColumns);

// A Yes/No question; `fallback` is the answer when nobody can be asked.
bool AskYesNo(std::string_view title, std::string_view text, bool fallback);

// The error dialog: "Abort", "Ignore" (only when `ignoreAllowed`) and "Copy", which puts the text on the
// clipboard and asks again. True for Abort; also true when nobody can be asked, or when ignoring is not
// allowed, so an error never goes on unattended.
bool ShowErrorDialog(std::string_view title, std::string_view text, bool ignoreAllowed);

// ---- Text, question, login and file dialogs ----
// They go through the first helper program of "zenity" and "kdialog" found on PATH, started over an argument vector
// (never a shell). Where nothing may be shown (headless, no display, an offscreen driver) they never wait: each answer
// is the next line of the file named by the environment variable PW_DIALOG_ANSWERS ("ok", "ok <text>", "ok <user>\t
// <password>" or "cancel"), or a cancel when there is no such file or line. Without a helper they cancel too.

struct TextAnswer
{
    bool ok = false;
    std::string text;
};

struct LoginAnswer
{
    bool ok = false;
    std::string user;
    std::string password;
};

// A text-input box; ok with the typed text, or cancelled.
TextAnswer AskText(std::string_view title, std::string_view prompt, std::string_view defaultText);
// A yes/no question through the helper; true for Yes.
bool AskQuestion(std::string_view title, std::string_view text);
// A message with one OK button through the helper.
void ShowText(std::string_view title, std::string_view text);
// A user name and a password. The initial user name is offered; a password never goes on a command line, so the box
// starts with an empty one.
LoginAnswer AskLogin(std::string_view title, std::string_view user);
// An open or save file dialog. `filters` are (description, patterns separated by ';') pairs; `folder` and `title` may
// be empty. Empty when cancelled.
std::string ChooseFile(bool save, const std::vector<std::pair<std::string, std::string>>& filters,
                       std::string_view defaultName, std::string_view folder, std::string_view title);

} // namespace Host
