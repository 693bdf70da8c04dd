// The surface hunters of the storm and the night: the fight tuning Stormy and the Bleaper share.
#pragma once

#include "species/Rows.h"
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

// Their Create: a short, quick lunge with no path, their worth and a target timer of 300, then what is their own; after
// their parent's Create they are back in a week, limp after 45 steps and tire of pulling after 20, hold 100 stamina
// (and start full), come out at night and aim at where they stand, then what is their own.
inline void HunterCreate(pwl::Instance& self, double value, double xp, const rows::Steps& before,
                         const rows::Steps& after)
{
    rows::Assign(self, rows::PathlessLunge(15, 20, 15) + rows::Worth(value, xp));
    fish_init_target_time(300);
    rows::Assign(self, before);
    pwl::inherited();
    rows::Assign(self, rows::Steps{{RESPAWN_DELAY, 604800000},
                                   {limp_frames, 45},
                                   {thrall_frames, 20},
                                   {MAX_STAMINA, 100},
                                   rows::Copy(stamina, MAX_STAMINA),
                                   {stayOutAtNight, true},
                                   rows::Copy(target_x, x),
                                   rows::Copy(target_y, y)} +
                           after);
}

} // namespace game::species::surface
