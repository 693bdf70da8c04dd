// Runtime error reports: formatting, suppression and the installable handler.
#include "Value/Value_Error.h"

#include <cstdarg>
#include <cstdio>

bool g_ErrorFlag = false;
bool g_ErrorSuppressed = false;

namespace
{

void DefaultErrorHandler(const char* text)
{
    std::fputs("ERROR: ", stderr);
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

ErrorHandler g_handler = DefaultErrorHandler;

void Deliver(const char* text)
{
    // The flag goes up before the handler is called, since a handler that throws never comes back
    // here.
    g_ErrorFlag = true;
    if (g_ErrorSuppressed) return;
    g_handler(text);
}

} // namespace

ErrorHandler Error_SetHandler(ErrorHandler handler)
{
    ErrorHandler previous = g_handler;
    // Swapping null for the default keeps g_handler callable, so Deliver needs no null test.
    g_handler = handler ? handler : DefaultErrorHandler;
    return previous;
}

void Error_Report(const char* format, ...)
{
    if (g_ErrorSuppressed)
    {
        g_ErrorFlag = true;
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Deliver(text);
}

void Error_ReportText(const char* text)
{
    if (g_ErrorSuppressed)
    {
        g_ErrorFlag = true;
        return;
    }
    // Null text is delivered as an empty message. Passing the text through "%s" keeps its percent
    // signs literal, and the buffer gives the same cut as Error_Report.
    char cut[1024];
    std::snprintf(cut, sizeof cut, "%s", text ? text : "");
    Deliver(cut);
}
