// The Fish object and the scripts of its states: the fields of the fish record they share, the fields of the Lure,
// the Rod and the Keeper they read, and small readers of the Lure's place and of the frame-time factor.
#pragma once

#include "fish/Fish.h"

namespace game::fish::record
{

using namespace game::fish;

inline pwl::Object Rod{"Rod", 299}, Puff{"Puff", 85}, Boom_Puff{"Boom_Puff", 219}, Bombat{"Bombat", 88},
    Elder_Orwellian{"Elder_Orwellian", 667};

// Fields of the fish record.
inline pwl::Var xprevious{"xprevious"}, yprevious{"yprevious"}, path_position{"path_position"},
    path_speed{"path_speed"}, image_speed{"image_speed"}, hasPath{"hasPath"}, PATH{"PATH"},
    PATH_MIN_SPEED{"PATH_MIN_SPEED"}, PATH_THRUSTS{"PATH_THRUSTS"}, PATH_THRUST_PHASE{"PATH_THRUST_PHASE"},
    PATH_THRUST_SPEED{"PATH_THRUST_SPEED"}, path_speed_norm{"path_speed_norm"}, full_reset{"full_reset"},
    maxSpeed{"maxSpeed"}, clumsiness_coefficient{"clumsiness_coefficient"}, LUNGE_SPEED{"LUNGE_SPEED"},
    LUNGE_RANGE_START{"LUNGE_RANGE_START"}, LUNGE_RANGE_STOP{"LUNGE_RANGE_STOP"}, base_lunge_mod{"base_lunge_mod"},
    base_lunge_offset{"base_lunge_offset"}, lunge_mod{"lunge_mod"}, lungeCooldown{"lungeCooldown"}, bumped{"bumped"},
    distance{"distance"}, dir{"dir"}, special_case{"special_case"}, nullify_bite{"nullify_bite"},
    thrall_override{"thrall_override"}, thrall_override_angle{"thrall_override_angle"},
    NOTHUNGRY_TIMER{"NOTHUNGRY_TIMER"}, unbitable{"unbitable"}, stayOutAtNight{"stayOutAtNight"},
    foreground{"foreground"}, stunned{"stunned"}, stuck_frames{"stuck_frames"},
    start_point_distance_deadzone{"start_point_distance_deadzone"}, frame_offset{"frame_offset"}, on_sonar{"on_sonar"},
    light{"light"}, catalog_index{"catalog_index"}, easily_repelled{"easily_repelled"};
// The Lure's, the Rod's and the Keeper's fields the fish read.
inline pwl::Var hookedFishSize{"hookedFishSize"}, fish_on_hook{"fish"}, canBite{"canBite"}, stolenBy{"stolenBy"},
    baitTarget{"baitTarget"}, near_the_water{"near_the_water"}, in_the_water{"in_the_water"}, hasEgg{"hasEgg"},
    hasEquipment{"hasEquipment"}, lunge_scale{"lunge_scale"}, wasJustReeling{"wasJustReeling"}, fowled{"fowled"},
    fowl_angle{"fowl_angle"}, tether_x{"tether_x"}, tether_y{"tether_y"}, upgrades{"upgrades"},
    DELTA_INSTANT{"DELTA_INSTANT"}, time_scalar{"time_scalar"}, delta_fixed{"delta_fixed"}, night{"night"},
    level{"level"}, RealismMode{"RealismMode"}, performance_mode{"performance_mode"};

inline const InPlaceMath<2, lengthdir_x_direct> lengthdir_x{"lengthdir_x"};
inline const InPlaceMath<2, lengthdir_y_direct> lengthdir_y{"lengthdir_y"};
inline pwl::Function collision_point{"collision_point"}, collision_line{"collision_line"}, path_start{"path_start"},
    irandom{"irandom"}, random_range{"random_range"}, angle_difference{"angle_difference"};

// The frame-time factor of the fish code: the Keeper's DELTA_INSTANT x time_scalar.
inline pwl::Value FrameFactor()
{
    return Keeper[DELTA_INSTANT] * Keeper[time_scalar];
}

// The Lure's position and angle (built-ins, read from its first instance); `exists` false when there is no Lure.
struct LurePlace
{
    pwl::Value x, y, angle;
    bool exists = false;
};
inline LurePlace ReadLure()
{
    if (const pwl::Known known = pwl::known(Lure); known.count >= 0)
    {
        if (!known.count) return {};
        const pwl::Instance& lure = known.instance;
        return {lure[game::fish::x], lure[game::fish::y], lure[image_angle], true};
    }
    for (pwl::Instance& lure : pwl::with(Lure))
        return {lure[game::fish::x], lure[game::fish::y], lure[image_angle], true};
    return {};
}
// The hook point: 16 pixels from the Lure's origin in the direction of its image_angle - 90.
inline pwl::Value HookX(const LurePlace& lure)
{
    return lure.x + lengthdir_x(16, lure.angle - 90);
}
inline pwl::Value HookY(const LurePlace& lure)
{
    return lure.y + lengthdir_y(16, lure.angle - 90);
}

// Home again: the fish's own path, when it has one, starts anew from where it is, and the fish is on it in the pose of
// a new fish.
inline void BackOnThePath(pwl::Instance& self)
{
    if (self[hasPath]) path_start(self[PATH], self[PATH_MIN_SPEED], game::kPathContinue, false);
    self[state] = fs_onpath;
    self[image_yscale] = -1;
    self[image_angle] = 180;
}

// A biter's meal of the hooked fish (of object `hookedObject`): a Skrimp, a worm, or with a huge hook out a catch one
// class below the biter, dies and the biter takes its place on the hook. Whether it did.
bool EatHooked(pwl::Instance& self, const pwl::Value& hooked, const pwl::Value& hookedObject);

} // namespace game::fish::record
