// The font table: the game file's fonts ("FONT"), run-time fonts and sprite fonts appended while the game runs, by
// the font index scripts use. A deleted slot stays empty and is never reused. Main thread only.
#pragma once

#include "DataFile/DataFile.h"

#include <cstdint>

class CFontPW;

// Starts FreeType once and empties the table, the default font with it (start of the game file's second pass, before
// the texture table is emptied).
void Font_Init();
// "FONT": one font per non-zero entry offset, read in place; the entry's layout follows the format version (17 on:
// float size, ascender offset, ascender, line height). False with the error naming the chunk for an entry, glyph
// record or kerning table outside the file or at an odd offset.
bool ReadFontChunk(const DataImage& image, const DataChunk& chunk, uint8_t formatVersion, DataError& error);

CFontPW* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
// The slot's name, "<undefined>" for an unused index.
const char* Font_GetName(int32_t index);
int32_t Font_Find(const char* name);
int32_t Font_CountUsed();
int32_t Font_Count();
// Appends a run-time font; its index, or -1 (table unchanged) when the font cannot be made.
int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last);
// Appends a sprite font (name "__newfont<index>"): frame i draws the code first + i, or character i of the UTF-8
// text; its index, or -1 (table unchanged) when the sprite has no frames on texture pages. The caller checks that
// the sprite exists.
int32_t Font_AddSprite(int32_t sprite, int32_t firstCode, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
// The same font put in place of the slot's (the slot keeps its name); false, the slot unchanged, for an index outside
// the table or a font that cannot be made.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t firstCode, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);
bool Font_Delete(int32_t index);
// Every font's cache texture released, then every font and name deleted.
void Font_Shutdown();

// The FreeType library handle of the process (FT_Library), null when FreeType did not start.
void* Font_FreeTypeLibrary();
