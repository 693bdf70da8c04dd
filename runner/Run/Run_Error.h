// Error reports of the runner: the full error text, the error dialog, the report, and the fatal and out-of-memory
// paths.
#pragma once

#include "VM/VM_Errors.h"
#include "VM/VM_EventContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Host
{
class CrashText;
}

// Where interpreted code stands when an error is reported.
struct ErrorCodeLocation
{
    const char* name = nullptr;       // the running code context's name
    int32_t line = 0;                 // from its debug line table
    const char* sourceLine = nullptr; // the text of that line
    bool hasLineTable = false;
};

// One entry of the compiled call stack (the ScriptFrame chain), innermost first.
struct ScriptStackEntry
{
    const char* name;
    int32_t line; // negative: no line
};

// What the exception thrower receives (Error_Show, once the game's variables are loaded).
struct ErrorException
{
    const char* message;
    const char* longMessage;
    const char* script; // innermost function, else the interpreted code's name, else "unknown"
    int32_t line;
    const std::vector<std::string>* stack; // "name (line n)" or "name", innermost first
};

// Where the running interpreted code stands (its name, and its line and that line's text when it has a line table);
// false outside the interpreter.
bool Error_CodeLocation(ErrorCodeLocation& out);
// Copies up to max entries of the compiled call stack (the runtime interface's ScriptFrame chain), innermost first,
// and returns the count. It also runs inside the crash handler, so it only reads memory: no allocation, no locks.
int Error_ReadScriptStack(ScriptStackEntry* out, int max);

// The error state of the runner.
struct ErrorState
{
    bool abort = false;             // an error is ending the game: no further error is shown
    bool occurred = false;          // some error was reported
    bool showDialog = true;         // "-noerrors" clears it; resetting the game options sets it again
    bool abortOnAllErrors = false;  // game option: every error ends the game
    bool headless = false;          // "-headless": never a dialog
    bool unhandledReported = false; // the unhandled-exception report has run: no "ERROR!!!" line after it
    bool throwsExceptions = false;  // the game's variable names are loaded: reports become script exceptions
};
extern ErrorState g_ErrorState;

// The last reported error text ("" when none); the script exception built-ins read it.
const std::string& Error_LastText();
// Replaces it (the error_last built-in).
void Error_SetLastText(std::string text);

// The error form record: the text the dialog shows and whether it offers "Ignore".
struct ErrorForm
{
    std::string text;
    bool ignoreAllowed = false;
};
extern ErrorForm g_ErrorForm;
// debug_event "BreakOnError": before the error dialog shows, an attached native debugger stops the game. Never
// switched off again.
extern bool g_BreakOnError;

// What Error_BuildText found besides the text.
struct ErrorTextParts
{
    std::string codeName;           // innermost function, else interpreted code, else empty
    int32_t line = 0;               // line of the interpreted code, else 0
    std::vector<std::string> stack; // the call stack lines for the exception
};

// The full error text of a message in the current context: the head by context kind, then the code location.
std::string Error_BuildText(const char* message, ErrorTextParts* parts);

// Builds the full error text and throws it as a script exception (once the variables are loaded and unless noThrow),
// else reports it (Error_ShowText). Error_Report arrives here with abort set.
void Error_Show(const char* message, bool abort, bool noThrow);
// Reports a complete text: the dialog (unless headless or "-noerrors"; the text always reaches standard error), the
// input cleared, the last error text, the "ERROR!!! :: " line on the error console, and, with abort, the end of the
// game (room change -400 and a quit request). Dropped while an earlier error is ending the game.
void Error_ShowText(const char* text, bool abort);
// The error dialog; true when the user chose "Abort". Sleeps and pumps the window messages first.
bool Error_ShowDialog(const char* text, bool ignoreAllowed);
// The dialog's text: a rule of 43 underscores, then the text with tabs as 7 spaces and every line break as "\r\n".
std::string Error_DialogText(const char* text);

// The report of an unhandled script exception: Error_ShowText with abort (the caller then ends the process).
void Error_ShowUnhandledReport(const char* text);

// Fills the interpreter's error hooks (VM/VM_Errors.h) with Error_Show and Error_ShowUnhandledReport.
void Error_RegisterInterpreterHooks();
// Makes Error_Report go through Error_Show and the memory manager's out-of-memory handler through Error_OutOfMemory,
// fills the interpreter's error hooks (Error_RegisterInterpreterHooks); resets the error state.
void Runner_InstallErrorReporting();
// From now on (once the game's variable names are loaded) reports are thrown as the script exception QoPWLException;
// off: they are shown as before loading.
void Runner_ErrorsBecomeExceptions(bool on);
// Throws the QoPWLException of a report.
[[noreturn]] void Error_ThrowScriptException(const ErrorException& e);

// The memory manager's out-of-memory handler. It allocates nothing: the message goes to the error console and
// standard error from fixed buffers, and a fatal one ends the process with exit status 1.
void Error_OutOfMemory(const char* message, bool fatal);

// Crash reports ("minidumps"): written only with "-minidump", "-fullminidump" or "-headless", into the
// "-minidumpdir" folder or else the save area, as "<new uuid>.dmp".
struct CrashReportOptions
{
    bool minidump = false;
    bool fullMinidump = false;
    bool headless = false;
    std::string minidumpDir; // "-minidumpdir"; empty: not given
    std::string saveArea;    // the save-area folder
};
bool Run_CrashReportsWanted(const CrashReportOptions& options);
// The folder, always ending in "/": a trailing "\" or "/" given with it counts the same as none.
std::string Run_CrashReportFolder(const CrashReportOptions& options);
// Installs the crash handler with the script call stack writer when reports are wanted (true and nothing done
// otherwise). False with the reason when the handler cannot be installed.
bool Run_InstallCrashReports(const CrashReportOptions& options, std::string& error);
// The script call stack for the crash report: one line per frame, innermost first, "name (line n)" or the name alone,
// then "Failing function is" and the innermost name. Async-signal-safe: it reads the frame chain only.
void Run_WriteScriptStack(Host::CrashText& out);
