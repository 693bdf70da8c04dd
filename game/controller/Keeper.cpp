// The Keeper: the game's controller and the fisher cat in the boat. Its record at creation, the frame timing every
// moving object scales by, the boat-side upkeep (layering, the rod at its anchor, home at the shore, HUD hiding, the
// dive cooldown), the developer fast-forward, and the hat modifier totals of its user event 0.
#include "environment/Environment.h"
#include "rod/Rod.h"
#include "standin/Standin.h"

namespace game::controller
{
namespace
{
using namespace game::rod;

pwl::Var delta{"delta"}, clock_{"clock"}, start_time{"start_time"}, room_speed_low{"room_speed_low"},
    room_speed_high{"room_speed_high"}, room_speed_cached{"room_speed_cached"}, tab_was_held{"tab_was_held"},
    experience{"experience"}, fishCaught{"fishCaught"}, nFishToSell{"nFishToSell"}, bestRod{"bestRod"},
    bestBoat{"bestBoat"}, furthest_cast{"furthest_cast"}, quest_max{"quest_max"}, TRUE_MAX_QUESTS{"TRUE_MAX_QUESTS"},
    n_screenshots{"n_screenshots"}, legacy{"legacy"}, catswim_unlocked{"catswim_unlocked"},
    catswim_cooldown{"catswim_cooldown"}, nightfallUnlocked{"nightfallUnlocked"},
    startMessageShown{"startMessageShown"}, torby_are_extinct{"torby_are_extinct"}, o_boom{"o_boom"},
    fedpowr{"fedpowr"}, bad_ending{"bad_ending"}, gear{"gear"}, gear_id{"gear_id"}, ORIGIN_X{"ORIGIN_X"},
    ORIGIN_Y{"ORIGIN_Y"}, hspeed_base{"hspeed_base"}, hide_ui{"hide_ui"}, hide_ui_lock{"hide_ui_lock"},
    FocusBar{"FocusBar"}, performance_mode{"performance_mode"}, image_speed{"image_speed"},
    background_music{"background_music"}, background_music_volume{"background_music_volume"},
    halloween_music_is_playing{"halloween_music_is_playing"}, changing_volume{"changing_volume"}, obj_king{"obj_king"},
    obj_phase{"obj_phase"}, obj_greatcusper{"obj_greatcusper"}, obj_dragon{"obj_dragon"}, ghost{"ghost"},
    obj_index_turgeon{"obj_index_turgeon"}, debug_state{"debug_state"}, cheat_armed{"cheat_armed"},
    cheat_fired{"cheat_fired"}, follow_on{"follow_on"}, free_cam{"free_cam"}, hide_ears{"hide_ears"};
pwl::Global debug{"debug"}, verbose_errors{"verbose_errors"}, swim_unlock_level{"swim_unlock_level"},
    nighthide_jump{"nighthide_jump"};
pwl::Var delta_time{"delta_time"}, current_time{"current_time"};
pwl::Function display_set_gui_size{"display_set_gui_size"}, audio_sound_gain{"audio_sound_gain"},
    keyboard_check{"keyboard_check"}, keyboard_check_pressed{"keyboard_check_pressed"},
    make_colour_rgb{"make_colour_rgb"}, game_set_speed{"game_set_speed"}, game_get_speed{"game_get_speed"},
    instance_find{"instance_find"};
pwl::Object Ancient_Kingfish{"Ancient_Kingfish", 239}, Phase{"Phase", 176}, Great_Cusper{"Great_Cusper", 212},
    Ghost{"Ghost", 149}, Message_Halloween{"Message_Halloween", 393}, ToolData{"ToolData", 273},
    icon_Tools{"icon_Tools", 339}, Message_DeepSonar{"Message_DeepSonar", 413};
pwl::Var unlocked{"unlocked"};
// The level from which the deep sonar is offered in the tool shop.
constexpr int32_t kDeepSonarLevel = 35;

pwl::Sound kMusic{"mus_sea", 38}, kHalloweenMusic{"mus_halloween", 41};
constexpr int32_t kDeepAmbience = 15;
constexpr int32_t kShiftKey = 16, kFastForwardHold = 9 /* Tab */, kFastForwardPress = 123 /* F12 */;
constexpr int32_t kGameSpeedFps = 0;

// The id of the first instance of an object, or noone when the room holds none.
pwl::Value FirstId(const pwl::Object& object)
{
    return instance_find(object.index(), 0);
}

// The hat modifier totals, a row each: the Keeper's field, the worn hat's field it copies, and its value without a hat
// (a flag's is the script's false).
struct HatScalar
{
    pwl::Var keeper, hat;
    double neutral;
    bool flag = false;
};
HatScalar kHatScalars[] = {
    {pwl::Var{"hide_ears"}, pwl::Var{"hide_ears"}, 0, true},
    {pwl::Var{"gear_bait_size"}, pwl::Var{"bait_size"}, 1},
    {pwl::Var{"gear_lightbulb_scalar"}, pwl::Var{"lightbulb_scalar"}, 1},
    {pwl::Var{"gear_quest_max"}, pwl::Var{"quest_max"}, 0},
    {pwl::Var{"gear_quest_scalar"}, pwl::Var{"quest_scalar"}, 1},
    {pwl::Var{"gear_hook_casts"}, pwl::Var{"hook_casts"}, 0},
    {pwl::Var{"gear_bomb_radius_scalar"}, pwl::Var{"bomb_radius_scalar"}, 1},
    {pwl::Var{"gear_target_fish"}, pwl::Var{"target_fish"}, -1},
    {pwl::Var{"gear_target_value_scalar"}, pwl::Var{"target_value_scalar"}, 1},
    {pwl::Var{"gear_target_respawn_scalar"}, pwl::Var{"target_respawn_scalar"}, 1},
    {pwl::Var{"gear_target_lunge_scalar"}, pwl::Var{"target_lunge_scalar"}, 1},
    {pwl::Var{"gear_sinker_mod"}, pwl::Var{"sinker_mod"}, 0},
    {pwl::Var{"gear_boat_speed_mod"}, pwl::Var{"boat_speed_mod"}, 0},
    {pwl::Var{"gear_boat_size_mod"}, pwl::Var{"boat_size_mod"}, 0},
    {pwl::Var{"gear_seer"}, pwl::Var{"seer"}, 0, true},
    {pwl::Var{"gear_bane"}, pwl::Var{"bane"}, 0, true},
    {pwl::Var{"gear_lock_boat"}, pwl::Var{"lock_boat"}, 0, true},
    {pwl::Var{"gear_bone_enchant"}, pwl::Var{"bone_enchant"}, 0},
    {pwl::Var{"gear_boat_travel_mod"}, pwl::Var{"boat_travel_mod"}, 1},
    {pwl::Var{"gear_attract_scalar"}, pwl::Var{"attract_scalar"}, 1},
    {pwl::Var{"gear_repel_scalar"}, pwl::Var{"repel_scalar"}, 1},
    {pwl::Var{"gear_finicky"}, pwl::Var{"finicky"}, 0, true},
};
// The arrays, a row each: the Keeper's field, the hat's, the entries a hat gives and the entries the Keeper holds (the
// Trawler's lure factor is never a hat's); without a hat every entry held is 1.
struct HatArray
{
    pwl::Var keeper, hat;
    int32_t copied, held;
};
HatArray kHatArrays[] = {
    {pwl::Var{"gear_value_scalar"}, pwl::Var{"value_scalar"}, 4, 4},
    {pwl::Var{"gear_respawn_scalar"}, pwl::Var{"respawn_scalar"}, 4, 4},
    {pwl::Var{"gear_lunge_scalar"}, pwl::Var{"lunge_scalar"}, 4, 4},
    {pwl::Var{"gear_upgrade_scalar"}, pwl::Var{"upgrade_scalar"}, 19, 19},
    {pwl::Var{"gear_lure_scalar"}, pwl::Var{"lure_scalar"}, 5, 6},
};
} // namespace
} // namespace game::controller

PWL_EVENT(Keeper, Create, 0)
{
    using namespace game::controller;
    square_distance_benchmark();
    act_like_singleton();
    self[datetime] = date_current_datetime();
    self[catswim_unlocked] = false;
    debug = false;
    self[debug_state] = 0;
    verbose_errors = false;
    swim_unlock_level = 25;
    nighthide_jump = true;
    self[fedpowr] = false;
    self[performance_mode] = false;
    self[orwell_rank] = 0;
    self[orwell_sell_limit] = 3;
    self[o_boom] = false;
    self[bad_ending] = false;
    self[obj_king] = FirstId(Ancient_Kingfish);
    self[obj_phase] = FirstId(Phase);
    self[obj_greatcusper] = FirstId(Great_Cusper);
    self[obj_dragon] = FirstId(Dragon);
    self[obj_index_turgeon] = 35;
    self[ghost] = FirstId(Ghost);
    self[frame_counter] = 0;
    self[cheat_armed] = false;
    self[cheat_fired] = false;
    self[legacy] = 0;
    self[FocusBar] = 100;
    self[time_scalar] = 0.00006;
    self[DELTA_INSTANT] = 1 / self[time_scalar];
    self[delta_fixed] = 1;
    self[delta] = 1;
    self[time_scalar] = 0.00003;
    self[hspeed_base] = 0;
    self[nightfallUnlocked] = false;
    display_set_gui_size(800, 480);
    self[hide_ui_lock] = false;
    self[hide_ui] = false;
    self[TRUE_MAX_QUESTS] = 5;
    self[quest_max] = 1;
    self[n_screenshots] = 0;
    self[ORIGIN_X] = self[x];
    self[ORIGIN_Y] = self[y];
    self[dollars] = 0;
    self[dollarsLifetime] = 0;
    self[level] = 0;
    for (int32_t i = 0; i < 9; ++i)
        self[counter][i] = 0;
    self[RealismMode] = false;
    self[castsSinceLastLure] = 0;
    self[bestRod] = 0;
    self[bestBoat] = 0;
    self[fishCaught] = 0;
    self[nFishToSell] = 0;
    self[experience] = 0;
    self[startMessageShown] = false;
    self[boatMessageShown] = 0;
    self[gear] = -1;
    self[gear_id] = -1;
    event_user(0);
    // The rod's offset from the cat; a room without a rod leaves it at 0.
    const bool rod = static_cast<bool>(instance_exists(Rod.index()));
    self[rod_anchor_x] = rod ? Read(Rod.index(), x) - self[x] : pwl::Value(0);
    self[rod_anchor_y] = rod ? Read(Rod.index(), y) - self[y] : pwl::Value(0);
    self[rod_anchor_x_root] = self[rod_anchor_x];
    self[rod_anchor_y_root] = self[rod_anchor_y];
    self[torby_are_extinct] = false;
    self[image_speed] = 0;
    self[atOrigin] = true;
    self[clock_] = 0;
    self[display_size] = 4;
    self[start_time] = pwl::builtin(current_time);
    self[furthest_cast] = 0;
    self[catswim_cooldown] = 0;
    self[sold_shaku] = false;
    self[changing_volume] = false;
    const bool halloween = static_cast<bool>(is_it_halloween());
    self[background_music] = audio_play_sound(halloween ? kHalloweenMusic.index() : kMusic.index(), 0, true, 0);
    self[halloween_music_is_playing] = halloween;
    audio_sound_gain(self[background_music], 0, 0);
    self[background_music_volume] = 0.8;
    audio_play_sound(kDeepAmbience, 0, true);
    if (is_it_halloween()) instance_create(0, 0, Message_Halloween.index());
    self[room_speed_low] = 60;
    self[room_speed_high] = 1000;
    game_set_speed(self[room_speed_low], kGameSpeedFps);
    self[room_speed_cached] = self[room_speed_low];
    self[tab_was_held] = false;
    set_night_safe();
}

// The night flag of this step, before anything asks for it.
PWL_EVENT(Keeper, Step, Begin)
{
    set_night();
}

PWL_EVENT(Keeper, Step, Normal)
{
    using namespace game::controller;
    // Layering behind the boat's hull, the potion between the two.
    if (instance_exists(Boat.index()))
    {
        const pwl::Value boatDepth = Read(Boat.index(), depth);
        self[depth] = boatDepth + 0.002;
        if (instance_exists(Potion.index())) Write(Potion.index(), depth, boatDepth + 0.001);
    }
    // Frame timing.
    const pwl::Value dt = pwl::builtin(delta_time);
    self[delta] = dt;
    self[delta_fixed] = clamp(dt / 16000, 1, 50);
    self[time_scalar] = self[delta_fixed] * 0.00003;
    // The cat in the boat disappears while it swims.
    self[visible] = !instance_exists(CatSwim.index());
    ++self[clock_];
    // Developer fast-forward: the chord toggles the target frame rate between 60 and 1000 when its first key is let go.
    if (keyboard_check(kFastForwardHold) && debug)
    {
        if (keyboard_check(kFastForwardPress) && !self[tab_was_held])
        {
            self[room_speed_cached] = game_get_speed(kGameSpeedFps);
            self[tab_was_held] = true;
        }
    }
    else if (self[tab_was_held])
    {
        game_set_speed(self[room_speed_cached] <= self[room_speed_low] ? self[room_speed_high] : self[room_speed_low],
                       kGameSpeedFps);
        self[tab_was_held] = false;
    }
    // The rod at its anchor, moving with the boat; home at the shore.
    for (pwl::Instance& rod : pwl::with(Rod))
    {
        rod[x] = other[x] + other[rod_anchor_x];
        rod[y] = other[y] + other[rod_anchor_y];
        rod[hspeed] = other[hspeed];
        rod[vspeed] = other[vspeed];
    }
    self[atOrigin] = self[x] <= self[ORIGIN_X];
    // HUD hiding.
    if (keyboard_check_pressed(kShiftKey)) self[hide_ui_lock] = self[hide_ui_lock] ? 0 : 1;
    bool hide = static_cast<bool>(self[hide_ui_lock]) || instance_exists(CatSwim.index());
    if (instance_exists(FishActivationController.index()) && Read(FishActivationController.index(), follow_on))
        hide = true;
    if (instance_exists(Camera.index()) && Read(Camera.index(), free_cam)) hide = true;
    if (Lure[hookedFishSize] > 0 && Read(Lure[fish_on_hook], display_size) > 3 && Lure[state] == lure_in_water)
        hide = true;
    if (Lure[state] == lure_shark) hide = true;
    if (self[level] < 4) hide = false;
    self[hide_ui] = hide;
    // The pause before the cat may dive again.
    if (self[catswim_cooldown] > 0) self[catswim_cooldown] -= 1 * Keeper[delta_fixed];
    // The deep sonar comes on sale once, tinting the tools icon and saying so.
    if (self[level] >= kDeepSonarLevel && instance_exists(ToolData.index()) && ToolData[unlocked][2] < 0)
    {
        Write(icon_Tools.index(), image_blend, make_colour_rgb(255, 128, 128));
        ToolData[unlocked][2] = 0;
        instance_create(0, 0, Message_DeepSonar.index());
    }
    // Below level 16 the clock makes no night.
    if (self[level] < 16) game::environment::AmbianceController[game::environment::lockDay] = true;
}

// The end of every step: the frame counter, the selling's allowance of Orwell-rank increases and the game's clock.
// (The developer-mode key sequences are not built.)
PWL_EVENT(Keeper, Step, End)
{
    using namespace game::controller;
    ++self[frame_counter];
    if (self[orwell_sell_limit] < 3) self[orwell_sell_limit] = 3;
    self[datetime] = date_current_datetime();
}

// The hat modifier totals: the worn hat's modifier set copied into the gear_ fields, or their neutral values.
PWL_EVENT(Keeper, User, 0)
{
    using namespace game::controller;
    const pwl::Value hat = self[gear];
    const bool worn = hat >= 0;
    for (const HatScalar& row : kHatScalars)
    {
        if (worn)
            self[row.keeper] = Read(hat, row.hat);
        else
            self[row.keeper] = row.flag ? pwl::Value::Bool(false) : pwl::Value(row.neutral);
    }
    for (const HatArray& row : kHatArrays)
        for (int32_t i = 0; i < (worn ? row.copied : row.held); ++i)
            self[row.keeper][i] = worn ? pwl::Value(pwl::at(hat, row.hat)[i]) : pwl::Value(1);
}
