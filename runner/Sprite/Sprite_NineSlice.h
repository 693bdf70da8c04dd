// Nine-slice sprites: the box of a nine-slice sprite at a scale, and the drawing of a frame cut into corners, edges
// and a centre.
#pragma once

#include <cstdint>

class CSprite;
struct SpriteNineSlice;

// The sprite's box relative to the instance position at the scales, before rotation (left, top, right, bottom).
// integerMode: the boxes are whole pixels (right and bottom one less).
void NineSlice_BBox(const CSprite& sprite, float xscale, float yscale, bool integerMode, float box[4]);

// Draws frame (any integer) at (x, y) to the target size (negative mirrors), rotated by angle degrees about the
// placement. stretched: the origin plays no part.
void NineSlice_Draw(const SpriteNineSlice& settings, CSprite& sprite, float x, float y, float width, float height,
                    float angle, int32_t colour, float alpha, int32_t frame, bool stretched);
// The tiled layout kept for the settings is released (the settings are being deleted).
void NineSlice_Forget(const SpriteNineSlice* settings);
// Tiled layouts built so far (tests).
int32_t NineSlice_TiledBuilds();
