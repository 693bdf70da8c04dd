// The sea and sky behind a room with a water line: one small picture of gradients (the sky, the sea darkening with
// depth, the bright surface line) made at build time, stretched over the room by three tiles on a layer far behind
// everything.
#pragma once

#include "lib/GameDataAssets.h"
#include "lib/TextureAssets.h"

#include <vector>

namespace manifest
{

// The picture: 4 pixels wide, the sky's rows, the sea's rows and the surface line's rows, each region with a row of
// its edge colour on both sides so that filtering never mixes two regions.
gamedata::Image SeaAndSkyPicture();

// The tiles that cover a room of the given size with the picture (background index `background`): the sky from the
// top to the water line, the sea from the water line to the bottom, the surface line over the water line. Tile ids
// start at `firstId`.
std::vector<gamedata::RoomTileDesc> SeaAndSkyTiles(int32_t background, int32_t width, int32_t height, int32_t waterLine,
                                                   int32_t firstId);

} // namespace manifest
