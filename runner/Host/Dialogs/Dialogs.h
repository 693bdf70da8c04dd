// Host dialogs: message boxes with buttons, on screen when there is one and always on standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

} // namespace Host
