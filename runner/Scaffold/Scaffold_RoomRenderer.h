// Scaffold of the room renderer (tiles and tilemaps drawn by script): what the layer built-ins need of it.
#pragma once

#include <cstdint>

struct CLayerTilemapElement;

// The defaults: nothing is drawn, and the debug console says once that the room renderer is missing.
void RoomRendererScaffold_NoTile(int32_t tileset, uint32_t tileData, int32_t frame, float x, float y, float depth);
void RoomRendererScaffold_NoTilemap(const CLayerTilemapElement& element, float x, float y, float depth);

struct RoomRendererScaffold
{
    // Tile_Draw: one tile (its tile word, animation frame) of a tile set at (x, y) and depth, against the current
    // view rectangle.
    void (*drawTile)(int32_t tileset, uint32_t tileData, int32_t frame, float x, float y,
                     float depth) = &RoomRendererScaffold_NoTile;
    // Tilemap_Draw: a tilemap element (no layer) at (x, y) and depth, against the current view rectangle.
    void (*drawTilemap)(const CLayerTilemapElement& element, float x, float y,
                        float depth) = &RoomRendererScaffold_NoTilemap;
};
extern RoomRendererScaffold g_RoomRendererScaffold;

// Puts the default back into every null hook.
void RoomRendererScaffold_Install();
