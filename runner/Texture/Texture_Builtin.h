// The runner's built-in image table (compiled into the program): int32 count, then per image an int32 size and an
// int32 offset from the table's start, the texture blobs after the 256-byte header. Images 1 to 14 are the particle
// shapes (64 x 64, white, the shape in alpha), image 15 the debug font's 256 x 128 sheet, image 16 a PNG particle
// shape and image 17 the start-up splash (a 256 x 256 PNG whose picture fills the top 256 x 192).
#pragma once

#include <cstdint>

struct GRTexture;

inline constexpr int32_t BUILTIN_IMAGE_FIRST_SHAPE = 1;
inline constexpr int32_t BUILTIN_IMAGE_SHAPE_COUNT = 14;
inline constexpr int32_t BUILTIN_IMAGE_SHAPE_SIDE = 64;
inline constexpr int32_t BUILTIN_IMAGE_DEBUG_FONT = 15;
inline constexpr int32_t BUILTIN_IMAGE_PNG_SHAPE = 16;
inline constexpr int32_t BUILTIN_IMAGE_SPLASH = 17;

// A texture record over built-in image n (its blob read in place); null for an index the table does not hold.
GRTexture* Texture_CreateFromEmbedded(int32_t index);
// The table the images come from (the program's own until set) and the sum of its image sizes; a table whose
// header or entries do not fit its size holds no images.
void BuiltinImages_SetTable(const uint8_t* table, uint32_t size);
// Whether the pointer lies inside the table's images (records never free such a blob).
bool BuiltinImages_Contains(const void* pointer);
// Image n's blob and size; false for an index the table does not hold.
bool BuiltinImages_Get(int32_t index, const uint8_t*& blob, uint32_t& size);
