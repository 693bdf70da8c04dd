// In-memory byte stream: little-endian numbers, length-prefixed texts, hexadecimal text form, zlib inflate.
#pragma once

#include <cstdint>

// A growable block of bytes with one position for reading and writing.
// Reads never touch bytes outside [0, capacity): a read at or past the end, or at a negative position,
// gives 0 (or a null text) and leaves the position. Writes grow the buffer (new bytes are zero) up to
// CStream::kMaxSize; a write that would need more, or starts at a negative position, is refused.
class CStream
{
  public:
    // Largest capacity a stream grows to (sizes and positions are handed out as 32-bit numbers).
    static constexpr int64_t kMaxSize = 0x7FFFFFFF;

    // An owned buffer of capacity cleared bytes (none for 0).
    explicit CStream(int64_t capacity);
    // A borrowed view of size bytes at data: never freed by the stream. Growing it first copies the
    // bytes into a buffer the stream owns.
    CStream(void* data, int64_t size);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    int32_t GetSize() const { return static_cast<int32_t>(m_capacity); }
    int64_t GetPosition() const { return m_position; }
    const uint8_t* GetBuffer() const { return m_buffer; }
    bool IsBorrowed() const { return m_borrowed; }

    // Origin 0: from the start; 1: from the position; 2: from the end (capacity). Returns the new position.
    int32_t Seek(int64_t offset, int origin);

    // A read that starts inside the buffer but would end past it takes the remaining bytes into a
    // zeroed value and moves the position to the end.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadReal();
    // Copies up to n bytes (cut to what remains); returns the count copied, 0 for a null destination.
    int64_t ReadBytes(void* destination, int64_t n);
    // A 32-bit length, then that many bytes (cut to what remains), as a new zero-terminated block
    // (free with MemoryManager_Free); a length of 0 or less gives null.
    void ReadString(char** out);

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteReal(double value);
    // Returns n, or 0 for n <= 0, a null source or a failed growth.
    int64_t WriteBytes(const void* source, int64_t n);
    // The length as 32 bits (0 for null), then the bytes without terminator.
    void WriteString(const char* text);

    // The bytes from the start up to the position as upper-case hexadecimal pairs in a new block
    // (free with MemoryManager_Free); null when the position is 0 or less.
    void ToHexText(char** out) const;
    // Replaces the contents with the bytes of the leading hexadecimal pairs of text (either case);
    // the position becomes 0. An empty or null text changes nothing.
    void ReadHexText(const char* text);

    // Reads a 32-bit length L at the position and inflates the L bytes after it (L = 0: the whole
    // buffer) into a new stream positioned at 0. Null when the data does not inflate.
    CStream* ZDecompress();
    // Inflates from the position to the end of this stream into output at its position: 0 when the
    // compressed data ended properly, -3 when the input ran out first or a dictionary was asked for,
    // zlib's memory or data error as returned, -1 when the output cannot grow.
    int Inflate(CStream* output);

  private:
    // Makes room for the bytes up to end (exclusive): twice the capacity or end, whichever is larger.
    bool Reserve(int64_t end);
    int64_t Remaining() const;
    void ReadFixed(void* value, int size);
    void WriteFixed(const void* value, int size);

    bool m_borrowed = false;
    int64_t m_capacity = 0;
    int64_t m_position = 0;
    uint8_t* m_buffer = nullptr;
};
