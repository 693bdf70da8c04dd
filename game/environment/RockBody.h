// The shore's rock under the water (spr_CliffBottom) in rectangles of its frame's texels: its body, which both of its
// pictures fill at full strength with a texel round every edge to spare (no sample taken inside it, nearest or smooth,
// meets a texel that is not opaque), and the rest of the frame round the body. Together they cover the frame once.
#pragma once

#include <array>
#include <cstdint>

namespace game::environment
{
struct TexelRect
{
    int32_t left = 0, top = 0, width = 0, height = 0;
};

// The frame's size, which the game data's sprite must have.
inline constexpr int32_t kRockWidth = 1024, kRockHeight = 473;
// Below the ledge from the bank's face to the slope, and the bank's face above the ledge.
inline constexpr std::array<TexelRect, 2> kRockBody{{{1, 54, 868, 418}, {1, 1, 602, 53}}};
// The frame's outer texels, the ledge's top right of the face and the slope with what lies beyond it.
inline constexpr std::array<TexelRect, 5> kRockRim{
    {{0, 0, 1024, 1}, {0, 1, 1, 472}, {1, 472, 1023, 1}, {603, 1, 421, 53}, {869, 54, 155, 418}}};
} // namespace game::environment
