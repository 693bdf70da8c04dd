// The font table and the "FONT" reader.
#include "Font/Font_Table.h"

#include "Font/Font_Class.h"
#include "Font/Text.h"
#include "Platform/Console.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Table.h"
#include "Value/UTF8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Holds the game's fonts in one vector whose position is the font's index, and fills it from the
// data file, from font files or from sprites. ReadFontChunk replaces the whole table with the
// fonts of the chunk, while the add functions append to it. Deleting or replacing a font works on
// its slot in place, so the other indices never shift. Font_Init starts the shared FreeType
// library and empties the table, so it has to run before fonts are read or added.
struct FontSlot
{
    std::unique_ptr<CFontPW> font;
    std::string name;
    bool used = false;
};
std::vector<FontSlot> g_fonts;
FT_Library g_freeType = nullptr;
// Set on the first attempt, successful or not, so a failed start is not repeated.
bool g_freeTypeTried = false;

// Fills a font from one record of the chunk. Glyphs and page entry are not copied: the font points
// into the loaded data, which must stay in place as long as the font does. On false the font may
// be half filled and has to be thrown away.
bool ReadEntry(DataReader& r, uint32_t at, uint8_t version, CFontPW& f)
{
    DataCursor c = r.Cursor(at);
    c.U32(); // resource name (read by the caller)
    const char* face = c.Text();
    const uint32_t sizeWord = c.U32();
    // From version 17 on the word holds the bits of a float; before that it is a whole number.
    float size;
    if (version >= 17)
        std::memcpy(&size, &sizeWord, 4);
    else
        size = float(int32_t(sizeWord));
    const uint32_t bold = c.U32(), italic = c.U32(), packed = c.U32(), last = c.U32();
    const uint32_t entryOffset = c.U32();
    const float xs = c.F32(), ys = c.F32();
    int32_t ascenderOffset = 0, ascender = 0, lineHeight = 0;
    if (version >= 17)
    {
        ascenderOffset = c.I32();
        ascender = c.I32();
        lineHeight = c.I32();
    }
    const OffsetList glyphs = c.List();
    // The header's reads are checked together here, before any offset or count among them is used.
    if (!r.Ok()) return false;

    const TexturePageEntry* entry = nullptr;
    if (entryOffset)
    {
        const uint8_t* p = r.Pointer(entryOffset, sizeof(TexturePageEntry));
        if (!p) return false;
        if (uintptr_t(p) % alignof(TexturePageEntry)) return r.Fail("a font's page entry lies at an odd offset");
        entry = reinterpret_cast<const TexturePageEntry*>(p);
    }
    // Scales a font can be drawn and measured with: hostile ones would overflow every width and height.
    if (!(std::fabs(xs) <= 1024.0f) || !(std::fabs(ys) <= 1024.0f)) return r.Fail("a font's scale is out of range");
    f.Clear();
    f.pageEntry = entry;
    f.size = std::fabs(size);
    f.ascenderOffset = ascenderOffset;
    f.ascender = ascender;
    f.bold = bold != 0;
    f.italic = italic != 0;
    // Three values share this word: the first code in the low 16 bits, then the charset, then the
    // anti-alias level plus one. 0x04010020 gives first 32, charset 1 and level 3. A zero in
    // either upper byte leaves that field as it was after Clear.
    f.first = packed & 0xFFFF;
    if ((packed >> 16) & 0xFF) f.charset = int32_t((packed >> 16) & 0xFF);
    if (packed >> 24) f.antiAlias = int32_t(packed >> 24) - 1;
    f.last = int32_t(last);
    f.textureWidth = entry ? entry->width : 0;
    f.textureHeight = entry ? entry->height : 0;
    f.xScale = xs;
    f.yScale = ys;
    f.lineHeight = lineHeight;
    f.glyphs.assign(glyphs.Count(), nullptr);
    int32_t tallest = 0;
    for (uint32_t i = 0; i < glyphs.Count(); ++i)
    {
        if (!glyphs[i]) continue;
        const uint8_t* p = r.Pointer(glyphs[i], sizeof(FontGlyph));
        if (!p) return false;
        if (uintptr_t(p) % alignof(FontGlyph))
            return r.Fail("glyph " + std::to_string(i) + " of a font lies at an odd offset");
        // The kerning count sits at byte 14 and is known only once the fixed part is within the
        // data. The record is then checked again at its full length, with 4 bytes for each pair: 3
        // pairs add 12 bytes.
        const int16_t pairs = int16_t(r.U16(glyphs[i] + 14));
        if (pairs < 0) return r.Fail("glyph " + std::to_string(i) + " of a font has a negative kerning count");
        if (!r.Pointer(glyphs[i], sizeof(FontGlyph) + 4 * uint64_t(pairs))) return false;
        // The loaded file is the game's own writable copy; only run-time fonts ever write glyph records, and these
        // are not run-time fonts.
        auto* g = reinterpret_cast<FontGlyph*>(const_cast<uint8_t*>(p));
        f.glyphs[i] = g;
        tallest = std::max<int32_t>(tallest, g->height);
    }
    // Null records are not looked up: the array keeps only the glyphs the file gives.
    f.glyphs.erase(std::remove(f.glyphs.begin(), f.glyphs.end(), nullptr), f.glyphs.end());
    f.glyphCount = int32_t(f.glyphs.size());
    f.name = face ? face : "";
    // Older data has no line height, so the tallest glyph stands in for it, as it does when newer
    // data gives zero.
    if (version < 17 || (f.lineHeight == 0 && !f.glyphs.empty())) f.lineHeight = tallest;
    return r.Ok();
}

// Always adds at the end; slots emptied by Font_Delete are not reused.
int32_t Append(std::unique_ptr<CFontPW> font, std::string name)
{
    g_fonts.push_back(FontSlot{std::move(font), std::move(name), true});
    return int32_t(g_fonts.size()) - 1;
}

} // namespace

// Null until Font_Init has succeeded. OpenFreeTypeFace then reports an error, while fonts from the
// data file and from sprites do not need the library.
void* Font_FreeTypeLibrary()
{
    return g_freeType;
}

void Font_Init()
{
    if (!g_freeTypeTried)
    {
        g_freeTypeTried = true;
        if (const FT_Error e = FT_Init_FreeType(&g_freeType))
        {
            g_MainConsole->Output("Error while initialising FreeType %d\n", int32_t(e));
            g_freeType = nullptr;
        }
    }
    g_fonts.clear();
    g_fonts.shrink_to_fit();
    Text_ForgetDefaultFont();
}

bool ReadFontChunk(const DataImage& image, const DataChunk& chunk, uint8_t formatVersion, DataError& error)
{
    DataReader r = chunk.Reader(image);
    const OffsetList list = r.PayloadList();
    // Read into a separate table that is moved into place only at the end, so a damaged chunk
    // leaves the current fonts untouched.
    std::vector<FontSlot> read(list.Count());
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
    {
        // A zero offset leaves an empty slot, which keeps later fonts at the index the file gives
        // them.
        if (!list[i]) continue;
        const char* name = r.Text(r.U32(list[i]));
        auto font = std::make_unique<CFontPW>();
        if (!ReadEntry(r, list[i], formatVersion, *font)) break;
        read[i] = FontSlot{std::move(font), name ? name : "", true};
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    g_fonts = std::move(read);
    return true;
}

// Null for an index out of range and for an emptied slot. The pointer survives growth of the
// table, but not the deletion or replacement of that font.
CFontPW* Font_Get(int32_t index)
{
    if (index < 0 || size_t(index) >= g_fonts.size()) return nullptr;
    return g_fonts[size_t(index)].font.get();
}

bool Font_Exists(int32_t index)
{
    return Font_Get(index) != nullptr;
}

// The text belongs to the slot, so the pointer must not be kept across anything that adds, deletes
// or reloads fonts.
const char* Font_GetName(int32_t index)
{
    if (!Font_Exists(index)) return "<undefined>";
    return g_fonts[size_t(index)].name.c_str();
}

int32_t Font_Find(const char* name)
{
    if (!name) return -1;
    // Compares exactly, case included; of several fonts with one name the lowest index wins.
    for (size_t i = 0; i < g_fonts.size(); ++i)
        if (g_fonts[i].font && g_fonts[i].name == name) return int32_t(i);
    return -1;
}

int32_t Font_CountUsed()
{
    return int32_t(std::count_if(g_fonts.begin(), g_fonts.end(), [](const FontSlot& s) { return s.font != nullptr; }));
}

// Counts emptied slots too, so it is the bound for walking the indices; Font_CountUsed gives the
// fonts that exist.
int32_t Font_Count()
{
    return int32_t(g_fonts.size());
}

int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    auto font = std::make_unique<CFontPW>();
    font->ConstructFromFile(fileName, size, bold, italic, first, last);
    if (!font->valid) return -1;
    char name[256];
    // The table's size before the append is the new font's index, so font 5 is named "__newfont5".
    std::snprintf(name, sizeof name, "__newfont%d", int32_t(g_fonts.size()));
    return Append(std::move(font), name);
}

namespace
{

// One character a frame from the first code on, as UTF-8.
std::string SpriteCharacters(int32_t sprite, int32_t firstCode)
{
    // A missing sprite gives an empty string, and ConstructFromSprite then turns the font down.
    // With first code 65 and three frames the result is "ABC".
    const CSprite* s = Sprite_Get(sprite);
    std::string out;
    char buffer[8];
    for (int32_t i = 0; s && i < s->m_frameCount; ++i)
    {
        char* p = buffer;
        UTF8_PutChar(&p, uint32_t(firstCode) + uint32_t(i));
        out.append(buffer, p);
    }
    return out;
}

std::unique_ptr<CFontPW> MakeSpriteFont(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    auto font = std::make_unique<CFontPW>();
    font->ConstructFromSprite(sprite, characters, proportional, separation);
    if (!font->valid) font.reset();
    return font;
}

int32_t AddSpriteFont(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    std::unique_ptr<CFontPW> font = MakeSpriteFont(sprite, characters, proportional, separation);
    if (!font) return -1;
    char name[256];
    std::snprintf(name, sizeof name, "__newfont%d", int32_t(g_fonts.size()));
    return Append(std::move(font), name);
}

bool ReplaceWithSpriteFont(int32_t index, int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    if (index < 0 || size_t(index) >= g_fonts.size()) return false;
    // The new font is built before the slot is touched, so a failure keeps the old one. Success
    // destroys the old font, and pointers to it with it.
    std::unique_ptr<CFontPW> font = MakeSpriteFont(sprite, characters, proportional, separation);
    if (!font) return false;
    // The slot keeps its name (an emptied slot has none and stays without one).
    g_fonts[size_t(index)].font = std::move(font);
    g_fonts[size_t(index)].used = true;
    return true;
}

} // namespace

int32_t Font_AddSprite(int32_t sprite, int32_t firstCode, bool proportional, int32_t separation)
{
    // The temporary string lives until the end of the whole call, so its characters stay valid
    // while the font is built.
    return AddSpriteFont(sprite, SpriteCharacters(sprite, firstCode).c_str(), proportional, separation);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    return AddSpriteFont(sprite, characters, proportional, separation);
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t firstCode, bool proportional, int32_t separation)
{
    return ReplaceWithSpriteFont(index, sprite, SpriteCharacters(sprite, firstCode).c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    return ReplaceWithSpriteFont(index, sprite, characters, proportional, separation);
}

bool Font_Delete(int32_t index)
{
    if (!Font_Exists(index)) return false;
    // The slot is emptied, not erased, since erasing would renumber every font after it.
    g_fonts[size_t(index)] = FontSlot{};
    return true;
}

void Font_Shutdown()
{
    // Textures are released while the font objects still exist; clearing the table first would
    // leave nothing to call.
    for (FontSlot& s : g_fonts)
        if (s.font) s.font->ReleaseTexture();
    g_fonts.clear();
    g_fonts.shrink_to_fit();
}
