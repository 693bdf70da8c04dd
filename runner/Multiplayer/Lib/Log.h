// The rollback library's small services: its log, the environment settings, the assertion report that stops the
// program when one of the library's own invariants breaks, and the millisecond clock of its timers.
#pragma once

#include <cstdint>

namespace Rollback
{

// printf-style; every format ends its own line. Silent unless "rollback_log" is on; with "rollback_log_file" on too
// the lines go to "log-<pid>.log" in the log folder instead of standard output. Each line starts with the
// seconds and milliseconds since the first call.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool LogEnabled();
// The folder of the log file (with its trailing "/"; empty: the working directory). The engine gives its save area.
void SetLogFolder(const char* folder);

// On when set, not empty, and either its leading digits read as a non-zero number or it is "true" in any case.
bool EnvFlag(const char* name);
// Its leading digits as a number; 0 when not set.
int32_t EnvInt(const char* name);

// Reports a broken invariant of the library ("Assertion: <expression> @ <file>:<line> (pid:<pid>)") on the log and
// standard error and ends the process with status 1. Only the library's own state reaches these checks: whatever
// comes from outside is checked and refused before.
[[noreturn]] void AssertionReport(const char* expression, const char* file, int line);

// The host's monotonic milliseconds cut to 32 bits; compare times by unsigned difference.
uint32_t NowMs();

} // namespace Rollback

#define RB_ASSERT(file, cond)                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond)) ::Rollback::AssertionReport(#cond, file, __LINE__);                                               \
    } while (0)
