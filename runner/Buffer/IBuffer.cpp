// Byte buffer: typed little-endian reads and writes with alignment, growth and the ring of wrap buffers, raw and
// range copies, fills, hashes, Base64, zlib and whole-file transfers through the save area.
#include "Buffer/IBuffer.h"

#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Base64.h"
#include "Support/Support_Sha1.h"
#include "Value/Value_Conversions.h"
#include "Value/RefString.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{

constexpr const char* kBufferFile = "Files/Buffer/IBuffer";

// Rounds up to a power of two from 1 to 1024: 3 gives 4, 0 or a negative number gives 1, 5000
// gives 1024. AlignedStart's mask works for powers of two alone, and the divisions by m_alignment
// rely on it being at least 1.
int32_t NormaliseAlignment(int32_t alignment)
{
    int32_t a = 1;
    while (a < alignment && a < 1024)
        a <<= 1;
    return a;
}

// Shifts pick the bytes from lowest to highest, so the stored order does not depend on the host's
// byte order: 0x1234 is stored as 34 12.
template <typename T> void StoreLE(uint8_t* at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// The reverse of StoreLE. It also reads byte by byte, so the address needs no alignment.
template <typename T> T LoadLE(const uint8_t* at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return static_cast<T>(v);
}

// Moves up to the next multiple of the alignment, for example 0x1003 with 16 gives 0x1010. The
// move is at most alignment - 1 bytes, which is why blocks are allocated with the alignment added
// to the capacity.
uint8_t* AlignedStart(uint8_t* block, int32_t alignment)
{
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + static_cast<uintptr_t>(alignment) - 1) &
                            ~static_cast<uintptr_t>(alignment - 1);
    return reinterpret_cast<uint8_t*>(start);
}

// The % operator keeps the sign of the value, so a negative remainder is moved up by one modulus:
// -3 with 10 gives 7. The modulus must be above zero.
int32_t PositiveMod(int64_t value, int32_t modulus)
{
    int64_t r = value % modulus;
    if (r < 0) r += modulus;
    return static_cast<int32_t>(r);
}

// The encoded bytes of one value: fixed widths in `bytes`, texts pointing at the value's (or the builder's) text.
struct Encoded
{
    uint8_t bytes[8];
    // Points into the struct itself for fixed widths, so a plain copy of an Encoded would still
    // refer to the first one's bytes.
    const uint8_t* source = bytes;
    int64_t width = 0;
    // Lives as long as the struct, because source may point at its text.
    TextBuilder text;
};

// Encodes the value in the type; false for a type outside 1..13 or a text that cannot be made.
bool Encode(BufferType type, RValue* value, Encoded& e, bool intsFromInt32 = false)
{
    e.width = Buffer_TypeSize(type);
    switch (type)
    {
    case BufferType::U8:
    case BufferType::S8:
        // Integers are cut to the low bits of their type, not clamped: 257 stored as U8 becomes 1.
        e.bytes[0] = static_cast<uint8_t>(value->ToInt32());
        break;
    case BufferType::U16:
        // With intsFromInt32, which Fill passes, the unsigned types convert through ToInt32
        // instead of ToInt64. The two can differ for values outside the 32-bit range.
        StoreLE<uint16_t>(e.bytes, static_cast<uint16_t>(intsFromInt32 ? value->ToInt32() : value->ToInt64()));
        break;
    case BufferType::S16:
        StoreLE<uint16_t>(e.bytes, static_cast<uint16_t>(value->ToInt32()));
        break;
    case BufferType::U32:
        StoreLE<uint32_t>(e.bytes, static_cast<uint32_t>(intsFromInt32 ? value->ToInt32() : value->ToInt64()));
        break;
    case BufferType::S32:
        StoreLE<uint32_t>(e.bytes, static_cast<uint32_t>(value->ToInt32()));
        break;
    case BufferType::F16:
        StoreLE<uint16_t>(e.bytes, Buffer_HalfFromDouble(value->ToReal()));
        break;
    case BufferType::F32:
    {
        const float f = static_cast<float>(value->ToReal());
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        StoreLE<uint32_t>(e.bytes, bits);
        break;
    }
    case BufferType::F64:
    {
        const double d = value->ToReal();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        StoreLE<uint64_t>(e.bytes, bits);
        break;
    }
    case BufferType::Bool:
        e.bytes[0] = value->ToBool() ? 1 : 0;
        break;
    case BufferType::U64:
    {
        // A pointer value is stored by its raw 64 bits, without a numeric conversion.
        int64_t v = intsFromInt32 ? value->ToInt32() : value->Is(ValueKind::Ptr) ? value->v64 : value->ToInt64();
        StoreLE<uint64_t>(e.bytes, static_cast<uint64_t>(v));
        break;
    }
    case BufferType::String:
    case BufferType::Text:
    {
        const char* text = nullptr;
        // A string value is used in place, so the value must stay unchanged until the caller has
        // copied the bytes. Other kinds are first turned into text in the struct's builder.
        if (value->Is(ValueKind::String))
            text = value->GetString() ? value->GetString() : "";
        else
        {
            String_AppendValue(&e.text, *value);
            text = e.text.Text();
        }
        if (!text) return false;
        e.source = reinterpret_cast<const uint8_t*>(text);
        // String counts its zero byte and Text does not: "abc" takes 4 bytes as String and 3 as
        // Text. An empty Text has width 0, which callers must allow for.
        e.width = static_cast<int64_t>(std::strlen(text)) + (type == BufferType::String ? 1 : 0);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Decodes width bytes of a fixed-width type.
void Decode(BufferType type, const uint8_t* at, RValue* out)
{
    // The old content is released first, then the result starts as real 0; a type without a case
    // below leaves that 0.
    out->Free();
    out->SetReal(0);
    out->flags = 0;
    auto setInt32 = [out](int32_t v)
    {
        out->kind = KindWord(ValueKind::Int32);
        out->v64 = 0;
        out->v32 = v;
    };
    switch (type)
    {
    case BufferType::U8:
    case BufferType::Bool:
        setInt32(at[0]);
        break;
    case BufferType::S8:
        setInt32(static_cast<int8_t>(at[0]));
        break;
    case BufferType::U16:
        setInt32(LoadLE<uint16_t>(at));
        break;
    case BufferType::S16:
        setInt32(static_cast<int16_t>(LoadLE<uint16_t>(at)));
        break;
    case BufferType::U32:
        // Values above 2147483647 do not fit an Int32, so U32 comes back as Int64.
        out->kind = KindWord(ValueKind::Int64);
        out->v64 = LoadLE<uint32_t>(at);
        break;
    case BufferType::S32:
        setInt32(static_cast<int32_t>(LoadLE<uint32_t>(at)));
        break;
    case BufferType::F16:
        out->val = Buffer_HalfToDouble(LoadLE<uint16_t>(at));
        break;
    case BufferType::F32:
    {
        const uint32_t bits = LoadLE<uint32_t>(at);
        float f;
        std::memcpy(&f, &bits, 4);
        out->val = f;
        break;
    }
    case BufferType::F64:
    {
        const uint64_t bits = LoadLE<uint64_t>(at);
        std::memcpy(&out->val, &bits, 8);
        break;
    }
    case BufferType::U64:
        out->kind = KindWord(ValueKind::Int64);
        // Values of 2^63 and above come out negative, since the result is a signed 64-bit integer.
        out->v64 = static_cast<int64_t>(LoadLE<uint64_t>(at));
        break;
    default:
        break;
    }
}

// A string value of n bytes.
void MakeString(RValue* out, const uint8_t* bytes, size_t n)
{
    // The old value is freed before the bytes are copied, so they must not belong to the string
    // that out holds.
    out->Free();
    RefString* record = new RefString(static_cast<int32_t>(n));
    if (n) std::memcpy(record->Buffer(), bytes, n);
    record->Buffer()[n] = '\0';
    out->pRefString = record;
    out->kind = KindWord(ValueKind::String);
    out->flags = 0;
}

// The range rule of saves, Base64 and compression over the used part: offset clamped to 0..used - 1, a negative size
// meaning the used size, the range cut at the used size.
void UsedRange(int32_t used, int32_t& offset, int32_t& size)
{
    // With 10 bytes used, offset 12 becomes 9 and a negative size becomes 10, then is cut to the 1
    // byte left. With nothing used, both end at 0.
    offset = std::clamp(offset, 0, std::max(used - 1, 0));
    if (size < 0) size = used;
    size = std::clamp(size, 0, std::max(used - offset, 0));
}

} // namespace

// Works on the float's bits: the exponent is rebased from 127 to 15 and 13 mantissa bits are
// dropped. 1.0 has exponent 127, so it gives 15 << 10, which is 0x3C00.
uint16_t Buffer_HalfFromDouble(double value)
{
    const float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    if (std::isnan(f)) return 0x7E00;
    // Adds half of the lowest bit that survives the 13-bit shift, so normal results are rounded
    // rather than cut.
    uint32_t mantissa = (bits & 0x7FFFFF) + 0x1000;
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    // Rounding can carry out of the mantissa into the exponent. 65520 has exponent 142 and
    // mantissa 0x7FF000; the carry makes the exponent 143, and the result is infinity.
    if (mantissa & 0x800000)
    {
        mantissa &= 0x7FFFFF;
        ++exponent;
    }
    if (exponent >= 143) return sign | 0x7C00;
    if (exponent >= 113) return sign | static_cast<uint16_t>(((exponent - 112) << 10) | (mantissa >> 13));
    // These values are too small for a normal half, so the implicit leading one is made explicit
    // and shifted down into a subnormal mantissa. Anything smaller returns a signed zero.
    if (exponent >= 103)
    {
        const uint32_t full = mantissa | 0x800000;
        return sign | static_cast<uint16_t>(full >> (126 - exponent));
    }
    return sign;
}

// Exponent 0 means zero or a subnormal counted in steps of 2^-24, and 31 means infinity or NaN.
// Otherwise the implicit bit is added: 0x3C00 gives 1024 * 2^-10 = 1.
double Buffer_HalfToDouble(uint16_t half)
{
    const int sign = half & 0x8000 ? -1 : 1;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    if (exponent == 0) return sign * std::ldexp(mantissa, -24);
    if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(mantissa | 0x400, exponent - 25);
}

// Returns 0 for String and Text, whose width depends on the value, and for unknown types. Read and
// Peek deal with texts first and then take 0 as an unknown type.
int32_t Buffer_TypeSize(BufferType type)
{
    switch (type)
    {
    case BufferType::U8:
    case BufferType::S8:
    case BufferType::Bool:
        return 1;
    case BufferType::U16:
    case BufferType::S16:
    case BufferType::F16:
        return 2;
    case BufferType::U32:
    case BufferType::S32:
    case BufferType::F32:
        return 4;
    case BufferType::F64:
    case BufferType::U64:
        return 8;
    default:
        return 0;
    }
}

IBuffer::IBuffer()
{
    m_Temp.SetReal(0);
}

// m_block is the address to free, while m_data is the aligned start inside it. If the allocation
// fails, the capacity is 0 and later range tests see an empty buffer.
IBuffer::IBuffer(int32_t capacity, BufferKind kind, int32_t alignment)
{
    capacity = std::clamp(capacity, 0, BUFFER_MAX_CAPACITY);
    m_alignment = NormaliseAlignment(alignment);
    m_kind = kind;
    m_blockSize = capacity + m_alignment;
    m_block = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(m_blockSize), kBufferFile, 60, true));
    m_data = m_block ? AlignedStart(m_block, m_alignment) : nullptr;
    m_capacity = m_block ? capacity : 0;
    m_Temp.SetReal(0);
}

// Data starts exactly at the given memory, whatever its address. The alignment therefore applies
// to positions within the buffer and not to the start, until a Resize moves the data to a new
// aligned block.
IBuffer::IBuffer(void* memory, int32_t capacity, BufferKind kind, int32_t alignment, bool owns)
{
    m_block = static_cast<uint8_t*>(memory);
    m_blockSize = capacity;
    m_data = m_block;
    m_capacity = memory ? std::max(capacity, 0) : 0;
    m_alignment = NormaliseAlignment(alignment);
    m_kind = kind;
    m_ownsMemory = owns;
    m_Temp.SetReal(0);
}

IBuffer::~IBuffer()
{
    m_Temp.Free();
    if (m_ownsMemory && m_block) MemoryManager_Free(m_block);
}

// Rounds the position up to the alignment, counting the offset that earlier laps of a wrap buffer
// left in m_phase. With alignment 4, position 5 becomes 8 at phase 0; at phase 2, position 2
// stays, because 2 + 2 is already a multiple of 4.
void IBuffer::AlignPosition()
{
    if (m_alignment <= 1) return;
    const int64_t p =
        (static_cast<int64_t>(m_position) + m_phase + m_alignment - 1) / m_alignment * m_alignment - m_phase;
    m_position = static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX));
}

// Brings a position back into the ring and records how far the laps shift the alignment. With
// capacity 10 and alignment 4, position 12 becomes 2 and the phase grows by 10 % 4 = 2. Positions
// below the capacity are left alone.
void IBuffer::WrapForward(int32_t& position)
{
    if (m_capacity <= 0 || position < m_capacity) return;
    const int64_t laps = position / m_capacity;
    position = static_cast<int32_t>(position - laps * m_capacity);
    m_phase = PositiveMod(m_phase + laps * (m_capacity % m_alignment), m_alignment);
}

// Raises the used size and does not lower it; the result is held to the capacity.
void IBuffer::NoteUsed(int64_t end)
{
    if (end > m_usedSize) m_usedSize = static_cast<int32_t>(std::min<int64_t>(end, m_capacity));
}

// Doubles from the current capacity, or from 4 when empty, which keeps repeated small writes from
// reallocating each time: capacity 6 with 20 needed goes 12, 24.
bool IBuffer::GrowTo(int64_t needed)
{
    if (needed > BUFFER_MAX_CAPACITY) return false;
    int64_t capacity = m_capacity > 0 ? m_capacity : 4;
    while (capacity < needed)
        capacity *= 2;
    // Doubling may overshoot the limit although the request itself fits; then exactly the needed
    // size is used.
    if (capacity > BUFFER_MAX_CAPACITY) capacity = needed;
    Resize(static_cast<int32_t>(capacity));
    // Resize can decline without an error code, so success is judged by the capacity.
    return m_capacity >= needed;
}

// Returns the used size, also when nothing changed, so callers that need room must check
// m_capacity afterwards. Every pointer taken into the old data is invalid after a successful
// resize.
int32_t IBuffer::Resize(int32_t capacity)
{
    // A pinned buffer keeps its memory in place, so the resize is refused while the pin count is
    // above zero.
    if (m_pinCount > 0) return m_usedSize;
    capacity = std::clamp(capacity, 0, BUFFER_MAX_CAPACITY);
    const int32_t blockSize = capacity + m_alignment;
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(blockSize), kBufferFile, 300, true));
    // The new block is obtained before the old one is freed, so a failed allocation leaves the
    // buffer as it was.
    if (!block) return m_usedSize;
    uint8_t* data = AlignedStart(block, m_alignment);
    const int32_t keep = std::min(capacity, m_capacity);
    if (m_data && keep > 0) std::memcpy(data, m_data, static_cast<size_t>(keep));
    if (m_ownsMemory && m_block) MemoryManager_Free(m_block);
    m_block = block;
    m_blockSize = blockSize;
    m_data = data;
    m_capacity = capacity;
    // The new block belongs to the buffer, even if the old memory was borrowed. Borrowed memory is
    // not freed, and later writes no longer reach it.
    m_ownsMemory = true;
    // A position outside the new capacity returns to the start, and the alignment phase is dropped
    // with it.
    if (m_position >= capacity) m_position = m_phase = 0;
    m_usedSize = std::min(std::max(m_usedSize, m_position), capacity);
    return m_usedSize;
}

// Returns 0 on success, -1 for a bad type or a value that cannot be encoded, and -2 when there is
// no room. The position is aligned before the later tests, so a failed write can still have moved
// it.
int32_t IBuffer::Write(BufferType type, RValue* value)
{
    const int32_t t = static_cast<int32_t>(type);
    if (t < 1 || t > 13) return -1;
    AlignPosition();
    if (m_position >= m_capacity)
    {
        // A position at or past the end is legal between calls. A wrap buffer folds it back here,
        // a grow buffer enlarges below, and the other kinds give up.
        if (m_kind == BufferKind::Wrap && m_capacity > 0)
            WrapForward(m_position);
        else if (m_kind != BufferKind::Grow)
            return -2;
    }
    Encoded e;
    if (!Encode(type, value, e)) return -1;
    // Computed in 64 bits, because position plus text length could exceed an int32.
    const int64_t end = static_cast<int64_t>(m_position) + e.width;
    if (m_kind == BufferKind::Wrap)
    {
        if (m_capacity <= 0) return -2;
        if (end <= m_capacity)
        {
            if (e.width) std::memcpy(m_data + m_position, e.source, static_cast<size_t>(e.width));
            m_position = static_cast<int32_t>(end);
            NoteUsed(end);
            return 0;
        }
        int32_t p = m_position;
        // Crosses the end byte by byte. With capacity 10, four bytes from position 8 land at 8, 9,
        // 0 and 1, and the position becomes 2. WrapForward also updates the phase on each
        // crossing.
        for (int64_t i = 0; i < e.width; ++i)
        {
            if (p >= m_capacity) WrapForward(p);
            m_data[p++] = e.source[i];
        }
        // May equal the capacity when the last byte filled the end; the next access folds it back.
        m_position = p;
        m_usedSize = m_capacity;
        return 0;
    }
    // The value is written whole or not at all. GrowTo may move the block, so m_data is read after
    // it.
    if (end > m_capacity && (m_kind != BufferKind::Grow || !GrowTo(end))) return -2;
    if (e.width > 0) std::memcpy(m_data + m_position, e.source, static_cast<size_t>(e.width));
    m_position = static_cast<int32_t>(end);
    NoteUsed(end);
    return 0;
}

// Copies raw bytes at the current position without aligning it. Wrap buffers do not wrap here: a
// block that passes the end gives -2, as it does for each kind other than Grow.
int32_t IBuffer::WriteData(BufferType type, const void* source, int32_t size)
{
    if (type != BufferType::U8) return -4;
    if (size <= 0) return 0;
    const int64_t end = static_cast<int64_t>(m_position) + size;
    if (end > m_capacity)
    {
        if (m_kind != BufferKind::Grow || end > BUFFER_MAX_CAPACITY) return -2;
        Resize(static_cast<int32_t>(std::max<int64_t>(int64_t(m_capacity) * 2, end)));
        // Resize leaves the capacity unchanged when the buffer is pinned or memory runs out, so
        // the room is tested again before the copy.
        if (end > m_capacity) return -2;
    }
    std::memcpy(m_data + m_position, source, static_cast<size_t>(size));
    m_position = static_cast<int32_t>(end);
    NoteUsed(end);
    return 0;
}

// Bounds are the capacity, not the used size. Running past the end puts -3 in out and returns -1;
// an unknown type also returns -1 but leaves out at 0.
int32_t IBuffer::Read(BufferType type, RValue* out)
{
    out->Free();
    out->SetReal(0);
    out->flags = 0;
    AlignPosition();
    if (m_position < 0 || m_position >= m_capacity)
    {
        if (m_kind == BufferKind::Wrap && m_capacity > 0 && m_position >= 0)
            WrapForward(m_position);
        else
        {
            out->val = -3;
            return -1;
        }
    }
    if (type == BufferType::String || type == BufferType::Text)
    {
        const size_t available = static_cast<size_t>(m_capacity - m_position);
        const uint8_t* start = m_data + m_position;
        // The search for the zero byte stops at the capacity, so a text without one ends at the
        // buffer's end.
        const size_t n = String_BoundedLength(reinterpret_cast<const char*>(start), available);
        MakeString(out, start, n);
        // Steps over the zero byte as well. If no zero was found, the position ends one past the
        // capacity, which the range test of the next call handles.
        const int64_t next = static_cast<int64_t>(m_position) + static_cast<int64_t>(n) + 1;
        m_position = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
        return 0;
    }
    const int32_t width = Buffer_TypeSize(type);
    if (width == 0) return -1;
    uint8_t gathered[8];
    const uint8_t* at = m_data + m_position;
    if (static_cast<int64_t>(m_position) + width > m_capacity)
    {
        if (m_kind != BufferKind::Wrap)
        {
            out->val = -3;
            return -1;
        }
        // A value split over the end is gathered into a local array first, because Decode needs
        // consecutive bytes.
        int32_t p = m_position;
        for (int32_t i = 0; i < width; ++i)
        {
            if (p >= m_capacity) WrapForward(p);
            gathered[i] = m_data[p++];
        }
        at = gathered;
        m_position = p;
    }
    else
        m_position += width;
    Decode(type, at, out);
    return 0;
}

// Base 0 counts from the start, 1 from the current position and 2 back from the end; another base
// leaves the position alone. Returns the new position, which can lie past the end, since only
// relative seeks in wrap buffers are folded.
int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base)
    {
    case 0:
        m_position = offset < 0 ? 0 : offset;
        m_phase = 0;
        break;
    case 1:
    {
        int64_t p = static_cast<int64_t>(m_position) + offset;
        if (m_kind == BufferKind::Wrap && m_capacity > 0)
        {
            const int32_t step = m_capacity % m_alignment;
            if (p < 0)
            {
                // Rounds up to the laps needed to get back to 0 or above. With capacity 10,
                // alignment 4, position 2 and offset -5, p is -3, one lap makes it 7, and the
                // phase goes from 0 to 2.
                const int64_t laps = (-p + m_capacity - 1) / m_capacity;
                p += laps * m_capacity;
                m_phase = PositiveMod(m_phase - laps * step, m_alignment);
            }
            else if (p >= m_capacity)
            {
                const int64_t laps = p / m_capacity;
                p -= laps * m_capacity;
                m_phase = PositiveMod(m_phase + laps * step, m_alignment);
            }
        }
        else if (p < 0)
            p = 0;
        m_position = static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX));
        break;
    }
    case 2:
        // The offset is a distance back from the end: capacity 10 with offset 3 gives 7. A
        // negative offset gives the end itself and one beyond the capacity gives 0.
        m_position = m_capacity - std::min(m_capacity, std::max(offset, 0));
        m_phase = 0;
        break;
    default:
        break;
    }
    return m_position;
}

// Reads without moving or aligning the position. For an offset out of range out is not touched, so
// the caller must set it beforehand.
void IBuffer::Peek(int32_t offset, BufferType type, RValue* out)
{
    if (offset < 0 || m_capacity <= 0) return;
    const bool wraps = m_kind == BufferKind::Wrap;
    if (wraps) offset %= m_capacity;
    if (type == BufferType::String || type == BufferType::Text)
    {
        if (offset >= m_capacity) return;
        const size_t available = static_cast<size_t>(m_capacity - offset);
        const size_t n = String_BoundedLength(reinterpret_cast<const char*>(m_data + offset), available);
        MakeString(out, m_data + offset, n);
        return;
    }
    const int32_t width = Buffer_TypeSize(type);
    if (width == 0)
    {
        out->Free();
        out->SetReal(0);
        return;
    }
    if (!wraps)
    {
        if (static_cast<int64_t>(offset) + width > m_capacity) return;
        Decode(type, m_data + offset, out);
        return;
    }
    uint8_t gathered[8];
    for (int32_t i = 0; i < width; ++i)
        gathered[i] = m_data[(offset + i) % m_capacity];
    Decode(type, gathered, out);
}

// Writes at an offset without moving the position. It does not grow the buffer: outside a wrap
// buffer, a value that does not fit whole is dropped silently.
void IBuffer::Poke(int32_t offset, BufferType type, RValue* value)
{
    const int32_t t = static_cast<int32_t>(type);
    if (offset < 0 || t < 1 || t > 13 || m_capacity <= 0) return;
    const bool wraps = m_kind == BufferKind::Wrap;
    if (wraps) offset %= m_capacity;
    Encoded e;
    if (!Encode(type, value, e)) return;
    if (!wraps)
    {
        if (offset >= m_capacity || static_cast<int64_t>(offset) + e.width > m_capacity) return;
        if (e.width) std::memcpy(m_data + offset, e.source, static_cast<size_t>(e.width));
        NoteUsed(static_cast<int64_t>(offset) + e.width);
        return;
    }
    int64_t p = offset;
    bool wrapped = false;
    for (int64_t i = 0; i < e.width; ++i)
    {
        if (p >= m_capacity)
        {
            p = 0;
            wrapped = true;
        }
        m_data[p++] = e.source[i];
    }
    // After a wrap both ends of the ring hold written bytes, so the whole capacity counts as used.
    if (wrapped)
        m_usedSize = m_capacity;
    else
        NoteUsed(p);
}

bool IBuffer::SaveToFile(const char* name, int32_t offset, int32_t size)
{
    if (!name) return false;
    UsedRange(m_usedSize, offset, size);
    // The offset and size were reduced to the used part above, so bytes beyond the used size are
    // not saved. An empty range passes a null pointer with size 0.
    return LoadSave_WriteSaveFile(name, size > 0 ? m_data + offset : nullptr, static_cast<size_t>(size));
}

bool IBuffer::LoadFromFile(const char* name, int32_t sourceOffset, int32_t size, int32_t destination)
{
    if (!name || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0) return false;
    int32_t length = 0;
    char* bytes = nullptr;
    // The save area is looked at first, so a saved file takes precedence over a bundled one of the
    // same name.
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return false;
    sourceOffset = std::clamp(sourceOffset, 0, std::max(length - 1, 0));
    if (size < 0) size = length;
    // Cut to the bytes left in the file: length 10, offset 8 and size 5 copy 2 bytes. An empty
    // file copies nothing and still counts as loaded.
    size = std::min(size, length - sourceOffset);
    if (size > 0)
        Buffer_CopyMemoryIn(this, reinterpret_cast<const uint8_t*>(bytes), length, sourceOffset, size,
                            std::max(destination, 0), true, m_kind == BufferKind::Wrap, false);
    MemoryManager_Free(bytes);
    return true;
}

void IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t size)
{
    UsedRange(m_usedSize, offset, size);
    const int encoded = Base64_EncodedLength(size);
    // One byte more than the encoded length, for the terminator; the resize below removes it
    // again. An empty range gives an empty string.
    std::string text(static_cast<size_t>(encoded) + 1, '\0');
    if (size > 0) Base64_Encode(m_data + offset, size, text.data(), encoded + 1);
    text.resize(static_cast<size_t>(size > 0 ? encoded : 0));
    out->Free();
    out->SetString(text.c_str());
}

// Decodes into a temporary first, so a text that fails to decode leaves the buffer unchanged. A
// negative size means all decoded bytes, and a grow buffer is enlarged to hold them.
bool IBuffer::Base64Decode(const char* text, int32_t destination, int32_t size)
{
    if (!text) return false;
    const int length = Base64_DecodedLength(text);
    if (length <= 0) return false;
    std::string bytes(static_cast<size_t>(length) + 1, '\0');
    const int n = Base64_Decode(text, length + 1, reinterpret_cast<uint8_t*>(bytes.data()), false);
    if (n <= 0) return false;
    Buffer_CopyMemoryIn(this, reinterpret_cast<const uint8_t*>(bytes.data()), n, 0, size, destination, true,
                        m_kind == BufferKind::Wrap, false);
    return true;
}

namespace
{

// Visits the bytes of a hashed range: over the capacity, wrapping from the data start for wrap buffers.
template <class Visit> bool HashRange(const IBuffer& b, int32_t offset, int32_t size, Visit visit)
{
    const int32_t capacity = b.Capacity();
    if (capacity <= 0) return false;
    // Hashes go by the capacity and not the used size, so bytes that were not written count too.
    if (size < 0) size = capacity;
    if (b.m_kind == BufferKind::Wrap)
    {
        // With capacity 10, offset 8 and size 5, the visitor gets 2 bytes from offset 8 and then 3
        // from 0. A size above the capacity visits bytes again.
        int64_t at = PositiveMod(offset, capacity);
        int64_t left = size;
        while (left > 0)
        {
            const int64_t run = std::min<int64_t>(left, capacity - at);
            visit(b.Data() + at, static_cast<size_t>(run));
            left -= run;
            at = 0;
        }
        return true;
    }
    offset = std::clamp(offset, 0, capacity - 1);
    size = std::min(size, capacity - offset);
    visit(b.Data() + offset, static_cast<size_t>(size));
    return true;
}

// Writes two lowercase digits per byte, high half first: 0x0A becomes "0a".
void SetHex(RValue* out, const uint8_t* digest, size_t n)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i)
    {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    out->Free();
    out->SetString(text.c_str());
}

} // namespace

void IBuffer::Md5(RValue* out, int32_t offset, int32_t size)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context) return;
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    // The visitor may run several times, and each run feeds the same digest, so a wrapped range
    // hashes as one continuous block.
    const bool any =
        HashRange(*this, offset, size, [&](const uint8_t* p, size_t n) { EVP_DigestUpdate(context, p, n); });
    unsigned char digest[16];
    unsigned int length = 0;
    // Finished and freed even without a range, so the context is released on that path too; out is
    // then left unchanged.
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (any) SetHex(out, digest, length);
}

void IBuffer::Sha1(RValue* out, int32_t offset, int32_t size)
{
    Sha1Context context;
    Sha1_Reset(&context);
    const bool any = HashRange(*this, offset, size, [&](const uint8_t* p, size_t n) { Sha1_Input(&context, p, n); });
    if (any && Sha1_Result(&context)) SetHex(out, context.digest, 20);
}

void IBuffer::Crc32(RValue* out, int32_t offset, int32_t size)
{
    // The starting value zlib defines for an empty input; each run continues from the previous
    // result.
    uLong crc = crc32(0L, Z_NULL, 0);
    const bool any =
        HashRange(*this, offset, size, [&](const uint8_t* p, size_t n) { crc = crc32(crc, p, static_cast<uInt>(n)); });
    if (!any) return;
    out->Free();
    // zlib inverts its checksum at the end. The complement undoes that step, so the result differs
    // from the usual CRC-32 of the same bytes by a bitwise inversion.
    out->SetReal(static_cast<double>(~static_cast<uint32_t>(crc)));
}

// The source range is taken from the capacity, not the used size. Each buffer wraps according to
// its own kind, and a grow destination is enlarged.
void IBuffer::CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset)
{
    if (!destination) return;
    Buffer_CopyMemoryIn(destination, m_data, m_capacity, sourceOffset, size, destinationOffset, true,
                        destination->m_kind == BufferKind::Wrap, m_kind == BufferKind::Wrap);
}

// Repeats one encoded value over a range without moving the position. With a positive stride
// values start every stride bytes; otherwise each starts on the next multiple of the alignment.
// The buffer does not grow: outside wrap buffers the range is cut at the capacity.
void IBuffer::Fill(int32_t offset, int32_t size, BufferType type, RValue* value, int32_t stride, bool zeroFill)
{
    const int32_t t = static_cast<int32_t>(type);
    if (m_capacity <= 0 || t < 1 || t > 13) return;
    Encoded e;
    if (!Encode(type, value, e, true)) return;
    if (type == BufferType::Text) ++e.width; // texts are laid with their zero byte, as strings are
    if (e.width <= 0) return;
    const bool wraps = m_kind == BufferKind::Wrap;
    if (size < 0) size = m_capacity;
    if (wraps)
        offset = PositiveMod(offset, m_capacity);
    else
    {
        if (offset < 0 || offset >= m_capacity) return;
        size = std::min(size, m_capacity - offset);
    }
    bool wrapped = false;
    int64_t d = offset; // data offset of the walk
    // Advances the walk by n bytes, splitting at the end of the ring. Null bytes stand for a gap,
    // which is zeroed with zeroFill and otherwise keeps its old content.
    auto put = [&](const uint8_t* bytes, int64_t n)
    {
        while (n > 0)
        {
            if (d >= m_capacity)
            {
                d = 0;
                wrapped = true;
            }
            const int64_t run = std::min<int64_t>(n, m_capacity - d);
            if (bytes)
            {
                std::memcpy(m_data + d, bytes, static_cast<size_t>(run));
                bytes += run;
            }
            else if (zeroFill)
                std::memset(m_data + d, 0, static_cast<size_t>(run));
            d += run;
            n -= run;
        }
    };
    int64_t left = size;
    if (stride > 0)
    {
        while (left > 0)
        {
            // A value wider than the stride or the rest of the range is cut. With stride 4 and a
            // 2-byte value, each step lays 2 bytes and a gap of 2; a final step with 1 byte left
            // lays 1.
            const int64_t n = std::min<int64_t>({e.width, stride, left});
            put(e.source, n);
            put(nullptr, std::min<int64_t>(stride, left) - n);
            left -= std::min<int64_t>(stride, left);
        }
    }
    else
    {
        while (left > 0)
        {
            // put can leave d equal to the capacity. It must be folded before the alignment is
            // worked out: with capacity 10 and alignment 4, d = 10 would ask for a gap of 2, while
            // the real next offset 0 is aligned.
            if (d >= m_capacity)
            {
                d = 0;
                wrapped = true;
            }
            const int64_t misalign = d % m_alignment;
            // With alignment 4 and a 1-byte value, a value goes to offset 0, the next pass makes a
            // gap of 3, and the following value goes to 4.
            if (misalign == 0 && left >= e.width)
            {
                put(e.source, e.width);
                left -= e.width;
                continue;
            }
            // Zeros up to the next multiple of the alignment, or the end of the range (also a tail shorter than a
            // value on an aligned offset, so the walk always ends).
            const int64_t n = std::min<int64_t>(misalign ? m_alignment - misalign : left, left);
            put(nullptr, n);
            left -= n;
        }
    }
    if (wrapped)
        m_usedSize = m_capacity;
    else
        NoteUsed(d);
}

// Returns a block from the memory manager that the caller owns and must free there, or null with
// *outSize at 0 for an empty range or a failure.
uint8_t* IBuffer::Compress(int32_t offset, int32_t size, int32_t* outSize)
{
    if (outSize) *outSize = 0;
    UsedRange(m_usedSize, offset, size);
    if (size <= 0) return nullptr;
    // Passed in as the room available and replaced by compress with the real length.
    uLongf bound = compressBound(static_cast<uLong>(size));
    auto* work = static_cast<uint8_t*>(MemoryManager_Alloc(bound, kBufferFile, 700, false));
    if (!work) return nullptr;
    if (compress(work, &bound, m_data + offset, static_cast<uLong>(size)) != Z_OK)
    {
        MemoryManager_Free(work);
        return nullptr;
    }
    // compressBound gives a worst case, so the result is copied to a block of its exact size and
    // the larger one is freed.
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(bound, kBufferFile, 710, false));
    if (block) std::memcpy(block, work, bound);
    MemoryManager_Free(work);
    if (block && outSize) *outSize = static_cast<int32_t>(bound);
    return block;
}

// Inflates the used part from the data start, whatever the position, and expects a zlib stream
// such as Compress makes. On success the caller owns the returned block.
uint8_t* IBuffer::Decompress(int32_t* outSize)
{
    if (outSize) *outSize = 0;
    if (!m_data || m_usedSize <= 0) return nullptr;
    z_stream z{};
    int rc = inflateInit(&z);
    if (rc != Z_OK)
    {
        g_DebugConsole->Output("inflateInit failed with error:%d\n", rc);
        return nullptr;
    }
    const int64_t step = std::max<int64_t>(int64_t(m_usedSize) * 2, 8192);
    std::string out;
    z.next_in = m_data;
    z.avail_in = static_cast<uInt>(m_usedSize);
    // The output grows by the step as it fills, never past the cap: a small stream cannot claim a large block.
    for (;;)
    {
        const size_t have = out.size();
        // Tested before growing and with the whole step counted, so output memory stays within the
        // limit.
        if (static_cast<int64_t>(have) + step > BUFFER_MAX_INFLATED)
        {
            rc = Z_MEM_ERROR;
            break;
        }
        out.resize(have + static_cast<size_t>(step));
        // Set again each round, because the resize may have moved the string's storage.
        z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
        z.avail_out = static_cast<uInt>(step);
        rc = inflate(&z, Z_NO_FLUSH);
        // Cuts off the part inflate did not fill, so the next round continues right after the last
        // real byte.
        out.resize(static_cast<size_t>(z.total_out));
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK) break;
        // Input used up with output room left means more rounds cannot help. If the output is full
        // as well, the loop goes on, because zlib may still hold data to deliver.
        if (z.avail_in == 0 && z.avail_out != 0)
        {
            rc = Z_BUF_ERROR; // the stream ends early
            break;
        }
    }
    if (rc != Z_STREAM_END)
    {
        g_DebugConsole->Output("inflate failed with error:%d %s\n", rc, z.msg ? z.msg : "");
        inflateEnd(&z);
        return nullptr;
    }
    inflateEnd(&z);
    // At least one byte is requested, so a stream that inflates to nothing still returns a block,
    // with size 0, and null keeps meaning failure.
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(std::max<size_t>(out.size(), 1), kBufferFile, 780, false));
    if (!block) return nullptr;
    if (!out.empty()) std::memcpy(block, out.data(), out.size());
    if (outSize) *outSize = static_cast<int32_t>(out.size());
    return block;
}

// Goes through the ordinary typed write, so alignment and the terminating zero apply; null is
// written as an empty string.
void IBuffer::WriteString(const char* text)
{
    m_Temp.SetString(text ? text : "");
    Write(BufferType::String, &m_Temp);
}

// Null means that the read left no string in m_Temp. Otherwise the result is a duplicate and does
// not depend on m_Temp's later use.
char* IBuffer::ReadString()
{
    Read(BufferType::String, &m_Temp);
    if (!m_Temp.Is(ValueKind::String)) return nullptr;
    return VM_StrDup(m_Temp.GetString() ? m_Temp.GetString() : "");
}

int32_t IBuffer::ReadInt32()
{
    Read(BufferType::S32, &m_Temp);
    return QoGetInt32(&m_Temp, 0);
}

// Writes size * count raw bytes without alignment and returns the number of bytes, not items. Grow
// buffers enlarge, wrap buffers go round, and the others write what fits: 5 bytes at position 8 of
// 10 write 2.
int32_t IBuffer::WriteBytes(const void* source, int32_t size, int32_t count)
{
    const int64_t total = int64_t(size) * count;
    if (size <= 0 || count <= 0 || total > BUFFER_MAX_CAPACITY) return 0;
    int64_t end = int64_t(m_position) + total;
    const auto* bytes = static_cast<const uint8_t*>(source);
    if (m_kind == BufferKind::Grow)
    {
        if (end > m_capacity && (end > BUFFER_MAX_CAPACITY || Resize(static_cast<int32_t>(end)) < 0)) return 0;
        // A refused resize leaves the old capacity, and nothing is written then.
        if (end > m_capacity) return 0;
    }
    else if (m_kind == BufferKind::Wrap)
    {
        if (m_capacity <= 0) return 0;
        int32_t p = m_position;
        for (int64_t i = 0; i < total; ++i)
        {
            if (p >= m_capacity) WrapForward(p);
            m_data[p++] = bytes[i];
        }
        if (end > m_capacity) m_usedSize = m_capacity;
        NoteUsed(p);
        m_position = p;
        return static_cast<int32_t>(total);
    }
    else
    {
        if (m_position >= m_capacity) return 0;
        end = std::min<int64_t>(end, m_capacity);
    }
    const int64_t n = end - m_position;
    if (n > 0) std::memcpy(m_data + m_position, bytes, static_cast<size_t>(n));
    m_position = static_cast<int32_t>(end);
    NoteUsed(end);
    return static_cast<int32_t>(n);
}

// Like WriteBytes, returns bytes and not items. A wrap buffer delivers the full amount, repeating
// its content if asked for more than its capacity; other kinds stop at the capacity. The
// destination must have room for size * count bytes.
int32_t IBuffer::ReadBytes(void* destination, int32_t size, int32_t count)
{
    const int64_t total = int64_t(size) * count;
    if (size <= 0 || count <= 0 || m_capacity <= 0) return 0;
    auto* bytes = static_cast<uint8_t*>(destination);
    if (m_kind == BufferKind::Wrap)
    {
        int32_t p = m_position;
        for (int64_t i = 0; i < total; ++i)
        {
            if (p >= m_capacity) WrapForward(p);
            bytes[i] = m_data[p++];
        }
        m_position = p;
        return static_cast<int32_t>(total);
    }
    if (m_position < 0 || m_position >= m_capacity) return 0;
    const int64_t n = std::min<int64_t>(total, m_capacity - m_position);
    std::memcpy(bytes, m_data + m_position, static_cast<size_t>(n));
    m_position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

// ---- Fast buffers: single bytes ----

int32_t Buffer_Fast::Write(BufferType type, RValue* value)
{
    if (type != BufferType::U8) return -4;
    if (m_position < 0 || m_position >= m_capacity) return -2;
    m_data[m_position++] = static_cast<uint8_t>(value->ToInt32());
    NoteUsed(m_position);
    return 0;
}

int32_t Buffer_Fast::Read(BufferType type, RValue* out)
{
    // Unlike IBuffer::Read, a failure leaves out as it was.
    if (type != BufferType::U8) return -4;
    if (m_position < 0 || m_position >= m_capacity) return -2;
    out->Free();
    out->SetReal(m_data[m_position++]);
    return 0;
}

// The type is ignored: one byte is read as a real, and an offset out of range gives 0 rather than
// leaving out alone.
void Buffer_Fast::Peek(int32_t offset, BufferType, RValue* out)
{
    out->Free();
    out->SetReal(offset >= 0 && offset < m_capacity ? m_data[offset] : 0);
}

// Ignores the type as well and stores the low byte of the value.
void Buffer_Fast::Poke(int32_t offset, BufferType, RValue* value)
{
    if (offset < 0 || offset >= m_capacity) return;
    m_data[offset] = static_cast<uint8_t>(value->ToInt32());
    NoteUsed(int64_t(offset) + 1);
}

// ---- Range copies ----

namespace
{

// The copy of both range-copy entries: runs limited by both ends, each side continuing at its start when it wraps.
// Returns the destination offset after the copy.
int64_t CopyRuns(uint8_t* destination, int32_t destinationLength, const uint8_t* source, int32_t sourceLength,
                 int64_t s, int64_t d, int64_t size, bool& wrapped)
{
    // Both lengths must be above zero, or the loop would not advance; the entries and CopyRange
    // see to that. With a destination of 10, d = 8 and size 5, runs of 2 and 3 are made and 3 is
    // returned.
    wrapped = false;
    while (size > 0)
    {
        if (s >= sourceLength) s = 0;
        if (d >= destinationLength)
        {
            d = 0;
            wrapped = true;
        }
        const int64_t run = std::min<int64_t>({size, sourceLength - s, destinationLength - d});
        // memmove, because both sides may be the same buffer and a run may overlap itself.
        std::memmove(destination + d, source + s, static_cast<size_t>(run));
        s += run;
        d += run;
        size -= run;
    }
    return d;
}

// Applies the shared range rules; false when nothing can be copied.
bool CopyRange(int32_t destinationLength, int32_t sourceLength, int32_t& sourceOffset, int32_t& size,
               int32_t& destinationOffset, bool destinationWraps, bool sourceWraps)
{
    // The caller must have made sure that sourceLength is at least 1; the modulus and the clamp
    // below depend on it.
    if (size < 0) size = sourceLength;
    if (sourceWraps)
        sourceOffset = PositiveMod(sourceOffset, sourceLength);
    else
    {
        sourceOffset = std::clamp(sourceOffset, 0, sourceLength - 1);
        size = std::min(size, sourceLength - sourceOffset);
    }
    if (destinationOffset < 0) destinationOffset = 0;
    if (destinationLength < 1) return false;
    if (destinationWraps)
        destinationOffset %= destinationLength;
    else
    {
        if (destinationOffset >= destinationLength) return false;
        // Without wrapping, cutting the size here is what keeps CopyRuns from reaching an end and
        // starting over.
        size = std::min(size, destinationLength - destinationOffset);
    }
    return true;
}

} // namespace

int32_t Buffer_CopyMemoryIn(IBuffer* destination, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                            int32_t size, int32_t destinationOffset, bool grow, bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source || sourceLength < 1) return -1;
    // The size is settled before the growth test, so a grow buffer is enlarged for the bytes that
    // will really be copied and not for the raw request.
    if (size < 0) size = sourceLength;
    if (!sourceWraps)
    {
        sourceOffset = std::clamp(sourceOffset, 0, sourceLength - 1);
        size = std::min(size, sourceLength - sourceOffset);
    }
    if (destinationOffset < 0) destinationOffset = 0;
    if (grow && destination->m_kind == BufferKind::Grow && int64_t(destinationOffset) + size > destination->Capacity())
    {
        const int64_t needed = int64_t(destinationOffset) + size;
        if (needed > BUFFER_MAX_CAPACITY) return -1;
        // The source may lie inside the destination's own block, which the resize frees.
        const bool inside = source >= destination->Data() && source < destination->Data() + destination->Capacity();
        // Declared outside the branch, so the copied source lives until the nested call has
        // finished.
        std::string copy;
        if (inside)
        {
            copy.assign(reinterpret_cast<const char*>(source), static_cast<size_t>(sourceLength));
            source = reinterpret_cast<const uint8_t*>(copy.data());
        }
        destination->Resize(static_cast<int32_t>(needed));
        // Growth is off in the second pass, so it cannot recurse again. If the resize was refused,
        // the usual range rules cut the copy to the old capacity.
        return Buffer_CopyMemoryIn(destination, source, sourceLength, sourceOffset, size, destinationOffset, false,
                                   destinationWraps, sourceWraps);
    }
    if (!CopyRange(destination->Capacity(), sourceLength, sourceOffset, size, destinationOffset, destinationWraps,
                   sourceWraps))
        return -1;
    bool wrapped = false;
    const int64_t end = CopyRuns(destination->m_data, destination->Capacity(), source, sourceLength, sourceOffset,
                                 destinationOffset, size, wrapped);
    if (wrapped)
        destination->m_usedSize = destination->Capacity();
    else if (end > destination->m_usedSize)
        destination->m_usedSize = static_cast<int32_t>(end);
    return static_cast<int32_t>(end);
}

// The same copy between plain memory blocks: nothing grows and no used size is kept. Returns the
// destination offset after the last byte, or -1 when the range rules allow no copy.
int32_t Buffer_CopyMemoryToMemory(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                                  int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                  bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source || sourceLength < 1) return -1;
    if (!CopyRange(destinationLength, sourceLength, sourceOffset, size, destinationOffset, destinationWraps,
                   sourceWraps))
        return -1;
    bool wrapped = false;
    return static_cast<int32_t>(
        CopyRuns(destination, destinationLength, source, sourceLength, sourceOffset, destinationOffset, size, wrapped));
}
