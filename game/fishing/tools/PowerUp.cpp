// The attachment base: every lure tool keeps its place on the line through these two handlers. The offsets are
// measured in the line's frame: ATTACH_DISTANCE back along the line towards the rod (negative: beyond the lure),
// ATTACH_DISTANCE_VERT across it, a quarter turn counter-clockwise from the line's direction.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
void PlaceOnLine(pwl::Instance& self)
{
    const Place lure = ReadPlace(Lure.index());
    const pwl::Value theta = Lure[tether_direction];
    self[x] = lure.x + lengthdir_x(self[ATTACH_DISTANCE], theta + 180);
    self[y] = lure.y + lengthdir_y(self[ATTACH_DISTANCE], theta + 180);
    self[x] += lengthdir_x(self[ATTACH_DISTANCE_VERT], theta + 90);
    self[y] += lengthdir_y(self[ATTACH_DISTANCE_VERT], theta + 90);
}
} // namespace
} // namespace game::tools

PWL_EVENT(PowerUp, Create, 0)
{
    using namespace game::tools;
    self[ATTACH_DISTANCE] = 0;
    self[ATTACH_DISTANCE_VERT] = 0;
    PlaceOnLine(self);
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
    self[depth] = -3.1;
    self[angle] = 0;
    self[image_speed] = 0;
    self[image_index] = 1;
}

// The sprite turns with the line; the angle is not wrapped.
PWL_EVENT(PowerUp, Step, 2)
{
    using namespace game::tools;
    PlaceOnLine(self);
    self[image_angle] = Lure[tether_direction] + 90 + self[angle];
}
