// What a purchase records: the best rod and boat reached, the money spent on rods and tools, the attachments
// bought, quest progress, the analytics hooks, the purchase sound, and the store's achievements ("rod_", "boat_",
// "lure_", "tool_", "upg_" followed by the row; tools count from 1) and attachment statistics ("lp_" + row + 1).
// buy_lure decides whether an attachment may be bought now, takes the money and attaches it.
#include "rod/Rod.h"
#include "shop/Shop.h"

namespace game::shop
{
namespace
{
pwl::Function audio_play_sound{"audio_play_sound"};

void PurchaseSound()
{
    audio_play_sound(snd_purchase.index(), 0, false);
}

// Runs a user event of every instance of the object (none: nothing).
void Tell(const pwl::Object& o, int32_t event)
{
    for (pwl::Instance& it : pwl::with(o))
    {
        (void)it;
        event_user(event);
    }
}

void Achieve(const char* prefix, const pwl::Value& n)
{
    steam_set_achievement(pwl::Value(prefix) + string(n));
}
} // namespace
} // namespace game::shop

// (row of RodData)
PWL_SCRIPT(rod_was_unlocked)
{
    using namespace game::shop;
    const pwl::Value row = args[0];
    Write(Analytics.index(), rod_index, row);
    Keeper[counter][4] += RodData[cost][row];
    if (row > Keeper[bestRod]) Keeper[bestRod] = row;
    PurchaseSound();
    Tell(Analytics, 3);
    Achieve("rod_", row);
    return {};
}

// (row of BoatData)
PWL_SCRIPT(boat_was_unlocked)
{
    using namespace game::shop;
    const pwl::Value row = args[0];
    if (row > Keeper[bestBoat]) Keeper[bestBoat] = row;
    PurchaseSound();
    Say(Message_HowToMove);
    Achieve("boat_", row);
    return {};
}

// (row of LureData)
PWL_SCRIPT(lure_was_purchased)
{
    using namespace game::shop;
    const pwl::Value row = args[0];
    Keeper[castsSinceLastLure] = 0;
    for (pwl::Instance& quest : pwl::with(LureQuest))
    {
        quest[purchased] = row;
        event_user(0);
    }
    steam_inc_stat(pwl::Value("lp_") + string(row + 1), 1);
    Achieve("lure_", row);
    Write(Analytics.index(), lure_index, row);
    Tell(Analytics, 4);
    PurchaseSound();
    Keeper[counter][1] += 1;
    return {};
}

// (row of ToolData)
PWL_SCRIPT(tool_was_purchased)
{
    using namespace game::shop;
    const pwl::Value row = args[0];
    Write(Analytics.index(), tool_index, row);
    Keeper[counter][4] += ToolData[cost][row];
    Tell(Analytics, 5);
    PurchaseSound();
    Achieve("tool_", row + 1);
    return {};
}

// (row of UpgradeData)
PWL_SCRIPT(upgrade_was_purchased)
{
    using namespace game::shop;
    PurchaseSound();
    Tell(Rod, 0);
    Achieve("upg_", args[0]);
    Write(UpgradeQuest.index(), progress, 1);
    return {};
}

PWL_SCRIPT(upgrade_was_destroyed)
{
    game::shop::Tell(game::shop::Rod, 0);
    return {};
}

// (row of LureData) Called by a lure card or the Keeper's attachment keys; the price and whether the purchase goes
// through are left on the caller (`cost`, `allowPurchase`). Nothing happens while the lure is out, the attachment
// shop is closed to the player or the row is not offered; otherwise the lure shop closes whatever the outcome.
PWL_SCRIPT(buy_lure)
{
    using namespace game::shop;
    const pwl::Value row = args[0];
    if (Lure[game::fish::state] != 0 || !icon_Lures[game::hud::unlocked] || !LureData[unlocked][row]) return {};
    const pwl::Value thing = LureData[item][row];
    if (row == 1 && Lure[hasRock]) pwl::at(Lure[rock], game::fish::pal) = -1;
    self[allowPurchase] = true;
    self[cost] = LureData[cost][row] * Keeper[gear_lure_scalar][row];
    const bool inUse = instance_exists(thing) && thing != Lightbulb.index() && thing != Bomb.index();
    if (inUse)
    {
        // Carried once at a time: nothing bought, nothing said.
    }
    else if (Keeper[dollars] < self[cost])
        Say(Message_MoreMoney);
    else
    {
        if (thing == BigHook2.index() && Exists(BigHook)) self[allowPurchase] = false;
        if (thing == Bomb.index() && Lure[hookedFishSize] > 0)
        {
            if (Lure[hookedFishSize] < 3)
                lure_fish_to_bait();
            else
            {
                Say(Message_SellBigfish);
                self[allowPurchase] = false;
            }
        }
        if (thing == Bomb.index() && Exists(Bomb) && (!Rod[upgrades][game::rod::upg::bomb_stack] || Bomb[stacks] >= 5))
            self[allowPurchase] = false;
        if (self[allowPurchase])
        {
            Keeper[dollars] -= self[cost];
            instance_create(0, 0, thing);
            lure_was_purchased(row);
        }
    }
    DestroyAll(LureMenu);
    return {};
}

PWL_GLOBAL_SCRIPT(rod_was_unlocked)
{
    return {};
}
PWL_GLOBAL_SCRIPT(boat_was_unlocked)
{
    return {};
}
PWL_GLOBAL_SCRIPT(lure_was_purchased)
{
    return {};
}
PWL_GLOBAL_SCRIPT(tool_was_purchased)
{
    return {};
}
PWL_GLOBAL_SCRIPT(upgrade_was_purchased)
{
    return {};
}
PWL_GLOBAL_SCRIPT(upgrade_was_destroyed)
{
    return {};
}
PWL_GLOBAL_SCRIPT(buy_lure)
{
    return {};
}
