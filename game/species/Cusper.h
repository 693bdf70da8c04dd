// The Cusper family: deep fish that steer at a target point of their own, which runs to the lure or home by their
// `approach`, and that ride home just under the waves. The family's swimming, its surface pushes and the run of the
// target point, shared by Cusper, the two medium bases and the Great Cusper.
#pragma once

#include "environment/Environment.h"
#include "species/RunOne.h"

namespace game::species::cusper
{

using namespace game::species::runone;
using L = pwl::Library;

inline pwl::Object Cusper{"Cusper", 169}, MidCusper{"MidCusper", 164}, MidLowrider{"MidLowrider", 165},
    Great_Cusper{"Great_Cusper", 212}, Lightbulb{"Lightbulb", 313}, Boat7{"Boat7", 641};

inline pwl::Var approach{"approach"}, go_speed{"go_speed"}, return_speed{"return_speed"},
    drag_coefficient{"drag_coefficient"}, max_speed{"max_speed"}, avoid_large_force{"avoid_large_force"},
    avoid_large_range{"avoid_large_range"}, avoid_self_force{"avoid_self_force"}, avoid_self_range{"avoid_self_range"},
    always_zoned{"always_zoned"}, thin_protected_forever{"thin_protected_forever"},
    thin_protected_timer{"thin_protected_timer"}, obj_greatcusper{"obj_greatcusper"}, size_of_bait{"size"},
    modified_reel_speed{"modified_reel_speed"}, isVisible{"isVisible"};

// The still water line, the depth the trip home keeps to (100 px under it), and the depth a MidLowrider travels at.
inline constexpr double kSurfaceLine = 1294, kRideDepth = 1394, kLowDepth = 2700;

// The pushes down at the surface: 1.25 x delta_fixed more than 20 px above the wave, 0.25 x within 80 px under it.
inline void SurfacePushes(pwl::Instance& self)
{
    const pwl::Value w = x_pos_to_y_off(self[x]);
    const pwl::Value step = Keeper[delta_fixed];
    if (self[y] < kSurfaceLine - 20 + w) self[vspeed] += step;
    if (self[y] < kSurfaceLine + 80 + w) self[vspeed] += 0.25 * step;
}

// How the target point keeps its depth when far from where it runs to.
enum class Travel
{
    Surface, // no deeper than 1394 beyond 3000 px from the target (coming) or 1000 px from home (going home)
    Deep     // at 2700 beyond 3000 px from the target (coming) or 2000 px from home (going home)
};

// The target point runs go_speed toward the lure while the fish approaches, return_speed toward home otherwise.
inline void MoveTarget(pwl::Instance& self, Travel travel)
{
    if (Flag(self[approach]))
    {
        const LurePlace lure = ReadLure();
        const pwl::Value d = point_direction(self[target_x], self[target_y], lure.x, lure.y);
        self[target_x] += lengthdir_x(self[go_speed], d);
        self[target_y] += lengthdir_y(self[go_speed], d);
        if (L::abs(self[x] - self[target_x]) > 3000)
            self[target_y] = travel == Travel::Deep ? pwl::Value(kLowDepth) : L::min(self[target_y], kRideDepth);
    }
    else
    {
        const pwl::Value d = point_direction(self[target_x], self[target_y], self[start_x], self[start_y]);
        self[target_x] += lengthdir_x(self[return_speed], d);
        self[target_y] += lengthdir_y(self[return_speed], d);
        const pwl::Value away = L::abs(self[start_x] - self[x]);
        if (travel == Travel::Deep)
        {
            if (away > 2000) self[target_y] = kLowDepth;
        }
        else if (away > 1000)
            self[target_y] = L::min(self[target_y], kRideDepth);
    }
}

// The family's swimming step: the lunge check, the pull to the target point, the keep-off from large fish (and from
// the fish's own kind in the medium bases), the flight from huge fish, drag and the speed band, the surface pushes,
// no approach while the swimming cat carries the fish, and the run of the target point.
inline void Swim(pwl::Instance& self, bool ownKind, Travel travel)
{
    fish_lunge();
    if (self[target] > 0) fish_elast_towards_target(0.0015, 0.9);
    fish_avoid_fish(FishLarge.index(), self[avoid_large_range], self[avoid_large_force]);
    if (ownKind) fish_avoid_fish(self[object_index], self[avoid_self_range], self[avoid_self_force]);
    fish_fleehuge();
    self[speed] *= self[drag_coefficient];
    const pwl::Value f = FrameFactor();
    self[speed] = L::clamp(self[speed], self[min_speed] * f, self[max_speed] * f);
    SurfacePushes(self);
    if (Flag(self[approach]) && HeldByCat(self)) self[approach] = false;
    MoveTarget(self, travel);
}

// The steering fields every swimming step of a member sets before the family's swimming.
inline void SteerOn(pwl::Instance& self)
{
    self[target] = 1;
    self[go_speed] = 5;
    self[return_speed] = 40;
}

// Whether an instance a value names is a fish on the line.
inline bool Hooked(const pwl::Value& fish)
{
    return instance_exists(fish) && Read(fish, state) == fs_hooked;
}

} // namespace game::species::cusper
