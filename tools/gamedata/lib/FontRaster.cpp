// The FreeType helper of the writer: a font file rasterised onto one glyph sheet with its glyph records.
#include "lib/FontAssets.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace gamedata
{

namespace
{

struct Library
{
    FT_Library handle = nullptr;
    FT_Face face = nullptr;
    ~Library()
    {
        if (face) FT_Done_Face(face);
        if (handle) FT_Done_FreeType(handle);
    }
};

// The glyphs are fitted to the pixel grid both ways: the font's own instructions fit only heights, which leaves a thin
// stem such as "l" at its outline's fraction of a pixel, spread over two faint columns; fitted across as well, each
// stem fills whole columns and the advances are the fitted glyphs' own, so that the spacing stays even. (The font's
// own instructions would also follow a machine's FREETYPE_PROPERTIES, such as an older interpreter; this fitting
// does not.)
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_NORMAL;

struct Bitmap
{
    FontGlyphDesc glyph;
    FT_UInt index = 0;
    int32_t width = 0, rows = 0, top = 0; // top: rows from the line's top to the bitmap's first row
    std::vector<uint8_t> alpha;
};

uint8_t Coverage(const FT_Bitmap& b, int32_t x, int32_t y)
{
    const uint8_t* row = b.buffer + int64_t(y) * b.pitch;
    switch (b.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO:
        return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY:
        return b.num_grays == 256 ? row[x] : uint8_t(row[x] * 255 / std::max(1u, unsigned(b.num_grays) - 1));
    default:
        return 0;
    }
}

} // namespace

RasterisedFont RasteriseFontFile(const std::string& path, float size, uint32_t first, uint32_t last, int dpi,
                                 int32_t sheetWidth)
{
    Library lib;
    if (FT_Init_FreeType(&lib.handle)) throw std::runtime_error("gamedata: FreeType does not start");
    if (FT_New_Face(lib.handle, path.c_str(), 0, &lib.face))
        throw std::runtime_error("gamedata: FreeType cannot open the font file " + path);
    FT_Face face = lib.face;
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size * 64.0f), FT_UInt(dpi), FT_UInt(dpi)))
        throw std::runtime_error("gamedata: cannot set the size of the font file " + path);

    RasterisedFont out;
    FontDesc& d = out.desc;
    d.faceName = face->family_name ? face->family_name : "";
    d.size = size;
    d.first = uint16_t(first);
    d.last = last;
    d.antiAliasByte = 1 + 3;
    const int32_t ascender = int32_t(face->size->metrics.ascender >> 6);
    const int32_t lineHeight = int32_t((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    d.lineHeight = lineHeight;
    d.ascender = ascender;

    std::vector<uint32_t> codes;
    for (uint32_t c = first; c <= last && c < 0x10000; ++c)
        if (FT_Get_Char_Index(face, c)) codes.push_back(c);
    if (FT_Get_Char_Index(face, 0x25AF) && (0x25AF < first || 0x25AF > last)) codes.push_back(0x25AF);

    std::vector<Bitmap> glyphs;
    for (uint32_t c : codes)
    {
        Bitmap g;
        g.index = FT_Get_Char_Index(face, c);
        g.glyph.code = uint16_t(c);
        if (!FT_Load_Glyph(face, g.index, kLoadFlags))
        {
            const FT_GlyphSlot slot = face->glyph;
            g.width = int32_t(slot->bitmap.width);
            g.rows = int32_t(slot->bitmap.rows);
            g.top = ascender - slot->bitmap_top;
            g.glyph.advance = int16_t(slot->advance.x >> 6);
            g.glyph.xOffset = int16_t(slot->bitmap_left);
            g.alpha.resize(size_t(g.width) * size_t(g.rows));
            for (int32_t y = 0; y < g.rows; ++y)
                for (int32_t x = 0; x < g.width; ++x)
                    g.alpha[size_t(y) * size_t(g.width) + size_t(x)] = Coverage(slot->bitmap, x, y);
        }
        // Every glyph box spans the whole line, so that glyphs drawn from the line's top sit on one baseline.
        g.glyph.width = int16_t(g.width);
        g.glyph.height = int16_t(std::max(lineHeight, g.top + g.rows));
        glyphs.push_back(std::move(g));
    }
    if (FT_HAS_KERNING(face))
        for (Bitmap& g : glyphs)
            for (const Bitmap& o : glyphs)
            {
                FT_Vector k{};
                if (!FT_Get_Kerning(face, o.index, g.index, FT_KERNING_DEFAULT, &k) && k.x != 0)
                    g.glyph.kerning.push_back({int16_t(o.glyph.code), int16_t(k.x >> 6)});
            }

    // Shelves: a one-pixel clear border around every glyph box.
    int32_t x = 0, y = 0, shelf = 0;
    for (Bitmap& g : glyphs)
    {
        const int32_t w = g.glyph.width + 2, h = g.glyph.height + 2;
        if (x + w > sheetWidth)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        g.glyph.x = int16_t(x + 1);
        g.glyph.y = int16_t(y + 1);
        x += w;
        shelf = std::max(shelf, h);
    }
    int32_t height = 1;
    while (height < y + shelf)
        height *= 2;
    out.sheet = Image{sheetWidth, height, std::vector<uint32_t>(size_t(sheetWidth) * size_t(height), 0x00FFFFFFu)};
    for (Bitmap& g : glyphs)
    {
        for (int32_t r = 0; r < g.rows; ++r)
        {
            const int32_t row = g.top + r;
            if (row < 0 || row >= g.glyph.height) continue;
            for (int32_t c = 0; c < g.width; ++c)
                out.sheet.pixels[size_t(g.glyph.y + row) * size_t(sheetWidth) + size_t(g.glyph.x + c)] =
                    0x00FFFFFFu | uint32_t(g.alpha[size_t(r) * size_t(g.width) + size_t(c)]) << 24;
        }
        d.glyphs.push_back(std::move(g.glyph));
    }
    return out;
}

} // namespace gamedata
