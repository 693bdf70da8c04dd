// fish_dirspeed_jitter: a random wobble of the heading and a random burst of speed, on a share of the calls.
#include "fish/behaviour/Behaviour.h"

// (angle_jitter, speed_jitter, chance): with the chance, the heading turns by up to angle_jitter either way and the
// speed grows by up to speed_jitter; never slower. The frame length plays no part.
PWL_SCRIPT(fish_dirspeed_jitter)
{
    using namespace game::fish::behaviour;
    if (!(random(1) < args[2])) return {};
    const pwl::Value angle = args[0];
    self[direction] += random(2 * angle) - angle;
    self[speed] += random(args[1]);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_dirspeed_jitter)
{
    game::fish::behaviour::BindScript("fish_dirspeed_jitter", pwl_Script_fish_dirspeed_jitter);
    return {};
}
