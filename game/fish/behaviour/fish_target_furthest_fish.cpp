// fish_target_furthest_fish: the furthest fish on its path (the optimized search).
#include "fish/behaviour/Behaviour.h"

// (object) -> fish_target_furthest_fish_optimized(object).
PWL_SCRIPT(fish_target_furthest_fish)
{
    using namespace game::fish::behaviour;
    return fish_target_furthest_fish_optimized(args[0]);
}

PWL_GLOBAL_SCRIPT(fish_target_furthest_fish)
{
    game::fish::behaviour::BindScript("fish_target_furthest_fish", pwl_Script_fish_target_furthest_fish);
    return {};
}
