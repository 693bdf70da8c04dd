// Background table: BGND entries, lookups by index and name, the records' own textures and page entries, and
// their drawing through the texture quads.
#include "Resource/Texture_Backgrounds.h"

#include "DataFile/DataFile.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Table.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Indexed by background number. A slot is null where the chunk had a zero offset, so the later
// backgrounds keep their numbers.
std::vector<std::unique_ptr<CBackground>> g_backgrounds;

// Entry layout (words): 0 name, 1-3 flags, 4 texture-page entry, 5 version, 6-12 tile values, 13, 14-15 frame
// time, then the frame table from byte 64.
constexpr uint64_t kTilePartEnd = 64;

} // namespace

CBackground::~CBackground()
{
    Clear();
}

// Fills this object from one entry, reading the words in file order through the cursor. Old
// contents are dropped first, so fields the entry does not supply stay at their cleared values.
bool CBackground::LoadFromChunk(DataReader& r, uint32_t offset, bool version2)
{
    Clear();
    DataCursor c = r.Cursor(offset);
    const char* text = c.Text();
    name = text ? text : "";
    transparent = c.U32() != 0;
    smooth = c.U32() != 0;
    preload = c.U32() != 0;
    uint32_t page = c.U32();
    version = c.U32();
    if (page)
    {
        // This pointer is borrowed: pageEntryOwned stays false after Clear, so the entry is never
        // unregistered or deleted here.
        texturePage = r.Pointer(page, sizeof(TexturePageEntry));
        if (texturePage)
        {
            width = r.U16(uint64_t(page) + 16);
            height = r.U16(uint64_t(page) + 18);
        }
    }
    // Both the entry's own version and the caller's flag must allow the tile part; otherwise the
    // tile values stay 0 and frames stays null.
    if (version >= 2 && version2)
    {
        tileWidth = c.I32();
        tileHeight = c.I32();
        borderX = c.I32();
        borderY = c.I32();
        columns = c.I32();
        framesPerTile = c.I32();
        tileCount = c.I32();
        word13 = c.U32();
        frameTime = c.I64();
        if (!r.Ok()) return false;
        // Negative counts must be refused before the casts below, which would turn them into huge
        // sizes.
        if (tileCount < 0 || framesPerTile < 0) return r.Fail("background " + name + " has a negative tile count");
        // 10 tiles with 4 frames each take 10 * 4 * 4 = 160 bytes.
        uint64_t bytes = uint64_t(tileCount) * uint64_t(framesPerTile) * 4;
        if (!bytes) return true;
        // The sum is made in 64 bits, so an offset near the end of the 32-bit range is caught here
        // and does not wrap in the cast below.
        if (uint64_t(offset) + kTilePartEnd > UINT32_MAX) return r.Fail("background " + name + " lies past the file");
        frames = r.Pointer(uint32_t(offset + kTilePartEnd), bytes);
    }
    return r.Ok();
}

// Replaces any earlier texture. Without a valid bitmap the id becomes -1 and nothing is preloaded.
void CBackground::CreateTexture()
{
    FreeTexture();
    textureId = Texture_CreateFromBitmap(bitmap);
    if (preload && textureId >= 0) Texture_Preload(textureId);
}

void CBackground::BuildPageEntry()
{
    // An entry that came from the file is kept; only a missing entry or one built here earlier is
    // rebuilt.
    if (texturePage && !pageEntryOwned) return;
    FreeOwnedEntry();
    if (!bitmap) return;
    auto* e = new TexturePageEntry{};
    e->width = e->cropWidth = e->frameWidth = int16_t(bitmap->width);
    e->height = e->cropHeight = e->frameHeight = int16_t(bitmap->height);
    // The entry copies the texture id, so CreateTexture has to run before this method.
    e->texture = int16_t(textureId);
    TexturePage_Register(e);
    texturePage = reinterpret_cast<const uint8_t*>(e);
    pageEntryOwned = true;
    width = e->frameWidth;
    height = e->frameHeight;
}

void CBackground::FreeOwnedEntry()
{
    if (!pageEntryOwned) return;
    const TexturePageEntry* owned = PageEntry();
    // Unregistering comes before the delete, so the page table does not keep a pointer to freed
    // memory.
    TexturePage_Unregister(owned);
    delete owned;
    texturePage = nullptr;
    pageEntryOwned = false;
    width = height = 0;
}

void CBackground::FreeTexture()
{
    if (textureId >= 0) Texture_Free(textureId);
    // Resetting the id to -1 makes a second call do nothing.
    textureId = -1;
}

// Releases the owned bitmap, page entry and texture, then resets the fields apart from the name.
// It can be called repeatedly, as the destructor does after Background_Delete.
void CBackground::Clear()
{
    delete bitmap;
    bitmap = nullptr;
    FreeOwnedEntry();
    // Drops a borrowed entry too, which FreeOwnedEntry leaves in place.
    texturePage = nullptr;
    FreeTexture();
    width = height = 0;
    transparent = smooth = preload = false;
    version = 0;
    tileWidth = tileHeight = borderX = borderY = columns = framesPerTile = tileCount = 0;
    word13 = 0;
    frameTime = 0;
    frames = nullptr;
}

// The result is one of two things: the address of the page entry when there is one, else the
// texture id, which is -1 when no texture exists.
int64_t CBackground::GetTexture() const
{
    if (texturePage) return int64_t(reinterpret_cast<uintptr_t>(texturePage));
    return textureId;
}

void CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const
{
    // The angle comes in degrees and the texture layer gets radians: 90 becomes about 1.5708.
    const float radians = angle * 3.1415927f / 180.0f;
    if (const TexturePageEntry* e = PageEntry())
        Texture_DrawGeneralEntry(e, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
    else
        Texture_DrawGeneral(textureId, left, top, w, h, x, y, xscale, yscale, radians, c1, c2, c3, c4, alpha);
}

void CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           int32_t colour, float alpha) const
{
    // The page entry takes precedence over the background's own texture, as in the other draw
    // methods. The fixed 0.0f is the rotation.
    if (const TexturePageEntry* e = PageEntry())
        Texture_DrawPartEntry(e, left, top, w, h, x, y, xscale, yscale, 0.0f, colour, alpha);
    else
        Texture_DrawPart(textureId, left, top, w, h, x, y, xscale, yscale, 0.0f, colour, alpha);
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float regionLeft,
                            float regionTop, float regionWidth, float regionHeight, int32_t colour, float alpha) const
{
    // The region limits are passed on only for a plain texture; the page entry call does not take
    // them.
    if (const TexturePageEntry* e = PageEntry())
        Texture_DrawTiledEntry(e, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, colour, alpha);
    else
        Texture_DrawTiled(textureId, 0.0f, 0.0f, x, y, xscale, yscale, htiled, vtiled, regionLeft, regionTop,
                          regionWidth, regionHeight, colour, alpha);
}

int32_t CBackground::Frame(uint32_t i) const
{
    if (i >= FrameCount()) return -1;
    int32_t v;
    // Copied bytewise because frames is a byte pointer into file data, with no promise of 4-byte
    // alignment.
    std::memcpy(&v, frames + 4 * size_t(i), 4);
    return v;
}

// Empties the current table first, then builds the new one aside and installs it only when every
// entry was read. After a failure the table is therefore empty, never half filled.
bool ReadBackgroundChunk(const DataImage& image, const DataChunk& chunk, bool version2, DataError& error)
{
    Background_Clear();
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadList();
    std::vector<std::unique_ptr<CBackground>> table(entries.Count());
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        // A zero offset leaves a null slot.
        if (!entries[i]) continue;
        auto b = std::make_unique<CBackground>();
        if (b->LoadFromChunk(r, entries[i], version2)) table[i] = std::move(b);
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    g_backgrounds = std::move(table);
    return true;
}

CBackground* Background_Get(int32_t index)
{
    // The negative test must come first, since the cast would turn -1 into a huge index. The
    // result can also be null for an empty slot within range.
    if (index < 0 || size_t(index) >= g_backgrounds.size()) return nullptr;
    return g_backgrounds[size_t(index)].get();
}

bool Background_Exists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

// Counts slots, including null ones, so an index below the count may still not exist.
int32_t Background_Count()
{
    return int32_t(g_backgrounds.size());
}

// Linear search with an exact, case-sensitive comparison; of duplicate names the lowest index
// wins.
int32_t Background_Find(const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < g_backgrounds.size(); ++i)
        if (g_backgrounds[i] && g_backgrounds[i]->name == name) return int32_t(i);
    return -1;
}

const char* Background_GetName(int32_t index)
{
    CBackground* b = Background_Get(index);
    // The text belongs to the background and is valid only while that object lives and keeps its
    // name.
    return b ? b->name.c_str() : "<undefined>";
}

void Background_Clear()
{
    g_backgrounds.clear();
}

void Background_InitTextures()
{
    for (const std::unique_ptr<CBackground>& b : g_backgrounds)
        if (b)
        {
            // The texture goes first because the page entry stores its id.
            b->CreateTexture();
            b->BuildPageEntry();
        }
}

// Only for backgrounds the table does not own: a table slot would delete the same object again
// later.
void Background_Delete(CBackground* background)
{
    if (!background) return;
    background->Clear();
    delete background;
}

void Background_Free()
{
    g_backgrounds.clear();
}
