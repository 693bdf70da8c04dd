// The swimming cat and its companions: the objects and fields the cat's events, its scripts and the fish that chase
// its catch share, and the scripts they call across files.
#pragma once

#include "fish/FishObject.h"
#include "environment/Environment.h"
#include "fishing/Fishing.h"
#include "lure/Hook.h"
#include "catch/Catch.h"
#include "fish/behaviour/Behaviour.h"

PWL_DECLARE_SCRIPT(catswim_pickup)
PWL_DECLARE_SCRIPT(catswim_pickup_gear)
PWL_DECLARE_SCRIPT(catswim_release)
PWL_DECLARE_SCRIPT(is_catswim_holding_species)
PWL_DECLARE_SCRIPT(check_lunge_catswim)
PWL_DECLARE_SCRIPT(fish_default_follow)
PWL_DECLARE_SCRIPT(fish_bite_catswim)
PWL_DECLARE_SCRIPT(fish_touched_catswim)
PWL_DECLARE_SCRIPT(fish_from_global_x)
PWL_DECLARE_SCRIPT(fish_from_global_y)
PWL_DECLARE_SCRIPT(fish_register_follow)
PWL_DECLARE_SCRIPT(orwellian_ascend)

namespace game::player
{

using namespace game::fish::record;

inline pwl::Object CatSwimCollider{"CatSwimCollider", 81}, CatSwimCamTracker{"CatSwimCamTracker", 650},
    CatCollidable{"CatCollidable", 651}, CatAnchor{"CatAnchor", 68}, DiveCat{"DiveCat", 293},
    CatTracker{"CatTracker", 154}, Message_GrabFish{"Message_GrabFish", 386},
    Message_DontLetGo{"Message_DontLetGo", 378}, Message_SwimBoat{"Message_SwimBoat", 427},
    Message_SwimTired{"Message_SwimTired", 434}, BreathBar{"BreathBar", 352}, Boat{"Boat", 303}, Bomb{"Bomb", 307},
    Light{"Light", 514}, Credits{"Credits", 656}, CreditsShort{"CreditsShort", 657}, Handler{"Handler", 322},
    FishSmall{"FishSmall", 8}, FishMedium{"FishMedium", 19}, FishNotSmall{"FishNotSmall", 310}, Gear{"Gear", 477},
    Pellow{"Pellow", 106}, Dragon{"Dragon", 156}, Orwellian{"Orwellian", 218},
    Hollow_Orwellian{"Hollow_Orwellian", 668}, Bulbfish{"Bulbfish", 38}, Chompy{"Chompy", 109}, Crayfin{"Crayfin", 91},
    Skrimp{"Skrimp", 79}, Worm{"Worm", 175}, Bo{"Bo", 122}, Queenfish{"Queenfish", 23}, Kingfish{"Kingfish", 11},
    Mizifin{"Mizifin", 108}, Wall{"Wall", 302};

inline pwl::Sprite CatSwimSideSprite{"CatSwimSideSprite", 468}, CatSwimDownSprite{"CatSwimDownSprite", 469},
    CatSwimUpSprite{"CatSwimUpSprite", 470}, CatSwimSideMask{"CatSwimSideMask", 471},
    CatSwimDownMask{"CatSwimDownMask", 472}, CatSwimUpMask{"CatSwimUpMask", 474};

// The cat's record.
inline pwl::Var swim_x{"swim_x"}, swim_y{"swim_y"}, swim_speed{"swim_speed"}, MAX_SWIM_SPEED{"MAX_SWIM_SPEED"},
    drift_x{"drift_x"}, drift_y{"drift_y"}, shove_x{"shove_x"}, shove_y{"shove_y"},
    direction_pointing{"direction_pointing"}, in_water{"in_water"}, is_swimming{"is_swimming"},
    drain_breath{"drain_breath"}, home_x{"home_x"}, home_y{"home_y"}, off_map{"off_map"}, off_x{"off_x"},
    off_y{"off_y"}, base_depth{"base_depth"}, destroy_soon{"destroy_soon"}, breathbar_timer{"breathbar_timer"},
    tar_x{"tar_x"}, tar_y{"tar_y"}, touch_x_unit{"touch_x_unit"}, touch_y_unit{"touch_y_unit"},
    ctrl_cooldown{"ctrl_cooldown"}, collision_cooldown{"collision_cooldown"}, grab_cooldown{"grab_cooldown"},
    holding_big{"holding_big"}, holding_gear{"holding_gear"}, holding_saved_depth{"holding_saved_depth"},
    anchor{"anchor"}, snapped{"snapped"}, saved_speed{"saved_speed"}, hold_flip{"hold_flip"}, can_grab{"can_grab"},
    touching{"touching"}, touch_x{"touch_x"}, touch_y{"touch_y"}, grab_radius{"grab_radius"},
    touching_boat{"touching_boat"}, grabp{"grabp"}, sent_message{"sent_message"}, closing{"closing"},
    held_control{"held_control"}, ctrl_timer{"ctrl_timer"}, has_lure{"has_lure"}, canFlick{"canFlick"},
    collider{"collider"}, tracker{"tracker"}, attempts{"attempts"};
// Fields of what the cat holds and of the anchor.
inline pwl::Var stick_target{"stick_target"}, stick_dist{"stick_dist"}, stick_angle{"stick_angle"},
    stick_x_offset{"stick_x_offset"}, stick_y_offset{"stick_y_offset"}, onBoat{"onBoat"}, stuck{"stuck"},
    cached_state{"cached_state"}, inFocus{"inFocus"}, hasGivenExperience{"hasGivenExperience"}, bombed_x{"bombed_x"},
    bombed_y{"bombed_y"}, bombed_settled{"bombed_settled"}, bombed_angle{"bombed_angle"}, lamp_x{"lamp_x"},
    lamp_y{"lamp_y"}, slide_x{"slide_x"}, slide_y{"slide_y"}, being_held{"being_held"}, safe_x{"safe_x"},
    safe_y{"safe_y"}, nearest_big{"nearest_big"}, nightlight{"nightlight"}, nothungry_x{"nothungry_x"},
    nothungry_y{"nothungry_y"}, jaw_fish{"jaw_fish"}, worry_timer{"worry_timer"}, fish_of{"fish"}, gear_of{"gear"},
    dx{"dx"}, dy{"dy"}, size_scalar{"size_scalar"}, shove_scalar{"shove_scalar"}, fishspeed_x{"fishspeed_x"},
    fishspeed_y{"fishspeed_y"};
// Fields of the Keeper, the boat, the lure, the rod, the breath bar and the camera.
inline pwl::Var room_width{"room_width"}, room_height{"room_height"}, hide_ui_lock{"hide_ui_lock"},
    catswim_cooldown{"catswim_cooldown"}, catswim_unlocked{"catswim_unlocked"}, bad_ending{"bad_ending"},
    nFishToSell{"nFishToSell"}, gear_bane{"gear_bane"}, obj_phase{"obj_phase"}, obj_index_turgeon{"obj_index_turgeon"},
    MAX_X{"MAX_X"}, fish_value{"fish_value"}, fish_count{"fish_count"}, fish_limit{"fish_limit"},
    deposit_start{"deposit_start"}, deposit_stop{"deposit_stop"}, breath{"breath"}, MAX_BREATH{"MAX_BREATH"},
    hold_position{"hold_position"};

inline pwl::Function collision_circle{"collision_circle"}, instance_nearest{"instance_nearest"}, draw_self{"draw_self"},
    draw_set_colour{"draw_set_colour"}, draw_circle{"draw_circle"};
// The built-ins whose names the C library also uses, for the helpers outside handler bodies.
inline const pwl::Function &abs = pwl::Library::abs, &sign = pwl::Library::sign, &min = pwl::Library::min,
                           &max = pwl::Library::max, &clamp = pwl::Library::clamp, &power = pwl::Library::power;
inline pwl::Extension steam_set_achievement{"steam_set_achievement"};

// The sea level and the offset of the cat's water line above the waves.
inline constexpr double kSeaLevel = 1294, kWaterLineOffset = 60;

// The instance an id names, or none when it is below 0 or gone.
inline pwl::Instance Live(const pwl::Value& target)
{
    if (target.undefined() || target < 0) return {};
    for (pwl::Instance& it : pwl::with(target))
        return it;
    return {};
}

// The first instance of an object, or none.
inline pwl::Instance First(const pwl::Object& object)
{
    if (const pwl::Known known = pwl::known(object); known.count >= 0) return known.instance;
    for (pwl::Instance& it : pwl::with(object))
        return it;
    return {};
}

// Whether an instance is of an object or of one of its descendants.
inline bool IsA(const pwl::Instance& it, const pwl::Object& object)
{
    const pwl::Value o = it[object_index];
    return o == object.index() || static_cast<bool>(object_is_ancestor(o, object.index()));
}

} // namespace game::player
