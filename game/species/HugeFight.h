// The fight the guarded huge fish share (the Great Cusper's, told once for the giants of the deep): a hooked fish
// starts by dragging; resting it counts up to a second wind (ten of them, each rest 60 steps longer), dragging it
// pulls across a long line or straight away from a short one, as hard as its heading lines up.
#pragma once

#include "species/RunOne.h"

namespace game::species::hugefight
{

using namespace game::species::runone;
using L = pwl::Library;

inline pwl::Var stamina_recharge{"stamina_recharge"}, stamina_recharge_uses{"stamina_recharge_uses"},
    recharge_length{"recharge_length"}, tether_length{"tether_length"};

// Lunging: the inherited lunge, then a hooked fish starts by dragging.
inline void Lunge(pwl::Instance& self)
{
    pwl::inherited();
    self[stamina_recharge] = 0;
    self[isDragging] = true;
}

// Resting: the small class's turning, and a rest that outlasts `restSteps` while second winds remain takes one: full
// stamina, no fatigue, dragging again (and, with `longerRests`, the next rest 60 steps longer).
inline void RestToSecondWind(pwl::Instance& self, const pwl::Value& restSteps, bool longerRests)
{
    self[thrall_ang_force] = 0.017;
    self[thrall_friction] = 0.9;
    self[stamina_recharge] += 1;
    if (self[stamina_recharge] > restSteps && self[stamina_recharge_uses] > 0)
    {
        if (longerRests) self[recharge_length] += 60;
        self[stamina_recharge] = 0;
        self[stamina_recharge_uses] -= 1;
        self[fatigue] = 0;
        self[stamina] = self[MAX_STAMINA];
        self[isDragging] = true;
    }
}

// Dragging: across the line on a line longer than `acrossBeyond` (in realism mode rolling over when the tether point
// is behind it or it is above 1494), else straight away from the tether point.
inline void HeadFromTether(pwl::Instance& self, const pwl::Value& acrossBeyond)
{
    const pwl::Value tx = Lure[tether_x], ty = Lure[tether_y];
    if (Lure[tether_length] > acrossBeyond)
    {
        self[target_angle] = point_direction(self[x], self[y], tx, ty) - 90 * self[image_yscale];
        if (Flag(Keeper[RealismMode]) &&
            ((self[x] < tx && self[image_yscale] < 0) || (self[y] < 1494 && self[image_yscale] > 0)))
        {
            self[image_yscale] *= -1;
            self[image_angle] += 180;
        }
    }
    else
        self[target_angle] = point_direction(self[x], self[y], tx, ty) + 180;
}

// On the line, before the inherited fight.
inline void Fight(pwl::Instance& self)
{
    self[fatigue] = L::max(self[fatigue], self[MAX_STAMINA] - self[stamina]);
    if (!Flag(self[isDragging])) RestToSecondWind(self, self[recharge_length], true);
    if (Flag(self[isDragging]))
    {
        HeadFromTether(self, 1000);
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
        self[thrall_force] = 20 * (1 - L::abs(angle_difference(self[image_angle] + 180, self[target_angle])) / 180);
    }
    if (Lure[state] == 0) self[isDragging] = false;
    pwl::inherited();
}

} // namespace game::species::hugefight
