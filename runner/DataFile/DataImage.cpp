// Game data image: checked reads, texts and counted tables, with errors that name the chunk.
#include "DataFile/DataImage.h"

#include <cstdarg>
#include <cstdio>

namespace
{

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off, still terminated. The attribute on the declaration lets
// the compiler check the arguments against the format.
std::string Format(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

using ull = unsigned long long;

} // namespace

// The lowest byte is the first letter, matching DataTag. One unprintable byte turns the whole tag
// into hex: 0x00414243 gives "0x00414243".
std::string DataTag_Text(uint32_t tag)
{
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
    {
        char c = char((tag >> (8 * i)) & 0xFF);
        // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
        // 0x7E).
        if (c < 0x20 || c > 0x7E) return Format("0x%08X", tag);
        s[i] = c;
    }
    return s;
}

std::string DataError::Text() const
{
    if (chunk.empty()) return message;
    return "chunk " + chunk + ": " + message;
}

DataReader::DataReader(const DataImage& image, uint32_t tag, uint64_t payloadOffset, uint64_t length)
    : m_image(image), m_context(DataTag_Text(tag)), m_payload(payloadOffset), m_length(length)
{
    if (!m_image.Contains(payloadOffset, length))
    {
        Fail(Format("payload of %llu bytes at offset %llu lies outside the file (size %llu)", ull(length),
                    ull(payloadOffset), ull(m_image.Size())));
        // Leaves no payload range behind, so PayloadLength and PayloadHas do not promise bytes
        // outside the file.
        m_length = 0;
    }
}

// The payload is the whole image, so payload positions equal file offsets here.
DataReader::DataReader(const DataImage& image, std::string_view context)
    : m_image(image), m_context(context), m_payload(0), m_length(image.Size())
{
}

// Later failures are dropped because they often follow from the first. The message must not be
// empty, since Ok() judges by its text alone.
bool DataReader::Fail(std::string message)
{
    if (m_error.Empty())
    {
        m_error.chunk = m_context;
        m_error.message = std::move(message);
    }
    return false;
}

bool DataReader::Check(uint64_t offset, uint64_t length, const char* what)
{
    if (!Ok()) return false;
    if (m_image.Contains(offset, length)) return true;
    return Fail(Format("%s of %llu bytes at offset %llu lies outside the file (size %llu)", what, ull(length),
                       ull(offset), ull(m_image.Size())));
}

// Every typed read is the same checked copy of sizeof(T) bytes; nothing is read when the check fails.
template <class T> T DataReader::Read(uint64_t offset)
{
    // The copy works at unaligned offsets, and v stays zero when the check fails.
    T v{};
    if (Check(offset, sizeof(T), "read")) std::memcpy(&v, m_image.Base() + offset, sizeof(T));
    return v;
}

uint8_t DataReader::U8(uint64_t offset)
{
    return Read<uint8_t>(offset);
}
uint16_t DataReader::U16(uint64_t offset)
{
    return Read<uint16_t>(offset);
}
uint32_t DataReader::U32(uint64_t offset)
{
    return Read<uint32_t>(offset);
}
uint64_t DataReader::U64(uint64_t offset)
{
    return Read<uint64_t>(offset);
}
float DataReader::F32(uint64_t offset)
{
    return Read<float>(offset);
}
double DataReader::F64(uint64_t offset)
{
    return Read<double>(offset);
}

// The index limit keeps the multiplication and the added 4 from wrapping. In a 10-byte payload
// word 1 ends at byte 8 and is read; word 2 would end at 12 and is refused.
uint32_t DataReader::PayloadWord(uint64_t index)
{
    if (!Ok()) return 0;
    uint64_t at = index * 4;
    if (index > (uint64_t(1) << 60) || at + 4 > m_length)
        return Fail(Format("word %llu lies past the end of the %llu-byte payload", ull(index), ull(m_length))), 0;
    return U32(m_payload + at);
}

const uint8_t* DataReader::Pointer(uint32_t offset, uint64_t length)
{
    // Offset 0 is tested first, so "none" never records an error.
    if (offset == 0 || !Check(offset, length, "block")) return nullptr;
    return m_image.Base() + offset;
}

// With offset 104 and a stored length of 5, the length word fills bytes 100 to 103, the characters
// 104 to 108, and the NUL must be at 109.
const char* DataReader::Text(uint32_t offset)
{
    if (offset == 0 || !Ok()) return nullptr;
    if (offset < 4 || !m_image.Contains(offset - 4, 4))
        return Fail(Format("text offset %u has no length word before it in the file (size %llu)", offset,
                           ull(m_image.Size()))),
               nullptr;
    uint32_t length = 0;
    std::memcpy(&length, m_image.Base() + offset - 4, 4);
    // The length is widened before adding the NUL, so 0xFFFFFFFF cannot wrap to 0 and pass.
    if (!m_image.Contains(offset, uint64_t(length) + 1))
        return Fail(Format("text at offset %u with length %u runs past the end of the file (size %llu)", offset, length,
                           ull(m_image.Size()))),
               nullptr;
    const char* text = reinterpret_cast<const char*>(m_image.Base() + offset);
    if (text[length] != '\0')
        return Fail(Format("text at offset %u with length %u is not NUL-terminated", offset, length)), nullptr;
    return text;
}

// Text has already checked the length word, so it can be read again directly. Using it keeps any
// NUL inside the text, where a C string would end early.
std::string_view DataReader::TextView(uint32_t offset)
{
    const char* text = Text(offset);
    if (!text) return {};
    uint32_t length = 0;
    std::memcpy(&length, text - 4, 4);
    return {text, length};
}

// Both offset and limit count from the start of the file, and limit must not exceed the image
// size, because the count is copied with no further check.
OffsetList DataReader::MakeList(uint64_t offset, uint64_t limit, const char* what)
{
    OffsetList list;
    if (!Ok()) return list;
    if (offset > limit || limit - offset < 4)
        return Fail(Format("%s count at offset %llu lies outside %llu bytes", what, ull(offset), ull(limit))), list;
    uint32_t count = 0;
    std::memcpy(&count, m_image.Base() + offset, 4);
    // In 32 bits a count of 0x40000000 times 4 would wrap to 0 and pass. With offset 100 and limit
    // 120, 16 bytes follow the count, so up to 4 entries fit.
    if (uint64_t(count) * 4 > limit - offset - 4)
        return Fail(Format("%s at offset %llu: %u entries run past the end (%llu bytes)", what, ull(offset), count,
                           ull(limit))),
               list;
    list.m_items = m_image.Base() + offset + 4;
    list.m_count = count;
    list.m_offset = offset;
    return list;
}

OffsetList DataReader::List(uint64_t offset)
{
    if (!Check(offset, 4, "table")) return {};
    return MakeList(offset, m_image.Size(), "table");
}

OffsetList DataReader::PayloadListAt(uint64_t payloadPosition)
{
    if (!Ok()) return {};
    // Checked before m_payload is added, so the sum cannot wrap. A position equal to the length
    // passes here and fails in MakeList, which finds no room for the count.
    if (payloadPosition > m_length)
        return Fail(Format("table at payload byte %llu lies past the %llu-byte payload", ull(payloadPosition),
                           ull(m_length))),
               OffsetList{};
    return MakeList(m_payload + payloadPosition, m_payload + m_length, "chunk table");
}

// The cursor keeps a pointer to this reader, so the reader must outlive it and stay in place.
DataCursor DataReader::Cursor(uint64_t offset)
{
    return DataCursor(*this, offset, m_image.Size());
}

DataCursor DataReader::Cursor(uint64_t offset, uint64_t end)
{
    return DataCursor(*this, offset, end < m_image.Size() ? end : m_image.Size());
}

DataCursor DataReader::PayloadCursor(uint64_t payloadPosition)
{
    return DataCursor(*this, m_payload + payloadPosition, m_payload + m_length);
}

// Moves the position before the value is read, which is why the typed reads look back from m_pos.
// On failure the position stays put.
bool DataCursor::Take(uint64_t bytes)
{
    if (!m_reader->Ok()) return false;
    if (m_pos > m_end || bytes > m_end - m_pos)
        return m_reader->Fail(
            Format("read of %llu bytes at offset %llu runs past its end at %llu", ull(bytes), ull(m_pos), ull(m_end)));
    m_pos += bytes;
    return true;
}

OffsetList DataCursor::List()
{
    if (!m_reader->Ok()) return {};
    if (m_pos > m_end || m_end - m_pos < 4)
    {
        // Cannot succeed here; it is called to record the error.
        Take(4);
        return {};
    }
    OffsetList list = m_reader->List(m_pos);
    // Skips the count and its items: 3 entries move the cursor 16 bytes, an empty table 4. The
    // reader checked the table against the image; Take checks it against this cursor's own end.
    if (list.Count() > 0 || m_reader->Ok()) Take(4 + uint64_t(list.Count()) * 4);
    return list;
}
