// Game data assets as the writer takes them: plain descriptions of the header, options, code, scripts, objects, tags.
#pragma once

#include "lib/DataFileBuilder.h"

#include <array>
#include <initializer_list>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gamedata
{

// The header chunk. Which words are written depends on the writer's format version (word 0 byte 1).
struct HeaderDesc
{
    Tag tag = MakeTag("GEN8");
    uint8_t quiet = 0;
    // Word 1: a text the debug overlay shows as the game's name; the game name when not given.
    std::optional<std::string> overlayName{};
    std::optional<std::string> configName{}; // none: "Default"
    int32_t lastInstanceId = 100000;
    int32_t lastLayerElementId = 0;
    uint32_t gameId = 0;
    std::array<uint32_t, 4> gameIdWords{};
    std::string gameName = "Game";
    int32_t runtimeMajor = 2; // 2 or more: the version-2 engine (layers, cameras, frame-rate timer)
    uint32_t windowWidth = 640;
    uint32_t windowHeight = 480;
    uint32_t windowFlags = 0;
    // Word 18: the game speed in frames per second (unsigned integer). The header only stores this word, so the
    // game speed the frame-rate timer starts from is kept here.
    uint32_t gameSpeed = 60;
    std::array<uint32_t, 4> words19to22{};
    uint64_t rollbackGameId = 0;
    std::optional<std::string> displayName{}; // format 10 on; read in presentation modes 2 and 3
    uint64_t words26to27 = 0;
    uint64_t optionFlags = ~uint64_t(0); // format 12 on; older formats read as all bits set
    uint32_t word30 = 0;
    uint32_t word31 = 0;
    std::vector<int32_t> roomOrder{};
};

// Game option bits of the options chunk (the new layout's flag word; the old layout gives each its own word).
enum class GameOption : uint8_t
{
    FullScreen = 0,
    Option1 = 1,
    Audio = 2,
    Option3 = 3,
    ShowCursor = 4,
    Option5 = 5,
    Option6 = 6,
    Option8 = 8,
    FullScreenSwitching = 9,
    Option10 = 10,
    Option11 = 11,
    Option12 = 12,
    Option13 = 13,
    Option14 = 14,
    FreezeWhenInactive = 15,
    Option16 = 16,
    Option17 = 17,
    Option18 = 18,
    Option20 = 20,
    AbortOnAllErrors = 21,
    Option22 = 22,
    Option23 = 23,
    Option24 = 24,
    Option25 = 25,
    InclusiveCollisionEdges = 27,
    NoFileSandbox = 28,
    CopyOnWriteArrays = 29,
};

// "OPTN". The defaults are the runner's own defaults, with audio on.
struct OptionsDesc
{
    bool newLayout = true;
    int32_t layoutVersion = 2; // new layout word 1; the reader refuses anything but 2
    uint64_t flags = Bits({GameOption::Audio, GameOption::ShowCursor, GameOption::FullScreenSwitching,
                           GameOption::Option10, GameOption::Option11, GameOption::Option12, GameOption::Option13,
                           GameOption::Option14, GameOption::Option16, GameOption::Option18});
    int32_t valueA = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t valueB = 0;
    int32_t valueC = 0;
    Label data{}; // an offset into the file; invalid: 0
    int32_t valueD = 255;
    std::vector<std::pair<std::string, std::string>> constants; // {name, value}, e.g. {"@@SleepMargin", "20"}

    bool Has(GameOption o) const { return flags >> unsigned(o) & 1; }
    void Set(GameOption o, bool on)
    {
        flags = on ? flags | uint64_t(1) << unsigned(o) : flags & ~(uint64_t(1) << unsigned(o));
    }
    static uint64_t Bits(std::initializer_list<GameOption> options)
    {
        uint64_t b = 0;
        for (GameOption o : options)
            b |= uint64_t(1) << unsigned(o);
        return b;
    }
};

// "LANG": named entries and, per language, one text per entry.
struct LanguageDesc
{
    std::string name{};
    std::string region{};
    std::vector<std::string> texts{}; // one per entry name
};
struct LanguagesDesc
{
    uint32_t word0 = 1; // not read
    std::vector<std::string> entryNames{};
    std::vector<LanguageDesc> languages{};
};

// "SCPT" entry: a script's name and the code index that runs it (bit 31 marks a constructor).
struct ScriptDesc
{
    std::string name{};
    int32_t codeIndex = -1;
    bool constructor = false;
};

// A place in the code that refers to a variable or a function: an instruction of code entry `code`, at byteOffset
// bytes from that entry's first instruction. Its operand word follows the instruction.
struct CodeRef
{
    uint32_t code = 0;
    uint32_t byteOffset = 0;
};

// "CODE" entry. A compiled game lists its code names with no words. Format 15 on, an entry either has its own
// instruction block or shares the block of an earlier entry (sharedBlockOf) from startOffset bytes into it.
struct CodeDesc
{
    std::string name{};
    std::vector<uint32_t> words{};
    uint16_t locals = 0;
    uint16_t arguments = 0; // low 13 bits: argument count; top 3: code flags
    int32_t sharedBlockOf = -1;
    uint32_t startOffset = 0;
};

// "VARI" entry. kind and id are written from format 15 on.
struct VariableDesc
{
    std::string name{};
    int32_t kind = 0;
    int32_t id = 0;
    std::vector<CodeRef> refs{}; // chained through their operands, in this order
};
struct VariablesDesc
{
    int32_t globalCount = 0;
    int32_t instanceCount = 0;
    int32_t maxLocals = 0;
    std::vector<VariableDesc> entries{};
};

// "FUNC": function references of the code, then (format 15 on) the local-variable names of each code entry.
struct FunctionDesc
{
    std::string name{};
    std::vector<CodeRef> refs{};
};
struct CodeLocalsDesc
{
    std::string codeName{};
    std::vector<std::string> locals{};
};
struct FunctionsDesc
{
    std::vector<FunctionDesc> entries{};
    std::vector<CodeLocalsDesc> codeLocals{};
};

// One handler of an object: event type, subtype, and the code index of the compiled handler.
struct EventDesc
{
    uint32_t type = 0;
    int32_t subtype = 0;
    int32_t codeIndex = -1;
};

// "OBJT" entry. Physics fields are written from format 6 on, friction, awake and kinematic from format 9 on.
struct ObjectDesc
{
    std::string name{};
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 0;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<std::pair<float, float>> vertices{};
    std::vector<EventDesc> events{};
};

// "TAGS": every tag text, then the tagged assets. An asset key is (type << 24) | (index & 0xFFFFFF).
struct AssetTagsDesc
{
    uint32_t assetType = 0;
    int32_t assetIndex = 0;
    std::vector<std::string> tags{};
};
struct TagsDesc
{
    uint32_t version = 1;
    std::vector<std::string> tags{}; // written first; tags the assets carry are added after them, once each
    std::vector<AssetTagsDesc> assets{};
};

// "BGND" entry. The tile part is written when version is 2 or more.
struct BackgroundDesc
{
    std::string name{};
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    Label texturePage{}; // the TPAG entry (placed by the texture-page writer); invalid: 0
    uint32_t version = 2;
    std::array<int32_t, 7> tileValues{};
    uint32_t word13 = 0;
    uint64_t tileTiming = 0;
    std::vector<int32_t> tileFrames{}; // the table from byte 64 on
};

// "PATH" entry: straight (0) or smooth (1), open or closed, with the smooth curve's precision.
struct PathPointDesc
{
    float x = 0;
    float y = 0;
    float speed = 100;
};
// A "SHDR" entry: GLSL 330 texts in words 2 (vertex) and 3 (fragment); an absent text is written as offset 0.
struct ShaderDesc
{
    std::string name{};
    int32_t type = 0;
    std::optional<std::string> vertex{};
    std::optional<std::string> fragment{};
    std::vector<std::string> attributes{};
};

// A "FEDS" entry: a filter or effect name and its info as JSON text.
struct FilterEffectDesc
{
    std::string name{};
    std::string info{};
};

struct PathDesc
{
    std::string name{};
    int32_t kind = 0;
    bool closed = true;
    int32_t precision = 4;
    std::vector<PathPointDesc> points{};
};

// Legacy parts of a "ROOM" entry. Defaults are those of an unused slot.
struct RoomBackgroundDesc
{
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    int32_t x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};
struct RoomViewDesc
{
    bool visible = false;
    int32_t xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t followObject = -1;
};
// A placed instance (48 bytes). colour: low 24 bits blend, top byte alpha x 255.
struct RoomInstanceDesc
{
    int32_t x = 0, y = 0;
    int32_t objectIndex = 0;
    int32_t id = 100001;
    int32_t creationCode = -1;
    float xscale = 1, yscale = 1;
    float imageSpeed = 1;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0;
    int32_t preCreateCode = -1;
};
// A legacy tile (48 bytes), as room tile lists and asset layers carry it.
struct RoomTileDesc
{
    int32_t x = 0, y = 0;
    int32_t background = -1;
    int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
};

// Layer parts of a "ROOM" entry (entry format version 2 on).
struct LayerPropertyDesc
{
    uint32_t kind = 0; // 0 real, 1 colour, 2 sampler
    std::string name{};
    std::string value{};
};
struct LayerBackgroundDesc
{
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xFFFFFFFF;
    float imageIndex = 0, imageSpeed = 1;
    int32_t speedType = 0;
};
// A sprite record of an asset layer; a sequence record has the same layout (index: the sequence, speed: its speed
// scale, imageIndex: its head position).
struct LayerAssetDesc
{
    std::string name{};
    int32_t index = -1;
    int32_t x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xFFFFFFFF;
    float speed = 1;
    int32_t speedType = 0;
    float imageIndex = 0;
    float rotation = 0;
};
struct LayerDesc
{
    std::optional<std::string> name{};
    int32_t id = 0;
    uint32_t type = 2; // 1 background, 2 instances, 3 assets, 4 tiles, 6 effect
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    bool effectEnabled = true;
    std::optional<std::string> effectType{};
    std::vector<LayerPropertyDesc> properties{};
    LayerBackgroundDesc background{};                   // type 1
    std::vector<int32_t> instanceIds{};                 // type 2
    std::vector<RoomTileDesc> tiles{};                  // type 3
    std::vector<LayerAssetDesc> sprites{}, sequences{}; // type 3
    int32_t tileset = -1, tilesWide = 0, tilesHigh = 0; // type 4
    std::vector<uint32_t> cells{};                      // type 4, tilesWide x tilesHigh words
};

// "ROOM" entry. Bytes 56-87 (physics) are read from format 6 on, the layer list from entry format version 2 on and
// the sequence list (written empty) from 3 on; the entry always has all 96 bytes.
struct RoomDesc
{
    std::string name{};
    std::string caption{};
    int32_t width = 640, height = 480, speed = 30;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    int32_t creationCode = -1;
    bool viewsEnabled = false;
    bool clearViewBackground = false;
    bool clearDisplayBuffer = true;
    int16_t formatVersion = 2;
    bool physics = false;
    float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
    std::vector<RoomBackgroundDesc> backgrounds{};
    std::vector<RoomViewDesc> views{};
    std::vector<RoomInstanceDesc> instances{};
    std::vector<RoomTileDesc> tiles{};
    std::vector<LayerDesc> layers{};
};

// "TMLN" entry: moments in the order given, each a step time and the code index of the moment's event.
struct TimelineMomentDesc
{
    int32_t time = 0;
    int32_t codeIndex = -1;
};
struct TimelineDesc
{
    std::string name{};
    std::vector<TimelineMomentDesc> moments{};
};

} // namespace gamedata
