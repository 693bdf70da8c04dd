// fish_target_random_fish_with_percent: the random choice; the percent no longer plays a part.
#include "fish/behaviour/Choosers.h"

// (object, percent) -> fish_target_random_fish(object), with a notice in the debug output.
PWL_SCRIPT(fish_target_random_fish_with_percent)
{
    using namespace game::fish::behaviour;
    const pwl::Value pick = fish_target_random_fish(args[0]);
    show_debug_message("Function fish_target_random_fish_with_percent(" + string(args[0]) + "," + string(args[1]) +
                       ") was called, but most of the function is disabled.");
    return pick;
}

PWL_GLOBAL_SCRIPT(fish_target_random_fish_with_percent)
{
    game::fish::behaviour::BindScript("fish_target_random_fish_with_percent",
                                      pwl_Script_fish_target_random_fish_with_percent);
    return {};
}
