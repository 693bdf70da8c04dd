/*
 * Formats fatal interpreter errors and hands the text to a replaceable hook table, which starts
 * out with writers to standard error. If the hook returns, the process ends with status 1.
 */
#include "VM/VM_Errors.h"

#include "Value/Value_Error.h"
#include "VM/VM_Exec.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{

void WriteLine(const char* text)
{
    std::fprintf(stderr, "%s\n", text ? text : "");
}

constexpr VMErrorHooks kStandardError = {
    [](const char* message, bool, bool) { WriteLine(message); },
    [](const char* text) { WriteLine(text); },
};

} // namespace

VMErrorHooks g_VMErrors = kStandardError;

void VM_ResetErrorHooks()
{
    g_VMErrors = kStandardError;
}

void Error_Fatal(VMExec* exec, const char* format, ...)
{
    g_ErrorFlag = true;
    if (g_ErrorSuppressed)
    {
        // The run halts when the instruction returns: its loop ends and leaves the calls it holds.
        VM_StopRun(exec);
        return;
    }
    char text[1024] = "";
    va_list args;
    va_start(args, format);
    if (format) std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The hook may leave by an exception, and then the line below is not reached.
    g_VMErrors.show(text, true, false);
    Error_EndProcess(1);
}

void Error_EndProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
