// Operating-system, machine and window queries of the platform services, and their built-ins.
#pragma once

#include "Base/OsFacts.h"
#include "Function/Function_Family.h"

#include <cstdint>
#include <span>
#include <string>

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
