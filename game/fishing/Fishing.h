// The boat and the catch it carries: the handles the Boat family, the sell hut, the deposit scripts and the Lure's
// landing share.
#pragma once

#include "lure/Lure.h"
#include "environment/Environment.h"
#include "text/Text.h"

// Names the boat's two deposit scripts and gives the fishing code one shared set of handles for
// objects, instance variables and engine calls. Fields are reached by indexing an instance with a
// handle, as in `self[canSell]`, so the handles hold no boat state themselves. The depth script
// subtracts `lengthdir_y` from `deposit_depth`: 100 behind the origin at a tilt of 30 degrees,
// that term is -50, so the floor lies 50 deeper.
PWL_DECLARE_SCRIPT(boat_deposit_depth_at_x)
PWL_DECLARE_SCRIPT(fish_stick_catswim)

namespace game::fishing
{

using namespace game::lure;

// Being `inline`, each handle is one object shared by the files that include this header.
inline pwl::Object BoatBackground{"BoatBackground", 607}, SellHut{"SellHut", 654}, Icons{"Icons", 318},
    Message{"Message", 369}, MessageTwoSize{"MessageTwoSize", 438}, Message_BoatIsFull{"Message_BoatIsFull", 373},
    Fish_{"Fish", 7};

// The boat's record.
inline pwl::Var fish_count{"fish_count"}, fish_value{"fish_value"}, fish_uniques{"fish_uniques"},
    fish_limit{"fish_limit"}, base_limit{"base_limit"}, move_speed{"move_speed"}, base_speed{"base_speed"},
    move_bonus{"move_bonus"}, MAX_X{"MAX_X"}, boat_index{"boat_index"}, x_offset{"x_offset"}, y_offset{"y_offset"},
    home_y{"home_y"}, boat_bg{"boat_bg"}, deposit_start{"deposit_start"}, deposit_stop{"deposit_stop"},
    deposit_depth{"deposit_depth"}, boost_radar{"boost_radar"}, trawler_value{"trawler_value"},
    shownFullMessage{"shownFullMessage"}, moveLocked{"moveLocked"}, move_locked2{"move_locked2"},
    move_left{"move_left"}, move_right{"move_right"}, wasJustMoving{"wasJustMoving"},
    image_angle_vel{"image_angle_vel"}, fish_on_hook_value{"fish_on_hook_value"}, total_value{"total_value"},
    variety_bonus{"variety_bonus"}, variety_bonus_percent{"variety_bonus_percent"}, fullboat_bonus{"fullboat_bonus"},
    m{"m"}, canSell{"canSell"};

// The Keeper's side of the boat.
inline pwl::Var ORIGIN_X{"ORIGIN_X"}, hspeed_base{"hspeed_base"}, x_cap{"x_cap"},
    gear_boat_size_mod{"gear_boat_size_mod"}, gear_boat_speed_mod{"gear_boat_speed_mod"},
    gear_boat_travel_mod{"gear_boat_travel_mod"}, gear_lock_boat{"gear_lock_boat"},
    hasGivenExperience{"hasGivenExperience"}, text{"text"}, text2{"text2"}, DISPLAY_DURATION{"DISPLAY_DURATION"},
    stuck{"stuck"}, onBoat{"onBoat"}, stick_target{"stick_target"}, stick_dist{"stick_dist"},
    stick_angle{"stick_angle"}, stick_x_offset{"stick_x_offset"}, stick_y_offset{"stick_y_offset"};

// A value of the whole room rather than of one instance; its counterpart `room_height` is read
// through `pwl::builtin`.
inline pwl::Var room_width{"room_width"};
// Takes no arguments: it draws the current instance with its own sprite, scale, angle, blend and
// alpha, so set those first.
inline pwl::Function draw_self{"draw_self"};

} // namespace game::fishing
