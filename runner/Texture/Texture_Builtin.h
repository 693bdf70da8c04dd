// The runner's built-in images (compiled into the program): images 1 to 14 are the particle shapes (64 x 64, white,
// the shape in alpha), image 15 is the debug font's 256 x 128 sheet.
#pragma once

#include <cstdint>

struct GRTexture;

inline constexpr int32_t BUILTIN_IMAGE_FIRST_SHAPE = 1;
inline constexpr int32_t BUILTIN_IMAGE_SHAPE_COUNT = 14;
inline constexpr int32_t BUILTIN_IMAGE_SHAPE_SIDE = 64;
inline constexpr int32_t BUILTIN_IMAGE_DEBUG_FONT = 15;

// A texture record over built-in image n; null for an image the runner does not have.
GRTexture* Texture_CreateFromEmbedded(int32_t index);
