// Fuzz target: buffer loaders over arbitrary bytes: zlib inflation, typed reads, peeks and copies on every kind.
#include "Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20)) return 0;
    const int32_t kind = data[0] % 5, alignment = 1 << (data[1] % 11), type = data[2] % 15;
    const int32_t n = int32_t(size) - 3;
    IBuffer b(n, BufferKind(kind), alignment);
    std::memcpy(b.m_data, data + 3, size_t(n));
    b.m_usedSize = n;

    int32_t out = 0;
    if (uint8_t* inflated = b.Decompress(&out)) MemoryManager_Free(inflated);

    RValue v;
    for (int i = 0; i < 64; ++i)
        if (b.Read(BufferType(type), &v) != 0) break;
    b.Peek(int32_t(data[1]) * 7, BufferType(type), &v);
    b.Seek(1, -int32_t(data[2]) * 3);
    b.Write(BufferType(type), &v);
    b.Fill(data[0], data[1] * 5 - 9, BufferType(type), &v, 0, true);
    IBuffer copy(0, BufferKind::Grow, 1);
    Buffer_CopyMemoryIn(&copy, b.Data(), b.Capacity(), data[1], -1, data[2], true, false, kind == 2);
    v.Free();
    return 0;
}
