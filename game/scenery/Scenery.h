// The sea's scenery and props: the parallax decor and its kinds, the breakable rocks and the cracked cave rock, the
// glowing and swaying plants, the rock beds, the props the lure can hook (stones, bomb rocks, eggs) and the soda can,
// the cave clock, the buoys and the landmarks. The objects, fields and helpers the files share.
#pragma once

#include "environment/Environment.h"
#include "rod/Rod.h"

namespace game::scenery
{
using namespace game::rod;

inline pwl::Object SceneItem{"SceneItem", 597}, CaveFG{"CaveFG", 158}, CoralFG{"CoralFG", 252}, Rock{"Rock", 571},
    RockFG{"RockFG", 589}, CoralAlien{"CoralAlien", 250}, CaveRock{"CaveRock", 572},
    CaveRockNoCollider{"CaveRockNoCollider", 573}, CaveRockBigNoCollider{"CaveRockBigNoCollider", 159},
    MagmaVent{"MagmaVent", 366}, MagmaLight{"MagmaLight", 535}, Meteor{"Meteor", 467}, Coral{"Coral", 173},
    CoralDark{"CoralDark", 251}, Coral2{"Coral2", 248}, RockSpike{"RockSpike", 590}, CoralFG3{"CoralFG3", 253},
    CoralFG4{"CoralFG4", 263}, CoralFG5{"CoralFG5", 268}, Weed{"Weed", 603}, Dangler{"Dangler", 290},
    DanglerFG{"DanglerFG", 291}, BreakableRock{"BreakableRock", 583}, BreakableRockA{"BreakableRockA", 584},
    BreakableRockB{"BreakableRockB", 585}, BreakableRockC{"BreakableRockC", 586},
    CaveRockBigCracked{"CaveRockBigCracked", 29}, GlowPlant{"GlowPlant", 321}, BulbPlantShort{"BulbPlantShort", 17},
    BulbPlantLong{"BulbPlantLong", 13}, ChainPlant{"ChainPlant", 160}, GlowplantLight{"GlowplantLight", 536},
    Light2{"Light2", 516}, BulbPlantLight{"BulbPlantLight", 537}, BulbPlantShortLight{"BulbPlantShortLight", 538},
    BulbPlantLongLight{"BulbPlantLongLight", 541}, ChainPlantBloom{"ChainPlantBloom", 539},
    ChainPlantSpecularLight{"ChainPlantSpecularLight", 540}, Rockbed{"Rockbed", 582}, Rockbed_back{"Rockbed_back", 588},
    Hookable{"Hookable", 334}, Mamo{"Mamo", 151}, GearMenu{"GearMenu", 333}, Soda{"Soda", 663},
    CaveClock{"CaveClock", 155}, CaveClockHour{"CaveClockHour", 631}, CaveClockMinute{"CaveClockMinute", 157},
    BuoyAbstract{"BuoyAbstract", 30}, Buoy{"Buoy", 28}, Light{"Light", 514}, Arcade{"Arcade", 658},
    ArcadeMaster{"ArcadeMaster", 3}, LaunchPlatform{"LaunchPlatform", 660}, MissileSilo{"MissileSilo", 469};

// A colour with each channel scaled by `light` (0 to 1).
pwl::Value Dimmed(const pwl::Value& colour, double light);
// The share of its colours a piece of decor at `depth` keeps: all of it behind the lighting pass, which darkens it
// itself; in front of the pass, all of it by day and less as the night falls.
double DecorLight(double depth);
// Draws the instance's own picture at the deep rock's light (dimmed by the daylight), in every view but the sonar's.
void DrawDeepRock(pwl::Instance& self);

inline pwl::Var para_scale{"para_scale"}, para_yscale{"para_yscale"}, home_x{"home_x"}, home_y{"home_y"},
    scene_depth{"scene_depth"}, image_speed{"image_speed"}, xprevious{"xprevious"}, yprevious{"yprevious"},
    ATTACH_DISTANCE{"ATTACH_DISTANCE"}, ATTACH_DISTANCE_VERT{"ATTACH_DISTANCE_VERT"}, ATTACH_ANGLE{"ATTACH_ANGLE"},
    settled{"settled"}, name{"name"}, td{"td"}, is_bomb{"is_bomb"}, stacks{"stacks"}, stack_override{"stack_override"},
    obj_mama{"obj_mama"}, obj_dragon{"obj_dragon"}, scared{"scared"}, hooked_to_lure{"hooked_to_lure"}, light{"light"},
    light2{"light2"}, light_offset{"light_offset"}, image_scale{"image_scale"}, jitter{"jitter"}, back{"back"},
    ps{"ps"}, em{"em"}, part{"part"}, cracked{"cracked"}, destroyed{"destroyed"}, save_id{"save_id"},
    sprite_width{"sprite_width"}, sprite_height{"sprite_height"}, hour_hand{"hour_hand"}, minute_hand{"minute_hand"},
    hour_angle{"hour_angle"}, minute_angle{"minute_angle"}, hour_hand_distance{"hour_hand_distance"},
    minute_hand_distance{"minute_hand_distance"}, net_length{"net_length"}, net_segments{"net_segments"}, net{"net"},
    net_v{"net_v"}, MAX_X{"MAX_X"}, date_start{"date_start"}, date_current{"date_current"}, days{"days"},
    current_time{"current_time"}, view_current{"view_current"}, room_height{"room_height"}, mouse_x{"mouse_x"},
    mouse_y{"mouse_y"};

inline pwl::Function draw_self{"draw_self"}, draw_sprite_ext{"draw_sprite_ext"}, draw_line{"draw_line"},
    draw_set_colour{"draw_set_colour"}, draw_set_alpha{"draw_set_alpha"}, irandom{"irandom"};

// The sea's surface: above it (smaller y) is air.
inline constexpr double kSurface = 1294;
// The fish state of a fish held on a prop, and of a dead one.
inline constexpr int32_t kHookedState = 3, kDeadState = 6;

// Whether a value names an instance (or an object with an instance) that exists now.
inline bool Exists(const pwl::Value& v)
{
    return !v.undefined() && v != pwl::noone && static_cast<bool>(instance_exists(v));
}

} // namespace game::scenery
