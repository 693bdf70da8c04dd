// fish_update_target_coords: turns the target into the steering point, every frame before the steering.
#include "fish/behaviour/Behaviour.h"

// (): a live target steers the fish at its place (at the fish's own place while it is dead or caught); a target that
// is gone or bombed is dropped and the fish heads home to (start_x, start_y). No steering point lies above y 1294, out
// of the water.
PWL_SCRIPT(fish_update_target_coords)
{
    using namespace game::fish::behaviour;
    constexpr double kHighest = 1294;
    const pwl::Instance chased = self[target] >= 0 ? Resolve(self[target]) : pwl::Instance{};
    const pwl::Value chasedState = chased ? pwl::Value(chased[state]) : pwl::Value();
    if (chased && chasedState != fs_bombed)
    {
        if (chasedState != fs_dead && chasedState != fs_caught)
        {
            self[target_x] = chased[x];
            self[target_y] = chased[y];
        }
        else
        {
            self[target_x] = self[x];
            self[target_y] = self[y];
        }
    }
    else
    {
        self[target] = -1;
        self[target_x] = self[start_x];
        self[target_y] = self[start_y];
    }
    self[target_y] = max(self[target_y], kHighest);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_update_target_coords)
{
    game::fish::behaviour::BindScript("fish_update_target_coords", pwl_Script_fish_update_target_coords);
    return {};
}
