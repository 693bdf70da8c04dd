// The camera and view built-ins, and the layer family (layers, elements, tiles, tilemaps, backgrounds, sprites and
// sequences on layers) with the global state those built-ins keep.
#pragma once

#include <cstdint>

// Registers the 47 camera and view built-ins (the end of the "Graphic.." family, after the drawing built-ins).
void InitCameraFunctions();
// Registers the 183 entries of the layer family in their fixed order (the end of the platform-service family).
void InitLayerFunctions();

// The colour of a bar between two end colours: each of the three colour bytes a x (1 - t) + b x t in single
// precision, rounded to the nearest (ties to even); the top byte is 0.
uint32_t Colour_Lerp(uint32_t a, uint32_t b, float t);

// layer_force_draw_depth: whether tiles and tilemaps drawn by script use the forced depth, and that depth.
extern bool Layer_ForceDrawDepth;
extern float Layer_ForcedDepth;
// The mask every tile index is ANDed with when a cell is set (one value for the whole program, never saved).
extern uint32_t TileGlobalMask;
// Largest cell count of a tilemap made or resized by script.
inline constexpr int64_t TILEMAP_MAX_CELLS = int64_t(1) << 24;

// Room position to cell of a tilemap at origin (ox, oy) with w x h cells of tw x th: false when the position lies
// outside the map (or a tile size is not positive); else the column and row (not limited to the map).
bool Tilemap_PixelToCell(float ox, float oy, int32_t w, int32_t h, int32_t tw, int32_t th, float x, float y,
                         int32_t& column, int32_t& row);
