// SellHut: a place out at sea to sell the catch. The boat's step tells each hut whether the boat is beside it.
#include "fishing/Fishing.h"

PWL_EVENT(SellHut, Create, 0)
{
    self[game::fishing::canSell] = false;
}

// The hut stands at its height on the sea whatever the room gave it, at half its sprite's size.
PWL_EVENT(SellHut, Step, Normal)
{
    using namespace game::fishing;
    self[y] = 1234;
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
}
