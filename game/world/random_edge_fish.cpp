// A fish near a random point on a circle around the camera.
#include "rod/Rod.h"

namespace game::world
{
namespace
{
pwl::Function instance_nearest{"instance_nearest"};
}
} // namespace game::world

// (object, distance) -> the instance of the object nearest to a point at that distance from the Camera in a random
// direction; noone when the object has none.
PWL_SCRIPT(random_edge_fish)
{
    using namespace game::world;
    using namespace game::rod;
    const pwl::Value dir = random(360);
    const pwl::Value px = Read(Camera.index(), x) + lengthdir_x(args[1], dir);
    const pwl::Value py = Read(Camera.index(), y) + lengthdir_y(args[1], dir);
    return instance_nearest(px, py, args[0]);
}

PWL_GLOBAL_SCRIPT(random_edge_fish)
{
    return {};
}
