// fish_die: the death of a fish.
#include "fish/Fish.h"

PWL_DECLARE_SCRIPT(catswim_release)

namespace game::fish
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name destroyNetherFish_name{"destroyNetherFish"};
pwl::Object Orwellian{"Orwellian", 218}, Elder_Orwellian{"Elder_Orwellian", 667}, Bombat{"Bombat", 88},
    Shaku{"Shaku", 174}, Bulbfish{"Bulbfish", 38};
pwl::Function instance_activate_object{"instance_activate_object"};
pwl::Var current_time{"current_time"};

// The delay before the fish may come back (milliseconds): its base delay scaled by the worn hat's factor for its size
// class, and by the hat's target factor when the fish is of the hat's target species.
pwl::Value RespawnDelay(pwl::Instance& self)
{
    pwl::Value delay = self[RESPAWN_DELAY];
    if (!instance_exists(Keeper.index())) return delay;
    const pwl::Value scalars = Keeper[gear_respawn_scalar];
    if (scalars.is(ValueKind::Array)) delay = delay * scalars[self[display_size] - 1];
    if (self[object_id] == Keeper[gear_target_fish]) delay = delay * Keeper[gear_target_respawn_scalar];
    return delay;
}
} // namespace
} // namespace game::fish

// Run as the dying fish; returns noone. In this order:
//  - only a fish dies (an instance of Fish or of a descendant); anything else is left alone;
//  - unless the swimming cat holds it, a fish in fs_caught pays its `value`, one in fs_netted its BASE_VALUE, to the
//    Keeper's dollars and dollarsLifetime (the sale relies on this); the cat lets go of a fish it holds
//    (catswim_release);
//  - a Bombat whose pal exists unlinks both pals;
//  - a nether fish is destroyed (destroyNetherFish, with its Destroy event) or hidden and parked in fs_nullstate at
//    (-10000000, -10000000), and that is all;
//  - the Elder Orwellian prints "Attempting to kill Elder Orwellian...", is parked in fs_nullstate and lets its
//    cached Orwellian (activated first) die in its place;
//  - an Orwellian raises the Keeper's orwell_rank and lowers orwell_sell_limit while that limit is above 0 and
//    refreshes every EOH (user event 3); a Shaku the cat does not hold sets the Keeper's sold_shaku;
//  - a fish at full life leaves the population (fish_depop);
//  - the respawn: respawn_delay (see RespawnDelay), respawn_time = current_time + delay, respawn_datetime = the
//    Keeper's date-time + delay / 1000 seconds, logged as "<name> died and will respawn on: <date>" (not for a
//    Bulbfish);
//  - the fish is parked at (-5000000000, -5000000000) in fs_dead, its start point back at its true start, stopped,
//    its path ended. `life` and the lure are not touched: the callers that kill a hooked fish clear the hook.
PWL_SCRIPT(fish_die)
{
    using namespace game::fish;
    const pwl::Value object = self[object_index];
    if (object != Fish.index() && !object_is_ancestor(object, Fish.index())) return pwl::noone;

    const bool held = HeldByCat(self);
    if (!held && instance_exists(Keeper.index()))
    {
        pwl::Value pay = 0;
        if (self[state] == fs_caught)
            pay = self[value];
        else if (self[state] == fs_netted)
            pay = self[BASE_VALUE];
        if (pay != 0)
        {
            Keeper[dollars] = Keeper[dollars] + pay;
            Keeper[dollarsLifetime] = Keeper[dollarsLifetime] + pay;
        }
    }
    if (held) pwl::with(CatSwim, [&] { catswim_release(); });

    if (object == Bombat.index())
    {
        const pwl::Value partner = self[pal];
        if (!partner.undefined() && partner >= 0 && instance_exists(partner))
        {
            pwl::at(partner, pal) = -1;
            self[pal] = -1;
        }
    }

    if (self[netherFish])
    {
        // A nether fish whose maker never asked for its destruction (the worm, a hollow fish of a save) is parked.
        if (variable_instance_exists(self[id], destroyNetherFish_name) && self[destroyNetherFish])
            instance_destroy();
        else
        {
            self[visible] = false;
            self[x] = kNetherParkX;
            self[y] = kNetherParkY;
            self[state] = fs_nullstate;
        }
        return pwl::noone;
    }

    if (object == Elder_Orwellian.index())
    {
        show_debug_message("Attempting to kill Elder Orwellian...");
        self[state] = fs_nullstate;
        self[x] = kDeadParkX;
        self[y] = kDeadParkY;
        const pwl::Value cached = self[cached_orwell];
        if (!cached.undefined() && cached > 0)
        {
            instance_activate_object(cached);
            pwl::with(cached, [&] { fish_die(); });
        }
        return pwl::noone;
    }

    if (object == Orwellian.index() && Keeper[orwell_sell_limit] > 0)
    {
        Keeper[orwell_rank] = Keeper[orwell_rank] + 1;
        Keeper[orwell_sell_limit] = Keeper[orwell_sell_limit] - 1;
        pwl::with(EOH, [&] { event_user(3); });
    }
    if (object == Shaku.index() && !held && instance_exists(Keeper.index())) Keeper[sold_shaku] = true;

    if (self[life] >= self[MAX_LIFE]) fish_depop();

    self[respawn_delay] = RespawnDelay(self);
    self[respawn_time] = pwl::builtin(current_time) + self[respawn_delay];
    self[respawn_datetime] = date_inc_second(Now(), self[respawn_delay] / 1000);
    if (object != Bulbfish.index())
        show_debug_message(ObjectName(self) +
                           " died and will respawn on: " + date_datetime_string(self[respawn_datetime]));

    self[x] = kDeadParkX;
    self[y] = kDeadParkY;
    self[state] = fs_dead;
    self[start_x] = self[TRUE_START_X];
    self[start_y] = self[TRUE_START_Y];
    self[speed] = 0;
    path_end();
    self[path_endaction] = 0;
    return pwl::noone;
}

PWL_GLOBAL_SCRIPT(fish_die)
{
    return {};
}
