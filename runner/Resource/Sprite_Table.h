// The sprite table: one growing array of slots (a slot is never reused or moved), their names and the name map, the
// SPRT reader, and the fields instances, layers and rooms read of a sprite. Main thread only.
#pragma once

#include "DataFile/DataFile.h"

#include <cstdint>

class CSprite;

// ---- table ----
// The slot's record; null for an index outside the table or an empty slot.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The index the name map holds for the name; -1 when absent.
int32_t Sprite_Find(const char* name);
// The slot's name; "<undefined>" for an index outside the table or an empty slot.
const char* Sprite_GetName(int32_t index);
// Occupied slots, and all slots (occupied or not).
int32_t Sprite_Count();
int32_t Sprite_TableSize();
// Places the record (owned by the table from here on; may be null) and a copy of the name in the slot, growing the
// table when the index lies past its end; the slot's previous record and name go.
void Sprite_PlaceRecord(int32_t index, CSprite* sprite, const char* name);
// Appends a slot named "__newsprite<index>" with an empty record and registers the name; returns the index.
int32_t Sprite_AddNew();
// Empties the slot; false for an index outside the table or an empty slot.
bool Sprite_Delete(int32_t index);
// A slot taken back after a failed load: emptied, and removed when it is the last one.
void Sprite_DropSlot(int32_t index);
// Registers the slot's record under its name again (the name map may have lost it to another slot).
void Sprite_Rename(int32_t index, const char* name);
// Releases every record and name and empties the table.
void Sprite_Reset();
// Game end: the same, texture ids released first.
void Sprite_Free();
// After the graphics device exists: textures and entries of the records that own their bitmaps.
void Sprite_InitTextures();

// "SPRT": slot i gets the sprite of entry i (offset 0 leaves it empty). layered: the game file is of the layered
// generation (runtime major version 2 or above), which reads speed, sequence and nine-slice fields of extended entries
// and frame counts of bitmap data. False, with the error naming the chunk and the entry, for a count, length, offset
// or mask that lies outside the file, a negative size or count, or an unknown kind.
bool Sprite_ReadChunk(const DataImage& image, const DataChunk& chunk, bool layered, DataError& error);

// ---- what instances read ----
// The fields of a sprite resource that instances, motion, collision and rooms read.
struct SpriteInfo
{
    int32_t width = 0, height = 0;
    int32_t xorigin = 0, yorigin = 0;
    float bboxLeft = 0.0f, bboxTop = 0.0f, bboxRight = 0.0f, bboxBottom = 0.0f; // whole pixels
    int32_t bboxMode = 0;
    int32_t frameCount = 0;
    bool skeleton = false;        // kind 2
    bool hasSkeletonData = false; // skeleton sprites only
    bool precise = false;         // per-pixel collision masks
    bool nineSlice = false;       // nine-slice data present and switched on
    bool rotatedRect = false;     // collides as a rotated rectangle
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 0; // 0 frames per second, else frames per game frame
    bool embedsSequence = false;   // the frames come from an embedded sequence
};

// Fills the fields; false (out at its defaults) for an index outside the table or an empty slot.
bool Sprite_GetInfo(int32_t index, SpriteInfo& out);

// The texture id of the sprite's first frame; -1 when none (the texture table's fallback sprite).
int32_t Sprite_FirstFrameTexture(int32_t sprite);
// Texture groups: the atlas pages of a skeleton sprite (0 for other sprites) and the texture
// id of one.
int32_t Sprite_AtlasPageCount(int32_t sprite);
int32_t Sprite_AtlasPageTexture(int32_t sprite, int32_t page);
// The box (left, top, right, bottom) relative to the origin of the sprite drawn nine-sliced at these scales.
void Sprite_NineSliceBBox(int32_t sprite, float xscale, float yscale, float box[4]);
