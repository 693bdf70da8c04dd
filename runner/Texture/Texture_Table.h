// The texture table: texture ids to slots holding a page's texture record and the sizes drawing needs, the 22-byte
// texture-page entries that sprites, fonts and backgrounds name their pixels by, the TXTR and EMBI readers, and the
// fallbacks lent to pages that are not ready yet. Main thread only.
#pragma once

#include "DataFile/DataFile.h"

#include <cstddef>
#include <cstdint>

struct GRTexture;
struct RValue;

struct TextureSlot
{
    GRTexture* texture = nullptr; // owned unless borrowed
    int16_t width = 0;            // content size
    int16_t height = 0;
    float texelWidth = 0.0f; // 1 / allocated width
    float texelHeight = 0.0f;
    int16_t allocatedWidth = 0;
    int16_t allocatedHeight = 0;
    int32_t mipLevels = 0;
    int32_t pageIndex = -1; // TXTR entry, -1 for run-time textures
    int32_t fileNumber = 0;
    int32_t group = -1;
    int32_t loadFailed = 0;
    uint8_t inUse = 0;
    uint8_t borrowed = 0;
    uint8_t lazy = 0;

    bool Resident() const { return texture && !borrowed; }
};

// The page rectangle record, as stored in TPAG (11 little-endian int16).
struct TexturePageEntry
{
    int16_t x, y, width, height;
    int16_t xOffset, yOffset, cropWidth, cropHeight;
    int16_t frameWidth, frameHeight;
    int16_t texture; // texture id once TXTR is read
};
static_assert(sizeof(TexturePageEntry) == 22);

struct EmbeddedImage
{
    const char* name = nullptr;
    const TexturePageEntry* entry = nullptr;
};

// ---- slots ----
int32_t Texture_AllocSlot();
int32_t Texture_CreateFromPage(const void* blob, uint32_t size, bool scalable);
int32_t Texture_CreateFromData(int32_t width, int32_t height, const void* data, size_t size);
int32_t Texture_CreateFromBlob(const void* blob, uint32_t size);
int32_t Texture_CreateFromGRTexture(GRTexture* texture, int32_t width, int32_t height);
int32_t Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* map);
// kind 1 and 2 ask for the 16-bit and 32-bit float formats; 0 for 8-bit RGBA.
int32_t Texture_CreateRenderTarget(int32_t width, int32_t height, bool renderTarget, bool unused, int32_t kind);
// Whether render targets get a depth buffer (the surface depth setting).
void Texture_SetSurfaceDepth(bool on);

bool Texture_Prepare(int32_t id, bool acceptPending, bool force, bool synchronous, bool byGroup);
TextureSlot* Texture_Get(int32_t id, bool acceptPending, bool force, bool synchronous, bool byGroup);
// Drawing's lookup: Texture_Get (id, false, false, false, true).
TextureSlot* Texture_GetForDraw(int32_t id);
TextureSlot* Texture_Find(int32_t id);
// The slot without any residency work or check of in use (null outside the table).
TextureSlot* Texture_Slot(int32_t id);
GRTexture* Texture_GetD3D(int32_t id);
void Texture_Preload(int32_t id);
void Texture_SetPriority(int32_t id);
float Texture_GetUVWidth(int64_t value);
// The eight texture coordinates of a page entry (texture_get_uvs, tileset_get_uvs): left, top, right and bottom on
// its texture, the x and y offsets, width / frame width and height / frame height; [0, 0, 1, 1, 0, 0, 1, 1] for no
// entry or a missing texture slot.
void TexturePage_UVs(const TexturePageEntry* entry, double out[8]);
float Texture_GetUVHeight(int64_t value);
void Texture_Free(int32_t id);
void Texture_FlushAll(bool all);
void Texture_UpdateGroupStatus(int32_t id);
void Texture_FreeAll();
void Texture_ResetTable();
// Used slots and allocated slots.
int32_t Texture_Count();
int32_t Texture_Allocated();
// Fills the slot's sizes from its record (content = allocated = the record's).
void Texture_SetSlotSizes(TextureSlot& slot, int32_t width, int32_t height, int32_t allocatedWidth,
                          int32_t allocatedHeight);

// ---- texture-page entries ----
// Only entries the engine handed out count: those of the TPAG chunk and those registered while the game runs.
// Anything else is no entry and is never read.
bool TexturePage_IsHandedOut(const void* entry);
void TexturePage_Register(const TexturePageEntry* entry);
void TexturePage_Unregister(const TexturePageEntry* entry);
// The texture-page entries of the TPAG chunk (kept by the chunk dispatch) become known; false with the error when
// the table or an entry lies outside the file.
bool TexturePage_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
// The entry an integer names (the address of a handed-out entry), or null.
const TexturePageEntry* TexturePage_FromValue(int64_t value);
// The texture record an argument names: a texture id, or a handed-out page entry; null with ok false for anything
// else (-1 gives null with ok true).
GRTexture* Texture_ResolveValue(const RValue& value, bool& ok);

// ---- chunks ----
// "TXTR": one slot per entry in order, then every TPAG entry's page number becomes its texture id, then the groups
// are bound to their slots.
bool Texture_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
bool EmbeddedImage_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
void EmbeddedImage_FindFallback();
const EmbeddedImage* EmbeddedImage_Fallback();
// Start of a game data file's second pass: every slot and record of the last game, the page entries, the embedded
// images and the groups go.
void Texture_ClearGameData();
// Number of TXTR pages read.
int32_t Texture_PageCount();
