// Game data image: the bounds-checked view over the loaded file that every chunk reader reads through.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the game data file is little-endian and read in place");

// A four-letter chunk tag as the file stores it: the letters compared as one little-endian word ("GEN8" is 0x384E4547).
constexpr uint32_t DataTag(const char (&letters)[5])
{
    return uint32_t(uint8_t(letters[0])) | uint32_t(uint8_t(letters[1])) << 8 | uint32_t(uint8_t(letters[2])) << 16 |
           uint32_t(uint8_t(letters[3])) << 24;
}

// The tag as text for messages: the four letters, or "0x%08X" when any of them is not printable.
std::string DataTag_Text(uint32_t tag);

// Why a game data file was refused. chunk names the chunk being read ("FORM" for the container), or is empty.
struct DataError
{
    std::string chunk;
    std::string message;

    bool Empty() const { return message.empty(); }
    // "chunk OBJT: ..." (or the message alone when no chunk is named).
    std::string Text() const;
};

// The loaded file. Offsets stored in the file count from Base(); offset 0 means "none".
class DataImage
{
  public:
    DataImage() = default;
    DataImage(const void* base, size_t size) : m_base(static_cast<const uint8_t*>(base)), m_size(size) {}

    const uint8_t* Base() const { return m_base; }
    size_t Size() const { return m_size; }
    // True when [offset, offset + length) lies inside the image (overflow-safe).
    bool Contains(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }
    // True when the pointer points into the image (data that lives there is never freed on its own).
    bool ContainsPointer(const void* p) const
    {
        auto q = static_cast<const uint8_t*>(p);
        return m_base && q >= m_base && q < m_base + m_size;
    }

  private:
    const uint8_t* m_base = nullptr;
    size_t m_size = 0;
};

// A table in the file: a 32-bit count followed by that many 32-bit words (usually offsets). Only DataReader makes
// one, after checking that the whole table lies in bounds, so reading an item below Count() is always safe.
class OffsetList
{
  public:
    OffsetList() = default;
    uint32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Item i (i < Count()).
    uint32_t operator[](uint32_t i) const
    {
        uint32_t v = 0;
        if (i < m_count) std::memcpy(&v, m_items + 4 * size_t(i), 4);
        return v;
    }
    // File offset of the count word (the items follow it).
    uint64_t Offset() const { return m_offset; }

  private:
    friend class DataReader;
    const uint8_t* m_items = nullptr;
    uint32_t m_count = 0;
    uint64_t m_offset = 0;
};

class DataCursor;

// Checked reads for one chunk (or for the container) with a sticky error: the first failure is recorded with the
// chunk's name, and every read after it yields 0, null or an empty list, so a reader can check Ok() once at the end
// of an entry. Nothing is ever read outside the image. Reads at file offsets may reach anywhere in the image; the
// Payload* reads stay inside the chunk's own payload.
class DataReader
{
  public:
    // A reader for the chunk whose payload is [payloadOffset, payloadOffset + length); tag names it in errors.
    DataReader(const DataImage& image, uint32_t tag, uint64_t payloadOffset, uint64_t length);
    // A reader over the whole image; context names it in errors.
    DataReader(const DataImage& image, std::string_view context);

    const DataImage& Image() const { return m_image; }
    uint64_t PayloadOffset() const { return m_payload; }
    uint64_t PayloadLength() const { return m_length; }

    bool Ok() const { return m_error.Empty(); }
    const DataError& Error() const { return m_error; }
    // Records message as the error unless one is recorded already; returns false.
    bool Fail(std::string message);

    // Little-endian values at a file offset.
    uint8_t U8(uint64_t offset);
    uint16_t U16(uint64_t offset);
    uint32_t U32(uint64_t offset);
    int32_t I32(uint64_t offset) { return int32_t(U32(offset)); }
    uint64_t U64(uint64_t offset);
    int64_t I64(uint64_t offset) { return int64_t(U64(offset)); }
    float F32(uint64_t offset);
    double F64(uint64_t offset);

    // Word i of the payload (byte 4i), checked against the payload's length.
    uint32_t PayloadWord(uint64_t index);
    // True when the payload holds byte [0, end).
    bool PayloadHas(uint64_t end) const { return end <= m_length; }

    // The stored offset resolved to a pointer at length readable bytes: null for offset 0 (not an error) and on
    // failure.
    const uint8_t* Pointer(uint32_t offset, uint64_t length);

    // A text referred to by the offset of its first character: its 32-bit byte length stands in the 4 bytes before
    // it and a NUL follows it. Null (or an empty view) for offset 0, which is not an error, and on failure.
    const char* Text(uint32_t offset);
    std::string_view TextView(uint32_t offset);

    // A counted table at a file offset, checked whole; empty on failure.
    OffsetList List(uint64_t offset);
    // The chunk's own table at the start of its payload (count, then count words), checked against the payload.
    OffsetList PayloadList() { return PayloadListAt(0); }
    OffsetList PayloadListAt(uint64_t payloadPosition);

    // Sequential reads from a file offset up to the end of the image, or up to end.
    DataCursor Cursor(uint64_t offset);
    DataCursor Cursor(uint64_t offset, uint64_t end);
    // Sequential reads over the payload, from a position inside it.
    DataCursor PayloadCursor(uint64_t payloadPosition = 0);

  private:
    bool Check(uint64_t offset, uint64_t length, const char* what);
    template <class T> T Read(uint64_t offset);
    OffsetList MakeList(uint64_t offset, uint64_t limit, const char* what);

    DataImage m_image;
    std::string m_context;
    uint64_t m_payload = 0;
    uint64_t m_length = 0;
    DataError m_error;
};

// A moving read position with its own limit; failures go to its reader's sticky error.
class DataCursor
{
  public:
    DataCursor(DataReader& reader, uint64_t position, uint64_t end) : m_reader(&reader), m_pos(position), m_end(end) {}

    uint64_t Position() const { return m_pos; }
    uint64_t Remaining() const { return m_pos < m_end ? m_end - m_pos : 0; }
    DataReader& Reader() const { return *m_reader; }

    uint8_t U8() { return Take(1) ? m_reader->U8(m_pos - 1) : 0; }
    uint16_t U16() { return Take(2) ? m_reader->U16(m_pos - 2) : 0; }
    uint32_t U32() { return Take(4) ? m_reader->U32(m_pos - 4) : 0; }
    int32_t I32() { return int32_t(U32()); }
    uint64_t U64() { return Take(8) ? m_reader->U64(m_pos - 8) : 0; }
    int64_t I64() { return int64_t(U64()); }
    float F32() { return Take(4) ? m_reader->F32(m_pos - 4) : 0.0f; }
    double F64() { return Take(8) ? m_reader->F64(m_pos - 8) : 0.0; }
    // A text offset read here, resolved (null for 0).
    const char* Text() { return m_reader->Text(U32()); }
    // A counted table that starts here; the cursor moves past it.
    OffsetList List();
    bool Skip(uint64_t bytes) { return Take(bytes); }

  private:
    bool Take(uint64_t bytes);

    DataReader* m_reader;
    uint64_t m_pos;
    uint64_t m_end;
};
