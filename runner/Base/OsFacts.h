// The facts of the operating system the runner reports (the OS built-ins, the debugger and the profiler read them).
#pragma once

#include <cstdint>
#include <string>

// The operating-system type code this runner reports (os_type, the debugger, gamepad records): 0.
double OS_GetType();
// major x 65536 + minor of the system's version; -1 when unknown.
double OS_GetVersion();
bool OS_IsNetworkConnected();
// The two-letter language and the country of the user's locale.
std::string OS_GetLanguage();
std::string OS_GetRegion();
// The private bytes of the process; -1 when the system does not say.
int64_t OS_PrivateBytes();
// Ends the process through the crash report (debug_event "CrashNow"); saves nothing.
[[noreturn]] void OS_CrashNow();
