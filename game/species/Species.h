// The fish size classes and the species built on them: the constants their Creates set, shared by the species files.
#pragma once

#include "fish/FishObject.h"
#include "fish/behaviour/Behaviour.h"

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

// The gains of the turn of a hooked fish: one set while its heading (image_angle + 180) is more than 10 degrees off
// its target_angle, another once it is within them.
struct TurnGains
{
    double turnForce, turnFriction, holdForce, holdFriction;
};
inline constexpr TurnGains kUsualTurn{0.05, 0.8, 0.005, 0.1};

// The pull direction the heading rule reads (a name of its own: handles bind when the game loads, so none may be a
// function-local static made at first use).
namespace heading
{
inline pwl::Var target_angle{"target_angle"};
} // namespace heading

// Whether the heading was off (the turning gains were taken).
inline bool AlignHeading(pwl::Instance& self, const TurnGains& g = kUsualTurn)
{
    const bool off = pwl::Library::abs(angle_difference(self[image_angle] + 180, self[heading::target_angle])) > 10;
    self[thrall_ang_force] = off ? g.turnForce : g.holdForce;
    self[thrall_friction] = off ? g.turnFriction : g.holdFriction;
    return off;
}

// The flyers' fight (the Airy, the Conpas): no pull while the player reels, else a pull growing by 0.1 a step up to 20.
inline void DragUnlessReeling(pwl::Instance& self, bool reeling)
{
    using game::fish::isDragging;
    if (reeling)
    {
        self[isDragging] = false;
        self[thrall_force] = 1;
    }
    else
    {
        self[isDragging] = true;
        if (self[thrall_force] < 20) self[thrall_force] += 0.1;
    }
}

// The bite that starts the fight dragging towards the angle, then the parent's bite.
inline void BiteDragging(pwl::Instance& self, double angle)
{
    self[game::fish::isDragging] = true;
    self[heading::target_angle] = angle;
    pwl::inherited();
}

} // namespace game::species
