// The fish size classes and the species built on them: the constants their Creates set, shared by the species files.
#pragma once

#include "fish/FishObject.h"
#include "fish/behaviour/Behaviour.h"

PWL_DECLARE_SCRIPT(light_anchor)
// One step of the late trailing fight (fish/special/late_fight.cpp): the late large fish's and the special fish's.
PWL_DECLARE_SCRIPT(late_fish_hooked_event)

// The Draw Begin of a fish that carries a light: the light follows the fish (in the second form after the parent's
// Draw Begin).
#define SPECIES_LIGHT_DRAW(object)                                                                                     \
    PWL_EVENT(object, Draw, Begin)                                                                                     \
    {                                                                                                                  \
        light_anchor(0, 0, 0, 0, 0);                                                                                   \
    }
#define SPECIES_LIGHT_DRAW_AFTER_PARENT(object)                                                                        \
    PWL_EVENT(object, Draw, Begin)                                                                                     \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
        light_anchor(0, 0, 0, 0, 0);                                                                                   \
    }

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

// The classes' own: the small class's (a lively fight), the medium's and the large's (a heavy slow fight). A species
// that sits straight under `Fish` sets its class's row first (the Fish Create reads the hook size, and the fight reads
// the turning constants a class sets).
inline constexpr ClassConstants kSmallClass{1, 1500000, 45, 60, 6, 0.017, 0.9};
inline constexpr ClassConstants kMediumClass{2, 600000, 40, 40, 4, 0.017, 0.9};
inline constexpr ClassConstants kLargeClass{3, 1800000, 100, 100, 3, 0.02, 0.5};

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

// The way home of a fish that goes straight back on its path: through its parent's return only on a full reset.
inline void OneTestReturn(pwl::Instance& self)
{
    if (pwl::Flag(self[game::fish::record::full_reset]))
        pwl::inherited();
    else
        self[game::fish::state] = fs_onpath;
}

namespace trailer
{
inline pwl::Var stamina_recharge{"stamina_recharge"}, recharge_length{"recharge_length"},
    stamina_recharge_uses{"stamina_recharge_uses"};
} // namespace trailer

// A hooked trailer's turns: above the rest line it drags; at or below it it rests, and once a rest has lasted more
// than `recharge_length` steps, while rests remain, one is used up and the stamina refills to what `refill` makes of
// MAX_STAMINA and the rests left.
template <class Refill> inline void DragOrRestWith(pwl::Instance& self, double restLine, Refill refill)
{
    using namespace trailer;
    using game::fish::isDragging;
    using game::fish::stamina;
    if (self[stamina] > restLine)
        self[isDragging] = true;
    else
    {
        self[isDragging] = false;
        self[stamina_recharge] += 1;
        if (self[stamina_recharge] > self[recharge_length] && self[stamina_recharge_uses] > 0)
        {
            self[stamina_recharge] = 0;
            self[stamina_recharge_uses] -= 1;
            self[stamina] = refill(pwl::Value(self[MAX_STAMINA]), pwl::Value(self[stamina_recharge_uses]));
        }
    }
}

// The Cave_Shark's, the Problematicus's and the large pathers': the refill is MAX_STAMINA less `refillStep` for each
// rest left.
inline void DragOrRest(pwl::Instance& self, double restLine, double refillStep)
{
    DragOrRestWith(self, restLine,
                   [&](const pwl::Value& most, const pwl::Value& uses) { return most - refillStep * uses; });
}

// A dragging trailer more than 45 degrees off its course turns hard and eases its pull towards 10; on course it
// pulls harder by 1 a step up to `most` and holds its heading; resting, it keeps the small class's gains.
inline void TrailerPull(pwl::Instance& self, bool dragging, double most)
{
    if (dragging)
    {
        if (pwl::Library::abs(angle_difference(self[image_angle] + 180, self[heading::target_angle])) > 45)
        {
            self[thrall_force] += (10 - self[thrall_force]) * 0.68;
            self[thrall_ang_force] = 0.03;
            self[thrall_friction] = 0.8;
        }
        else
        {
            if (self[thrall_force] > most)
                self[thrall_force] = most;
            else
                self[thrall_force] += 1;
            self[thrall_ang_force] = 0.004;
            self[thrall_friction] = 0.2;
        }
    }
    else
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
    }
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
