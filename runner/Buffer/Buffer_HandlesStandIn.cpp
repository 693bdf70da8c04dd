// Stand-in for the buffer handle table until the buffer subsystem exists: no handle names a buffer.
#include "Buffer/Buffer_Handles.h"

#include "Platform/Console.h"

#include <atomic>

IBuffer* Buffer_Get(int32_t)
{
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        g_DebugConsole->Output("Buffer handles are not built yet: buffer arguments name no buffer\n");
    return nullptr;
}
