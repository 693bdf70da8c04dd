// The fonts built into the runner, generated at build time from DejaVu Sans Mono (tools/fontgen): the debug font's
// table and image (also the legacy default font) and the built-in font description (the default font of games with
// layers).
#pragma once

#include <cstdint>

// The debug font: codes 32 to 136, {x, y, width, height} on a 256 x 128 image (white, coverage in alpha), built-in
// image 15 of the runner (Texture/Texture_Builtin.h).
inline constexpr int32_t DEBUG_FONT_FIRST = 32, DEBUG_FONT_LAST = 136;
inline constexpr int32_t DEBUG_FONT_WIDTH = 256, DEBUG_FONT_HEIGHT = 128;
extern const uint8_t g_DebugFontTable[DEBUG_FONT_LAST - DEBUG_FONT_FIRST + 1][4];

// One glyph of the built-in description: the first eight fields of a glyph record and its kerning pairs.
struct BuiltinGlyph
{
    int16_t code, x, y, width, height, advance, xOffset, kerningCount;
    const int16_t* kerning;
};

struct BuiltinFontDescription
{
    const char* name;
    const char* faceName;
    int32_t size;
    int32_t bold;
    int32_t italic;
    uint32_t packedFirst; // first | charset << 16 | (anti-alias + 1) << 24
    int32_t last;
    float xScale, yScale;
    int32_t glyphCount;
    const BuiltinGlyph* glyphs;
    uint32_t pngSize;
    const uint8_t* png;
};
extern const BuiltinFontDescription g_BuiltinFontDescription;
