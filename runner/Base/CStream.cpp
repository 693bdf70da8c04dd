// In-memory byte stream: little-endian numbers, length-prefixed texts, hexadecimal text form, zlib inflate.
#include "Base/CStream.h"

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace
{

// Keeps a byte buffer with one position that reads and writes share, and packs numbers, texts,
// hexadecimal text and zlib data on top of it. Reads are bounded by Remaining and come up short at
// the end; writes go through Reserve, which grows the buffer or refuses. m_borrowed tells whether
// the memory is the caller's, and growing replaces it with a block the stream owns. ZDecompress
// wraps its input in a borrowed view and lets Inflate append to a new stream.
constexpr int kInflateChunk = 16384;

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // The terminator of a text ends up here too, which is what stops the scan in ReadHexText.
    return -1;
}

voidpf ZAlloc(voidpf, uInt count, uInt size)
{
    return MemoryManager_Alloc(static_cast<size_t>(count) * size, __FILE__, __LINE__, true);
}

void ZFree(voidpf, voidpf block)
{
    MemoryManager_Free(block);
}

} // namespace

CStream::CStream(int64_t capacity)
{
    if (capacity > kMaxSize) capacity = kMaxSize;
    if (capacity > 0)
    {
        m_buffer = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, true));
        if (m_buffer != nullptr) m_capacity = capacity;
    }
}

// Works directly on the caller's memory, in-place writes included, so that memory must stay valid
// while the stream uses it. The destructor leaves it alone.
CStream::CStream(void* data, int64_t size) : m_borrowed(true)
{
    if (data != nullptr && size > 0)
    {
        m_buffer = static_cast<uint8_t*>(data);
        m_capacity = std::min(size, kMaxSize);
    }
}

CStream::~CStream()
{
    if (!m_borrowed) MemoryManager_Free(m_buffer);
    m_buffer = nullptr;
    m_capacity = 0;
}

// Takes any target, even below 0 or past the end: Remaining then reports 0, and Reserve refuses a
// negative position. The end is the capacity, not the last byte written: with capacity 100, offset
// -4 from origin 2 gives 96.
int32_t CStream::Seek(int64_t offset, int origin)
{
    switch (origin)
    {
    case 0:
        m_position = offset;
        break;
    case 1:
        m_position += offset;
        break;
    case 2:
        m_position = m_capacity + offset;
        break;
    default:
        break;
    }
    return static_cast<int32_t>(m_position);
}

int64_t CStream::Remaining() const
{
    if (m_position < 0 || m_position >= m_capacity) return 0;
    return m_capacity - m_position;
}

void CStream::ReadFixed(void* value, int size)
{
    // Cleared first, so a number cut off by the end has zeros for its missing bytes: with just 34
    // 12 left, ReadInt32 gives 0x1234 and moves by 2.
    std::memset(value, 0, size);
    const int64_t n = std::min<int64_t>(Remaining(), size);
    if (n <= 0) return;
    std::memcpy(value, m_buffer + m_position, static_cast<size_t>(n));
    m_position += n;
}

int32_t CStream::ReadInt32()
{
    int32_t v;
    ReadFixed(&v, 4);
    return v;
}

int64_t CStream::ReadInt64()
{
    int64_t v;
    ReadFixed(&v, 8);
    return v;
}

double CStream::ReadReal()
{
    double v;
    ReadFixed(&v, 8);
    return v;
}

int64_t CStream::ReadBytes(void* destination, int64_t n)
{
    if (destination == nullptr) return 0;
    n = std::min(n, Remaining());
    if (n <= 0) return 0;
    std::memcpy(destination, m_buffer + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

// Hands the caller a terminated block of its own. A length of zero or less gives null, while a
// positive length with no bytes behind it gives an empty text. A length of 10 with 3 bytes left
// yields those 3.
void CStream::ReadString(char** out)
{
    if (out == nullptr) return;
    *out = nullptr;
    const int32_t length = ReadInt32();
    if (length <= 0) return;
    // The block holds what is really there, so a hostile length never asks for more memory than the stream has.
    const int64_t n = std::min<int64_t>(length, Remaining());
    char* text = static_cast<char*>(MemoryManager_Alloc(static_cast<size_t>(n) + 1, __FILE__, __LINE__, true));
    if (text == nullptr) return;
    if (n > 0)
    {
        std::memcpy(text, m_buffer + m_position, static_cast<size_t>(n));
        m_position += n;
    }
    text[n] = '\0';
    *out = text;
}

bool CStream::Reserve(int64_t end)
{
    if (m_position < 0 || end > kMaxSize) return false;
    if (end <= m_capacity) return true;
    // Doubles, or goes straight to the end asked for if that is more, within kMaxSize: from 100,
    // an end of 101 gives 200 and an end of 500 gives 500.
    const int64_t newCapacity = std::min(std::max(m_capacity * 2, end), kMaxSize);
    uint8_t* grown;
    if (m_borrowed)
    {
        grown = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(newCapacity), __FILE__, __LINE__, false));
        if (grown == nullptr) return false;
        if (m_capacity > 0) std::memcpy(grown, m_buffer, static_cast<size_t>(m_capacity));
        m_borrowed = false;
    }
    else
    {
        grown = static_cast<uint8_t*>(
            MemoryManager_ReAlloc(m_buffer, static_cast<size_t>(newCapacity), __FILE__, __LINE__));
        if (grown == nullptr) return false;
    }
    // A write after a Seek past the old end leaves a gap, which this makes read back as zeros.
    std::memset(grown + m_capacity, 0, static_cast<size_t>(newCapacity - m_capacity));
    m_buffer = grown;
    m_capacity = newCapacity;
    return true;
}

void CStream::WriteFixed(const void* value, int size)
{
    if (!Reserve(m_position + size)) return;
    std::memcpy(m_buffer + m_position, value, size);
    m_position += size;
}

void CStream::WriteInt32(int32_t value)
{
    WriteFixed(&value, 4);
}
void CStream::WriteInt64(int64_t value)
{
    WriteFixed(&value, 8);
}
void CStream::WriteReal(double value)
{
    WriteFixed(&value, 8);
}

int64_t CStream::WriteBytes(const void* source, int64_t n)
{
    if (n <= 0 || source == nullptr) return 0;
    // A huge n is turned away before it enters the sum with the position.
    if (n > kMaxSize || !Reserve(m_position + n)) return 0;
    std::memmove(m_buffer + m_position, source, static_cast<size_t>(n));
    m_position += n;
    return n;
}

void CStream::WriteString(const char* text)
{
    // Null is stored like an empty text, as a bare length of 0, and ReadString returns null for
    // both. The terminator is not stored.
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(kMaxSize)) return;
    WriteInt32(static_cast<int32_t>(length));
    WriteBytes(text, static_cast<int64_t>(length));
}

void CStream::ToHexText(char** out) const
{
    if (out == nullptr) return;
    *out = nullptr;
    // The position decides how much is written out, so a stream rewound to 0 gives null.
    if (m_position <= 0) return;
    // A position moved past the end by Seek has no bytes behind it: only the buffer is written out.
    const int64_t n = std::min(m_position, m_capacity);
    char* text = static_cast<char*>(MemoryManager_Alloc(static_cast<size_t>(n) * 2 + 1, __FILE__, __LINE__, true));
    if (text == nullptr) return;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int64_t i = 0; i < n; ++i)
    {
        text[2 * i] = kDigits[m_buffer[i] >> 4];
        text[2 * i + 1] = kDigits[m_buffer[i] & 15];
    }
    text[2 * n] = '\0';
    *out = text;
}

void CStream::ReadHexText(const char* text)
{
    if (text == nullptr || text[0] == '\0') return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int64_t pairs = 0;
    // Counts whole pairs up to the first character that is no hex digit: "4F2" gives one byte, 4F.
    // The second digit is looked at after the first has passed, so the scan doesn't run beyond the
    // terminator.
    while (pairs < kMaxSize && HexValue(p[2 * pairs]) >= 0 && HexValue(p[2 * pairs + 1]) >= 0)
        ++pairs;

    uint8_t* buffer = nullptr;
    if (pairs > 0)
    {
        buffer = m_borrowed
                     ? static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(pairs), __FILE__, __LINE__, false))
                     : static_cast<uint8_t*>(
                           MemoryManager_ReAlloc(m_buffer, static_cast<size_t>(pairs), __FILE__, __LINE__));
        if (buffer == nullptr) return;
    }
    else if (!m_borrowed)
    {
        MemoryManager_Free(m_buffer);
    }
    m_borrowed = false;
    m_buffer = buffer;
    m_capacity = pairs;
    m_position = 0;
    for (int64_t i = 0; i < pairs; ++i)
        m_buffer[i] = static_cast<uint8_t>((HexValue(p[2 * i]) << 4) | HexValue(p[2 * i + 1]));
}

CStream* CStream::ZDecompress()
{
    const int32_t length = ReadInt32();
    uint8_t* start;
    int64_t size;
    // A length of 0 selects the whole buffer from its start, the four length bytes included.
    // ReadInt32 also returns 0 when nothing is left to read.
    if (length != 0)
    {
        // A length past the end (or below zero) is cut to the bytes that are really there.
        size = std::clamp<int64_t>(length, 0, Remaining());
        start = m_buffer + (size > 0 ? m_position : 0);
        m_position += size;
    }
    else
    {
        m_position = 0;
        start = m_buffer;
        size = m_capacity;
        m_position = m_capacity;
    }
    g_DebugConsole->Output("ZDecompressStream %d\n", length);
    CStream view(start, size);
    CStream* output = new CStream(int64_t(0));
    if (view.Inflate(output) != 0)
    {
        delete output;
        return nullptr;
    }
    g_DebugConsole->Output("Done ZDecompressStream\n");
    output->m_position = 0;
    return output;
}

// Inflates from the current position and returns 0 once the end of the compressed data is reached.
// After a failure the output may already hold part of the data, which is why ZDecompress deletes
// it.
int CStream::Inflate(CStream* output)
{
    if (output == nullptr) return -1;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    z.zalloc = ZAlloc;
    z.zfree = ZFree;
    int ret = inflateInit(&z);
    if (ret != Z_OK) return ret;

    uint8_t* area = static_cast<uint8_t*>(MemoryManager_Alloc(kInflateChunk, __FILE__, __LINE__, false));
    if (area == nullptr)
    {
        inflateEnd(&z);
        return Z_MEM_ERROR;
    }
    int result = Z_DATA_ERROR; // input ran out before the end of the compressed data
    bool done = false;
    while (!done)
    {
        const int64_t chunk = std::min<int64_t>(Remaining(), kInflateChunk);
        if (chunk <= 0) break;
        z.next_in = m_buffer + m_position;
        z.avail_in = static_cast<uInt>(chunk);
        m_position += chunk;
        // Repeats while the output area comes back full, as more may be waiting. A piece that
        // inflates to 40000 bytes takes rounds of 16384, 16384 and 7232, and the room left in the
        // last one ends the loop.
        do
        {
            z.next_out = area;
            z.avail_out = kInflateChunk;
            ret = inflate(&z, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT) ret = Z_DATA_ERROR;
            // Z_BUF_ERROR is not treated as fatal: when the output filled the area exactly, the
            // extra call may find nothing to do, and the next piece of input carries on.
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR)
            {
                result = ret;
                done = true;
                break;
            }
            const int64_t produced = kInflateChunk - z.avail_out;
            if (produced > 0 && output->WriteBytes(area, produced) != produced)
            {
                result = -1;
                done = true;
                break;
            }
            if (ret == Z_STREAM_END)
            {
                result = Z_OK;
                done = true;
                break;
            }
        } while (z.avail_out == 0);
    }
    MemoryManager_Free(area);
    inflateEnd(&z);
    return result;
}
