// Game data file: the container walk, the header chunk and the string table of the first pass.
#include "DataFile/DataFile.h"

#include <cstdio>

namespace
{

using ull = unsigned long long;

bool IsHeaderTag(uint32_t tag)
{
    return tag == DataTags::GEN8 || tag == DataTags::GEN7 || tag == DataTags::GENL;
}

// Always returns false, so a failing caller can fill the error and leave in one statement.
bool Refuse(DataError& error, const char* chunk, std::string message)
{
    error.chunk = chunk;
    error.message = std::move(message);
    return false;
}

// One call at the end of a read is enough because the reader keeps its first failure; on success
// error is left as it was.
bool TakeError(DataReader& reader, DataError& error)
{
    if (reader.Ok()) return true;
    error = reader.Error();
    return false;
}

} // namespace

// The result points into chunks, so it holds only until that vector is changed or refilled. An
// empty chunk does not hide a later one with the same tag and a payload.
const DataChunk* DataContainer::Find(uint32_t tag) const
{
    for (const DataChunk& c : chunks)
        if (c.tag == tag && c.length > 0) return &c;
    return nullptr;
}

const DataChunk* DataContainer::FindHeader() const
{
    for (const DataChunk& c : chunks)
        if (IsHeaderTag(c.tag) && c.length > 0) return &c;
    return nullptr;
}

bool DataFile_ReadContainer(const DataImage& image, DataContainer& out, DataError& error)
{
    out.chunks.clear();
    const uint64_t size = image.Size();
    char buf[256];
    if (size < 8)
    {
        snprintf(buf, sizeof buf, "the file has %llu bytes, too few for the container header", ull(size));
        return Refuse(error, "FORM", buf);
    }
    uint32_t form = 0, length = 0;
    std::memcpy(&form, image.Base(), 4);
    std::memcpy(&length, image.Base() + 4, 4);
    if (form != DataTags::FORM)
        return Refuse(error, "FORM", "the file does not start with the tag FORM (found " + DataTag_Text(form) + ")");
    // The sum is made in 64 bits, so a length near the 32-bit maximum cannot wrap. A file of 108
    // bytes must store 100 here.
    if (size != uint64_t(length) + 8)
    {
        // The engine's own wording for a container whose length disagrees with the file.
        snprintf(buf, sizeof buf, "Error attempting to load wad file with unexpected size %llu szFORM %u", ull(size),
                 length);
        return Refuse(error, "FORM", buf);
    }
    uint64_t pos = 8;
    while (pos < size)
    {
        if (size - pos < 8)
        {
            snprintf(buf, sizeof buf, "chunk header at offset %llu is cut short by the end of the file (size %llu)",
                     ull(pos), ull(size));
            return Refuse(error, "FORM", buf);
        }
        DataChunk c;
        c.offset = pos;
        std::memcpy(&c.tag, image.Base() + pos, 4);
        std::memcpy(&c.length, image.Base() + pos + 4, 4);
        // The subtraction cannot go below zero, since at least 8 bytes were found to remain. With
        // size 108 and pos 88, a payload of up to 12 bytes fits.
        if (c.length > size - pos - 8)
        {
            snprintf(buf, sizeof buf, "payload of %u bytes at offset %llu runs past the end of the file (size %llu)",
                     c.length, ull(pos + 8), ull(size));
            return Refuse(error, DataTag_Text(c.tag).c_str(), buf);
        }
        out.chunks.push_back(c);
        // Chunks follow each other without padding. A chunk of length 0 still moves pos by its 8
        // header bytes, so the loop always ends.
        pos += 8 + uint64_t(c.length);
    }
    return true;
}

// Mode1 and Mode2 together make a mode of their own, so that pair is tested first, and Mode3
// counts only when neither is set: 0x600 gives 4, 0xA00 gives 1, 0x800 gives 3.
int GameHeader::PresentationMode(int previous) const
{
    using namespace HeaderWindowFlags;
    bool a = windowFlags & Mode1, b = windowFlags & Mode2;
    if (a && b) return 4;
    if (a) return 1;
    if (b) return 2;
    if (windowFlags & Mode3) return 3;
    return previous;
}

// The count stands after the last word its version adds, so these steps must agree with the words
// DataFile_ReadHeader reads. Version 10 adds word 25 (100 to 104), 11 and 12 add two words each
// (112, 120), 13 and 14 one each (124, 128).
uint32_t GameHeader::RoomOrderByte(uint8_t v)
{
    if (v < 8) return 44;
    if (v < 10) return 100;
    if (v == 10) return 104;
    if (v == 11) return 112;
    if (v == 12) return 120;
    if (v == 13) return 124;
    return 128;
}

// The words are read without checks in between: after a failure the reader yields 0 or null, and
// the closing TakeError reports the first one. On false, out may be partly filled.
bool DataFile_ReadHeader(const DataImage& image, const DataChunk& chunk, GameHeader& out, DataError& error)
{
    out = GameHeader{};
    DataReader r = chunk.Reader(image);
    out.tag = chunk.tag;
    // The two lowest bytes are separate fields: 0x1101 gives quiet 1 and version 17.
    uint32_t w0 = r.PayloadWord(0);
    out.quiet = uint8_t(w0);
    out.formatVersion = uint8_t(w0 >> 8);
    const uint8_t v = out.formatVersion;
    out.word1 = r.PayloadWord(1);
    out.configName = r.Text(r.PayloadWord(2));
    out.lastInstanceId = int32_t(r.PayloadWord(3));
    out.lastLayerElementId = int32_t(r.PayloadWord(4));
    out.gameId = r.PayloadWord(5);
    for (int i = 0; i < 4; ++i)
        out.gameIdWords[i] = r.PayloadWord(6 + i);
    out.gameName = r.Text(r.PayloadWord(10));
    out.runtimeMajor = int32_t(r.PayloadWord(11));
    if (v >= 8)
    {
        out.hasWindow = true;
        out.windowWidth = r.PayloadWord(15);
        out.windowHeight = r.PayloadWord(16);
        out.windowFlags = r.PayloadWord(17);
    }
    // Words 18 to 24 are stored whatever the version; an old header may end (or hold its room order) before them.
    if (v >= 8 || r.PayloadHas(25 * 4))
    {
        out.gameSpeed = r.PayloadWord(18);
        for (int i = 0; i < 4; ++i)
            out.words19to22[i] = r.PayloadWord(19 + i);
        out.rollbackGameId = uint64_t(r.PayloadWord(23)) | uint64_t(r.PayloadWord(24)) << 32;
    }
    if (v >= 10)
    {
        uint32_t display = r.PayloadWord(25);
        int mode = out.PresentationMode();
        // Elsewhere the offset is not resolved, so a bad one raises no error. With no mode bit set
        // the default of 3 applies and the name is read.
        if (mode == 2 || mode == 3) out.displayName = r.Text(display);
    }
    if (v >= 11) out.words26to27 = uint64_t(r.PayloadWord(26)) | uint64_t(r.PayloadWord(27)) << 32;
    if (v >= 12) out.optionFlags = uint64_t(r.PayloadWord(28)) | uint64_t(r.PayloadWord(29)) << 32;
    if (v >= 13) out.word30 = r.PayloadWord(30);
    if (v >= 14) out.word31 = r.PayloadWord(31);

    OffsetList order = r.PayloadListAt(GameHeader::RoomOrderByte(v));
    // The count was already checked against the payload, so a damaged one cannot ask for a huge
    // reservation.
    out.roomOrder.reserve(order.Count());
    for (uint32_t i = 0; i < order.Count(); ++i)
        out.roomOrder.push_back(int32_t(order[i]));
    return TakeError(r, error);
}

bool DataFile_ReadStrings(const DataImage& image, const DataChunk& chunk, std::vector<std::string_view>& out,
                          DataError& error)
{
    out.clear();
    DataReader r = chunk.Reader(image);
    OffsetList table = r.PayloadList();
    out.reserve(table.Count());
    for (uint32_t i = 0; i < table.Count() && r.Ok(); ++i)
    {
        uint32_t at = table[i];
        // The table points at each text's length word; a text is referred to by its first character.
        if (at > UINT32_MAX - 4)
        {
            // Adding 4 to 0xFFFFFFFC would wrap to 0, which the reader takes as "no text", and the
            // entry would pass as an empty string.
            r.Fail("string " + std::to_string(i) + " has an offset past any file");
            break;
        }
        // The views point into the image, so its bytes must outlive them. A text that fails leaves
        // an empty view here before the loop stops.
        out.push_back(r.TextView(at + 4));
    }
    return TakeError(r, error);
}

// The container comes first because the other steps look up their chunks in it. A missing header,
// string table or CODE chunk is not an error; callers learn of the first from hasHeader.
bool DataFile_ReadFirstPass(const DataImage& image, DataFirstPass& out, DataError& error)
{
    out = DataFirstPass{};
    if (!DataFile_ReadContainer(image, out.container, error)) return false;
    out.hasCode = out.container.Find(DataTags::CODE) != nullptr;
    if (const DataChunk* header = out.container.FindHeader())
    {
        out.hasHeader = true;
        if (!DataFile_ReadHeader(image, *header, out.header, error)) return false;
    }
    if (const DataChunk* strings = out.container.Find(DataTags::STRG))
        if (!DataFile_ReadStrings(image, *strings, out.strings, error)) return false;
    return true;
}
