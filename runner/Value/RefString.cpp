// Reference-counted strings, growable text buffers, per-frame scratch memory and small text services.
#include "Value/RefString.h"

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{

constexpr const char* kCodeMain = "Files/Code/Code_Main";
constexpr const char* kMemoryManager = "Platform/MemoryManager";

} // namespace

void* Code_Alloc(size_t size)
{
    return MemoryManager_Alloc(size, kCodeMain, 1852, false);
}
void Code_Free(void* block)
{
    MemoryManager_Free(block);
}
void* Code_ReAlloc(void* block, size_t size)
{
    return MemoryManager_ReAlloc(block, size, kCodeMain, 1857);
}

// ---- RefString ----

RefString::RefString(int32_t length)
{
    // A negative length counts as 0, so the record still owns a one-byte block that holds just the
    // terminator.
    if (length < 0) length = 0;
    char* text = static_cast<char*>(Code_Alloc(static_cast<size_t>(length) + 1));
    text[length] = '\0';
    m_thing = text;
    m_refCount = 1;
    m_size = length;
}

RefString::RefString(const char* text)
{
    m_refCount = 1;
    if (!text)
    {
        m_thing = nullptr;
        m_size = 0;
        return;
    }
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kCodeMain, 1863, false));
    std::memcpy(copy, text, length + 1);
    m_thing = copy;
    // Bit 31 must stay clear here: it is what tells Release that the text is owned and has to be
    // freed.
    m_size = static_cast<int32_t>(length & 0x7fffffff);
}

RefString* RefString::MakeLiteral(const char* text)
{
    RefString* record = new RefString();
    record->m_thing = text;
    record->m_refCount = 1;
    // The set bit 31 makes m_size negative, which Release tests before freeing the text and Length
    // masks off again: "abc" is stored as 0x80000003 and reads back as length 3.
    record->m_size = text ? static_cast<int32_t>((std::strlen(text) & 0x7fffffff) | 0x80000000u) : 0;
    return record;
}

// The count drops and the record is destroyed under one hold of the string mutex. After the
// delete, no member may be touched; the unlock is a free function and needs none.
void RefString::Release()
{
    RefString_Lock();
    if (--m_refCount == 0)
    {
        if (m_size >= 0 && m_thing) Code_Free(const_cast<char*>(m_thing));
        m_thing = nullptr;
        m_size = 0;
        delete this;
    }
    RefString_Unlock();
}

// ---- TextBuilder ----

TextBuilder::TextBuilder(uint32_t capacity)
{
    // Capacity 0 leaves the block null, and the first append then allocates it through the growth
    // path.
    if (capacity == 0) return;
    // The block is requested cleared because Text returns it as soon as it exists, so its first
    // byte must already be a terminator.
    m_bytes = static_cast<char*>(MemoryManager_Alloc(capacity, kCodeMain, 1318, true));
    m_capacity = capacity;
}

TextBuilder::~TextBuilder()
{
    if (m_bytes) Code_Free(m_bytes);
}

// Keeps the block and its capacity, so a builder can be refilled without a new allocation.
void TextBuilder::Clear()
{
    m_used = 0;
    if (m_bytes) m_bytes[0] = '\0';
}

// The text must not point into the builder's own block, since growing may move that block before
// the bytes are copied.
void TextBuilder_AppendBytes(TextBuilder* buffer, const char* text, size_t n)
{
    if (!buffer) return;
    size_t needed = static_cast<size_t>(buffer->m_used) + n + 1;
    if (buffer->m_capacity < needed)
    {
        // Doubling keeps repeated appends cheap, and a larger need wins: capacity 16 with 10 used
        // and 10 more needs 21 and grows to 32, while an empty builder taking 5 bytes needs 6 and
        // gets 7.
        size_t capacity = static_cast<size_t>(buffer->m_capacity) * 2;
        if (needed + 1 > capacity) capacity = needed + 1;
        buffer->m_bytes = static_cast<char*>(MemoryManager_ReAlloc(buffer->m_bytes, capacity, kCodeMain, 1320));
        buffer->m_capacity = static_cast<uint32_t>(capacity);
    }
    if (n) std::memcpy(buffer->m_bytes + buffer->m_used, text, n);
    buffer->m_used += static_cast<uint32_t>(n);
    buffer->m_bytes[buffer->m_used] = '\0';
}

void TextBuilder_Append(TextBuilder* buffer, const char* text)
{
    if (!text) return;
    TextBuilder_AppendBytes(buffer, text, std::strlen(text));
}

void TextBuilder_Printf(TextBuilder* buffer, const char* format, ...)
{
    char local[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (n < 0) return;
    // The result excludes the terminator, so 255 characters still fit the local buffer and 256
    // take the second pass.
    if (static_cast<size_t>(n) < sizeof local)
    {
        TextBuilder_AppendBytes(buffer, local, static_cast<size_t>(n));
        return;
    }
    char* big = static_cast<char*>(Code_Alloc(static_cast<size_t>(n) + 1));
    // The first pass consumed the argument list, so it is started again before formatting anew.
    va_start(args, format);
    std::vsnprintf(big, static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    TextBuilder_AppendBytes(buffer, big, static_cast<size_t>(n));
    Code_Free(big);
}

// ---- Scratch memory ----

namespace
{

// Requests advance position through the current block, which is the main block or the newest
// overflow chunk.
struct Scratch
{
    uint8_t* mainBlock = nullptr;
    size_t mainSize = 0;
    uint8_t* overflow = nullptr; // list of chunks linked through their first 8 bytes
    uint8_t* position = nullptr;
    size_t remaining = 0;
    // Size of the newest chunk; it differs from mainSize once a chunk has been added, which is how
    // the reset knows to resize.
    size_t chunkSize = 0;
};

Scratch g_scratch;

} // namespace

void* ScratchMemory_Alloc(size_t n)
{
    n = (n + 7) & ~static_cast<size_t>(7);
    if (n == 0) n = 8;
    Scratch& s = g_scratch;
    if (s.remaining < n)
    {
        // Each chunk is at least one and a half times the last: after 1000, a request for 24 that
        // does not fit gives 1500, rounded to 1504, and one for 2000 gives 3000. The unused tail
        // of the previous block is left until the reset.
        size_t size = s.chunkSize + s.chunkSize / 2;
        if (size < n) size = n + n / 2;
        size = (size + 7) & ~static_cast<size_t>(7);
        // The 8 extra bytes hold the link to the previous chunk and keep the memory after them
        // aligned to 8.
        uint8_t* chunk = static_cast<uint8_t*>(MemoryManager_Alloc(size + 8, kMemoryManager, 72, true));
        std::memcpy(chunk, &s.overflow, sizeof(uint8_t*));
        s.overflow = chunk;
        s.chunkSize = size;
        s.position = chunk + 8;
        s.remaining = size;
    }
    void* result = s.position;
    s.position += n;
    s.remaining -= n;
    return result;
}

void ScratchMemory_Reset()
{
    Scratch& s = g_scratch;
    while (s.overflow)
    {
        uint8_t* next;
        std::memcpy(&next, s.overflow, sizeof(uint8_t*));
        MemoryManager_Free(s.overflow);
        s.overflow = next;
    }
    // Chunks only grow, so the newest is the largest and its size becomes the main block's. If
    // that allocation gives null, mainSize stays 0, requests fall back to chunks and the next
    // reset tries again.
    if (s.chunkSize != s.mainSize)
    {
        s.mainBlock =
            static_cast<uint8_t*>(s.mainBlock ? MemoryManager_ReAlloc(s.mainBlock, s.chunkSize, kMemoryManager, 76)
                                              : MemoryManager_Alloc(s.chunkSize, kMemoryManager, 76, true));
        s.mainSize = s.mainBlock ? s.chunkSize : 0;
    }
    s.position = s.mainBlock;
    s.remaining = s.mainSize;
}

size_t ScratchMemory_MainBlockSize()
{
    return g_scratch.mainSize;
}

// ---- Small text services ----

size_t String_BoundedLength(const char* bytes, size_t bound)
{
    if (!bytes) return 0;
    const void* zero = std::memchr(bytes, 0, bound);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : bound;
}

const char* String_Empty()
{
    static const char empty[1] = {0};
    return empty;
}

char* String_IntToText(int32_t value, char* buffer, int radix)
{
    if (radix < 2 || radix > 36) radix = 10;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Radix 2 needs the most room, 32 digits.
    char reversed[34];
    int n = 0;
    bool negative = radix == 10 && value < 0;
    // Unsigned subtraction gives the magnitude of INT32_MIN, 2147483648, without signed overflow.
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The body runs once even for 0, which gives "0". Digits come out lowest first, so 42 is
    // stored as '2', '4' and copied out backwards below.
    do
    {
        reversed[n++] = digits[magnitude % static_cast<uint32_t>(radix)];
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude);
    char* out = buffer;
    if (negative) *out++ = '-';
    while (n)
        *out++ = reversed[--n];
    *out = '\0';
    return buffer;
}

namespace
{

void DefaultDebugOutput(const char* text)
{
    // Passing the text as an argument keeps percent signs in it from being formatted a second
    // time.
    if (g_DebugConsole) g_DebugConsole->Output("%s", text);
}
DebugOutput g_debugOutput = DefaultDebugOutput;

} // namespace

void Debug_SetOutput(DebugOutput output)
{
    g_debugOutput = output ? output : DefaultDebugOutput;
}

void Debug_Printf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_debugOutput(text);
}

char* String_WideToNarrow(const char16_t* wide)
{
    size_t length = 0;
    if (wide)
        while (wide[length])
            ++length;
    char* narrow = static_cast<char*>(MemoryManager_Alloc(length + 1, "Files/Base/Common", 228, true));
    // Units above 255 lose their high byte: 0x0141 becomes 'A', and 0x0100 becomes a zero byte
    // that ends the text early for readers that stop at the terminator.
    for (size_t i = 0; i < length; ++i)
        narrow[i] = static_cast<char>(wide[i] & 0xff);
    narrow[length] = '\0';
    return narrow;
}

char* VM_StrDup(const char* text)
{
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager_Alloc(length + 1, kCodeMain, 2010, false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

char* VM_StrConcat(const char* a, const char* b)
{
    if (!a) return VM_StrDup(b);
    if (!b) return VM_StrDup(a);
    size_t la = std::strlen(a), lb = std::strlen(b);
    char* text = static_cast<char*>(MemoryManager_Alloc(la + lb + 1, kCodeMain, 2020, false));
    std::memcpy(text, a, la);
    std::memcpy(text + la, b, lb + 1);
    return text;
}

void VM_Free(void* block)
{
    if (block) MemoryManager_Free(block);
}
