// The fish size classes and the species built on them: the constants their Creates set, shared by the species files.
#pragma once

#include "fish/FishObject.h"

PWL_DECLARE_SCRIPT(fish_fleelarge)
PWL_DECLARE_SCRIPT(fish_fleehuge)

namespace game::species
{

using namespace game::fish::record;

inline pwl::Var limp_frames{"limp_frames"}, thrall_frames{"thrall_frames"}, thrall_force{"thrall_force"},
    thrall_ang_force{"thrall_ang_force"}, thrall_friction{"thrall_friction"}, questFail{"questFail"},
    fearless{"fearless"}, XP_VALUE{"XP_VALUE"}, dataobject{"dataobject"}, data_object{"data_object"},
    flee_target{"flee_target"}, sleepUnderChasm{"sleepUnderChasm"};

// A class's hook size, respawn delay and fight constants, in the order the class Creates assign them.
struct ClassConstants
{
    double size, respawnDelay, limpFrames, thrallFrames, thrallForce, thrallAngForce, thrallFriction;
};

inline void SetClassConstants(pwl::Instance& self, const ClassConstants& c)
{
    self[game::fish::size] = c.size;
    self[RESPAWN_DELAY] = c.respawnDelay;
    self[limp_frames] = c.limpFrames;
    self[thrall_frames] = c.thrallFrames;
    self[thrall_force] = c.thrallForce;
    self[thrall_ang_force] = c.thrallAngForce;
    self[thrall_friction] = c.thrallFriction;
}

// A species' lunge constants, in the order its Create assigns them.
inline void SetLunge(pwl::Instance& self, double start, double stop, double lungeSpeed)
{
    self[LUNGE_RANGE_START] = start;
    self[LUNGE_RANGE_STOP] = stop;
    self[LUNGE_SPEED] = lungeSpeed;
}

} // namespace game::species
