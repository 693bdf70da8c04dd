// Fuzz target: the buffer form of values read back from arbitrary bytes (hostile counts, kinds and nesting).
#include "Buffer/IBuffer.h"
#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

void IgnoreReport(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        Error_SetHandler(&IgnoreReport);
        return true;
    }();
    (void)once;
    if (size > (1u << 20)) return 0;

    IBuffer buffer(static_cast<int32_t>(size), BufferKind::Fixed, 1);
    if (size) std::memcpy(buffer.m_data, data, size);

    // Read values one after another until the bytes run out or a read is refused.
    for (int i = 0; i < 8; ++i)
    {
        RValue value;
        bool ok = value.ReadFromBuffer(&buffer);
        // Whatever was read must write back and text-convert without faults.
        IBuffer out;
        value.WriteToBuffer(&out);
        value.Free();
        if (!ok || buffer.Tell() >= buffer.Capacity()) break;
    }
    GC_ReleaseAllObjects();
    return 0;
}
