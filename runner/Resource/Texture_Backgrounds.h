// Background table: the "BGND" records (tile sets) with their names, sizes and tile tables.
#pragma once

#include <cstdint>
#include <string>

class CBitmap32;
class DataImage;
class DataReader;
struct DataChunk;
struct DataError;
struct TexturePageEntry;

// A background (tile set): from the game data it draws through its texture-page entry, used in place; a record
// given a bitmap makes a texture of its own and an owned page entry for it once the graphics device exists.
struct CBackground
{
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Clear, then the fields of the BGND entry at `offset`; the tile part only for version 2 and on with the
    // header's version-2 flag. False (with the reader's error) when the entry or its tile table lies outside.
    bool LoadFromChunk(DataReader& r, uint32_t offset, bool version2);
    // Frees the old texture; makes one of the bitmap (none without one), preloaded with the preload flag.
    void CreateTexture();
    // Keeps a page entry of the game data; otherwise replaces the owned one by an entry over the whole bitmap on
    // the record's texture (none without a bitmap).
    void BuildPageEntry();
    void FreeTexture();
    // Deletes the bitmap, frees an owned page entry and the texture, zeroes the size, flags and tile values.
    void Clear();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    const TexturePageEntry* PageEntry() const { return reinterpret_cast<const TexturePageEntry*>(texturePage); }
    // What scripts get for the tile set's texture: the page entry's address, or the texture id without an entry.
    int64_t GetTexture() const;

    // The source rectangle drawn scaled and turned (degrees) with four corner colours.
    void DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale, float angle,
                     int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const;
    void DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale, int32_t colour,
                  float alpha) const;
    // The whole image repeated across and/or down over the region (room coordinates).
    void DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float regionLeft,
                   float regionTop, float regionWidth, float regionHeight, int32_t colour, float alpha) const;

    std::string name;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t textureId = -1;               // made from the bitmap, -1 when none
    CBitmap32* bitmap = nullptr;          // owned; null for backgrounds of the game data
    const uint8_t* texturePage = nullptr; // the TPAG entry in the image, an owned entry, or null
    bool pageEntryOwned = false;
    int32_t width = 0; // the page entry's frame size (0 without an entry)
    int32_t height = 0;
    uint32_t version = 0;
    // Version 2 and on, with the version-2 flag: the tile set.
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0, framesPerTile = 0, tileCount = 0;
    uint32_t word13 = 0;
    int64_t frameTime = 0;           // microseconds per animation frame
    const uint8_t* frames = nullptr; // tileCount * framesPerTile 32-bit tile indices in the image
    uint32_t FrameCount() const { return frames ? uint32_t(tileCount) * uint32_t(framesPerTile) : 0; }
    int32_t Frame(uint32_t i) const; // tile index of frame table entry i (-1 outside the table)

  private:
    // An owned page entry is unregistered and deleted (and the size that came from it goes).
    void FreeOwnedEntry();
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
// Start of the second pass: deletes every record (their textures first).
void Background_Clear();
// Once the graphics device exists: every record's texture, then its page entry.
void Background_InitTextures();
// Clear and delete.
void Background_Delete(CBackground* background);
// Shutdown: deletes every record.
void Background_Free();
