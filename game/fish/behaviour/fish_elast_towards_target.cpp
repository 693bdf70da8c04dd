// fish_elast_towards_target: the spring every free swimmer steers by; a pull towards (target_x, target_y) that grows
// with the distance, then exponential damping, both scaled by the frame-time factor.
#include "fish/behaviour/Behaviour.h"

#include <cmath>

// (pull, damping): hspeed and vspeed gain (target - position) x pull x t, then speed x= damping ^ t, t being the
// Keeper's DELTA_INSTANT x time_scalar.
PWL_SCRIPT(fish_elast_towards_target)
{
    using namespace game::fish::behaviour;
    const pwl::Value pull = args[0];
    const pwl::Value t = FrameFactor();
    self[hspeed] += (self[target_x] - self[x]) * pull * t;
    self[vspeed] += (self[target_y] - self[y]) * pull * t;
    // damping ^ t, worked out here as the engine's power does it.
    self[speed] *= std::pow(pwl::Value(args[1]).real(), t.real());
    return {};
}

PWL_GLOBAL_SCRIPT(fish_elast_towards_target)
{
    game::fish::behaviour::BindScript("fish_elast_towards_target", pwl_Script_fish_elast_towards_target);
    return {};
}
