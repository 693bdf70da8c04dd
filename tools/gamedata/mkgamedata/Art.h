// Placeholder art drawn at build time: every sprite of the manifest as RGBA frames drawn from its shape (fish with a
// tail beat and the bones frame last, the rod's swing, cat poses, hats, icons, digits drawn with the font, rocks,
// backdrop layers, ...), and the fonts rasterised with FreeType from fonts-dejavu-core. The same rows always give the
// same pixels.
#pragma once

#include "Manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace manifest
{

// RGBA, 8 bits a channel, rows top to bottom; pixel = R | G << 8 | B << 16 | A << 24.
struct Image
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    // Pixels with a non-zero alpha.
    size_t Opaque() const;
};

struct Glyph
{
    uint32_t code = 0;
    int32_t width = 0, height = 0;
    int32_t xoffset = 0; // from the pen position to the bitmap's left edge
    int32_t yoffset = 0; // from the line's top to the bitmap's top edge
    int32_t advance = 0;
    std::vector<uint8_t> alpha; // width x height coverage
};

struct RasterFont
{
    std::string name;
    int32_t size = 0;
    int32_t lineHeight = 0;
    int32_t ascender = 0;
    std::vector<Glyph> glyphs; // first to last character of the row, in order

    const Glyph* Find(uint32_t code) const;
};

// The folder fonts-dejavu-core installs its faces into.
inline constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";

// Rasterises a font row: the face `<face>.ttf` (or `<face>-Bold.ttf`) from `folder` at the row's pixel size, one glyph
// per character from first to last (a character the face lacks gets an empty box of the face's average advance).
// Throws ManifestError naming the row when the face cannot be read.
RasterFont RasteriseFont(const FontRow& row, const std::string& folder = kFontFolder);

// Draws a sprite row: `frames` images of its size. `font` draws the digits of a "digits" sprite (a fallback of
// segments without one). Throws ManifestError naming the row for an unknown shape.
std::vector<Image> DrawSprite(const SpriteRow& row, const RasterFont* font = nullptr);

} // namespace manifest
