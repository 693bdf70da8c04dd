// Run-time fonts: the font file looked up and read, the FreeType face opened from memory, the glyph records and
// kerning collected, and the glyph cache (a grid of equal cells on one texture, reused least recently used first)
// into which glyphs are rasterised on first use.
#include "Font/Font_Class.h"
#include "Font/Font_RunTime.h"
#include "Font/Font_Table.h"

#include "Graphics/GRTexture.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Files/FileSystem.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Value/Value_Error.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Turns a font name or a block of bytes into a font whose glyphs are rasterised on demand. The two
// construct methods fill the font's byte buffer and hand over to OpenFreeTypeFace, which opens the
// face, records metrics and kerning, and has InitGlyphCache lay out the cells. RenderGlyphToCache
// later takes the cell at the tail of a linked list and moves it to the head, so the list order
// decides which glyph loses its place. Font_Init must have started FreeType before a font is
// built. The page size, folders and anti-alias switch are globals that take effect when a font is
// built, not afterwards.
std::vector<std::string> g_systemFolders = {"/usr/share/fonts", "/usr/local/share/fonts"};
int32_t g_pageSize = 1024;

constexpr size_t kMaxFontFileBytes = size_t(64) << 20;
constexpr int32_t kMaxCellSide = 1024;

// Rounds FreeType's 26.6 fixed point up to whole pixels: 64 gives 1, 65 gives 2 and -65 gives -1.
// The sum is made in 64 bits so that adding 63 cannot overflow where FT_Pos is 32 bits wide.
int32_t Ceil64(FT_Pos v)
{
    return int32_t((int64_t(v) + 63) >> 6);
}

FT_Face FaceOf(const GlyphCache& c)
{
    return static_cast<FT_Face>(c.face);
}

// A name that stays one file name: no separators, no "..", no control characters, not absolute.
bool PlainName(const char* name)
{
    if (!name || !*name) return false;
    // The cast matters where char is signed: without it the bytes of a UTF-8 name above 127 would
    // count as negative and be refused as control characters.
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || uint8_t(*p) < 32 || *p == 127) return false;
    // Two dots are refused anywhere in the name, so "a..ttf" fails as well as "..".
    if (std::strstr(name, "..")) return false;
    return !(std::strlen(name) > 1 && name[1] == ':');
}

// The first file of that name under the folder and its subfolders (links not followed).
std::string FindUnder(const std::string& folder, const std::string& name, int depth)
{
    // The starting folder is depth 0, so nine levels are searched at most.
    if (depth > 8) return {};
    const std::vector<Host::FolderEntry> entries = Host::ListFolder(folder, "*");
    // Files of this folder are tried before any subfolder is entered, so the copy nearest the top
    // wins within a branch.
    for (const Host::FolderEntry& e : entries)
        if (!(e.attributes & Host::ATTRIBUTE_FOLDER) && e.name == name) return folder + "/" + e.name;
    for (const Host::FolderEntry& e : entries)
        if (e.attributes & Host::ATTRIBUTE_FOLDER)
        {
            std::string found = FindUnder(folder + "/" + e.name, name, depth + 1);
            if (!found.empty()) return found;
        }
    return {};
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>& out)
{
    FILE* f = LoadSave_FOpenUtf8(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    uint8_t block[65536];
    size_t n;
    bool ok = true;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    {
        // Tested before the insert, so the buffer never grows past the limit. On false it may hold
        // part of the file.
        if (out.size() + n > kMaxFontFileBytes)
        {
            ok = false;
            break;
        }
        out.insert(out.end(), block, block + n);
    }
    std::fclose(f);
    return ok;
}

// Takes ownership of the block: it is freed whether or not its bytes were accepted, so the caller
// must not touch it again.
bool TakeBlock(char* block, int32_t size, std::vector<uint8_t>& out)
{
    if (!block) return false;
    const bool ok = size >= 0 && size_t(size) <= kMaxFontFileBytes;
    if (ok) out.assign(block, block + size);
    MemoryManager_Free(block);
    return ok;
}

// The save area, the program's folder, then the system font folders (the name, then the name with ".ttf").
bool FindFontFile(const char* name, std::vector<uint8_t>& out)
{
    if (LoadSave_SaveFileExists(name))
    {
        int32_t size = 0;
        return TakeBlock(LoadSave_ReadSaveFile(name, &size), size, out);
    }
    if (LoadSave_BundleFileExists(name))
    {
        int32_t size = 0;
        return TakeBlock(LoadSave_ReadBundleFile(name, &size), size, out);
    }
    // The bare name is tried in all folders before ".ttf" is added, so an exact match in the last
    // folder beats "name.ttf" in the first. The first path found settles the result, even if
    // reading it fails.
    for (const std::string& candidate : {std::string(name), std::string(name) + ".ttf"})
        for (const std::string& folder : g_systemFolders)
        {
            const std::string path = FindUnder(folder, candidate, 0);
            if (!path.empty()) return ReadWhole(path, out);
        }
    return false;
}

// Scales one packed pixel to 0-255, with the leftmost pixel in the highest bits of its byte. In
// mono, x = 10 reads bit 0x20 of row[1]. In 2-bit grey, x = 5 shifts row[1] right by 4, and the
// factor 85 takes the top value 3 to 255; in 4-bit grey 17 does the same for 15. Other modes count
// as uncovered.
uint8_t Coverage(const FT_Bitmap& b, uint32_t x, const uint8_t* row)
{
    switch (b.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO:
        return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        return uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4:
        return uint8_t(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    case FT_PIXEL_MODE_GRAY:
        return row[x];
    default:
        return 0;
    }
}

} // namespace

void Font_SetSystemFolders(std::vector<std::string> folders)
{
    g_systemFolders = std::move(folders);
}

int32_t Font_TexturePageSize()
{
    return g_pageSize;
}

// Affects fonts opened later; existing caches keep their texture. A size too small for one cell,
// even zero or a negative one, is raised in InitGlyphCache, and OpenFreeTypeFace caps it at 16384.
void Font_SetTexturePageSize(int32_t size)
{
    g_pageSize = size;
}

// Restores the page size and the folders only; the anti-alias switch keeps its value.
void Font_ResetSettings()
{
    g_pageSize = 1024;
    g_systemFolders = {"/usr/share/fonts", "/usr/local/share/fonts"};
}

uint8_t Font_BitmapCoverage(int pixelMode, const uint8_t* row, uint32_t x)
{
    // Coverage reads nothing but the pixel mode from the bitmap, so the other fields can stay
    // zero.
    FT_Bitmap b{};
    b.pixel_mode = uint8_t(pixelMode);
    return Coverage(b, x, row);
}

// Closes the face and drops the cells, which the list points into, so head and tail must be reset
// with them. The texture number is only forgotten here, not freed.
void GlyphCache::Clear()
{
    if (face) FT_Done_Face(FaceOf(*this));
    face = nullptr;
    cells.clear();
    head = tail = nullptr;
    slotCount = 0;
    texture = -1;
}

bool CFontPW::ConstructFromFile(const char* fileName, float pointSize, bool isBold, bool isItalic, int32_t firstCode,
                                int32_t lastCode)
{
    Clear();
    name = fileName ? fileName : "";
    size = pointSize;
    bold = isBold;
    italic = isItalic;
    // The range limits which characters get kerning pairs in OpenFreeTypeFace; glyph records are
    // made outside it too. With last capped at 255, the codes in the pairs fit their 16-bit field.
    first = uint32_t(std::max(firstCode, 0));
    last = std::min(lastCode, 255);
    charset = 0;
    antiAlias = Font_AddAntiAlias() ? 3 : 0;
    if (!PlainName(fileName))
    {
        g_MainConsole->Output("FreeType :: font name %s refused\n", name.c_str());
        valid = 0;
        return false;
    }
    if (!FindFontFile(fileName, fileData))
    {
        g_MainConsole->Output("FreeType :: unable to find font file %s\n", name.c_str());
        valid = 0;
        return false;
    }
    valid = OpenFreeTypeFace() ? 1 : 0;
    return valid != 0;
}

bool CFontPW::ConstructFromMemory(const char* fileName, const void* data, size_t bytes, float pointSize,
                                  int32_t firstCode, int32_t lastCode)
{
    Clear();
    name = fileName ? fileName : "";
    size = pointSize;
    first = uint32_t(std::max(firstCode, 0));
    last = std::min(lastCode, 255);
    antiAlias = 3;
    if (bytes > kMaxFontFileBytes)
    {
        valid = 0;
        return false;
    }
    // FreeType reads from this buffer for as long as the face is open, so it must not be changed
    // or freed before the face is closed.
    fileData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
    valid = OpenFreeTypeFace() ? 1 : 0;
    return valid != 0;
}

bool CFontPW::OpenFreeTypeFace()
{
    auto library = static_cast<FT_Library>(Font_FreeTypeLibrary());
    FT_Face face = nullptr;
    // A null library, as when FreeType failed to start, is turned into an error code so that it
    // takes the same path as an unreadable file.
    FT_Error e = library ? FT_New_Memory_Face(library, fileData.data(), FT_Long(fileData.size()), 0, &face) : 1;
    if (e)
    {
        g_MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", e, e, name.c_str());
        return false;
    }
    cache.face = face; // closed with the cache from here on
    // Written as a negated range so that NaN is refused too. The size is in points at 96 dpi: 12
    // becomes 768 in 26.6 units, which is 16 pixels.
    if (!(size > 0.0f && size <= 1000.0f) ||
        (e = FT_Set_Char_Size(face, 0, FT_F26Dot6(int32_t(size * 64.0f)), 96, 96)) != 0)
    {
        g_MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e, e);
        return false;
    }
    if ((e = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) != 0)
    {
        g_MainConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e, e);
        return false;
    }
    const FT_Size_Metrics& sm = face->size->metrics;
    // Cells are an eighth taller than the line: a height of 1280 (20 pixels) becomes 1440, rounded
    // up to 23 pixels. InitGlyphCache repeats this sum, so the two must change together.
    const int32_t cellWidth = Ceil64(sm.max_advance), cellHeight = Ceil64(sm.height * 9 / 8);
    if (cellWidth <= 0 || cellHeight <= 0 || cellWidth > kMaxCellSide || cellHeight > kMaxCellSide)
    {
        g_MainConsole->Output("FreeType :: font file %s has unusable metrics\n", name.c_str());
        return false;
    }

    // The characters of the charmap: glyph records for those below 0x10000, the whole count sizes the cache.
    std::vector<std::pair<FT_ULong, FT_UInt>> mapped;
    // Starts at 1 to count the space record added below, which is there even if the charmap has no
    // space.
    int32_t walk = 1;
    FT_UInt index = 0;
    // A glyph index of 0 marks the end of the charmap; the character code alone cannot, as 0 may
    // be a real code.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
    {
        ++walk;
        if (c < 0x10000) mapped.push_back({c, index});
    }

    FontGlyph* space = Font_NewGlyph(*this, 0);
    space->code = 32;
    if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), 0)) space->advance = int16_t(Ceil64(face->glyph->advance.x));
    glyphs.push_back(space);
    const bool kerning = FT_HAS_KERNING(face);
    std::vector<FontKerning> pairs;
    pairs.reserve(128);
    for (const auto& [code, glyphIndex] : mapped)
    {
        pairs.clear();
        const bool inRange = code >= first && int64_t(code) <= int64_t(last);
        // Both characters must be in range, which bounds the number of pairs one record can get.
        if (kerning && inRange)
            for (const auto& [other, otherIndex] : mapped)
            {
                if (other < first || int64_t(other) > int64_t(last)) continue;
                FT_Vector k{};
                // The other character is the left one of the pair, so each record holds the
                // kerning to apply when it follows that character.
                if (!FT_Get_Kerning(face, otherIndex, glyphIndex, FT_KERNING_DEFAULT, &k) && k.x != 0)
                    pairs.push_back({int16_t(other), int16_t(Ceil64(k.x))});
            }
        std::sort(pairs.begin(), pairs.end(),
                  [](const FontKerning& a, const FontKerning& b) { return a.other < b.other; });
        // The pairs are gathered first because the record is created with room for exactly this
        // many.
        FontGlyph* g = Font_NewGlyph(*this, int32_t(pairs.size()));
        g->code = uint16_t(code);
        g->x = g->y = -1;
        if (!FT_Load_Glyph(face, glyphIndex, 0))
        {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            g->width = int16_t(std::clamp(Ceil64(m.width), 0, 32767));
            // The height runs from the top of the line to the glyph's lowest row, not just over
            // its ink. With an ascender of 1024, a bearing of 640 and a height of 768, the sum
            // 1152 gives 18 pixels.
            g->height = int16_t(std::clamp(Ceil64(sm.ascender + m.height - m.horiBearingY), 0, 32767));
            g->advance = int16_t(std::clamp(Ceil64(m.horiAdvance), -32768, 32767));
            g->xOffset = int16_t(std::clamp(Ceil64(m.horiBearingX), -32768, 32767));
        }
        std::copy(pairs.begin(), pairs.end(), g->Kerning());
        glyphs.push_back(g);
    }
    // Being stable, the sort leaves the added space ahead of a space from the charmap, as both
    // have code 32.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->code < b->code; });
    glyphCount = int32_t(glyphs.size());
    lineHeight = Ceil64(sm.height);

    int64_t S = g_pageSize;
    const int64_t a = Ceil64(sm.max_advance) + 4, b = Ceil64(sm.height) + 4;
    // Halves the page while it would hold over four times the cells needed. With a = b = 32 and
    // walk = 200, a page of 1024 holds 1024 cells, more than 800, so S becomes 512; that holds 256
    // and the loop stops.
    while (S > 1 && S * S / std::max<int64_t>(a * b, 1) > 4 * int64_t(walk))
        S >>= 1;
    if (!InitGlyphCache(int32_t(std::min<int64_t>(S, 16384)), int32_t(std::min<int64_t>(S, 16384)), walk)) return false;
    // One entry for each glyph, in the sorted order, all null because nothing has been rasterised
    // yet.
    slots.assign(glyphs.size(), nullptr);
    cacheTexture = cache.texture;
    quadMargin = 0.0f;
    return true;
}

bool CFontPW::InitGlyphCache(int32_t W, int32_t H, int32_t maxSlots)
{
    FT_Face face = FaceOf(cache);
    cache.xGap = cache.yGap = 2;
    cache.cellWidth = Ceil64(face->size->metrics.max_advance);
    cache.cellHeight = Ceil64(face->size->metrics.height * 9 / 8);
    // A page too small for one cell still holds one.
    W = std::max(W, cache.cellWidth + 4);
    H = std::max(H, cache.cellHeight + 4);
    const int32_t id = Texture_CreateRenderTarget(W, H, false, false, 0);
    const TextureSlot* s = Texture_Get(id, false, false, false, true);
    GRTexture* t = s ? s->texture : nullptr;
    if (!t || !t->cpuPixels)
    {
        Error_Report("Couldn't initialise glyph cache due to missing texture");
        if (id >= 0) Texture_Free(id);
        return false;
    }
    cache.texture = id;
    // The layout uses the size the texture really has, not the one asked for.
    cache.textureWidth = t->width;
    cache.textureHeight = t->height;
    // White with zero alpha. Coverage goes into the top byte alone, so filtering at a glyph's edge
    // blends towards white instead of darkening it.
    std::fill_n(t->cpuPixels, size_t(t->width) * size_t(t->height), 0x00FFFFFFu);
    const int32_t across = std::max((t->width - 4) / (cache.cellWidth + 2), 0);
    const int32_t down = std::max((t->height - 4) / (cache.cellHeight + 2), 0);
    // There are never more cells than characters and never fewer than one. On a 256 pixel wide
    // texture with cells 30 wide, (256 - 4) / 32 gives 7 across.
    cache.slotCount = std::max(std::min<int64_t>(int64_t(across) * down, maxSlots), int64_t(1));
    int32_t x = 2, y = 2;
    for (int32_t i = 0; i < cache.slotCount; ++i)
    {
        auto slot = std::make_unique<GlyphCacheSlot>();
        slot->x = x, slot->y = y;
        // Cells are linked in layout order, so the last one laid out is the first to be taken.
        slot->prev = cache.tail;
        if (cache.tail)
            cache.tail->next = slot.get();
        else
            cache.head = slot.get();
        cache.tail = slot.get();
        cache.cells.push_back(std::move(slot));
        x += cache.cellWidth + 2;
        if (x > cache.textureWidth - cache.cellWidth)
        {
            x = 2;
            y += cache.cellHeight + 2;
        }
    }
    return true;
}

// Gives the glyph the least recently used cell and draws it there, returning null if there is no
// cell or no pixel memory. The frame number is only compared with the cell's last use here; it is
// not stored.
GlyphCacheSlot* CFontPW::RenderGlyphToCache(FontGlyph* g, int32_t frame, bool antiAliased)
{
    GlyphCache& c = cache;
    GlyphCacheSlot* s = c.tail;
    const TextureSlot* ts = Texture_Slot(c.texture);
    GRTexture* t = ts ? ts->texture : nullptr;
    if (!s || !t || !t->cpuPixels) return nullptr;
    // With a single cell, head and tail are the same and the links must stay as they are.
    if (s != c.head)
    {
        c.tail = s->prev;
        c.tail->next = nullptr;
        s->prev = nullptr;
        s->next = c.head;
        c.head->prev = s;
        c.head = s;
    }
    if (s->glyph)
    {
        // Quads queued this frame still sample the old glyph.
        if (s->lastUse == frame) VertexBuilder_Flush();
        // The position -1 marks a glyph as no longer on the texture, as for a glyph never drawn.
        s->glyph->x = s->glyph->y = -1;
    }
    s->glyph = g;
    g->x = int16_t(s->x);
    g->y = int16_t(s->y);
    // The cell as it lies on the texture (the last row or column of cells may be cut by its edge).
    const int32_t cw = std::min(c.cellWidth, t->width - s->x), ch = std::min(c.cellHeight, t->height - s->y);
    // The whole cell is wiped first, since a smaller glyph would otherwise leave the edges of the
    // old one visible.
    for (int32_t r = 0; r < ch; ++r)
        std::fill_n(t->cpuPixels + size_t(s->y + r) * size_t(t->width) + size_t(s->x), size_t(std::max(cw, 0)),
                    0x00FFFFFFu);
    FT_Face face = FaceOf(c);
    // A glyph the face cannot render keeps its advance and draws nothing (the sizes it came with may not fit the cell).
    g->width = g->height = 0;
    if (!FT_Load_Glyph(face, FT_Get_Char_Index(face, g->code), 0) &&
        !FT_Render_Glyph(face->glyph, antiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO))
    {
        const FT_GlyphSlot gs = face->glyph;
        const FT_Bitmap& bm = gs->bitmap;
        g->width = int16_t(std::min<uint32_t>(bm.width, 32767));
        g->advance = int16_t(std::clamp(Ceil64(gs->metrics.horiAdvance), -32768, 32767));
        g->xOffset = int16_t(std::clamp(Ceil64(gs->metrics.horiBearingX), -32768, 32767));
        // The rows between the top of the line and the top of the bitmap: an ascender of 1024 less
        // a bearing of 640 gives 6. A glyph rising above the ascender starts at row 0, not in the
        // cell above.
        const int32_t top = std::clamp(Ceil64(face->size->metrics.ascender - gs->metrics.horiBearingY), 0, 32767);
        // A glyph larger than its cell is cut to the cell, so that its quad never samples a neighbour.
        g->width = int16_t(std::min<int32_t>(g->width, std::max(cw, 0)));
        g->height = int16_t(std::min<int64_t>({int64_t(top) + bm.rows, int64_t(std::max(ch, 0)), 32767}));
        // The copy stays inside the cell, whatever the bitmap's size or pitch sign.
        const int32_t rows = std::min<int64_t>(bm.rows, std::max(ch - top, 0));
        const int32_t cols = std::min<int64_t>(bm.width, std::max(cw, 0));
        for (int32_t r = 0; r < rows && bm.buffer; ++r)
        {
            // A negative pitch stores the rows bottom first.
            const uint8_t* row = bm.pitch >= 0 ? bm.buffer + int64_t(r) * bm.pitch
                                               : bm.buffer + (int64_t(bm.rows) - 1 - r) * -int64_t(bm.pitch);
            uint32_t* out = t->cpuPixels + size_t(s->y + top + r) * size_t(t->width) + size_t(s->x);
            for (int32_t x = 0; x < cols; ++x)
                out[x] = 0x00FFFFFFu | uint32_t(Coverage(bm, uint32_t(x), row)) << 24;
        }
    }
    // Also reached when rendering failed, so the wiped cell replaces the old glyph's pixels on the
    // texture.
    GR_Texture_UpdateRect(t, s->x, s->y, c.cellWidth, c.cellHeight);
    return s;
}

namespace
{
bool g_addAntiAlias = true;
}

bool Font_AddAntiAlias()
{
    return g_addAntiAlias;
}

// Read when a font is constructed from a file, so fonts already loaded keep their setting; fonts
// from memory do not consult it.
void Font_SetAddAntiAlias(bool on)
{
    g_addAntiAlias = on;
}
