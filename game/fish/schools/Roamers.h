// The roaming fish that pick a fish to swim after on a timer and, on the line, pull towards a fellow: the targeting
// scripts they call and the fields they share.
#pragma once

#include "fish/behaviour/Behaviour.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(fish_init_target_time)
PWL_DECLARE_SCRIPT(fish_update_target_coords)
PWL_DECLARE_SCRIPT(fish_target_random_fish)
PWL_DECLARE_SCRIPT(fish_target_random_living_fish)
PWL_DECLARE_SCRIPT(fish_swarm_at_fish_with_percent)

namespace game::fish::roamers
{

using namespace game::fish::behaviour;
using game::species::limp_frames;
using game::species::sleepUnderChasm;
using game::species::thrall_ang_force;
using game::species::thrall_force;
using game::species::thrall_frames;
using game::species::thrall_friction;
using game::species::XP_VALUE;

inline pwl::Object Red_Skitter{"Red_Skitter", 15}, Spallow{"Spallow", 54}, Bagu{"Bagu", 58}, Tetra{"Tetra", 51},
    Curby{"Curby", 62}, Snoutfish{"Snoutfish", 60}, NodeSeraph{"NodeSeraph", 34}, Cowfish{"Cowfish", 33},
    Turgeon{"Turgeon", 35}, Clownfish{"Clownfish", 49}, FishYinYang{"FishYinYang", 317};

inline pwl::Var TARGET_TIMER{"TARGET_TIMER"}, target_timer{"target_timer"}, roll{"roll"},
    nearest_target{"nearest_target"}, thrall_target_fish{"thrall_target_fish"},
    has_reached_target{"has_reached_target"}, thin_protected_forever{"thin_protected_forever"},
    target_angle{"target_angle"}, TARGET_TIMER_LIMIT{"TARGET_TIMER_LIMIT"}, thrall_target_timer{"thrall_target_timer"};

// Where a fish stands aside while it looks for the nearest fellow of its object, far outside any room.
constexpr int64_t kAside = -100000000000;

// The nearest other active instance of the fish's own object to where the fish is: the fish itself when it is the
// only one.
inline pwl::Value NearestFellow(pwl::Instance& self)
{
    const pwl::Value px = self[x], py = self[y];
    self[x] = pwl::Value(kAside);
    self[y] = pwl::Value(kAside);
    const pwl::Value found = instance_nearest(px, py, self[object_index]);
    self[x] = px;
    self[y] = py;
    return found;
}

// The place of the active instance an id names; nothing when it is gone or deactivated.
inline bool PlaceOf(const pwl::Value& who, Place& at)
{
    if (who < 0) return false;
    const pwl::Instance it = Resolve(who);
    if (!it) return false;
    at = {it[x], it[y]};
    return true;
}

// The turn of a hooked fish towards target_angle: hard while its pulling heading (image_angle + 180) is more than 10
// degrees off it (the result: true), holding once within them.
inline bool AlignHeading(pwl::Instance& self)
{
    const bool turning = pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 10;
    self[thrall_ang_force] = turning ? 0.05 : 0.005;
    self[thrall_friction] = turning ? 0.8 : 0.1;
    return turning;
}

// The returning shortcut of the fish that steer themselves: straight back to their own swim unless the base asked
// for a full reset.
inline bool ReturnAtOnce(pwl::Instance& self)
{
    if (self[full_reset]) return false;
    self[state] = fs_onpath;
    return true;
}

} // namespace game::fish::roamers
