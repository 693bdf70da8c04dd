// The boat's deposit floor: how deep below the boat's origin a fish laid on the boat comes to rest at a given x, and
// fixing a fish that has reached it to the boat where it lies.
#include "fishing/Fishing.h"

// (x) -> the floor's depth below the boat's origin at the room x, allowing for the boat's tilt: on a boat leaning
// counter-clockwise the floor lies deeper behind the origin and shallower ahead of it. Undefined without a boat.
PWL_SCRIPT(boat_deposit_depth_at_x)
{
    using namespace game::fishing;
    for (pwl::Instance& boat : pwl::with(Boat))
        return boat[deposit_depth] - lengthdir_y(boat[x] - args[0], boat[image_angle]);
    return {};
}

PWL_GLOBAL_SCRIPT(boat_deposit_depth_at_x)
{
    return {};
}

// Run as a fish: fixes it to the boat at the place where it lies; from then on it turns and moves with the boat.
PWL_SCRIPT(fish_stick_catswim)
{
    using namespace game::fishing;
    self[stuck] = true;
    self[stick_target] = Boat.index();
    self[stick_x_offset] = 0;
    self[stick_y_offset] = 0;
    const Place boat = ReadPlace(Boat.index());
    const pwl::Value ox = self[x] - boat.x, oy = self[y] - boat.y;
    self[stick_angle] = point_direction(0, 0, ox, oy) - Read(Boat.index(), image_angle);
    self[stick_dist] = point_distance(0, 0, ox, oy);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_stick_catswim)
{
    return {};
}
