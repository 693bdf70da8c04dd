// Background table: the "BGND" records (tile sets) with their names, sizes and tile tables.
#pragma once

#include <cstdint>
#include <string>

class DataImage;
struct DataChunk;
struct DataError;

// A background as the game data file gives it: its texture is the texture-page entry's, used in place (the game
// data's backgrounds carry no image of their own).
struct CBackground
{
    std::string name;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    const uint8_t* texturePage = nullptr; // the TPAG entry in the image, or null
    int32_t width = 0;                    // from the texture-page entry (16-bit)
    int32_t height = 0;
    uint32_t version = 0;
    // Version 2 and on, with the version-2 flag: the tile set.
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0, framesPerTile = 0, tileCount = 0;
    uint32_t word13 = 0;
    int64_t frameTime = 0;           // microseconds per animation frame
    const uint8_t* frames = nullptr; // tileCount * framesPerTile 32-bit tile indices in the image
    uint32_t FrameCount() const { return frames ? uint32_t(tileCount) * uint32_t(framesPerTile) : 0; }
    int32_t Frame(uint32_t i) const; // tile index of frame table entry i (-1 outside the table)
};

// Reads "BGND": a count and one entry offset per slot (0: an empty slot). `version2` is the header's version-2
// flag: only then is the tile part of a version-2 entry read. False with the error naming the chunk, and the table
// left empty, when an entry or its tile table lies outside the file or its tile counts are negative.
bool ReadBackgroundChunk(const DataImage& image, const DataChunk& chunk, bool version2, DataError& error);

CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// Number of slots (used or not).
int32_t Background_Count();
// First used index, from 0 up, whose name equals `name` exactly; -1 when none.
int32_t Background_Find(const char* name);
// The name, or "<undefined>" for an empty or out-of-range index.
const char* Background_GetName(int32_t index);
// Start of the second pass: deletes every record.
void Background_Clear();
// Shutdown: deletes every record.
void Background_Free();
