// The Lure's own variables, shared by its Create, its step and its drawing.
#pragma once

#include "rod/Rod.h"

PWL_DECLARE_SCRIPT(is_bird_hooked)
PWL_DECLARE_SCRIPT(lure_fix_bombat)
PWL_DECLARE_SCRIPT(lure_fowl)
PWL_DECLARE_SCRIPT(dig_up_worm)

namespace game::lure
{

using namespace game::rod;

inline pwl::Var LURE_GRAVITY{"LURE_GRAVITY"}, TETHER_SLACK{"TETHER_SLACK"}, SINK_SPEED{"SINK_SPEED"},
    RISE_SPEED{"RISE_SPEED"}, MAX_FLICK{"MAX_FLICK"}, max_flick{"max_flick"}, ROD_LENGTH{"ROD_LENGTH"},
    ROD_ANGLE{"ROD_ANGLE"}, tether_tension_mod{"tether_tension_mod"}, recover_tension{"recover_tension"},
    reel_button_activated{"reel_button_activated"}, forced_reel{"forced_reel"},
    forced_reel_enabled{"forced_reel_enabled"}, modified_reel_speed{"modified_reel_speed"}, reel_sound{"reel_sound"},
    reel_pitch{"reel_pitch"}, playedSplash{"playedSplash"}, showReleasedTooSoon{"showReleasedTooSoon"},
    sharkPulls{"sharkPulls"}, x_previous{"x_previous"}, y_previous{"y_previous"}, delta_x{"delta_x"},
    delta_y{"delta_y"}, near_the_water{"near_the_water"}, deep{"deep"}, rise_speed{"rise_speed"},
    sinker_vel{"sinker_vel"}, locked{"locked"}, lock_distance{"lock_distance"}, saved_hspeed{"saved_hspeed"},
    saved_vspeed{"saved_vspeed"}, x_previous2{"x_previous2"}, y_previous2{"y_previous2"}, dist{"dist"}, dir{"dir"},
    rocket_thrust{"rocket_thrust"}, glitter_x{"glitter_x"}, glitter_y{"glitter_y"}, natural_depth{"natural_depth"},
    baitTarget{"baitTarget"}, canBite{"canBite"}, lunge_scale{"lunge_scale"}, fowled{"fowled"},
    ctrl_pressed{"ctrl_pressed"}, bounces{"bounces"}, playedThudSound{"playedThudSound"}, xprevious{"xprevious"},
    yprevious{"yprevious"}, image_speed{"image_speed"}, max_tether_tension{"max_tether_tension"},
    justFlicked{"justFlicked"};

inline pwl::Var questFail{"questFail"}, catalog_index{"catalog_index"}, fish_id{"fish_id"}, failed{"failed"};

// A lost or hurt catch of a class that fails quests (questFail, above the small size) fails every quest of the
// object that asks for its size class and catalogue index.
inline void FailQuestsFor(const pwl::Object& quests, const pwl::Value& f)
{
    if (!(Read(f, size) > 1 && Read(f, questFail))) return;
    const pwl::Value fishSize = Read(f, size), index = Read(f, catalog_index);
    for (pwl::Instance& q : pwl::with(quests))
        if (q[size] == fishSize && q[fish_id] == index) q[failed] = true;
}

// Sounds of the line: the reel loop, the splash of a landing and the line paying out in flight.
inline constexpr int32_t kReelSound = 2, kSplashSound = 12, kLineSound = 14;

} // namespace game::lure
