// The environment: the real-clock rules for night, storms and calendar dates, the waves, the lighting controller and
// its pass, the light objects and the particle controller. The objects, fields and scripts the files share.
#pragma once

#include "fish/Fish.h"

PWL_DECLARE_SCRIPT(is_it_night)
PWL_DECLARE_SCRIPT(set_night)
PWL_DECLARE_SCRIPT(set_night_safe)
PWL_DECLARE_SCRIPT(is_it_storming)
PWL_DECLARE_SCRIPT(how_storming_is_it)
PWL_DECLARE_SCRIPT(is_it_storming_old)
PWL_DECLARE_SCRIPT(is_it_halloween)
PWL_DECLARE_SCRIPT(ShakuIsHere)
PWL_DECLARE_SCRIPT(MagaTime)
PWL_DECLARE_SCRIPT(IsItMay)
PWL_DECLARE_SCRIPT(x_pos_to_y_off)
PWL_DECLARE_SCRIPT(color_from_depth)
PWL_DECLARE_SCRIPT(color_from_depth2)
PWL_DECLARE_SCRIPT(call_lightning)
PWL_DECLARE_SCRIPT(blood_burst_at_xy)

namespace game::environment
{
using game::fish::Read;
using game::fish::Write;

inline pwl::Object LightingSystem{"LightingSystem", 511}, ParticleSystems{"ParticleSystems", 512},
    AbstractLight{"AbstractLight", 513}, Light{"Light", 514}, AmbianceController{"AmbianceController", 644},
    Gear{"Gear", 477}, Nightfall{"Nightfall", 496}, Elder_Orwellian{"Elder_Orwellian", 667},
    BackgroundColor{"BackgroundColor", 1}, Sea{"Sea", 289}, Rod{"Rod", 299}, Torby{"Torby", 59},
    Lightbulb{"Lightbulb", 313};

// The light state and the clock fields the rules share.
inline pwl::Var night{"night"}, level{"level"}, minute{"minute"}, hour{"hour"}, lockDay{"lockDay"},
    nightfall{"nightfall"}, day_coefficient{"day_coefficient"}, overcast_coefficient{"overcast_coefficient"},
    lightning{"lightning"}, lightning_flash{"lightning_flash"}, lightning_color{"lightning_color"},
    add_blend{"add_blend"}, sub_blend{"sub_blend"}, image_scale{"image_scale"}, special_scale{"special_scale"},
    drawn_this_frame{"drawn_this_frame"}, image_speed{"image_speed"};

inline pwl::Function date_get_minute{"date_get_minute"}, date_get_hour{"date_get_hour"},
    make_colour_rgb{"make_colour_rgb"}, draw_self{"draw_self"}, instance_number{"instance_number"};

using pwl::Flag;

// The level from which the real clock brings night; below it the day is locked.
constexpr int32_t kNightLevel = 16;

} // namespace game::environment
