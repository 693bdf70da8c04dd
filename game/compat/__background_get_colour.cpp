// __background_get_colour: the room's legacy background colour.
#include "compat/ColourLayer.h"

namespace game
{
namespace
{
pwl::Function layer_background_get_blend{"layer_background_get_blend"};
}
} // namespace game

// The blend colour of the background element on the room's "Compatibility_Colour" layer; 0 (black) when the room has
// no such layer or the layer no background.
PWL_SCRIPT(__background_get_colour)
{
    using namespace game;
    const pwl::Value layer = colour_layer::Layer();
    if (layer == -1) return 0;
    const pwl::Value background = colour_layer::Background(layer);
    if (background == -1) return 0;
    return layer_background_get_blend(background);
}

PWL_GLOBAL_SCRIPT(__background_get_colour)
{
    return {};
}
