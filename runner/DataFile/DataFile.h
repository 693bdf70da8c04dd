// Game data file: the container walk, the header chunk and the string table of the first pass, as plain results.
#pragma once

#include "DataFile/DataImage.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace DataTags
{
inline constexpr uint32_t FORM = DataTag("FORM");
inline constexpr uint32_t GEN8 = DataTag("GEN8");
inline constexpr uint32_t GEN7 = DataTag("GEN7"); // accepted by the first pass only
inline constexpr uint32_t GENL = DataTag("GENL"); // accepted by the first pass only
inline constexpr uint32_t STRG = DataTag("STRG");
inline constexpr uint32_t CODE = DataTag("CODE");
inline constexpr uint32_t VARI = DataTag("VARI");
inline constexpr uint32_t FUNC = DataTag("FUNC");
inline constexpr uint32_t EXTN = DataTag("EXTN");
} // namespace DataTags

// One chunk of the container: its header (tag, length) stands at offset, its payload follows.
struct DataChunk
{
    uint32_t tag = 0;
    uint64_t offset = 0; // of the chunk's tag word
    uint32_t length = 0; // of the payload

    uint64_t Payload() const { return offset + 8; }
    // A reader bounded by this chunk's payload, naming the chunk in its errors.
    DataReader Reader(const DataImage& image) const { return DataReader(image, tag, Payload(), length); }
};

// Every chunk of the file in file order (empty ones included; the second pass skips those).
struct DataContainer
{
    std::vector<DataChunk> chunks;

    // The first non-empty chunk with the tag, or null (a chunk of length 0 counts as absent).
    const DataChunk* Find(uint32_t tag) const;
    // The first non-empty header chunk ("GEN8", GEN7 or "GENL"), or null.
    const DataChunk* FindHeader() const;
};

// Walks "FORM": the file size must equal the container length + 8, and every chunk header and payload must lie inside
// the file. False with the error on the first fault; the size fault carries the engine's own message.
bool DataFile_ReadContainer(const DataImage& image, DataContainer& out, DataError& error);

// Window flag bits of the header (word 17) that the start-up reads.
namespace HeaderWindowFlags
{
inline constexpr uint32_t FullScreen = 0x1;
inline constexpr uint32_t KeepAspect = 0x10;
inline constexpr uint32_t ShowCursor = 0x20;
inline constexpr uint32_t Resizable = 0x40;
inline constexpr uint32_t Mode1 = 0x200;
inline constexpr uint32_t Mode2 = 0x400;
inline constexpr uint32_t Mode3 = 0x800;
inline constexpr uint32_t PlatformStore = 0x1000;
inline constexpr uint32_t RoamingSaveArea = 0x2000;
inline constexpr uint32_t Borderless = 0x4000;
inline constexpr uint32_t BuiltinSplash = 0x10000;
inline constexpr uint32_t ExtensionFlag = 0x20000;
} // namespace HeaderWindowFlags

// The header chunk, word by word (word n at byte 4n of the payload). Texts point into the image (null for none).
// Fields a format version does not carry keep the defaults below.
struct GameHeader
{
    uint32_t tag = 0;                 // GEN8, GEN7 or GENL: the second pass accepts only GEN8
    uint8_t quiet = 0;                // word 0 byte 0
    uint8_t formatVersion = 0;        // word 0 byte 1 (V)
    uint32_t word1 = 0;               // word 1, kept raw
    const char* configName = nullptr; // word 2; null means "Default"
    int32_t lastInstanceId = 0;       // word 3
    int32_t lastLayerElementId = 0;   // word 4
    uint32_t gameId = 0;              // word 5
    uint32_t gameIdWords[4] = {};     // words 6-9
    const char* gameName = nullptr;   // word 10
    int32_t runtimeMajor = 0;         // word 11 (the room-order count when V < 8)
    bool hasWindow = false;           // V >= 8: the three window words were read
    uint32_t windowWidth = 0;         // word 15
    uint32_t windowHeight = 0;        // word 16
    uint32_t windowFlags = 0;         // word 17, as stored ("-inawindow" is applied by the start-up)
    // Word 18: the game speed in frames per second, as an unsigned integer (0: not given). The header stores this
    // word and nothing else reads it, so the speed that the frame-rate timer starts from lives here.
    uint32_t gameSpeed = 0;
    uint32_t words19to22[4] = {};        // stored only
    uint64_t rollbackGameId = 0;         // words 23-24
    const char* displayName = nullptr;   // word 25 when V >= 10, read only in presentation modes 2 and 3
    uint64_t words26to27 = 0;            // V >= 11, stored only
    uint64_t optionFlags = ~uint64_t(0); // words 28-29 when V >= 12, else all bits set
    uint32_t word30 = 0;                 // V >= 13, stored only
    uint32_t word31 = 0;                 // V >= 14, stored only
    std::vector<int32_t> roomOrder;      // count and indices at the word the version gives

    bool Format15() const { return formatVersion >= 15; }
    bool Version2() const { return runtimeMajor >= 2; }
    // The presentation mode that the window flags select; previous when none of the three bits is set.
    int PresentationMode(int previous = 3) const;
    // Byte offset in the payload of the room-order count for format version v.
    static uint32_t RoomOrderByte(uint8_t v);
};

// Reads the header chunk. False with an error naming the chunk when a word the version needs lies past the payload, or
// a text or the room order does not fit in the file.
bool DataFile_ReadHeader(const DataImage& image, const DataChunk& chunk, GameHeader& out, DataError& error);

// Reads "STRG": a count and that many offsets of length words; each text is checked and given as its characters
// (which stay NUL-terminated in place).
bool DataFile_ReadStrings(const DataImage& image, const DataChunk& chunk, std::vector<std::string_view>& out,
                          DataError& error);

// What the first pass finds before the start-up binds it: the chunk list, the header, the string table, and whether
// the file carries a CODE chunk.
struct DataFirstPass
{
    DataContainer container;
    bool hasHeader = false;
    GameHeader header;
    std::vector<std::string_view> strings;
    bool hasCode = false;
};

// The container, then the header and the string table when present. False with the first error.
bool DataFile_ReadFirstPass(const DataImage& image, DataFirstPass& out, DataError& error);
