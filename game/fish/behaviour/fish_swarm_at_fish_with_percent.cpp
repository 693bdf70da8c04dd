// fish_swarm_at_fish_with_percent: a leader picks the nearest free fish of an object and recruits its fellows.
#include "fish/behaviour/Behaviour.h"

// (object, percent) -> the nearest free instance of the object (as the optimized search gives it); when there is
// one, every instance of the caller's own object (the caller too) follows the caller with the chance 1 - percent.
PWL_SCRIPT(fish_swarm_at_fish_with_percent)
{
    using namespace game::fish::behaviour;
    const pwl::Value found = fish_target_nearest_fish_optimized(args[0]);
    if (found > 0)
    {
        const pwl::Value leader = self[id], percent = args[1];
        for (pwl::Instance& fellow : pwl::with(self[object_index]))
            if (random(1) > percent) fellow[target] = leader;
    }
    return found;
}

PWL_GLOBAL_SCRIPT(fish_swarm_at_fish_with_percent)
{
    game::fish::behaviour::BindScript("fish_swarm_at_fish_with_percent", pwl_Script_fish_swarm_at_fish_with_percent);
    return {};
}
