// fish_target_random_living_fish: up to eleven uniform picks until one swims its path.
#include "fish/behaviour/Choosers.h"

// (object) -> a pick on its path, -1 when the last pick is still busy, noone when the object has no instance.
PWL_SCRIPT(fish_target_random_living_fish)
{
    using namespace game::fish::behaviour;
    constexpr int kRetries = 10;
    const pwl::Value object = args[0];
    pwl::Value pick = UniformPick(object);
    for (int tries = 0; instance_number(object) > 0 && pick > 0 && StateOf(pick) != fs_onpath && tries < kRetries;
         ++tries)
        pick = UniformPick(object);
    if (pick > 0 && StateOf(pick) != fs_onpath) pick = -1;
    return pick;
}

PWL_GLOBAL_SCRIPT(fish_target_random_living_fish)
{
    game::fish::behaviour::BindScript("fish_target_random_living_fish", pwl_Script_fish_target_random_living_fish);
    return {};
}
