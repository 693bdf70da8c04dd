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
// (left to right) and waits for one. Gives `fallback` when nothing can be shown, when the box cannot be
// opened, or when it is dismissed without a button. `fallback` is also the button Enter presses.
DialogButton ShowMessageBox(DialogKind kind, std::string_view title, std::string_view text,
                            std::span<const DialogButton> buttons, DialogButton fallback);

// An information box with one OK button.
void ShowMessage(std::string_view title, std::string_view text);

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
