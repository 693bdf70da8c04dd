// fish_avoid_wall_stun: fish_avoid_wall with a daze counter; `stunned` is set to the stun length on every call at which
// the fish was inside a wall and counts down by one on each clear call.
#include "fish/behaviour/Behaviour.h"

// (probe distance, stun frames)
PWL_SCRIPT(fish_avoid_wall_stun)
{
    using namespace game::fish::behaviour;
    fish_avoid_wall(args[0]);
    if (self[collided])
        self[stunned] = args[1];
    else if (self[stunned] > 0)
        self[stunned] -= 1;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_wall_stun)
{
    game::fish::behaviour::BindScript("fish_avoid_wall_stun", pwl_Script_fish_avoid_wall_stun);
    return {};
}
