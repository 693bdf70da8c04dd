// Background table: BGND entries, lookups by index and name, texture binding through the drawing layer.
#include "Run/Run_Backgrounds.h"

#include "DataFile/DataFile.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Owns the background records and hands out plain pointers to them by index. ReadBackgroundChunk
// fills a local table through LoadEntry and moves it here once the whole chunk has been read, so a
// failed load leaves no records. The records point into the data image for their texture page and
// frame table, so the image must outlive them. Clearing the table ends the life of every pointer
// that Background_Get gave out.
std::vector<std::unique_ptr<CBackground>> g_backgrounds;

// Entry layout (words): 0 name, 1-3 flags, 4 texture-page entry, 5 version, 6-12 tile values, 13, 14-15 frame
// time, then the frame table from byte 64.
constexpr uint64_t kTilePartEnd = 64;

bool LoadEntry(DataReader& r, uint32_t offset, bool version2, CBackground& b)
{
    DataCursor c = r.Cursor(offset);
    const char* name = c.Text();
    b.name = name ? name : "";
    b.transparent = c.U32() != 0;
    b.smooth = c.U32() != 0;
    b.preload = c.U32() != 0;
    uint32_t page = c.U32();
    b.version = c.U32();
    if (page)
    {
        // The page entry must have 20 bytes in the file; its last two 16-bit words, at 16 and 18,
        // give the size.
        b.texturePage = r.Pointer(page, 20);
        if (b.texturePage)
        {
            b.width = r.U16(uint64_t(page) + 16);
            b.height = r.U16(uint64_t(page) + 18);
        }
    }
    // Both the entry's own version and the header flag must agree, or the tile fields keep their
    // zeros and frames stays null.
    if (b.version >= 2 && version2)
    {
        b.tileWidth = c.I32();
        b.tileHeight = c.I32();
        b.borderX = c.I32();
        b.borderY = c.I32();
        b.columns = c.I32();
        b.framesPerTile = c.I32();
        b.tileCount = c.I32();
        b.word13 = c.U32();
        b.frameTime = c.I64();
        if (!r.Ok()) return false;
        if (b.tileCount < 0 || b.framesPerTile < 0)
            return r.Fail("background " + b.name + " has a negative tile count");
        // Widened to 64 bits before multiplying: two counts near 2^31 times 4 still fit. 100 tiles
        // of 2 frames take 800 bytes.
        uint64_t bytes = uint64_t(b.tileCount) * uint64_t(b.framesPerTile) * 4;
        if (!bytes) return true;
        // The sum is narrowed to 32 bits below; offset 0xFFFFFFE0 would otherwise wrap round to
        // 0x20.
        if (uint64_t(offset) + kTilePartEnd > UINT32_MAX) return r.Fail("background " + b.name + " lies past the file");
        b.frames = r.Pointer(uint32_t(offset + kTilePartEnd), bytes);
    }
    return r.Ok();
}

} // namespace

int32_t CBackground::Frame(uint32_t i) const
{
    if (i >= FrameCount()) return -1;
    int32_t v;
    // Copied bytewise, since the table lies in the file image with no promise of alignment.
    std::memcpy(&v, frames + 4 * size_t(i), 4);
    return v;
}

bool ReadBackgroundChunk(const DataImage& image, const DataChunk& chunk, bool version2, DataError& error)
{
    Background_Clear();
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadList();
    std::vector<std::unique_ptr<CBackground>> table(entries.Count());
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        // An empty slot stays null, so later entries keep their file index.
        if (!entries[i]) continue;
        auto b = std::make_unique<CBackground>();
        if (LoadEntry(r, entries[i], version2, *b)) table[i] = std::move(b);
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
    if (index < 0 || size_t(index) >= g_backgrounds.size()) return nullptr;
    return g_backgrounds[size_t(index)].get();
}

bool Background_Exists(int32_t index)
{
    return Background_Get(index) != nullptr;
}

int32_t Background_Count()
{
    return int32_t(g_backgrounds.size());
}

int32_t Background_Find(const char* name)
{
    if (!name) return -1;
    // With duplicate names the lowest index wins; empty slots are passed over.
    for (size_t i = 0; i < g_backgrounds.size(); ++i)
        if (g_backgrounds[i] && g_backgrounds[i]->name == name) return int32_t(i);
    return -1;
}

const char* Background_GetName(int32_t index)
{
    CBackground* b = Background_Get(index);
    return b ? b->name.c_str() : "<undefined>";
}

void Background_Clear()
{
    g_backgrounds.clear();
}

void Background_Free()
{
    g_backgrounds.clear();
}
