// The fishing core's shared handles: the Rod, the Lure and the Keeper they hang on, the line scripts and the frame
// factor every moving part scales by.
#pragma once

#include "fish/Fish.h"
#include "lure/Hook.h"

PWL_DECLARE_SCRIPT(cast_begin)
PWL_DECLARE_SCRIPT(cast_complete)
PWL_DECLARE_SCRIPT(line_snap)
PWL_DECLARE_SCRIPT(line_reset)
PWL_DECLARE_SCRIPT(is_worm_hooked)
PWL_DECLARE_SCRIPT(random_edge_fish)
PWL_DECLARE_SCRIPT(lure_fish_to_bait)

namespace game::rod
{

using namespace game::fish;

// The rod's swing states.
enum RodState : int32_t
{
    rod_rest = 0,
    rod_backswing = 1,
    rod_forward = 2,
    rod_line_out = 3,
};

// The lure's states.
enum LureState : int32_t
{
    lure_on_rod = 0,
    lure_flying = 1,
    lure_in_water = 2,
    lure_shark = 3,
};

inline pwl::Object Rod{"Rod", 299}, Boat{"Boat", 303}, Cliff{"Cliff", 288}, Buttons{"Buttons", 41},
    Handler{"Handler", 322}, Rocket{"Rocket", 306}, Bomb{"Bomb", 307}, BombRock{"BombRock", 623}, Egg{"Egg", 624},
    Dragon{"Dragon", 156}, Bombat{"Bombat", 88}, Worm{"Worm", 175}, Bird{"Bird", 262}, Gear{"Gear", 477},
    RodData{"RodData", 270}, UpgradeData{"UpgradeData", 277}, GearData{"GearData", 278},
    QuestEngine{"QuestEngine", 542}, Quest{"Quest", 544}, CatchQuestNewNew{"CatchQuestNewNew", 549},
    icon_NewQuest{"icon_NewQuest", 543}, FishActivationController{"FishActivationController", 423},
    BreathBar{"BreathBar", 352}, TerrainRock{"TerrainRock", 602}, CastShield{"CastShield", 42},
    PotEffect_Red{"PotEffect_Red", 474}, PotEffect_Blue{"PotEffect_Blue", 475}, ParticleSystems{"ParticleSystems", 512},
    Potion{"Potion", 472}, Message_AcceptQuest{"Message_AcceptQuest", 370},
    Message_SellBigfish{"Message_SellBigfish", 402}, Message_Linebreak{"Message_Linebreak", 382},
    Message_HowToBoat2{"Message_HowToBoat2", 380};

// The Keeper's frame timing and the fields the fishing core reads of it.
inline pwl::Var DELTA_INSTANT{"DELTA_INSTANT"}, time_scalar{"time_scalar"}, delta_fixed{"delta_fixed"}, level{"level"},
    atOrigin{"atOrigin"}, rod_anchor_x{"rod_anchor_x"}, rod_anchor_y{"rod_anchor_y"},
    rod_anchor_x_root{"rod_anchor_x_root"}, rod_anchor_y_root{"rod_anchor_y_root"}, gear_bait_size{"gear_bait_size"},
    gear_finicky{"gear_finicky"}, gear_sinker_mod{"gear_sinker_mod"}, RealismMode{"RealismMode"}, counter{"counter"},
    castsSinceLastLure{"castsSinceLastLure"}, boatMessageShown{"boatMessageShown"};

// The rod's variables.
inline pwl::Var angle{"angle"}, CAST_SPEED{"CAST_SPEED"}, rod_power{"rod_power"}, rod_power_flat{"rod_power_flat"},
    reel_speed{"reel_speed"}, sinker_distance{"sinker_distance"}, upgrades{"upgrades"}, attracts{"attracts"},
    repels{"repels"}, weights{"weights"}, feathers{"feathers"}, weeds{"weeds"}, sparks{"sparks"};

// The lure's variables.
inline pwl::Var fish_on_hook{"fish"}, hookedFishSize{"hookedFishSize"}, tether_x{"tether_x"}, tether_y{"tether_y"},
    tether_distance{"tether_distance"}, tether_direction{"tether_direction"}, tether_length{"tether_length"},
    tether_tension{"tether_tension"}, MAX_TENSION{"MAX_TENSION"}, touched_cliff{"touched_cliff"},
    touching_rock{"touching_rock"}, hasEquipment{"hasEquipment"}, hasRock{"hasRock"}, rock{"rock"}, hasEgg{"hasEgg"},
    wasJustReeling{"wasJustReeling"}, sinker_offset{"sinker_offset"}, lure_scale{"lure_scale"},
    in_the_water{"in_the_water"};

// Rod upgrade entries (indices of Rod.upgrades).
namespace upg
{
inline constexpr int32_t sink = 0, reel = 1, scouting = 2, crankbait = 3, bait_guard = 4, attract0 = 5, repel0 = 8,
                         glitter = 11, stealth = 12, gauge = 13, retract = 14, cast_shield = 15, detonator = 16,
                         rising = 17, bomb_stack = 18, cast_finesse = 19, sinker = 20, flick = 21, bulbguard = 22,
                         count = 23;
}

// The water line of the lure's tests, and the sea surface the camera and the world measure from.
inline constexpr double kLureWaterLine = 1244, kSplashLine = 1204, kDeepLine = 4500, kSeaLine = 1294;

inline pwl::Function audio_play_sound{"audio_play_sound"}, audio_stop_sound{"audio_stop_sound"},
    audio_is_playing{"audio_is_playing"}, lengthdir_x{"lengthdir_x"}, lengthdir_y{"lengthdir_y"},
    angle_difference{"angle_difference"}, collision_point{"collision_point"}, collision_circle{"collision_circle"};

// The built-ins whose names the C library also uses, for the helper functions outside handler bodies.
inline const pwl::Function &abs = pwl::Library::abs, &min = pwl::Library::min, &max = pwl::Library::max,
                           &clamp = pwl::Library::clamp, &power = pwl::Library::power, &random = pwl::Library::random,
                           &floor = pwl::Library::floor;

// The frame factor k: the Keeper's DELTA_INSTANT x time_scalar (0.5 at frames of 16 ms or less).
inline pwl::Value FrameFactor()
{
    return Keeper[DELTA_INSTANT] * Keeper[time_scalar];
}

// Entry i of the rod's upgrade effects.
inline pwl::Value Upgrade(int32_t i)
{
    return Rod[upgrades][i];
}

// Performs user event n on every instance of an object.
inline void UserEvent(const pwl::Object& object, int32_t n)
{
    pwl::with(object, [&] { event_user(n); });
}

} // namespace game::rod

namespace game::shop
{
// Whether the pointer lies on one of the equipped rod's upgrade icons at the foot of view 0 (shop/upgrades.cpp).
bool PointerOnUpgradeIcons();
} // namespace game::shop
