// icon_Sell: sells the catch waiting on the boat, by a click, key S or the gamepad's first face button.
#include "hud/Hud.h"
#include "sale/Sale.h"

namespace game::hud
{
namespace
{
using fish::Keeper;
using fish::Lure;
pwl::Object Net{"Net", 309}, SellHut{"SellHut", 654};
pwl::Var allowSell{"allowSell"}, noFishInNet{"noFishInNet"}, nFishToSell{"nFishToSell"},
    hookedFishSize{"hookedFishSize"}, canSell{"canSell"};
pwl::Function gamepad_is_supported{"gamepad_is_supported"}, gamepad_is_connected{"gamepad_is_connected"},
    gamepad_button_check{"gamepad_button_check"};

// No trawler net out: the net holds no fish.
void NoNetNoFish()
{
    if (!fish::instance_exists(Net.index())) Keeper[noFishInNet] = true;
}

// Nothing on the boat, on the hook or in the net.
bool NothingToSell()
{
    return Keeper[nFishToSell] <= 0 && Lure[hookedFishSize] <= 0 && Keeper[noFishInNet];
}

// Whether a sell hut lets the boat sell here, away from the shore.
bool HutSells()
{
    bool sells = false;
    for (pwl::Instance& hut : pwl::with(SellHut))
        if (hut[canSell]) sells = true;
    return sells;
}
} // namespace
} // namespace game::hud

PWL_EVENT(icon_Sell, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[label] = "Sell";
    self[unlocked] = true;
    self[gp_button] = 0;
}

// The gamepad's button, held, asks to sell in every step.
PWL_EVENT(icon_Sell, Step, 0)
{
    using namespace game::hud;
    action_inherited();
    if (gamepad_is_supported() && gamepad_is_connected(0) && gamepad_button_check(0, self[gp_enum][self[gp_button]]))
        game::fish::event_user(5);
}

// Hidden also with nothing to sell, and away from the shore unless a sell hut allows it.
PWL_EVENT(icon_Sell, User, 1)
{
    using namespace game::hud;
    action_inherited();
    NoNetNoFish();
    if (NothingToSell()) self[hidden] = true;
    if (!self[hidden] && !Keeper[atOrigin])
    {
        self[hidden] = true;
        if (HutSells()) self[hidden] = false;
    }
}

// The sell request of the key and the gamepad: only the place, the catch and the rod decide.
PWL_EVENT(icon_Sell, User, 5)
{
    using namespace game::hud;
    NoNetNoFish();
    self[allowSell] = true;
    if (!Keeper[atOrigin])
    {
        self[allowSell] = false;
        if (HutSells()) self[allowSell] = true;
    }
    if (NothingToSell()) self[allowSell] = false;
    if (Rod[game::fish::state] != 0) self[allowSell] = false;
    if (self[allowSell]) game::fish::event_user(0);
}

// The click sound, then the sale.
PWL_EVENT(icon_Sell, User, 0)
{
    action_inherited();
    sell_fish();
}

PWL_EVENT(icon_Sell, Draw, 0)
{
    using namespace game::hud;
    if (!game::fish::Keeper[hide_ui]) action_inherited();
}

// Key S: no sale while the cat swims.
PWL_EVENT(icon_Sell, KeyPress, 83)
{
    using namespace game::hud;
    if (!game::fish::instance_exists(game::fish::CatSwim.index())) game::fish::event_user(5);
}
