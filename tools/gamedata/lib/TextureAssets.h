// Texture assets for the game data writer: blob encoders ("RAW ", PNG, "fioq", "2zoq") and the descriptions of the
// "TXTR", "TPAG", "TGIN" and "EMBI" chunks.
#pragma once

#include "lib/DataFileBuilder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata
{

// 32-bit pixels, rows from the top, red in the lowest byte.
struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels{};
};

// "RAW " with 32-bit texels (format word 0), or 16-bit 5-6-5 texels (format word 1) made from the pixels.
std::vector<uint8_t> EncodeRaw(const Image& image, bool sixteenBit = false);
// "fioq": the chunk stream in one pass, every chunk kind used where it fits. Throws std::invalid_argument for a side
// of 0 or above 65535.
std::vector<uint8_t> EncodeFioq(const Image& image);
// "2zoq": the "fioq" blob compressed with bzip2 (block size 9).
std::vector<uint8_t> Encode2zoq(const Image& image);
// A PNG file. colourType is a PNG colour type (0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA); bitDepth 8 or
// 16 (palette: 8). Grey takes the red byte; a palette is built from the distinct pixels (at most 256, with a tRNS
// chunk when any is not opaque); 16-bit samples repeat the byte (v * 257). Throws std::runtime_error.
std::vector<uint8_t> EncodePng(const Image& image, int colourType = 6, int bitDepth = 8);

// Where a frame's texels sit in it once its clear margins are cut away: the smallest rectangle outside which every
// texel is clear (all four bytes 0), grown by `border` texels on each side as far as the frame reaches, so that a
// filtered sample at the cut edge still meets the clear texels it met in the whole frame. A frame with nothing in it
// keeps its first texel.
struct FrameCrop
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};
// `pixels` are the frame's width x height texels, rows from the top.
FrameCrop CropClearMargins(const uint32_t* pixels, int32_t width, int32_t height, int32_t border = 1);

// A frame cut into pieces of `pieceWidth` x `pieceHeight` texels (rows of pieces from the top, each row from the left;
// the last of a row or column as far as the frame reaches), each cropped to the texels it holds that are not clear or
// touch one that is not (a clear texel around the frame's drawing, as CropClearMargins with a border of 1 keeps): the
// pieces never overlap, and together they cover what the whole frame's crop covers that a filtered sample can colour.
// A piece with nothing in it keeps its first texel.
std::vector<FrameCrop> CropPieces(const uint32_t* pixels, int32_t width, int32_t height, int32_t pieceWidth,
                                  int32_t pieceHeight);

// "TXTR" entry: a page whose blob lies in the file, or outside it (blob empty: sizes from width and height).
struct TexturePageDesc
{
    std::vector<uint8_t> blob{};
    uint32_t flags = 0; // bit 0: the page may be scaled
    uint32_t mipLevels = 0;
    int32_t width = 0; // pages outside the file
    int32_t height = 0;
    int32_t fileNumber = 0;
};

// "TPAG" entry (11 int16).
struct TexturePageEntryDesc
{
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0, cropWidth = 0, cropHeight = 0;
    int16_t frameWidth = 0, frameHeight = 0;
    int16_t page = 0;
    Label label{}; // placed at the entry by the writer (for references from other chunks)
};

// "TGIN" group.
struct TextureGroupDesc
{
    std::string name{};
    std::optional<std::string> directory{};
    std::optional<std::string> extension{};
    int32_t loadType = 0;
    std::vector<int32_t> pages{};
    std::vector<int32_t> sprites{};
    std::vector<int32_t> skeletonSprites{};
    std::vector<int32_t> fonts{};
    std::vector<int32_t> tilesets{};
};

// "EMBI" image: its name and the index of its "TPAG" entry (-1: none).
struct EmbeddedImageDesc
{
    std::string name{};
    int32_t entry = -1;
};

} // namespace gamedata
