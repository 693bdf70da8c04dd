// The runner's built-in image table: texture records made from images compiled into the program.
#include "Texture/Texture_Builtin.h"

#include "Texture/Texture_Record.h"

#include <cstring>

// Generated at build time (tools/shapegen).
extern const uint8_t g_BuiltinImageTable[];
extern const uint32_t g_BuiltinImageTableSize;

namespace
{

struct Table
{
    const uint8_t* start = nullptr;
    uint32_t size = 0; // bytes of the table
    int32_t count = 0;
    bool set = false;
};
Table g_table;

uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The entry's blob when its header word and its bytes lie inside the table.
bool Entry(const Table& t, int32_t index, const uint8_t*& blob, uint32_t& size)
{
    if (index < 0 || index >= t.count) return false;
    const uint64_t at = 4 + 8 * uint64_t(index);
    if (at + 8 > t.size) return false;
    size = Word(t.start + at);
    const uint32_t offset = Word(t.start + at + 4);
    if (uint64_t(offset) + size > t.size || size == 0) return false;
    blob = t.start + offset;
    return true;
}

const Table& Current()
{
    if (!g_table.set) BuiltinImages_SetTable(g_BuiltinImageTable, g_BuiltinImageTableSize);
    return g_table;
}

} // namespace

void BuiltinImages_SetTable(const uint8_t* table, uint32_t size)
{
    g_table = Table{};
    g_table.set = true;
    if (!table || size < 4) return;
    g_table.start = table;
    g_table.size = size;
    const uint32_t count = Word(table);
    g_table.count = count <= (size - 4) / 8 ? int32_t(count) : 0;
}

bool BuiltinImages_Contains(const void* pointer)
{
    const Table& t = Current();
    const auto* p = static_cast<const uint8_t*>(pointer);
    // The whole table: with the header and the padding between images, the sum of the image sizes alone can end
    // before the last image does.
    return t.start && p >= t.start && p < t.start + t.size;
}

bool BuiltinImages_Get(int32_t index, const uint8_t*& blob, uint32_t& size)
{
    return Entry(Current(), index, blob, size);
}

GRTexture* Texture_CreateFromEmbedded(int32_t index)
{
    const uint8_t* blob = nullptr;
    uint32_t size = 0;
    if (!BuiltinImages_Get(index, blob, size)) return nullptr;
    TextureDesc desc;
    // The blob is static data of the program: the record reads it in place and never frees it.
    return GR_Texture_CreateFromBlob(blob, size, &desc, false, false);
}
