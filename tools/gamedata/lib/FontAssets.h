// Font assets for the game data writer: the "FONT" entry description and a FreeType helper that rasterises a font
// file onto a glyph sheet (one texture-page image) with the glyph records that name its pixels.
#pragma once

#include "lib/TextureAssets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gamedata
{

// One glyph record: position on the font image (relative to the page entry), size, advance, offset, kerning pairs
// {preceding character, amount} sorted by the preceding character.
struct FontGlyphDesc
{
    uint16_t code = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t advance = 0;
    int16_t xOffset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning{};
};

// "FONT" entry. From format version 17 on the entry carries a float size, the ascender offset, the ascender and the
// line height; older versions store the size as an integer and none of the three.
struct FontDesc
{
    std::string name{};     // the font table's name
    std::string faceName{}; // the font's own name
    float size = 12.0f;
    bool bold = false;
    bool italic = false;
    uint16_t first = 32;
    uint8_t charset = 0;       // stored in bits 16-23 of the packed word
    uint8_t antiAliasByte = 0; // bits 24-31: the anti-alias level plus one, 0 for none
    uint32_t last = 127;
    int32_t pageEntry = -1; // index into the writer's page entries, -1 for none
    float xScale = 1.0f, yScale = 1.0f;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t lineHeight = 0;
    std::vector<std::optional<FontGlyphDesc>> glyphs{}; // ascending codes; nullopt writes offset 0
};

// A font file rasterised onto one sheet: the glyph records (positions on the sheet, a one-pixel clear border kept
// around every glyph) and the sheet's pixels (white, coverage in alpha).
struct RasterisedFont
{
    FontDesc desc{};
    Image sheet{};
};

// Rasterises the characters first..last that the face maps (plus U+25AF when it has it, the fallback glyph) at the
// point size and resolution given (72 gives one pixel per point), anti-aliased, with kerning pairs among the
// rasterised characters when the face has kerning. The description's page entry stays -1. Throws std::runtime_error
// naming the file when FreeType cannot open it or set the size.
RasterisedFont RasteriseFontFile(const std::string& path, float size, uint32_t first, uint32_t last, int dpi = 72,
                                 int32_t sheetWidth = 256);

} // namespace gamedata
