// The Rod: the swing that the mouse, the space bar or the pad's right trigger drives, the cast that launches the lure
// hanging at its tip, the rod model keys and the statistics of the equipped model and its upgrades.
#include "rod/Rod.h"

#include <iterator>

namespace game::rod
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name calculate_lunge_mod_as_needed_name{"calculate_lunge_mod_as_needed"}, all_fish_name{"all_fish"};
pwl::Var BACKSWING_MAXANGLE{"BACKSWING_MAXANGLE"}, BACKSWING_SPEED{"BACKSWING_SPEED"}, swing_locked{"swing_locked"},
    swing_frozen{"swing_frozen"}, rod_id{"rod_id"}, rodDataLoaded{"rodDataLoaded"}, n_upgrades{"n_upgrades"},
    allowUpgrades{"allowUpgrades"}, playedSwish{"playedSwish"}, touching{"touching"}, rid{"rid"},
    image_speed{"image_speed"}, hidden{"hidden"}, hungry{"hungry"}, follow_on{"follow_on"}, free_cam{"free_cam"},
    unlocked{"unlocked"}, nItems{"nItems"}, cast_speed{"cast_speed"}, upg_table{"upg"}, upg_object{"object"},
    no_upgrades{"no_upgrades"}, attract{"attract"}, repel{"repel"}, scouts{"scouts"}, cranks{"cranks"},
    worm_attracts{"worm_attracts"}, bird_attracts{"bird_attracts"};
pwl::Global all_fish{"all_fish"}, calculate_lunge_mod_as_needed{"calculate_lunge_mod_as_needed"};
pwl::Function gamepad_is_supported{"gamepad_is_supported"}, gamepad_is_connected{"gamepad_is_connected"},
    gamepad_button_check_pressed{"gamepad_button_check_pressed"},
    gamepad_button_check_released{"gamepad_button_check_released"}, ds_list_size{"ds_list_size"},
    ds_list_find_value{"ds_list_find_value"}, ds_exists{"ds_exists"}, variable_global_exists{"variable_global_exists"};
pwl::Extension steam_set_achievement{"steam_set_achievement"};
pwl::Var mouse_x{"mouse_x"}, mouse_y{"mouse_y"};

constexpr int32_t kPadRightTrigger = 32776;
constexpr int32_t kSwishSound = 1;
constexpr int32_t kDsList = 2;

// Whether the swimming cat is in the water (the rod ignores press and release then).
bool CatSwims()
{
    return static_cast<bool>(instance_exists(CatSwim.index()));
}

// The rod model keys: tries rod_id + step, rod_id + 2 step, ... while inside the table; the first unlocked model is
// equipped and the statistics recomputed.
void SwitchRod(pwl::Instance& self, int32_t step)
{
    if (instance_exists(Handler.index()) || self[state] != rod_rest || Lure[state] != lure_on_rod) return;
    self[rid] = self[rod_id] + step;
    while (self[rid] >= 0 && self[rid] < RodData[nItems])
    {
        if (RodData[unlocked][self[rid]])
        {
            self[rod_id] = self[rid];
            event_user(0);
            return;
        }
        self[rid] += step;
    }
}

// The fish of every species get hungry when a cast is released.
void MakeEveryFishHungry()
{
    for (pwl::Instance& f : pwl::with(Fish))
        f[hungry] = true;
}

// Whether the follow-a-fish view or the free camera has the mouse (the rod ignores the mouse button then).
bool MouseLookOn()
{
    return (instance_exists(FishActivationController.index()) && FishActivationController[follow_on]) ||
           (instance_exists(Camera.index()) && Camera[free_cam]);
}

// What an upgrade kind does, by its row of the upgrade table: `entry` of the rod's upgrades is raised by `add`, or set
// true when `add` is 0, and `also` raised by `alsoAdd`; the kind is counted in `count`; Attract and Repel put the
// slot's species next into `species`, whose entries `count` counts.
struct UpgradeKind
{
    int32_t entry = -1;
    double add = 0;
    const pwl::Var* count = nullptr;
    int32_t also = -1;
    double alsoAdd = 0;
    const pwl::Var* species = nullptr;
};
const UpgradeKind kUpgradeKinds[] = {
    /* Scouting */ {.entry = upg::scouting, .count = &scouts},
    /* Diving Lure */ {.entry = upg::sink, .add = 1, .count = &weights, .also = upg::reel, .alsoAdd = -0.2},
    /* Rising Lure */ {.entry = upg::rising, .add = 3, .count = &feathers},
    /* Improved Crank */ {.entry = upg::reel, .add = 1.4, .count = &cranks},
    /* Attract */ {.count = &attracts, .species = &attract},
    /* Repel */ {.count = &repels, .species = &repel},
    /* Crankbait */ {.entry = upg::crankbait},
    /* Bait Guard */ {.entry = upg::bait_guard},
    /* Gauge */ {.entry = upg::gauge, .add = 3},
    /* Glitterbait */ {.entry = upg::glitter, .add = 1, .count = &sparks},
    /* Stealthbait */ {.entry = upg::stealth, .add = 1, .count = &weeds},
    /* Retract */ {.entry = upg::retract},
    /* Cast Shield */ {.entry = upg::cast_shield},
    /* Detonator */ {.entry = upg::detonator},
    /* Bomb Stack */ {.entry = upg::bomb_stack},
    /* Cast Finesse */ {.entry = upg::cast_finesse},
    /* Sinker */ {.entry = upg::sinker},
    /* Flick */ {.entry = upg::flick},
    /* Bulbguard */ {.entry = upg::bulbguard},
};
static_assert(std::size(kUpgradeKinds) == 19);

// Applies the upgrade in a slot of the rod model.
void ApplyUpgrade(pwl::Instance& self, const UpgradeKind& kind, const pwl::Value& model, int32_t slot)
{
    if (kind.species) self[*kind.species][self[*kind.count]] = UpgradeData[upg_object][model][slot];
    if (kind.entry >= 0)
    {
        if (kind.add == 0)
            self[upgrades][kind.entry] = true;
        else
            self[upgrades][kind.entry] += kind.add;
    }
    if (kind.also >= 0) self[upgrades][kind.also] += kind.alsoAdd;
    if (kind.count) ++self[*kind.count];
}

// Whether the three entries of a species list hold one species.
bool AllSame(const pwl::Var& list, pwl::Instance& self)
{
    return self[list][0] == self[list][1] && self[list][0] == self[list][2];
}
} // namespace
} // namespace game::rod

PWL_EVENT(Rod, Create, 0)
{
    using namespace game::rod;
    act_like_singleton();
    self[BACKSWING_MAXANGLE] = 160;
    self[BACKSWING_SPEED] = 10;
    self[image_speed] = 0;
    self[swing_locked] = false;
    self[swing_frozen] = false;
    self[state] = rod_rest;
    self[angle] = 0;
    self[rod_id] = 0;
    self[rodDataLoaded] = false;
    self[n_upgrades] = 0;
    self[allowUpgrades] = true;
}

PWL_EVENT(Rod, KeyPress, Space)
{
    game::rod::event_user(5);
}

PWL_EVENT(Rod, KeyRelease, Space)
{
    game::rod::event_user(6);
}

PWL_EVENT(Rod, KeyPress, Z)
{
    game::rod::SwitchRod(self, -1);
}

PWL_EVENT(Rod, KeyPress, X)
{
    game::rod::SwitchRod(self, +1);
}

PWL_EVENT(Rod, Mouse, GlobalLeftPressed)
{
    using namespace game::rod;
    if (!MouseLookOn()) event_user(5);
}

PWL_EVENT(Rod, Mouse, GlobalLeftReleased)
{
    using namespace game::rod;
    if (!MouseLookOn()) event_user(6);
}

PWL_EVENT(Rod, Step, Normal)
{
    using namespace game::rod;
    self[depth] = Read(Keeper.index(), depth) + 0.1;
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        keeper[rod_anchor_x] = keeper[rod_anchor_x_root];
        keeper[rod_anchor_y] = keeper[rod_anchor_y_root] + (CatSwims() ? 16 : 0);
    }
    if (gamepad_is_supported() && gamepad_is_connected(0))
    {
        if (gamepad_button_check_pressed(0, kPadRightTrigger)) event_user(5);
        if (gamepad_button_check_released(0, kPadRightTrigger)) event_user(6);
    }
    if (!self[rodDataLoaded])
    {
        event_user(0);
        self[rodDataLoaded] = true;
    }
    const pwl::Value k = FrameFactor();
    const pwl::Value s = self[state];
    if (s == rod_backswing)
    {
        if (self[angle] < self[BACKSWING_MAXANGLE])
            self[angle] += self[BACKSWING_SPEED] * k;
        else
        {
            self[angle] = self[BACKSWING_MAXANGLE];
            self[state] = rod_forward;
            self[playedSwish] = false;
        }
    }
    else if (s == rod_forward)
    {
        if (self[angle] <= 0)
        {
            self[angle] = 0;
            self[state] = Lure[state] != lure_on_rod ? rod_line_out : rod_rest;
        }
        else
            self[angle] -= self[CAST_SPEED] * k;
        if (self[angle] < 100 && !self[playedSwish])
        {
            self[playedSwish] = true;
            audio_play_sound(kSwishSound, 0, false);
        }
    }
    else if (s == rod_rest && self[angle] > 0)
    {
        // A swing cut short (the lure landed on the deck or the shore while the rod swung back) swings on to rest:
        // left where it was, the rod would point back down through the hull.
        self[angle] = max(0, self[angle] - self[CAST_SPEED] * k);
    }
    self[image_angle] = self[angle];
}

// The statistics of the equipped model and its upgrades, rebuilt from scratch.
PWL_EVENT(Rod, User, 0)
{
    using namespace game::rod;
    const pwl::Value model = self[rod_id];
    self[CAST_SPEED] = RodData[cast_speed][model];
    self[rod_power] = RodData[rod_power][model];
    self[rod_power_flat] = RodData[rod_power_flat][model];
    self[reel_speed] = RodData[reel_speed][model];
    self[sinker_distance] = RodData[sinker_distance][model];
    self[image_index] = model;

    for (int32_t i : {upg::sink, upg::rising, upg::reel})
        self[upgrades][i] = 0;
    self[upgrades][upg::scouting] = false;
    for (int32_t i = upg::attract0; i <= upg::repel0 + 2; ++i)
        self[upgrades][i] = 0;
    self[upgrades][upg::crankbait] = false;
    self[upgrades][upg::bait_guard] = false;
    for (int32_t i : {upg::gauge, upg::glitter, upg::stealth})
        self[upgrades][i] = 0;
    for (int32_t i : {upg::retract, upg::cast_shield, upg::detonator, upg::bomb_stack, upg::cast_finesse, upg::sinker,
                      upg::flick, upg::bulbguard})
        self[upgrades][i] = false;
    for (int32_t i = 0; i < 3; ++i)
    {
        self[attract][i] = 0;
        self[repel][i] = 0;
    }
    for (const pwl::Var* count :
         {&scouts, &weights, &feathers, &cranks, &attracts, &repels, &weeds, &sparks, &n_upgrades})
        self[*count] = 0;
    self[allowUpgrades] = true;

    for (pwl::Instance& hat : pwl::with(Gear))
        if (hat[state] == 2 && hat[no_upgrades]) other[allowUpgrades] = false;

    if (self[allowUpgrades])
        for (int32_t slot = 0; slot < 8; ++slot)
        {
            const pwl::Value u = UpgradeData[upg_table][model][slot];
            if (u >= 0) ++self[n_upgrades];
            // Kinds are matched as numbers; any other value (-1 empty, -2 no slot) does nothing.
            for (int32_t kind = 0; kind < int32_t(std::size(kUpgradeKinds)); ++kind)
                if (u == kind)
                {
                    ApplyUpgrade(self, kUpgradeKinds[kind], model, slot);
                    break;
                }
        }

    for (int32_t i = 0; i < 3; ++i)
    {
        self[upgrades][upg::attract0 + i] = self[attract][i];
        self[upgrades][upg::repel0 + i] = self[repel][i];
    }

    if (self[feathers] >= 2) steam_set_achievement("patience");
    if (self[weights] >= 5) steam_set_achievement("impatience");
    if (self[feathers] > 0 && self[weights] > 0) steam_set_achievement("finetune");
    if (self[cranks] >= 5) steam_set_achievement("bruteforce");
    if (self[attracts] >= 3 && AllSame(attract, self)) steam_set_achievement("attraction");
    if (self[repels] >= 3 && AllSame(repel, self)) steam_set_achievement("repulsion");

    self[worm_attracts] = 0;
    self[bird_attracts] = 0;
    for (int32_t i = upg::attract0; i < upg::attract0 + 3; ++i)
    {
        if (self[upgrades][i] == Worm.index()) ++self[worm_attracts];
        if (self[upgrades][i] == Bird.index()) ++self[bird_attracts];
    }

    // The lunge ranges follow the new upgrades: of every active fish when ranges are computed as fish come back,
    // else of every fish in the list, deactivated ones included.
    if (variable_global_exists(calculate_lunge_mod_as_needed_name) && calculate_lunge_mod_as_needed)
    {
        for (pwl::Instance& f : pwl::with(Fish))
            update_fish_lunge_range(f[id]);
    }
    else if (variable_global_exists(all_fish_name) && ds_exists(all_fish, kDsList))
    {
        const pwl::Value fishList = all_fish;
        const pwl::Value n = ds_list_size(fishList);
        for (int32_t i = 0; i < n; ++i)
            update_fish_lunge_range(ds_list_find_value(fishList, i));
    }

    Lure[touched_cliff] = false;
}

// Press: the backswing starts at rest unless the press belongs to a visible button under the mouse.
PWL_EVENT(Rod, User, 5)
{
    using namespace game::rod;
    if (self[swing_locked] || self[swing_frozen] || CatSwims()) return;
    self[touching] = collision_point(pwl::builtin(mouse_x), pwl::builtin(mouse_y), Buttons.index(), false, false);
    if (self[touching] != pwl::noone && Read(self[touching], visible)) return;
    // The rod's upgrade icons at the foot of the view are part of the HUD too: a press on them is no cast.
    if (game::shop::PointerOnUpgradeIcons()) return;
    if (self[state] == rod_rest) self[state] = rod_backswing;
}

// Release: during a swing with the lure still on the rod, the lure is let go; swinging out to sea, it is cast.
PWL_EVENT(Rod, User, 6)
{
    using namespace game::rod;
    if (self[swing_locked] || self[swing_frozen] || CatSwims()) return;
    if (self[state] == rod_rest || Lure[state] != lure_on_rod) return;
    if (Keeper[level] == 1 && instance_exists(icon_NewQuest.index()) && !icon_NewQuest[hidden])
    {
        instance_create(0, 0, Message_AcceptQuest.index());
        return;
    }
    MakeEveryFishHungry();
    if (Read(Lure.index(), hspeed) <= 0)
    {
        // At the shore the catch is drawn just in front of the cliff (a shore without a cliff leaves it as it is).
        if (Keeper[level] > 0 && Lure[hookedFishSize] > 0 && Keeper[atOrigin] && instance_exists(Cliff.index()))
            Write(Lure[fish_on_hook], depth, Read(Cliff.index(), depth) - 0.1);
        Lure[spd] = 8;
        Lure[state] = lure_flying;
        return;
    }
    if (Lure[hookedFishSize] >= 3 && Keeper[level] <= 8)
    {
        instance_create(0, 0, Message_SellBigfish.index());
        return;
    }
    if (Keeper[level] <= 0 && Lure[hookedFishSize] != 0) return;
    cast_begin();
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        lure[speed] = lure[spd];
        lure[speed] = lure[speed] * (0.5 * other[rod_power]);
        lure[hspeed] = lure[hspeed] + other[rod_power_flat];
        lure[spd] = lure[speed];
        if (instance_exists(Rocket.index())) lure[vspeed] = lure[vspeed] * 0.5;
        lure[state] = lure_flying;
    }
}
