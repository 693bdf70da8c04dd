// Byte buffer: a block with a position, read and written as typed little-endian items.
#pragma once

#include "Value/RValue.h"

#include <cstddef>
#include <cstdint>

// Buffer data types.
enum class BufferType : int32_t
{
    U8 = 1,
    S8 = 2,
    U16 = 3,
    S16 = 4,
    U32 = 5,
    S32 = 6,
    F16 = 7,
    F32 = 8,
    F64 = 9,
    Bool = 10,
    String = 11,
    U64 = 12,
    Text = 13,
};

// Buffer kinds.
enum class BufferKind : int32_t
{
    Fixed = 0,
    Grow = 1,
    Wrap = 2,
    Fast = 3,
    VBuffer = 4,
};

// Width in bytes of a fixed-width type; 0 for texts and unknown types.
int32_t Buffer_TypeSize(BufferType type);

// The typed reads and writes, seeking and the scratch value that the value layer uses. Wrap buffers are
// read and written as fixed ones here; the buffer subsystem completes their ring behaviour.
class IBuffer
{
  public:
    // An empty grow buffer (capacity 0, alignment 1).
    IBuffer();
    // A zero-filled buffer of the given capacity, kind and alignment (raised to a power of two, at most 1,024).
    IBuffer(int32_t capacity, BufferKind kind, int32_t alignment);
    // Adopts existing memory unchanged (freed with the buffer when owns is set).
    IBuffer(void* memory, int32_t capacity, BufferKind kind, int32_t alignment, bool owns);
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    virtual ~IBuffer();

    // Writes the value in the type at the position and advances: 0 done, -1 bad type or no text, -2 no room.
    virtual int32_t Write(BufferType type, RValue* value);
    // Reads one item at the position into out (freed first) and advances: 0 done; -1 with out = -3 past the end.
    virtual int32_t Read(BufferType type, RValue* out);
    // Base 0 start, 1 relative, 2 from the end; returns the new position.
    virtual int32_t Seek(int32_t base, int32_t offset);

    // Writes a zero-terminated text through the scratch value (null writes an empty text).
    void WriteString(const char* text);
    // Reads a text item and returns a new copy (memory manager), or null when the item is not a string.
    char* ReadString();
    // Reads a signed 32-bit item through the scratch value, converted with QoGetInt32.
    int32_t ReadInt32();

    const uint8_t* Data() const { return m_data; }
    int32_t Capacity() const { return m_capacity; }
    int32_t UsedSize() const { return m_usedSize; }
    int32_t Tell() const { return m_position; }

    uint8_t* m_block = nullptr;
    int32_t m_blockSize = 0;
    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_alignment = 1;
    BufferKind m_kind = BufferKind::Grow;
    int32_t m_position = 0;
    int32_t m_usedSize = 0;
    int32_t m_phase = 0;
    RValue m_Temp;
    bool m_ownsMemory = true;
    int32_t m_refCount = 0;

  private:
    void AlignPosition();
    bool GrowTo(int64_t needed);
};
