// Buffer handles: the table through which built-ins name byte buffers (built by the buffer subsystem).
#pragma once

#include <cstdint>

class IBuffer;

// The buffer a handle names, or null when it names none. Until the buffer subsystem's handle table exists, the
// stand-in in Buffer_HandlesStandIn.cpp answers null and says so once on the debug console; the buffer subsystem
// deletes that file when it defines its own.
IBuffer* Buffer_Get(int32_t handle);
