// The art, rasterised at build time: every sprite of the manifest drawn from SVG under game/data/art/ (its own file, or
// its family's template filled with the parameters of art.tsv) by librsvg with cairo, their texts in the DejaVu Sans
// faces of kArtFaces alone, and the fonts rasterised with FreeType from the DejaVu faces fonts.tsv names. The same
// files always give the same pixels, whatever other fonts or font settings the machine holds.
//
// A sprite's SVG holds its frames side by side: frames x width wide, height high, frame i at x = i * width. Templates
// are SVG with a few text substitutions, done in this order:
//   <!--include NAME-->        the text of art/NAME.svg (NAME may hold {{key}}); at most 64 in all
//   {{#frames}}...{{/frames}}  the enclosed text once per frame
//   {{key}}                    a parameter: art.tsv's row, else the template's <!--defaults key=value ...--> comment,
//                              else a built-in. A value "a|b|c" gives one item per frame (the last one repeats).
//   {{=sum}}                   a number reckoned from numbers and keys (their frame's value) with + - * / ( ),
//                              min(a, b) and max(a, b), e.g. {{=nose-eyeback*s}}
// Built-ins: W, H (the frame size), frames, strip (frames x W), i (the frame), x (i x W), s (min(W, H) / 100, the
// scale of a cell 100 units on its short side), cw, ch (the cell in those units), line (the outline width in those
// units), last and notlast ("inline" or "none" on the last frame and the others), name (the sprite).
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

// The folder fonts-dejavu-core and fonts-dejavu-extra install their faces into.
inline constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
// The faces of kFontFolder the SVG art's texts are drawn with (fonts-dejavu-core): librsvg sees these fonts alone,
// whatever else the machine holds, and a text with a character neither has is refused.
inline constexpr const char* kArtFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// Rasterises a font row: the face `<face>.ttf` (or `<face>-Bold.ttf`) from `folder` at the row's pixel size, one glyph
// per character from first to last (a character the face lacks gets an empty box of the face's average advance).
// Throws ManifestError naming the row when the face cannot be read.
RasterFont RasteriseFont(const FontRow& row, const std::string& folder = kFontFolder);

// The SVG text a sprite row is drawn from, every substitution done; `source` receives the file it came from
// ("art/fish.svg"). Throws ManifestError naming the row when no file serves it, a file is missing, or a key has no
// value.
std::string ComposeSvg(const SpriteRow& row, const ArtLibrary& art, std::string* source = nullptr);

// Rasterises a sprite's SVG into its `frames` images, its texts in the faces of kArtFaces alone. Throws ManifestError
// naming `source` when the SVG does not parse, its size is not frames x width by height, or a text holds a character
// those faces lack (it would be drawn as a box of hex digits).
std::vector<Image> RasteriseSvg(const std::string& svg, const SpriteRow& row, const std::string& source);

// ComposeSvg then RasteriseSvg.
std::vector<Image> DrawSprite(const SpriteRow& row, const ArtLibrary& art);

} // namespace manifest
