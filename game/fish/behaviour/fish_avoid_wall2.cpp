// fish_avoid_wall2: wall avoidance whose fan starts on the fish's left-hand side and turns clockwise.
#include "fish/behaviour/WallAvoid.h"

// (probe distance)
PWL_SCRIPT(fish_avoid_wall2)
{
    using namespace game::fish::behaviour;
    AvoidWall(self, args[0], {90, -18, 10, 1}, 1);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_wall2)
{
    game::fish::behaviour::BindScript("fish_avoid_wall2", pwl_Script_fish_avoid_wall2);
    return {};
}
