// fish_avoid_wall_scale: wall avoidance with the push and its length chosen by the caller; the fan starts on the
// fish's right-hand side and turns anticlockwise.
#include "fish/behaviour/WallAvoid.h"

// (probe distance, push per frame, push frames)
PWL_SCRIPT(fish_avoid_wall_scale)
{
    using namespace game::fish::behaviour;
    AvoidWall(self, args[0], {-90, 18, args[2], args[1]}, 1);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_wall_scale)
{
    game::fish::behaviour::BindScript("fish_avoid_wall_scale", pwl_Script_fish_avoid_wall_scale);
    return {};
}
