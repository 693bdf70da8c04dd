// Nine-slice sprites: the settings object scripts see as a "NineSlice" struct (borders, switch, tile modes and the
// tiled layout built from them), the box of a nine-slice sprite at a scale, and the drawing of a frame cut into
// corners, edges and a centre.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/Value_Builtin.h"

#include <cstdint>
#include <vector>

class CSprite;

// Object kind of the settings objects.
inline constexpr int32_t kNineSliceObjectKind = 20;

// The tiled layout last built: positions relative to the placement (mirroring applied) and texture coordinates, three
// vertices a triangle, and everything they were built from.
struct NineSliceCache
{
    // Set by every change of a border or tile mode; the layout is built again at the next tiled draw.
    bool dirty = true;
    // What the layout was built from: settings, target size, frame, sprite geometry and the frame's place on its page.
    static constexpr int kKeySize = 24;
    float key[kKeySize] = {};
    const CSprite* sprite = nullptr;
    const void* slot = nullptr;
    // The sprite's origin scaled like the whole sprite.
    float ox = 0, oy = 0;
    std::vector<float> xy, uv;
};

// Nine-slice settings: the four guide distances from the frame's edges, the switch and the tile mode of each of the
// five areas (left, top, right, bottom, centre; 0 stretch, 1 repeat, 2 mirror, 3 one copy, 4 hide). A collectable
// object: sprites keep theirs alive through a proxy, scripts through their values.
class CNineSliceData : public QoObjectBase
{
  public:
    // Borders 0, off, every area stretched, the layout dirty; registered with the collector.
    CNineSliceData();
    // The settings of another object (the layout is built anew).
    void CopySettings(const CNineSliceData& from);

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int32_t tileModes[5] = {0, 0, 0, 0, 0};
    NineSliceCache cache;
};

// The sprite's box relative to the instance position at the scales, before rotation (left, top, right, bottom).
// integerMode: the boxes are whole pixels (right and bottom one less).
void NineSlice_BBox(const CSprite& sprite, float xscale, float yscale, bool integerMode, float box[4]);

// Draws frame (any integer) at (x, y) to the target size (negative mirrors), rotated by angle degrees about the
// placement. stretched: the origin plays no part.
void NineSlice_Draw(CNineSliceData& settings, CSprite& sprite, float x, float y, float width, float height, float angle,
                    int32_t colour, float alpha, int32_t frame, bool stretched);
// Tiled layouts built so far (tests).
int32_t NineSlice_TiledBuilds();

// The nine-slice built-ins (sprite_get_nineslice, sprite_set_nineslice, sprite_nineslice_create).
void F_SpriteGetNineslice(PW_BUILTIN_ARGS);
void F_SpriteSetNineslice(PW_BUILTIN_ARGS);
void F_SpriteNinesliceCreate(PW_BUILTIN_ARGS);
