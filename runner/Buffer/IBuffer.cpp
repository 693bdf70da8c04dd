// Byte buffer: typed little-endian reads and writes at a position, seeking and the scratch value.
#include "Buffer/IBuffer.h"

#include "Value/Code_Conversions.h"
#include "Value/RefString.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr const char* kBufferFile = "Files/Buffer/IBuffer";

int32_t NormaliseAlignment(int32_t alignment)
{
    int32_t a = 1;
    while (a < alignment && a < 1024)
        a <<= 1;
    return a;
}

template <typename T> void StoreLE(uint8_t* at, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T> T LoadLE(const uint8_t* at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return static_cast<T>(v);
}

uint16_t HalfFromDouble(double value)
{
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    if (std::isnan(f)) return 0x7E00;
    uint32_t mantissa = (bits & 0x7FFFFF) + 0x1000;
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    if (mantissa & 0x800000)
    {
        mantissa &= 0x7FFFFF;
        ++exponent;
    }
    if (exponent >= 143) return sign | 0x7C00;
    if (exponent >= 113) return sign | static_cast<uint16_t>(((exponent - 112) << 10) | (mantissa >> 13));
    if (exponent >= 103)
    {
        uint32_t full = mantissa | 0x800000;
        return sign | static_cast<uint16_t>(full >> (126 - exponent));
    }
    return sign;
}

double HalfToDouble(uint16_t half)
{
    int sign = half & 0x8000 ? -1 : 1;
    int exponent = (half >> 10) & 0x1F;
    int mantissa = half & 0x3FF;
    if (exponent == 0) return sign * std::ldexp(mantissa, -24);
    if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(mantissa | 0x400, exponent - 25);
}

} // namespace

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

IBuffer::IBuffer(int32_t capacity, BufferKind kind, int32_t alignment)
{
    if (capacity < 0) capacity = 0;
    m_alignment = NormaliseAlignment(alignment);
    m_kind = kind;
    m_blockSize = capacity + m_alignment;
    m_block = static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(m_blockSize), kBufferFile, 60, true));
    uintptr_t start = (reinterpret_cast<uintptr_t>(m_block) + static_cast<uintptr_t>(m_alignment) - 1) &
                      ~static_cast<uintptr_t>(m_alignment - 1);
    m_data = reinterpret_cast<uint8_t*>(start);
    m_capacity = capacity;
    m_Temp.SetReal(0);
}

IBuffer::IBuffer(void* memory, int32_t capacity, BufferKind kind, int32_t alignment, bool owns)
{
    m_block = static_cast<uint8_t*>(memory);
    m_blockSize = capacity;
    m_data = m_block;
    m_capacity = memory ? capacity : 0;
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

void IBuffer::AlignPosition()
{
    if (m_alignment <= 1) return;
    int64_t p = (static_cast<int64_t>(m_position) + m_phase + m_alignment - 1) / m_alignment * m_alignment - m_phase;
    m_position = static_cast<int32_t>(p);
}

bool IBuffer::GrowTo(int64_t needed)
{
    if (needed > INT32_MAX - 1024) return false;
    int64_t capacity = m_capacity > 0 ? m_capacity : 4;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > INT32_MAX - 1024) capacity = needed;
    int32_t newBlockSize = static_cast<int32_t>(capacity) + m_alignment;
    uint8_t* block =
        static_cast<uint8_t*>(MemoryManager_Alloc(static_cast<size_t>(newBlockSize), kBufferFile, 140, true));
    if (!block) return false;
    uintptr_t start = (reinterpret_cast<uintptr_t>(block) + static_cast<uintptr_t>(m_alignment) - 1) &
                      ~static_cast<uintptr_t>(m_alignment - 1);
    uint8_t* data = reinterpret_cast<uint8_t*>(start);
    if (m_data && m_capacity > 0) std::memcpy(data, m_data, static_cast<size_t>(m_capacity));
    if (m_ownsMemory && m_block) MemoryManager_Free(m_block);
    m_block = block;
    m_blockSize = newBlockSize;
    m_data = data;
    m_capacity = static_cast<int32_t>(capacity);
    m_ownsMemory = true;
    return true;
}

int32_t IBuffer::Write(BufferType type, RValue* value)
{
    int32_t t = static_cast<int32_t>(type);
    if (t < 1 || t > 13) return -1;
    AlignPosition();
    if (m_position >= m_capacity && m_kind != BufferKind::Grow) return -2;

    uint8_t bytes[8];
    const uint8_t* source = bytes;
    int64_t width = Buffer_TypeSize(type);
    switch (type)
    {
    case BufferType::U8:
    case BufferType::S8:
        bytes[0] = static_cast<uint8_t>(value->ToInt32());
        break;
    case BufferType::U16:
    case BufferType::S16:
        StoreLE<uint16_t>(bytes, static_cast<uint16_t>(value->ToInt64()));
        break;
    case BufferType::U32:
        StoreLE<uint32_t>(bytes, static_cast<uint32_t>(value->ToInt64()));
        break;
    case BufferType::S32:
        StoreLE<uint32_t>(bytes, static_cast<uint32_t>(value->ToInt32()));
        break;
    case BufferType::F16:
        StoreLE<uint16_t>(bytes, HalfFromDouble(value->ToReal()));
        break;
    case BufferType::F32:
    {
        float f = static_cast<float>(value->ToReal());
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        StoreLE<uint32_t>(bytes, bits);
        break;
    }
    case BufferType::F64:
    {
        double d = value->ToReal();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        StoreLE<uint64_t>(bytes, bits);
        break;
    }
    case BufferType::Bool:
        bytes[0] = value->ToBool() ? 1 : 0;
        break;
    case BufferType::U64:
        StoreLE<uint64_t>(bytes, static_cast<uint64_t>(value->Is(ValueKind::Ptr) ? value->v64 : value->ToInt64()));
        break;
    case BufferType::String:
    case BufferType::Text:
    {
        const char* text = value->Is(ValueKind::String) ? value->GetString() : nullptr;
        if (!value->Is(ValueKind::String)) text = QoGetString(value, 0);
        if (!text) return -1;
        source = reinterpret_cast<const uint8_t*>(text);
        width = static_cast<int64_t>(std::strlen(text)) + (type == BufferType::String ? 1 : 0);
        break;
    }
    }

    int64_t end = static_cast<int64_t>(m_position) + width;
    if (end > m_capacity)
    {
        if (m_kind != BufferKind::Grow || !GrowTo(end)) return -2;
    }
    if (width > 0) std::memcpy(m_data + m_position, source, static_cast<size_t>(width));
    m_position = static_cast<int32_t>(end);
    if (m_position > m_usedSize) m_usedSize = m_position < m_capacity ? m_position : m_capacity;
    return 0;
}

int32_t IBuffer::Read(BufferType type, RValue* out)
{
    out->SetReal(0);
    out->flags = 0;
    AlignPosition();
    if (m_position < 0 || m_position >= m_capacity)
    {
        out->val = -3;
        return -1;
    }
    if (type == BufferType::String || type == BufferType::Text)
    {
        size_t available = static_cast<size_t>(m_capacity - m_position);
        const char* start = reinterpret_cast<const char*>(m_data + m_position);
        size_t n = String_BoundedLength(start, available);
        RefString* record = new RefString(static_cast<int32_t>(n));
        std::memcpy(record->Buffer(), start, n);
        record->Buffer()[n] = '\0';
        out->pRefString = record;
        out->kind = KindWord(ValueKind::String);
        int64_t next = static_cast<int64_t>(m_position) + static_cast<int64_t>(n) + 1;
        m_position = next > INT32_MAX ? INT32_MAX : static_cast<int32_t>(next);
        return 0;
    }
    int32_t width = Buffer_TypeSize(type);
    if (width == 0)
    {
        out->val = 0;
        return -1;
    }
    if (static_cast<int64_t>(m_position) + width > m_capacity)
    {
        out->val = -3;
        return -1;
    }
    const uint8_t* at = m_data + m_position;
    m_position += width;
    switch (type)
    {
    case BufferType::U8:
    case BufferType::Bool:
        out->kind = KindWord(ValueKind::Int32);
        out->v64 = 0;
        out->v32 = at[0];
        break;
    case BufferType::S8:
        out->kind = KindWord(ValueKind::Int32);
        out->v64 = 0;
        out->v32 = static_cast<int8_t>(at[0]);
        break;
    case BufferType::U16:
        out->kind = KindWord(ValueKind::Int32);
        out->v64 = 0;
        out->v32 = LoadLE<uint16_t>(at);
        break;
    case BufferType::S16:
        out->kind = KindWord(ValueKind::Int32);
        out->v64 = 0;
        out->v32 = static_cast<int16_t>(LoadLE<uint16_t>(at));
        break;
    case BufferType::U32:
        out->kind = KindWord(ValueKind::Int64);
        out->v64 = LoadLE<uint32_t>(at);
        break;
    case BufferType::S32:
        out->kind = KindWord(ValueKind::Int32);
        out->v64 = 0;
        out->v32 = static_cast<int32_t>(LoadLE<uint32_t>(at));
        break;
    case BufferType::F16:
        out->val = HalfToDouble(LoadLE<uint16_t>(at));
        break;
    case BufferType::F32:
    {
        uint32_t bits = LoadLE<uint32_t>(at);
        float f;
        std::memcpy(&f, &bits, 4);
        out->val = f;
        break;
    }
    case BufferType::F64:
    {
        uint64_t bits = LoadLE<uint64_t>(at);
        std::memcpy(&out->val, &bits, 8);
        break;
    }
    case BufferType::U64:
        out->kind = KindWord(ValueKind::Int64);
        out->v64 = static_cast<int64_t>(LoadLE<uint64_t>(at));
        break;
    default:
        break;
    }
    return 0;
}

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
        if (p < 0) p = 0;
        if (p > INT32_MAX) p = INT32_MAX;
        m_position = static_cast<int32_t>(p);
        break;
    }
    case 2:
    {
        int32_t back = offset < 0 ? 0 : offset;
        if (back > m_capacity) back = m_capacity;
        m_position = m_capacity - back;
        m_phase = 0;
        break;
    }
    default:
        break;
    }
    return m_position;
}

void IBuffer::WriteString(const char* text)
{
    m_Temp.SetString(text ? text : "");
    Write(BufferType::String, &m_Temp);
}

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
