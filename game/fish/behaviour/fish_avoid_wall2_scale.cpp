// fish_avoid_wall2_scale: fish_avoid_wall2 with the push and its length chosen by the caller.
#include "fish/behaviour/WallAvoid.h"

// (probe distance, push per frame, push frames)
PWL_SCRIPT(fish_avoid_wall2_scale)
{
    using namespace game::fish::behaviour;
    AvoidWall(self, args[0], {90, -18, args[2], args[1]}, 1);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_wall2_scale)
{
    game::fish::behaviour::BindScript("fish_avoid_wall2_scale", pwl_Script_fish_avoid_wall2_scale);
    return {};
}
