// Tile words and the drawing of tilemaps and single tiles from tile sets, through the vertex batch (fast path) or as
// one general quad per tile (trimmed page entries).
#pragma once

#include "RoomRender/RoomRender_State.h"

#include <cstdint>

class CLayer;
struct CBackground;
struct CLayerTilemapElement;

// Tile words: index in bits 0-18, mirror 28, flip 29, rotate 30.
inline constexpr uint32_t TILE_INDEX_MASK = 0x7FFFFu;
inline constexpr uint32_t TILE_MIRROR = 0x10000000u;
inline constexpr uint32_t TILE_FLIP = 0x20000000u;
inline constexpr uint32_t TILE_ROTATE = 0x40000000u;

// A tilemap against the view rectangle. With a layer (the layer walk) the origin is the tilemap's position plus the
// layer offset and the depth is the current draw depth; without one (draw_tilemap) the origin is (x, y) and the depth
// the given one. Cells whose index has no frame-table entry, and tile sets whose page is not ready, draw nothing.
void Tilemap_Draw(const RoomViewRect& view, const CLayer* layer, const CLayerTilemapElement& tilemap, float x, float y,
                  float depth);
// One tile of a tile set (tile word, animation frame) with its top-left at (x, y), in the draw colour and alpha; no
// view culling. A negative frame counts back from the last frame.
void Tile_Draw(const RoomViewRect& view, int32_t tileset, uint32_t tileData, int32_t frame, float x, float y,
               float depth);

// The texture coordinates of a tile set's tile k: (left, top, right, bottom) on the page; false when the tile set
// draws nothing (no ready page, bad tile sizes) or needs the per-tile path. Exposed for tests.
bool Tileset_FastTileUV(const CBackground& tileset, uint32_t k, float uv[4]);
