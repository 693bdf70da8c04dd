// __background_set_colour: sets the room's legacy background colour.
#include "compat/ColourLayer.h"

namespace game
{
namespace
{
pwl::Function layer_create{"layer_create"}, layer_background_create{"layer_background_create"},
    layer_background_blend{"layer_background_blend"};
}
} // namespace game

// (colour): the blend colour of the background element on the room's "Compatibility_Colour" layer. The layer (behind
// everything) and its plain background (no sprite) are made on first use in a room.
PWL_SCRIPT(__background_set_colour)
{
    using namespace game;
    pwl::Value layer = colour_layer::Layer();
    if (layer == -1) layer = layer_create(kColourLayerDepth, kColourLayerName);
    pwl::Value background = colour_layer::Background(layer);
    if (background == -1) background = layer_background_create(layer, -1);
    layer_background_blend(background, args[0]);
    return {};
}

PWL_GLOBAL_SCRIPT(__background_set_colour)
{
    return {};
}
