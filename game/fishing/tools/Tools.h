// The lure tools that ride on the line: the attachment base `PowerUp` and its children (rocket, bombs, cast shield,
// big hooks, lightbulb, trawler net), the explosion effect, and the handles and helpers their files share.
#pragma once

#include "rod/Rod.h"
#include "environment/Environment.h"

// Rocket's Create runs this first through action_inherited() and then sets its own values. Called
// afterwards, it would put both offsets and the angle back to 0. The placement made here still
// uses zero offsets, so a new rocket sits exactly on the lure until its first end step.
PWL_DECLARE_EVENT(PowerUp, Create, 0);
// With the lure at (100, 100), a line direction of 0 and the rocket's offsets 23 and 2, this gives
// (77, 98), since y grows downwards. Rocket's own step relies on it running first: Fly starts the
// burst from the fresh x and y, and overwrites the image_angle set here.
PWL_DECLARE_EVENT(PowerUp, Step, 2);
// Takes x, y, direction and speed, in that order.
PWL_DECLARE_SCRIPT(burn_burst_at_xy_with_vel)
PWL_DECLARE_SCRIPT(burn_clear)

namespace game::tools
{
using namespace game::rod;
using game::fish::Read;
using game::fish::ReadPlace;
using game::fish::Write;

// Comparing object_index with one of these matches that exact object, whereas instance_exists on
// an index also counts descendants.
inline pwl::Object PowerUp{"PowerUp", 576}, BombNoPal{"BombNoPal", 308}, Net{"Net", 309}, BigHook{"BigHook", 311},
    BigHook2{"BigHook2", 312}, Lightbulb{"Lightbulb", 313}, Explosion{"Explosion", 510}, Light{"Light", 514},
    Boat4{"Boat4", 638}, NetWeight{"NetWeight", 608}, NetCenter{"NetCenter", 609}, NetNode{"NetNode", 610},
    Ancient_Kingfish{"Ancient_Kingfish", 239}, Cave_Shark{"Cave_Shark", 111}, Abyssal{"Abyssal", 152},
    Wall{"Wall", 302}, Message_SmallBait{"Message_SmallBait", 408}, Message_NeedBigHook{"Message_NeedBigHook", 406},
    Message_NeedMegaHook{"Message_NeedMegaHook", 400};

// The base's placement and the tools' own fields.
inline pwl::Var ATTACH_DISTANCE{"ATTACH_DISTANCE"}, ATTACH_DISTANCE_VERT{"ATTACH_DISTANCE_VERT"},
    image_speed{"image_speed"}, explosion_radius{"explosion_radius"}, stacks{"stacks"},
    stack_override{"stack_override"}, stifle_scalar{"stifle_scalar"}, fish_bombed{"fish_bombed"},
    explosion{"explosion"}, START_DURATION{"START_DURATION"}, START_RADIUS{"START_RADIUS"}, duration{"duration"},
    radius{"radius"}, MAX_FUEL{"MAX_FUEL"}, fuel{"fuel"}, THRUST{"THRUST"}, burning{"burning"},
    target_distance{"target_distance"}, target_distance_is_set{"target_distance_is_set"}, time{"time"},
    delta_y{"delta_y"}, target_y_velocity{"target_y_velocity"}, swing{"swing"}, swing_vel{"swing_vel"}, casts{"casts"},
    in_water{"in_water"}, light{"light"}, spawn_time{"spawn_time"}, last_frame_time{"last_frame_time"},
    varnel_bonus{"varnel_bonus"}, bulbguard_bonus{"bulbguard_bonus"}, time_limit{"time_limit"}, spacing{"spacing"},
    top{"top"}, bot{"bot"}, center{"center"}, bot_y_pos{"bot_y_pos"}, net_distance{"net_distance"}, dir{"dir"},
    noFishInNet{"noFishInNet"}, next{"next"}, prev{"prev"}, anchored{"anchored"}, anchor_dis{"anchor_dis"},
    anchor_dir{"anchor_dir"}, dist{"dist"}, n_lines{"n_lines"}, i{"i"}, j{"j"}, dx{"dx"}, dy{"dy"}, dx2{"dx2"},
    dy2{"dy2"}, xprevious{"xprevious"}, yprevious{"yprevious"}, target_x{"target_x"}, target_y{"target_y"},
    go_top{"go_top"}, go_bot{"go_bot"}, weight_scale{"weight_scale"}, keeper_delta{"keeper_delta"},
    requireMega{"requireMega"}, NOTHUNGRY_TIMER{"NOTHUNGRY_TIMER"}, unbitable{"unbitable"}, baitTarget{"baitTarget"},
    lunge_mod{"lunge_mod"}, lunge_scale{"lunge_scale"}, set_angle{"set_angle"}, bombed_x{"bombed_x"},
    bombed_y{"bombed_y"}, bombed_settled{"bombed_settled"}, rod_id{"rod_id"}, LURE_GRAVITY{"LURE_GRAVITY"},
    rocket_thrust{"rocket_thrust"}, current_time{"current_time"}, view_current{"view_current"},
    room_height{"room_height"}, gear_bomb_radius_scalar{"gear_bomb_radius_scalar"}, gear_hook_casts{"gear_hook_casts"},
    gear_lightbulb_scalar{"gear_lightbulb_scalar"};

// The last two arguments of collision_line are precise and notme. The net check searches for the
// calling fish itself, so notme must stay false there: true would skip the caller and no fish
// would be netted.
inline pwl::Function instance_number{"instance_number"}, draw_sprite_ext{"draw_sprite_ext"}, draw_self{"draw_self"},
    draw_set_colour{"draw_set_colour"}, draw_set_alpha{"draw_set_alpha"}, draw_line{"draw_line"},
    draw_circle{"draw_circle"}, draw_circle_color{"draw_circle_color"}, collision_line{"collision_line"};
inline pwl::Extension steam_set_achievement{"steam_set_achievement"};

// Sounds: the rocket's burn (looping), a huge fish's bite, the blast.
inline constexpr int32_t kBurnSound = 3, kBiteSound = 6, kBlastSound = 8;
// The stack digits a bomb shows.
inline pwl::Sprite spr_stack_digits{"spr_stack_digits", 362, 10};
// Colours keep blue in the high byte, so 0xFF0000 would draw blue; white reads the same either
// way.
inline constexpr int32_t kWhite = 0xFFFFFF;

// Whether a value names an instance that exists.
inline bool Exists(const pwl::Value& v)
{
    // Fields such as Lure[rock] hold -1 for nothing, which instance_exists would take as the
    // keyword self; the first test stops there. A small positive number counts as an object index:
    // 309 asks whether a Net exists.
    return v > 0 && static_cast<bool>(game::fish::instance_exists(v));
}

using pwl::Flag;
} // namespace game::tools
