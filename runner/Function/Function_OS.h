// Operating-system, machine and window queries of the platform services, and their built-ins.
#pragma once

#include "Function/Function_Family.h"

#include <cstdint>
#include <span>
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
// The game window's native handle and the graphics device, as opaque pointers (null when none).
void* OS_WindowHandle();
void* OS_GraphicsDevice();
// The game window has the keyboard focus.
bool Window_HasFocus();

// os_get_info: a new ds_map with the adapter, the machine id ("udid") and "is64bit"; its index.
int32_t OS_CreateInfoMap();

// The query built-ins of the platform family, in registration order.
std::span<const FamilyRow> OS_QueryBuiltins();
// clipboard_has_text, clipboard_set_text, clipboard_get_text (the Misc family).
std::span<const FamilyRow> OS_ClipboardBuiltins();
