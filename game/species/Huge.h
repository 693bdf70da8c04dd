// The huge fish: the class's fields and the handles that the Shark and the Maw share with it (the lure's shark
// state, the messages they pop up, the markers they steer to).
#pragma once

#include "environment/Environment.h"
#include "rod/Rod.h"
#include "species/RunOne.h"

PWL_DECLARE_SCRIPT(fish_huge_touch_lure)

namespace game::species::huge
{

using namespace game::species::runone;

inline pwl::Object SharkPath{"SharkPath", 468}, SharkDrop{"SharkDrop", 600}, Bulbfish{"Bulbfish", 38},
    BigHook{"BigHook", 311}, CaptainsHat{"CaptainsHat", 483}, LureData{"LureData", 271},
    Message_LiveBait{"Message_LiveBait", 397}, Message_SmallBait{"Message_SmallBait", 408},
    Message_NeedBigHook{"Message_NeedBigHook", 406}, Message_HugeHookUnlocked{"Message_HugeHookUnlocked", 428};

inline pwl::Var nothungry_x{"nothungry_x"}, nothungry_y{"nothungry_y"}, hasGivenExperience{"hasGivenExperience"},
    stamina_recharge{"stamina_recharge"}, stamina_recharge_uses{"stamina_recharge_uses"}, setDrop{"setDrop"},
    NOT_HUNGRY_TIMER_DEFAULT{"NOT_HUNGRY_TIMER_DEFAULT"}, tx{"tx"}, ty{"ty"}, followBoat{"followBoat"},
    isEquipped{"isEquipped"}, ORIGIN_X{"ORIGIN_X"}, dropx{"dropx"}, dropy{"dropy"},
    direction_to_end{"direction_to_end"}, sharkPulls{"sharkPulls"}, rod_id{"rod_id"}, unlocked{"unlocked"},
    target_attempts{"target_attempts"}, gain{"gain"}, goTowardsBoat{"goTowardsBoat"}, diveOutOfWater{"diveOutOfWater"},
    doveOut{"doveOut"}, dark_timer{"dark_timer"}, onBoat{"onBoat"}, room_height{"room_height"};

inline pwl::Function audio_play_sound{"audio_play_sound"}, audio_sound_gain{"audio_sound_gain"};
inline pwl::Extension steam_set_achievement{"steam_set_achievement"};

// The lure's state while a shark carries it, and while it hangs in the water.
inline constexpr int32_t kLureOnRod = game::rod::lure_on_rod, kLureInWater = game::rod::lure_in_water,
                         kLureCarried = game::rod::lure_shark;
// Sounds: the splash at the shark's drop, the Maw's bite.
inline constexpr int32_t kDropSound = 19, kMawBiteSound = 25;
// The LureData entry of the Huge Hook.
inline constexpr int32_t kHugeHookEntry = 3;

} // namespace game::species::huge
