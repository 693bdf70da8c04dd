// Fuzz target for the in-memory byte stream: reads, hex text and the compressed-block inflate on hostile bytes.
#include "Base/CStream.h"

#include "Platform/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the walk; the rest is the stream's contents.
    const uint8_t mode = data[0];
    CStream s(0);
    s.WriteBytes(data + 1, static_cast<int64_t>(size - 1));
    s.Seek(0, 0);

    switch (mode % 4)
    {
    case 0:
    {
        // Interleaved typed reads, driven by the bytes themselves.
        for (int i = 0; i < 64 && s.GetPosition() < s.GetSize(); ++i)
        {
            switch (s.ReadInt32() & 7)
            {
            case 0:
                s.ReadInt64();
                break;
            case 1:
                s.ReadReal();
                break;
            case 2:
            {
                char* text = nullptr;
                s.ReadString(&text);
                MemoryManager_Free(text);
                break;
            }
            case 3:
            {
                uint8_t scratch[64];
                const int32_t n = s.ReadInt32();
                s.ReadBytes(scratch, n < 0 ? n : n % static_cast<int32_t>(sizeof scratch + 1));
                break;
            }
            case 4:
                s.Seek(static_cast<int8_t>(s.ReadInt32()), 1);
                break;
            default:
                break;
            }
        }
        break;
    }
    case 1:
    {
        CStream* out = s.ZDecompress(); // length-prefixed block
        delete out;
        break;
    }
    case 2:
    {
        CStream out(0);
        s.Inflate(&out);
        break;
    }
    default:
    {
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        CStream h(0);
        h.ReadHexText(text.c_str());
        h.Seek(0, 2);
        char* hex = nullptr;
        h.ToHexText(&hex);
        if (hex != nullptr && std::strlen(hex) != static_cast<size_t>(h.GetSize()) * 2) __builtin_trap();
        MemoryManager_Free(hex);
        break;
    }
    }
    return 0;
}
