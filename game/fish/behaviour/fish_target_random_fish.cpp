// fish_target_random_fish: one uniform pick, usable while it swims its path or is disabled.
#include "fish/behaviour/Choosers.h"

// (object) -> the pick, -1 when it is busy, noone when the object has no instance. There is no second pick.
PWL_SCRIPT(fish_target_random_fish)
{
    using namespace game::fish::behaviour;
    pwl::Value pick = UniformPick(args[0]);
    if (pick > 0)
    {
        const pwl::Value now = StateOf(pick);
        if (now != fs_disabled && now != fs_onpath) pick = -1;
    }
    return pick;
}

PWL_GLOBAL_SCRIPT(fish_target_random_fish)
{
    game::fish::behaviour::BindScript("fish_target_random_fish", pwl_Script_fish_target_random_fish);
    return {};
}
