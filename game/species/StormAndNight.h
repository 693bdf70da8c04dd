// The surface hunters of the storm and the night: the fight tuning Stormy and the Bleaper share.
#pragma once

#include "species/RunOne.h"

PWL_DECLARE_SCRIPT(fish_init_target_time)

namespace game::species::surface
{

using namespace game::species::runone;

// Dragging: turn hard and pull gently while the heading is more than 10 degrees off, pull hard and barely turn once
// it lines up; resting: the medium class's turning, the pull kept.
inline void FightTuning(pwl::Instance& self)
{
    if (Flag(self[isDragging]))
    {
        const bool off = AlignHeading(self);
        self[thrall_force] = off ? 5 : 12;
    }
    else
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
    }
    pwl::inherited();
}

} // namespace game::species::surface
