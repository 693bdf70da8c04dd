// The interpreter's fatal errors and the end of the process, and what they ask of the run's error reporting. The run
// fills the hooks when the runner starts (Runner_RegisterInterfaces); until then a report is only written to standard
// error.
#pragma once

#include <cstdint>

struct VMExec;

struct VMErrorHooks
{
    // Builds the full error text of a message in the current context and reports it: a script exception once the
    // game is loaded (unless noThrow), else the dialog and the error console, ending the game with abort.
    void (*show)(const char* message, bool abort, bool noThrow);
    // The report of an unhandled script exception (the caller then ends the process).
    void (*showUnhandledReport)(const char* text);
};
extern VMErrorHooks g_VMErrors;
// The defaults: the text on standard error.
void VM_ResetErrorHooks();

// Fatal interpreter error: sets the error flag; while errors are suppressed it stops the run state and returns;
// otherwise it shows the error (a script exception once the game is loaded) and, when that returns, ends the process
// with exit status 1.
void Error_Fatal(VMExec* exec, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Ends the process with the exit code after flushing standard output and error. Static destructors and other
// threads are not waited for: a fatal path must not depend on them.
[[noreturn]] void Error_EndProcess(int code);
