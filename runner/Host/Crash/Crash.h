// Host crash handling: UUIDs, and the fatal-signal handler that writes a text crash report "<uuid>.dmp".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Host
{

// A new random UUID in its 36-character lower-case text form ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").
std::string NewUuidString();

// Text appended into a fixed buffer without allocating, locking or throwing, so it can run inside a signal
// handler. Text past the capacity is dropped; the buffer always stays NUL-terminated.
class CrashText
{
  public:
    CrashText(char* buffer, size_t capacity);
    CrashText& Add(std::string_view text);
    CrashText& Add(const char* text); // null adds "(null)"
    CrashText& AddInt(long long value);
    CrashText& AddHex(uint64_t value, int minDigits = 1); // lower-case, no prefix
    const char* Data() const { return m_buffer; }
    size_t Size() const { return m_size; }
    bool Truncated() const { return m_truncated; }

  private:
    char* m_buffer;
    size_t m_capacity;
    size_t m_size = 0;
    bool m_truncated = false;
};

// Writes the script call stack, one line per frame, innermost first. It runs inside the crash handler:
// it may only read memory and append to `out` (no allocation, no locks, no exceptions).
using ScriptStackWriter = void (*)(CrashText& out);

struct CrashSettings
{
    std::string directory; // where "<uuid>.dmp" goes; the last level is created at the crash when missing
    bool full = false;     // also copy the process memory map into the report
};

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, running on an alternate stack of
// the calling thread (so a stack overflow of that thread is reported too; other threads' faults are handled
// on their own stacks). The report's file name is made now, so the handler allocates nothing. On a fatal
// signal the handler prints the script call stack to standard output, writes the report (signal, fault
// address, backtrace, script call stack) and ends the process with exit status 1. Installing again replaces
// the settings and the file name. False and the reason when it cannot be installed.
bool InstallCrashHandler(const CrashSettings& settings, std::string& error);

// Puts back the handlers that were in force before InstallCrashHandler.
void UninstallCrashHandler();

// The engine's script call stack for the report (null: none). May be set before or after installing.
void SetScriptStackWriter(ScriptStackWriter writer);

// The file a crash would write now; empty when the handler is not installed.
std::string CrashReportPath();

} // namespace Host
