// sell_fish: the whole catch is sold at once.
#include "fish/Fish.h"
#include "lure/Hook.h"
#include "sale/Sale.h"

namespace game::sale
{
namespace
{
pwl::Object Rod{"Rod", 299}, Boat{"Boat", 303}, Cliff{"Cliff", 288}, Net{"Net", 309}, Analytics{"Analytics", 264},
    Wallet{"Wallet", 348};
pwl::Sound snd_door{"snd_door", 13};
pwl::Var fishCaught{"fishCaught"}, nFishToSell{"nFishToSell"}, fish_count{"fish_count"}, fish_value{"fish_value"},
    fish_caught{"fish_caught"}, fish_sold{"fish_sold"}, cash_earned{"cash_earned"}, unlocked{"unlocked"};
pwl::Function audio_play_sound{"audio_play_sound"};
} // namespace
} // namespace game::sale

// The boat's sale summary runs first (it sees the full load and pays its bonuses); then every caught or netted fish
// dies and pays, and a fish hooked on a line reeled all the way in is released from the lure and sold with them (a
// fish on a line that is still out stays); the nets go, the analytics hear of the sale, the boat's and the shore's
// tallies and the Keeper's counters are cleared, the wallet shows and the sale sound plays.
PWL_SCRIPT(sell_fish)
{
    using namespace game::sale;
    using namespace game::fish;
    const pwl::Value before = Keeper[dollars];
    pwl::with(Boat, [&] { event_user(3); });
    for (pwl::Instance& f : pwl::with(Fish))
    {
        if (f[state] == fs_caught) fish_die();
        if (f[state] == fs_netted) fish_die();
        if (f[state] == fs_hooked && Rod[state] == 0)
        {
            Keeper[nFishToSell] += 1;
            pwl::with(Lure, [&] { fish_release(); });
            fish_die();
        }
    }
    pwl::with(Net, [&] { instance_destroy(); });
    Analytics[fish_caught] = Keeper[fishCaught];
    Analytics[fish_sold] = Keeper[nFishToSell];
    Analytics[cash_earned] = Keeper[dollars] - before;
    pwl::with(Analytics, [&] { event_user(6); });
    if (instance_exists(Boat.index()))
    {
        Boat[fish_count] = 0;
        Boat[fish_value] = 0;
    }
    Cliff[fish_count] = 0;
    Cliff[fish_value] = 0;
    Keeper[fishCaught] = 0;
    Keeper[nFishToSell] = 0;
    Wallet[unlocked] = true;
    audio_play_sound(snd_door.index(), 0, false);
    return {};
}

PWL_GLOBAL_SCRIPT(sell_fish)
{
    return {};
}
