// fish_avoid_wall: the base member of the wall avoidance; the fan starts on the fish's right-hand side and turns
// anticlockwise, except for a Crayfin (clockwise from x 15600 on) and a Mizifin (clockwise below x 15600).
#include "fish/behaviour/WallAvoid.h"

namespace game::fish::behaviour
{
namespace
{
constexpr double kSenseSwapX = 15600;
} // namespace
} // namespace game::fish::behaviour

// (probe distance)
PWL_SCRIPT(fish_avoid_wall)
{
    using namespace game::fish::behaviour;
    const pwl::Value kind = self[object_index];
    double sense = 1;
    if (kind == Crayfin.index()) sense = -1;
    if ((kind == Crayfin.index() || kind == Mizifin.index()) && self[x] < kSenseSwapX) sense = -sense;
    AvoidWall(self, args[0], {-90, 18, 10, 1}, sense);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_wall)
{
    game::fish::behaviour::BindScript("fish_avoid_wall", pwl_Script_fish_avoid_wall);
    return {};
}
