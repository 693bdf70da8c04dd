// Byte buffer: a block with a kind, an alignment, a position and a used size, read and written as typed
// little-endian items; grow buffers enlarge themselves, wrap buffers treat their memory as a ring.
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

// The largest capacity a buffer may take (bytes), so that capacity + alignment stays an int32.
inline constexpr int32_t BUFFER_MAX_CAPACITY = 0x7FFFFFFF - 2048;
// Decompressed data and loaded files stop here.
inline constexpr int64_t BUFFER_MAX_INFLATED = int64_t(1) << 30;

// Width in bytes of a fixed-width type; 0 for texts and unknown types.
int32_t Buffer_TypeSize(BufferType type);
// IEEE binary16 conversions of the buffer's type 7.
uint16_t Buffer_HalfFromDouble(double value);
double Buffer_HalfToDouble(uint16_t half);

class IBuffer
{
  public:
    // An empty grow buffer (capacity 0, alignment 1).
    IBuffer();
    // A zero-filled buffer of the given capacity, kind and alignment (raised to a power of two, at most 1,024).
    IBuffer(int32_t capacity, BufferKind kind, int32_t alignment);
    // Adopts existing memory unchanged (freed with MemoryManager_Free with the buffer when owns is set).
    IBuffer(void* memory, int32_t capacity, BufferKind kind, int32_t alignment, bool owns);
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;
    virtual ~IBuffer();

    // Writes the value in the type at the (aligned) position and advances: 0 done, -1 bad type or no text, -2 no
    // room.
    virtual int32_t Write(BufferType type, RValue* value);
    // Raw bytes at the position, no alignment (type must be U8, else -4); -2 no room.
    virtual int32_t WriteData(BufferType type, const void* source, int32_t size);
    // Reads one item at the position into out (freed first) and advances: 0 done; -1 with out = -3 past the end.
    virtual int32_t Read(BufferType type, RValue* out);
    // Base 0 start, 1 relative, 2 from the end; returns the new position.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // Reads an item at an offset without moving; out is left alone when nothing can be read.
    virtual void Peek(int32_t offset, BufferType type, RValue* out);
    // Stores an item at an offset without moving or growing.
    virtual void Poke(int32_t offset, BufferType type, RValue* value);
    // Writes a range of the used part as a whole save-area file (atomically); true when written.
    virtual bool SaveToFile(const char* name, int32_t offset, int32_t size);
    // Copies a range of a file (save area first, then the program side) in at destination; true when read.
    virtual bool LoadFromFile(const char* name, int32_t sourceOffset, int32_t size, int32_t destination);
    virtual void Base64Encode(RValue* out, int32_t offset, int32_t size);
    virtual bool Base64Decode(const char* text, int32_t destination, int32_t size);
    virtual void Md5(RValue* out, int32_t offset, int32_t size);
    virtual void Sha1(RValue* out, int32_t offset, int32_t size);
    virtual void Crc32(RValue* out, int32_t offset, int32_t size);
    // New capacity (contents kept up to it, the rest zero); returns the used size.
    virtual int32_t Resize(int32_t capacity);
    // Copies size bytes from sourceOffset into another buffer at destinationOffset (grow and wrap rules applied).
    virtual void CopyTo(int32_t sourceOffset, int32_t size, IBuffer* destination, int32_t destinationOffset);
    virtual void Fill(int32_t offset, int32_t size, BufferType type, RValue* value, int32_t stride, bool zeroFill);
    // A new memory-manager block of the zlib-compressed range (size in outSize), or null.
    virtual uint8_t* Compress(int32_t offset, int32_t size, int32_t* outSize);
    // A new memory-manager block of the inflated used part (size in outSize), or null.
    virtual uint8_t* Decompress(int32_t* outSize);

    // Writes a zero-terminated text through the scratch value (null writes an empty text).
    void WriteString(const char* text);
    // Reads a text item and returns a new copy (memory manager), or null when the item is not a string.
    char* ReadString();
    // Reads a signed 32-bit item through the scratch value, converted with QoGetInt32.
    int32_t ReadInt32();
    // Raw transfers of size x count bytes at the position; the bytes moved.
    int32_t WriteBytes(const void* source, int32_t size, int32_t count);
    int32_t ReadBytes(void* destination, int32_t size, int32_t count);

    const uint8_t* Data() const { return m_data; }
    int32_t Capacity() const { return m_capacity; }
    int32_t UsedSize() const { return m_usedSize; }
    int32_t Tell() const { return m_position; }
    bool Wraps() const { return m_kind == BufferKind::Wrap; }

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
    // Holders that read the block in place (sounds made from it): while above zero the block never moves, so resizes
    // and growth are refused.
    int32_t m_pinCount = 0;

  protected:
    void AlignPosition();
    // Brings a position at or past the capacity back inside (wrap buffers), updating the phase.
    void WrapForward(int32_t& position);
    bool GrowTo(int64_t needed);
    void NoteUsed(int64_t end);
};

// The buffer of kinds 0, 1, 2 and 4.
class Buffer_Standard : public IBuffer
{
  public:
    using IBuffer::IBuffer;
};

// Kind 3: single unsigned bytes only, no alignment, growth or wrapping.
class Buffer_Fast : public IBuffer
{
  public:
    using IBuffer::IBuffer;
    int32_t Write(BufferType type, RValue* value) override;
    int32_t Read(BufferType type, RValue* out) override;
    void Peek(int32_t offset, BufferType type, RValue* out) override;
    void Poke(int32_t offset, BufferType type, RValue* value) override;
};

// Copies size bytes of source (sourceLength long) from sourceOffset into the buffer at destinationOffset. A negative
// size means the source length. With grow set a grow buffer enlarges to fit; a wrapping destination (source) continues
// at its start. The destination position after the copy, or -1 when nothing can be copied.
int32_t Buffer_CopyMemoryIn(IBuffer* destination, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                            int32_t size, int32_t destinationOffset, bool grow, bool destinationWraps,
                            bool sourceWraps);
// The same between two plain blocks; the destination end position, or -1.
int32_t Buffer_CopyMemoryToMemory(uint8_t* destination, int32_t destinationLength, const uint8_t* source,
                                  int32_t sourceLength, int32_t sourceOffset, int32_t size, int32_t destinationOffset,
                                  bool destinationWraps, bool sourceWraps);
