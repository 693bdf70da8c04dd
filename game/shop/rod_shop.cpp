// The rod table and the rod shop. RodData holds the six rods (names, prices, the statistics the rod copies when it
// is equipped, the bounds of the card's bars) and their codes: 1 owned, 0 on sale, -1 not yet on sale (a purchase
// offers the next two), -2 never. A RodCard equips an owned rod, buys one on sale, or on the equipped rod opens the
// upgrade slots; the equipped rod's card pulses pale green.
#include "shop/Gear.h"

namespace game::shop
{
namespace
{
constexpr const char* kHint = "Click the#equipped rod to#purchase upgrades.";

// The share of a statistic between its bounds (not clamped).
pwl::Value Share(const pwl::Value& v, const pwl::Var& lo, const pwl::Var& hi)
{
    return (v - RodData[lo]) / (RodData[hi] - RodData[lo]);
}
} // namespace
} // namespace game::shop

PWL_EVENT(RodData, Create, 0)
{
    using namespace game::shop;
    act_like_singleton();
    const struct
    {
        const char* name;
        double cost, power, flat, cast, reel, sinker, code;
    } rods[] = {
        {"Basic Rod", 100, 1.15, 4, 8, 8, 1200, 1},          {"Good Rod", 750, 1.52, 3.35, 10, 9, 2400, 0},
        {"Power Rod", 10000, 1.75, 0, 12, 9.5, 3600, 0},     {"Quick Rod", 35000, 1.4, 5, 18, 12, 4300, -1},
        {"Great Rod", 180000, 1.95, 5, 13.75, 10, 6000, -1}, {"Master Rod", 320000, 2.15, 0, 14, 11, 7500, -1},
    };
    int32_t id = 0;
    for (const auto& rod : rods)
    {
        self[name][id] = rod.name;
        self[cost][id] = rod.cost;
        self[rod_power][id] = rod.power;
        self[rod_power_flat][id] = rod.flat;
        self[cast_speed][id] = rod.cast;
        self[reel_speed][id] = rod.reel;
        self[sinker_distance][id] = rod.sinker;
        self[unlocked][id] = rod.code;
        ++id;
    }
    self[nItems] = id;
    self[unlocked][6] = -2;
    self[unlocked][7] = -2;
    self[min_power] = 0.8;
    self[max_power] = 2.9;
    self[min_speed] = 5;
    self[max_speed] = 18;
    self[min_reel] = 5;
    self[max_reel] = 15;
}

PWL_EVENT(RodMenu, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    OpenShopMenu(self, RodData, RodCard);
}

PWL_EVENT(RodMenu, Destroy, 0)
{
    game::shop::CloseShopMenu();
}

// The hint under the cards, once every card is dealt.
PWL_EVENT(RodMenu, Draw, 0)
{
    using namespace game::shop;
    if (!self[game::hud::done_spawning]) return;
    game::hud::draw_set_colour(Colors[ui_light]);
    game::hud::draw_set_halign(1);
    game::hud::draw_set_valign(0);
    game::hud::draw_set_font(fnt_ui.index());
    // On a plate of its own: the hint stands over the cat and the sky, which dark shadows do not part from light text
    // at night.
    const pwl::Value cx = self[game::hud::ORIGIN_X] + 640, top = self[game::hud::ORIGIN_Y] + 220;
    const pwl::Value text = game::hud::string_hash_to_newline(kHint);
    const pwl::Value half = game::hud::string_width(text) * 0.5 + 10;
    DrawMenuPlate(cx - half, top - 6, cx + half, top + string_height(text) + 8);
    game::hud::draw_set_colour(Colors[ui_light]);
    draw_text_shadowed(cx, top, kHint);
}

PWL_EVENT(RodCard, User, 1)
{
    using namespace game::shop;
    const pwl::Value id = self[item_id];
    self[pulse] = (sin(pwl::builtin(game::hud::current_time) / 180) + 1) / 2 * 35;
    if (Rod[rod_id] != id)
        self[game::fish::image_blend] = kWhite;
    else
        self[game::fish::image_blend] = make_colour_rgb(floor(self[pulse] + 200), 255, floor(self[pulse] + 220));
    game::hud::draw_self();
    DrawTitle(self, RodData[name][id]);
    game::hud::draw_sprite_ext(spr_Rod.index(), id, self[x] + 42, self[y] + 116, 0.5, 0.5, 45, kWhite, 1);
    if (RodData[unlocked][id] == 0) DrawForSale(self, "Unlock for:", number_to_dollar_string(RodData[cost][id]));
    self[power_percent] = Share(RodData[rod_power][id], min_power, max_power);
    self[speed_percent] = Share(RodData[cast_speed][id], min_speed, max_speed);
    self[reel_percent] = Share(RodData[reel_speed][id], min_reel, max_reel);
    const pwl::Value light = Colors[ui_light], light2 = Colors[ui_light2];
    game::hud::draw_set_colour(light);
    const struct
    {
        const pwl::Var& share;
        double top, bottom;
    } bars[] = {{power_percent, 141, 151}, {speed_percent, 168, 178}, {reel_percent, 195, 205}};
    for (const auto& bar : bars)
        draw_rectangle_colour(self[x] + 42, self[y] + bar.top, self[x] + 42 + 94 * self[bar.share],
                              self[y] + bar.bottom, light, light, light2, light2, false);
}

// The equipped rod leads to its upgrade slots; an owned rod is equipped and the shop stays; a rod on sale is bought
// and equipped, or "Not enough money!"; either closes the shop.
PWL_EVENT(RodCard, User, 0)
{
    using namespace game::shop;
    action_inherited();
    const pwl::Value id = self[item_id];
    self[closeMenu] = false;
    if (Rod[rod_id] == id)
    {
        DestroyAll(RodMenu);
        instance_create(0, 0, UpgradeSlotMenu.index());
        return;
    }
    if (!RodData[unlocked][id])
    {
        self[closeMenu] = true;
        if (Keeper[dollars] >= RodData[cost][id])
        {
            RodData[unlocked][id] = 1;
            for (int32_t k = 1; k <= 2; ++k)
                if (id + k < RodData[nItems] && RodData[unlocked][id + k] == -1) RodData[unlocked][id + k] = 0;
            Keeper[dollars] -= RodData[cost][id];
            rod_was_unlocked(id);
        }
        else
            Say(Message_MoreMoney);
    }
    if (RodData[unlocked][id])
    {
        Rod[rod_id] = id;
        for (pwl::Instance& rod : pwl::with(Rod))
        {
            (void)rod;
            event_user(0);
        }
    }
    if (self[closeMenu]) DestroyAll(RodMenu);
}
