// The runner's built-in images (compiled into the program): image 15 is the debug font's 256 x 128 sheet. The particle
// shapes (images 1 to 14) are not built yet.
#pragma once

#include <cstdint>

struct GRTexture;

inline constexpr int32_t BUILTIN_IMAGE_DEBUG_FONT = 15;

// A texture record over built-in image n; null for an image the runner does not have.
GRTexture* Texture_CreateFromEmbedded(int32_t index);
