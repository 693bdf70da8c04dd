// fish_disabled: the step of a fish in fs_disabled.
#include "fish/Fish.h"

// Run every step while a fish is disabled: it holds still (its path ended, speed, hspeed and vspeed 0) and does
// nothing else; whatever disabled it brings it back.
PWL_SCRIPT(fish_disabled)
{
    using namespace game::fish;
    path_end();
    self[speed] = 0;
    self[hspeed] = 0;
    self[vspeed] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_disabled)
{
    return {};
}
