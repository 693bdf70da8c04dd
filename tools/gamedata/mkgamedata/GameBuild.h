// From the manifest and the compiled game's registrations to the game data file: the checks that tie the two
// together, then the writer's tables (header, options, objects with their event tables, paths, rooms, sounds, code).
#pragma once

#include "Atlas.h"
#include "Manifest.h"

#include "lib/GameDataWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace manifest
{

// What the compiled game registered, as mkgamedata sees it.
struct CompiledGame
{
    // The compiled-code table in code-index order (the descriptor's order: sorted by name).
    std::vector<std::string> code;
    struct ObjectHandle
    {
        std::string name;
        int32_t stated = -1; // -1: named only
    };
    std::vector<ObjectHandle> objects;
    enum class AssetKind
    {
        Sprite,
        Sound,
        Font,
        Path
    };
    struct AssetHandle
    {
        AssetKind kind = AssetKind::Sprite;
        std::string name;
        int32_t index = -1;
        int32_t need = 0; // sprites: minimum frames; fonts: point size; paths: minimum points
        int32_t width = 0, height = 0;
    };
    std::vector<AssetHandle> assets;
};

// One handler or creation code of the code table, as its name reads.
struct CodeBinding
{
    enum class Kind
    {
        Event,        // pwl_Object_<Object>_<Event>_<n> or pwl_Object_<Object>_Collision_<Other>
        RoomCode,     // pwl_Room_<Room>_Create
        InstanceCode, // pwl_RoomCC_<Room>_<n>_Create
        Script,       // pwl_Script_<name>
        GlobalScript, // pwl_GlobalScript_<name>
        Other         // any other compiled function (bodies of methods and the like)
    };
    Kind kind = Kind::Other;
    std::string owner; // object or room name; the script name
    uint32_t eventType = 0;
    int32_t subtype = 0;
    std::string collisionWith; // Collision events: the other object's name
    int32_t instance = -1;     // InstanceCode: the instance's place in its room
};

// Reads a compiled name. Throws ManifestError for a pwl_Object_, pwl_Room_ or pwl_RoomCC_ name that does not parse
// (an unknown event word, a subtype that is not a number).
CodeBinding ParseCodeName(const std::string& name);

// Checks the compiled game against the manifest and throws ManifestError naming the first fault: a handler whose
// object (or collision partner) is not in the manifest, a creation code of an unknown room or instance, an object
// handle that states no index, names an unknown object or whose stated index holds another object, an asset handle
// whose index is empty, names another asset or misses its need (frames, size, points).
void CheckCompiledGame(const Manifest& m, const CompiledGame& game);

// Fills the writer from the manifest and the compiled game (CheckCompiledGame first). Sounds are synthesised and
// encoded here; the sprites' frames are drawn and packed onto texture pages ("TXTR"), one page entry ("TPAG") per
// frame in the order of DrawSpriteFrames. Sprites and fonts are checked but not written yet: objects carry no sprite
// until the sprite chunk is written.
void FillWriter(const Manifest& m, const CompiledGame& game, gamedata::GameDataWriter& w);

// Every sprite's frames (empty for an empty index), the pages they pack onto, and the rectangle of each frame that
// holds its texels (its page entry names only that; the rasteriser shades every pixel a quad covers, clear or not); the
// placements follow the sprites in index order and each sprite's frames in order. Boxes and masks are made from the
// whole frames.
//
// A sprite of the shape "pieces" (named for another sprite of its size, with "_pieces" after its name) draws nothing of
// its own: its frames are each frame of the other cut into pieces of kPieceWidth x kPieceHeight (CropPieces), the
// pieces of one frame after another, each a frame of the whole frame's size whose page entry names only its piece of
// the other's texels where they were packed. Drawn one after another where the whole frame is drawn, they draw its
// picture with fewer clear pixels than its one crop covers (a strip with a ridged edge).
constexpr int32_t kPieceWidth = 256, kPieceHeight = 32;
struct SpriteFrames
{
    std::vector<std::vector<Image>> sprites;
    std::vector<std::vector<gamedata::FrameCrop>> crops; // a pieces sprite's: its pieces, in frame order
    std::vector<int32_t> piecesOf;                       // the sprite a pieces sprite cuts, else -1
    Atlas atlas;
};
SpriteFrames DrawSpriteFrames(const Manifest& m);

// The synthesised samples of one sound row (mono, kSoundRate Hz).
constexpr int kSoundRate = 22050;
std::vector<int16_t> SynthesiseSound(const SoundRow& row);

} // namespace manifest
