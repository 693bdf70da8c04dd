// Sprite assets for the game data writer: the "SPRT" entry in its short and extended forms.
#pragma once

#include "lib/SequenceAssets.h"
#include "lib/VectorAssets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata
{

// Collision masks one frame each: height rows of (width + 7) / 8 bytes, leftmost pixel in the top bit.
using SpriteMask = std::vector<uint8_t>;

struct NineSliceDesc
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = true;
    int32_t tileModes[5] = {0, 0, 0, 0, 0};
};

// "SPRT" entry. The short form (extended false) is a bitmap sprite; the extended form carries a kind, and in games
// of the layered generation (header runtime major 2 or above) a playback speed and type, then a frame sequence
// (version 2 on) and nine-slice settings (version 3 on). The layered generation also gives bitmap data its own frame
// count (in the short form only when it has no frames); extended entries of older files carry no frames (only
// masks).
struct SpriteDesc
{
    std::string name{};
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 1; // 1 precise, 2 rotated rectangle, other values neither
    int32_t xOrigin = 0, yOrigin = 0;
    std::vector<int32_t> frames{}; // "TPAG" entry index of each frame (-1: none)
    std::vector<SpriteMask> masks{};

    bool extended = false;
    int32_t version = 1;
    int32_t kind = 0; // 0 bitmap, 1 vector, 2 skeleton
    float playbackSpeed = 30.0f;
    int32_t speedType = 0;
    std::vector<uint8_t> sequence{};             // raw frame-sequence record (after its 4-byte header); empty: none
    std::optional<SequenceDesc> frameSequence{}; // written as the frame-sequence record in place of the raw bytes
    std::optional<NineSliceDesc> nineSlice{};
    std::vector<uint8_t> payload{}; // kind 1 and 2: the bytes after the kind's fixed words, written as given
    // Kind 1: written in place of the payload as its data version, the page entries `frames` names (version 8 on) and
    // the encoded payload.
    std::optional<VectorDesc> vector{};
};

// Mask bytes for a frame from a predicate over pixels.
template <class F> SpriteMask MakeMask(int32_t width, int32_t height, F solid)
{
    const int32_t stride = (width + 7) / 8;
    SpriteMask m(size_t(stride) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (solid(x, y)) m[size_t(y) * size_t(stride) + size_t(x / 8)] |= uint8_t(0x80u >> (x % 8));
    return m;
}

} // namespace gamedata
