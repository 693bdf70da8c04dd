// Runtime error reports: the one printf-style entry through which value operations and built-ins report.
#pragma once

// Reports a runtime error. While errors are suppressed it only sets the error flag. Otherwise the text
// (cut at 1,023 characters) goes to the installed handler, which may return (the operation then finishes
// with its stated fallback) or throw the script exception (the operation stops; no value is left half-written).
void Error_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports the text as it is (no formatting).
void Error_ReportText(const char* text);

// Set by every report, also while suppressed; its readers clear it.
extern bool g_ErrorFlag;
// While set, reports only set the error flag.
extern bool g_ErrorSuppressed;

// Receives the text of every report that is not suppressed.
using ErrorHandler = void (*)(const char* text);
// Installs a handler and returns the previous one; null restores the default (the text on stderr).
ErrorHandler Error_SetHandler(ErrorHandler handler);

// Suppresses reports for its lifetime and restores the suppression flag and the error flag afterwards.
class ErrorSuppressScope
{
  public:
    ErrorSuppressScope() : m_suppressed(g_ErrorSuppressed), m_flag(g_ErrorFlag) { g_ErrorSuppressed = true; }
    ~ErrorSuppressScope()
    {
        g_ErrorSuppressed = m_suppressed;
        g_ErrorFlag = m_flag;
    }
    ErrorSuppressScope(const ErrorSuppressScope&) = delete;
    ErrorSuppressScope& operator=(const ErrorSuppressScope&) = delete;

  private:
    bool m_suppressed;
    bool m_flag;
};
