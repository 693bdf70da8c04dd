// The Keeper: the game's controller and the fisher cat in the boat. Its record at creation, the frame timing every
// moving object scales by, the boat-side upkeep (layering, the rod at its anchor, home at the shore, HUD hiding, the
// dive cooldown), the developer fast-forward and cheat, progress (unlocks by level, the opening messages, the furthest
// cast, whole money and the cash statistic, screenshots, the Torby's extinction), the music by depth and daylight, the
// developer key sequences of its end step, the hat modifier totals of its user event 0, and the cat's drawing.
#include <string>

#include "environment/Environment.h"
#include "progression/Progression.h"
#include "rod/Rod.h"

PWL_DECLARE_SCRIPT(UnlockUpgrade)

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
pwl::Sound kMusic{"mus_sea", 38}, kHalloweenMusic{"mus_halloween", 41};
constexpr int32_t kDeepAmbience = 15;
// The camera height below which the music fades.
constexpr double kSoundFloor = 1894;
pwl::Var sound_floor{"sound_floor"}, sound_width{"sound_width"}, gain{"gain"}, gain_deep{"gain_deep"},
    overcast_coefficient{"overcast_coefficient"}, day_coefficient{"day_coefficient"}, dollarsOld{"dollarsOld"},
    loaded{"loaded"}, at_least_one_torby_is_alive{"at_least_one_torby_is_alive"}, weight{"weight"}, quest_size{"size"},
    fish_id{"fish_id"}, unlocks{"unlocks"}, msg{"msg"}, text{"text"}, font{"font"}, ui_light{"ui_light"};
pwl::Function audio_sound_get_gain{"audio_sound_get_gain"}, screen_save{"screen_save"},
    window_get_width{"window_get_width"}, window_get_height{"window_get_height"}, file_find_first{"file_find_first"},
    file_find_next{"file_find_next"}, file_find_close{"file_find_close"}, draw_sprite_ext{"draw_sprite_ext"},
    draw_self{"draw_self"}, draw_set_colour{"draw_set_colour"};
pwl::Var view_current{"view_current"};
pwl::Extension steam_is_screenshot_requested{"steam_is_screenshot_requested"},
    steam_send_screenshot{"steam_send_screenshot"}, steam_set_achievement{"steam_set_achievement"};
pwl::Object SaveManager{"SaveManager", 265}, Message_Brinemoor{"Message_Brinemoor", 410},
    Message_HowToCast{"Message_HowToCast", 371}, Message_HowToBoat{"Message_HowToBoat", 379},
    Message_TorbyExtinct{"Message_TorbyExtinct", 405}, Message_Nightfall{"Message_Nightfall", 412},
    Message_MegaHookUnlocked{"Message_MegaHookUnlocked", 429}, Torby{"Torby", 59}, LureData{"LureData", 271},
    LightingSystem{"LightingSystem", 511}, Colors{"Colors", 275}, Message{"Message", 369};
pwl::Sprite kCatTurning{"spr_Keeper_Turn", 209, 1};
// The sonar's view, which the cat stays out of.
constexpr int32_t kSonarView = 3;
// The Torby's catalogue entry (size class, index) and the dead state of a fish.
constexpr int32_t kTorbySize = 2, kTorbyEntry = 10, kFishDead = 6;
// Screenshot files: the prefix, the running number, the suffix.
const std::string kScreenshotPrefix = "Brinemoor", kScreenshotSuffix = ".png";

// The number after the highest screenshot already in the save area (0 when there is none), so that a new slot or a
// new run never writes over an earlier picture.
int32_t NextScreenshot()
{
    int32_t next = 0;
    const std::string mask = kScreenshotPrefix + "*" + kScreenshotSuffix;
    for (pwl::Value name = file_find_first(mask.c_str(), 0); name.text() && *name.text(); name = file_find_next())
    {
        const std::string file = name.text();
        const size_t slash = file.find_last_of('/');
        const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
        if (base.size() <= kScreenshotPrefix.size() + kScreenshotSuffix.size()) continue;
        const std::string digits =
            base.substr(kScreenshotPrefix.size(), base.size() - kScreenshotPrefix.size() - kScreenshotSuffix.size());
        if (base.compare(0, kScreenshotPrefix.size(), kScreenshotPrefix) != 0 ||
            digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        next = std::max(next, std::stoi(digits) + 1);
    }
    file_find_close();
    return next;
}

// The unlock schedule, a row each in the order it runs: from which level (at or above; the Bulbguard above it, the
// day lock below it), what it unlocks (an upgrade index, or the quest allowance it raises to).
struct Unlock
{
    enum Kind
    {
        Upgrade,
        QuestMax,
        LockDay,
        Nightfall,
        Swim,
        DeepSonar,
        MegaHook,
        Bulbguard
    } kind;
    int32_t level, upgrade = 0;
    bool realism = false;
};
const Unlock kUnlocks[] = {
    {Unlock::Upgrade, 0, 1},   {Unlock::Upgrade, 4, 0},   {Unlock::Upgrade, 6, 8, true},
    {Unlock::Upgrade, 7, 2},   {Unlock::Upgrade, 9, 7},   {Unlock::Upgrade, 10, 15},
    {Unlock::Upgrade, 11, 5},  {Unlock::Upgrade, 11, 4},  {Unlock::Upgrade, 13, 3},
    {Unlock::QuestMax, 15, 2}, {Unlock::LockDay, 16},     {Unlock::Nightfall, 16},
    {Unlock::Upgrade, 17, 13}, {Unlock::Upgrade, 19, 11}, {Unlock::Upgrade, 21, 14},
    {Unlock::Upgrade, 22, 6},  {Unlock::Upgrade, 24, 10}, {Unlock::Upgrade, 25, 16},
    {Unlock::Swim, 0},         {Unlock::Upgrade, 26, 12}, {Unlock::Upgrade, 28, 9},
    {Unlock::QuestMax, 30, 3}, {Unlock::DeepSonar, 35},   {Unlock::MegaHook, 40},
    {Unlock::Bulbguard, 50},
};

// Developer access. Play never holds these together: the switch-on sequence is typed with F9 held (J U N I P Y),
// the switch-off sequence is four function keys, the cheat is three function keys with Insert and Delete held, fired
// by Home.
constexpr int32_t kDebugHold = 120 /* F9 */;
constexpr int32_t kDebugOnKeys[] = {'J', 'U', 'N', 'I', 'P', 'Y'};
constexpr int32_t kDebugOffKeys[] = {116 /* F5 */, 117 /* F6 */, 118 /* F7 */, 119 /* F8 */};
constexpr int32_t kCheatCombination[] = {112 /* F1 */, 113 /* F2 */, 114 /* F3 */, 45 /* Insert */, 46 /* Delete */};
constexpr int32_t kCheatFire = 36 /* Home */;
constexpr int32_t kDebugOnSound = 11, kDebugOffSound = 10;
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

// The night flag of this step, then the music's and the ambience's levels from the last step's depth fade (from the
// third frame on, and not while one track fades into the other).
PWL_EVENT(Keeper, Step, Begin)
{
    using namespace game::controller;
    set_night();
    if (self[frame_counter] > 1 && !self[changing_volume])
    {
        pwl::Value sky = 1;
        if (instance_exists(LightingSystem.index())) sky = Read(LightingSystem.index(), overcast_coefficient);
        const pwl::Value o = power(clamp((sky - 0.5) * 2, 0, 1), 3);
        audio_sound_gain(self[background_music], self[gain] * o * power(self[background_music_volume], 2), 0);
        audio_sound_gain(kDeepAmbience, (1 - self[gain_deep]) * 0.5, 0);
    }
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
    // The developer cheat: armed while its combination is held without the fire key, used once per run by the fire key.
    if (self[cheat_armed] && !self[cheat_fired] && keyboard_check(kCheatFire))
    {
        self[cheat_fired] = true;
        if (self[level] < 1)
        {
            self[experience] += 700000;
            self[dollars] += 5000000;
        }
    }
    bool combination = true;
    for (int32_t key : kCheatCombination)
        combination = combination && static_cast<bool>(keyboard_check(key));
    if (!combination)
        self[cheat_armed] = false;
    else if (!keyboard_check(kCheatFire))
        self[cheat_armed] = true;
    // Frame timing.
    const pwl::Value dt = pwl::builtin(delta_time);
    self[delta] = dt;
    self[delta_fixed] = clamp(dt / 16000, 1, 50);
    self[time_scalar] = self[delta_fixed] * 0.00003;
    // The furthest cast, whatever the lure is doing.
    if (instance_exists(Lure.index()))
    {
        const pwl::Value cast = (Read(Lure.index(), x) - self[x] - 207) / 250;
        if (cast > self[furthest_cast]) self[furthest_cast] = cast;
    }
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
    // Whole money.
    self[dollars] = floor(self[dollars]);
    self[dollarsLifetime] = floor(self[dollarsLifetime]);
    // The opening messages, once the slot is loaded and no menu is open: the title, and the next step a new player's
    // casting hint.
    if (!self[startMessageShown] && instance_exists(SaveManager.index()) && Read(SaveManager.index(), loaded) &&
        !instance_exists(Handler.index()))
    {
        if (instance_exists(Message_Brinemoor.index()))
        {
            if (self[level] == 0) instance_create(0, 0, Message_HowToCast.index());
            self[startMessageShown] = true;
        }
        else
            instance_create(0, 0, Message_Brinemoor.index());
    }
    if (self[x] > 1000 && self[boatMessageShown] == 0)
    {
        self[boatMessageShown] = 1;
        instance_create(0, 0, Message_HowToBoat.index());
    }
    // The music's depth fade, and the Halloween track swapped in or out by a one-second fade.
    self[sound_floor] = kSoundFloor;
    self[sound_width] = 5000 - self[sound_floor] - 1500;
    const pwl::Value cameraY = instance_exists(Camera.index()) ? Read(Camera.index(), y) : pwl::Value(0);
    self[gain] = 1 - clamp((cameraY - self[sound_floor]) / self[sound_width], 0, 1);
    self[gain_deep] = self[gain];
    const bool halloween = static_cast<bool>(is_it_halloween());
    if (!halloween && instance_exists(LightingSystem.index()))
        self[gain] = self[gain] * Read(LightingSystem.index(), day_coefficient);
    self[gain] = power(self[gain], 2);
    self[gain_deep] = power(self[gain_deep], 2);
    if (halloween != static_cast<bool>(self[halloween_music_is_playing]))
    {
        if (!self[changing_volume])
        {
            audio_sound_gain(self[background_music], 0, 1000);
            self[changing_volume] = true;
        }
        if (audio_sound_get_gain(self[background_music]) <= 0)
        {
            audio_stop_sound(self[background_music]);
            const pwl::Sound& next = halloween ? kHalloweenMusic : kMusic;
            if (!audio_is_playing(next.index()))
            {
                self[background_music] = audio_play_sound(next.index(), 0, true);
                self[halloween_music_is_playing] = halloween;
                self[changing_volume] = false;
            }
        }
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
    // The money statistic: every rise of the money held since the last step but a rise from nothing.
    if (!pwl::Value(self[dollarsOld]).undefined() && self[dollarsOld] != 0 && self[dollars] > self[dollarsOld])
        steam_inc_stat("cash", self[dollars] - self[dollarsOld]);
    self[dollarsOld] = self[dollars];
    // A screenshot the store asked for, numbered on after the highest one already in the save area.
    if (steam_is_screenshot_requested())
    {
        const int32_t n = std::max(static_cast<int32_t>(pwl::Value(self[n_screenshots]).real()), NextScreenshot());
        self[n_screenshots] = n + 1;
        const std::string name = kScreenshotPrefix + std::to_string(n) + kScreenshotSuffix;
        screen_save(name.c_str());
        steam_send_screenshot(name.c_str(), window_get_width(), window_get_height());
    }
    // The Torby's extinction: noticed once (achievement and message), then kept. A sea where no Torby is to be seen
    // at all (none placed yet, or all of them culled out of sight) has lost none: dead ones lie parked as instances.
    if (self[torby_are_extinct])
    {
        if (instance_exists(CatalogData.index())) CatalogData[weight][kTorbySize][kTorbyEntry] = -10;
        for (pwl::Instance& quest : pwl::with(CatchQuestNewNew))
            if (quest[quest_size] == kTorbySize && quest[fish_id] == kTorbyEntry) instance_destroy();
    }
    else
    {
        self[at_least_one_torby_is_alive] = false;
        bool seen = false;
        for (pwl::Instance& torby : pwl::with(Torby))
        {
            seen = true;
            if (torby[state] != kFishDead) other[at_least_one_torby_is_alive] = true;
        }
        if (seen && !self[at_least_one_torby_is_alive])
        {
            steam_set_achievement("extinction");
            instance_create(0, 0, Message_TorbyExtinct.index());
            self[torby_are_extinct] = true;
        }
    }
    // The unlock schedule by level, in its order (the messages of one step queue in it).
    const bool upgrades = static_cast<bool>(instance_exists(UpgradeData.index()));
    for (const Unlock& row : kUnlocks)
    {
        if (row.kind == Unlock::LockDay)
        {
            if (self[level] < row.level && instance_exists(game::environment::AmbianceController.index()))
                game::environment::AmbianceController[game::environment::lockDay] = true;
            continue;
        }
        const pwl::Value from = row.kind == Unlock::Swim ? pwl::Value(swim_unlock_level) : pwl::Value(row.level);
        if (self[level] < from) continue;
        switch (row.kind)
        {
        case Unlock::Upgrade:
            if (upgrades && (!row.realism || self[RealismMode]) && !UpgradeData[unlocks][row.upgrade])
                UnlockUpgrade(row.upgrade);
            break;
        case Unlock::QuestMax:
            if (self[quest_max] < row.upgrade) self[quest_max] = row.upgrade;
            break;
        case Unlock::Nightfall:
            if (!self[nightfallUnlocked])
            {
                instance_create(0, 0, Message_Nightfall.index());
                self[nightfallUnlocked] = true;
            }
            break;
        case Unlock::Swim:
            if (!self[catswim_unlocked]) self[catswim_unlocked] = true;
            break;
        case Unlock::DeepSonar:
            if (instance_exists(ToolData.index()) && ToolData[unlocked][2] < 0)
            {
                Write(icon_Tools.index(), image_blend, make_colour_rgb(255, 128, 128));
                ToolData[unlocked][2] = 0;
                instance_create(0, 0, Message_DeepSonar.index());
            }
            break;
        case Unlock::MegaHook:
            if (instance_exists(LureData.index()) && LureData[unlocked][4] < 0)
            {
                instance_create(0, 0, Message_MegaHookUnlocked.index());
                LureData[unlocked][4] = 1;
            }
            break;
        case Unlock::Bulbguard:
            // Above the level only: the row's level is the last one that does not unlock.
            if (self[level] > row.level && self[frame_counter] > 10 && upgrades && !UpgradeData[unlocks][18])
            {
                UpgradeData[unlocks][18] = 1;
                self[msg] = instance_create(0, 0, Message.index());
                pwl::at(self[msg], text) = "New rod upgrades unlocked.";
                pwl::at(self[msg], font) = 2;
            }
            break;
        case Unlock::LockDay:
            break;
        }
    }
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
}

// The end of every step: the frame counter, the selling's allowance of Orwell-rank increases, the game's clock, and
// the key sequences that switch developer mode on (six keys with the hold key down) and off (four keys at any pace).
PWL_EVENT(Keeper, Step, End)
{
    using namespace game::controller;
    ++self[frame_counter];
    if (self[orwell_sell_limit] < 3) self[orwell_sell_limit] = 3;
    self[datetime] = date_current_datetime();
    const bool on = static_cast<bool>(debug);
    const auto& keys = on ? kDebugOffKeys : kDebugOnKeys;
    const int32_t count = on ? int32_t(std::size(kDebugOffKeys)) : int32_t(std::size(kDebugOnKeys));
    const int32_t k = static_cast<int32_t>(pwl::Value(self[debug_state]).real());
    if (k >= 0 && k < count)
    {
        if (keyboard_check(keys[k])) self[debug_state] += 1;
    }
    else if (k == count)
    {
        audio_play_sound(on ? kDebugOffSound : kDebugOnSound, 0, false);
        debug = !on;
        self[debug_state] = 0;
        UserEvent(EOH, 3);
    }
    if (!on && !keyboard_check(kDebugHold)) self[debug_state] = 0;
}

// The cat in the boat: the part that turns with the rod under the cat itself, the ears hidden under a hat; never in
// the sonar's view. The drawing colour is left at the palette's light colour in every view.
PWL_EVENT(Keeper, Draw, 0)
{
    using namespace game::controller;
    self[image_index] = self[hide_ears] ? 1 : 0;
    if (pwl::builtin(view_current) != kSonarView)
    {
        const pwl::Value turn = instance_exists(Rod.index()) ? Read(Rod.index(), angle) : pwl::Value(0);
        draw_sprite_ext(kCatTurning.index(), 0, self[x], self[y], self[image_xscale], self[image_yscale], turn,
                        0xFFFFFF, 1);
        draw_self();
    }
    if (instance_exists(Colors.index())) draw_set_colour(Read(Colors.index(), ui_light));
}

// The time the room started, for the messages that must not show right after it.
PWL_EVENT(Keeper, Other, RoomStart)
{
    using namespace game::controller;
    self[start_time] = pwl::builtin(current_time);
}

// The right button anywhere belongs to the fish under it.
PWL_EVENT(Keeper, Mouse, GlobalRightPressed) {}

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
