// Hashes shared by the whole runner: the CRC-32 of keys and values, MurmurHash3 of names, text equality.
#include "Support/Support_Hash.h"

#include <array>
#include <cstring>

namespace
{

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Built by the compiler, so every thread sees it complete whether or not start-up has run.
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc(const unsigned char* p, size_t length)
{
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ kCrcTable[(reg ^ p[i]) & 0xFF];
    return reg;
}

inline uint32_t Rotl(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

} // namespace

void CRC32_InitTable() {}

uint32_t CRC32_Compute(const void* bytes, int length)
{
    if (bytes == nullptr || length <= 0) return 0xFFFFFFFFu;
    return Crc(static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
}

uint32_t CRC32_ComputeString(const char* text)
{
    if (text == nullptr) return 0xFFFFFFFFu;
    return Crc(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

uint32_t MurmurHash3_x86_32(const void* bytes, int length, uint32_t seed)
{
    const uint32_t c1 = 0xCC9E2D51u;
    const uint32_t c2 = 0x1B873593u;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    if (length < 0 || data == nullptr) length = 0;
    const int blocks = length / 4;
    uint32_t h = seed;
    for (int i = 0; i < blocks; ++i)
    {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4); // little-endian host, as the published hash reads its blocks
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl(h, 13);
        h = h * 5 + 0xE6546B64u;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3)
    {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = Rotl(k, 15);
        k *= c2;
        h ^= k;
    }
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

uint32_t Hash_String(const char* text)
{
    if (text == nullptr) return 0;
    return MurmurHash3_x86_32(text, static_cast<int>(std::strlen(text)), 0);
}

bool Hash_EqualString(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    return std::strcmp(a, b) == 0;
}
