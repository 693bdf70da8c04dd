// The lure attachment table and the lure shop. LureData holds the six attachments (1 earned and offered, -1 not);
// the Trawler is offered only from level 27 while the player has a boat, decided every step. Its Draw shows the
// lit Lightbulb's icon and the time it has left. A LureCard shows one earned attachment at its hat-scaled price and
// buys it through buy_lure.
#include "shop/Shop.h"

namespace game::shop
{
namespace
{
// The level from which the Trawler is offered to a player with a boat.
constexpr int32_t kTrawlerLevel = 27;

struct Attachment
{
    const char* name;
    const pwl::Object& item;
    int32_t disp;
    double cost, code;
    const char* desc;
};
const Attachment kAttachments[] = {
    {"Rocket", Rocket, 360, 400, 1, "Attach a rocket to#your line to cast#your bait further!"},
    {"Bomb", Bomb, 326, 200, 1, "Temporarily scare#away pesky fish!"},
    {"Lightbulb", Lightbulb, 364, 1000, -1, "Light your way#through the darkest#depths!"},
    {"Huge Hook", BigHook, 365, 5000, -1, "Chain fish without#recasting, and hook#most huge fish."},
    {"Mega Hook", BigHook2, 366, 50000, -1, "Hook large fish with#any bait, and catch#the hugest fish."},
    {"Trawler", Net, 363, 100000, -1, "Passively catch fish#that are swimming#under the boat."},
};
} // namespace
} // namespace game::shop

PWL_EVENT(LureData, Create, 0)
{
    using namespace game::shop;
    self[game::fish::depth] = -21;
    act_like_singleton();
    int32_t id = 0;
    for (const Attachment& a : kAttachments)
        self[unlocked][id++] = a.code;
    id = 0;
    for (const Attachment& a : kAttachments)
        self[cost][id++] = a.cost;
    id = 0;
    for (const Attachment& a : kAttachments)
    {
        self[name][id] = a.name;
        self[item][id] = a.item.index();
        self[disp][id] = a.disp;
        self[desc][id] = a.desc;
        ++id;
    }
    self[nItems] = array_length_1d(self[unlocked]);
}

// The Trawler: offered from level 27 with a boat, whatever a save said.
PWL_EVENT(LureData, Step, 0)
{
    using namespace game::shop;
    self[unlocked][5] = Exists(Boat) && Keeper[level] >= kTrawlerLevel ? 1 : -1;
}

// The lit Lightbulb: its icon (frame 0 of its sprite) at half size and the time it has left under it.
PWL_EVENT(LureData, Draw, 0)
{
    using namespace game::shop;
    if (!game::hud::InMainView() || Keeper[game::hud::hide_ui]) return;
    const pwl::Value ax = round(__view_get(game::view_selector::x, pwl::builtin(game::hud::view_current))) + 240;
    const pwl::Value ay = round(__view_get(game::view_selector::y, pwl::builtin(game::hud::view_current))) + 430;
    for (pwl::Instance& bulb : pwl::with(Lightbulb))
    {
        if (bulb[game::fish::sprite_index] >= 0)
            game::hud::draw_sprite_ext(bulb[game::fish::sprite_index], 0, ax, ay, 0.5, 0.5, 0, kWhite, 1);
        game::hud::draw_set_halign(1);
        game::hud::draw_set_valign(1);
        game::hud::draw_set_font(fnt_desc.index());
        game::hud::draw_set_colour(Colors[ui_light]);
        const pwl::Value left = bulb[time_limit] - (pwl::builtin(game::hud::current_time) - bulb[spawn_time]);
        game::hud::draw_text(ax, ay + 25, game::hud::string_hash_to_newline(millis_to_time_string(left)));
    }
}

PWL_EVENT(LureMenu, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    self[data_object] = LureData.index();
    self[card_type] = LureCard.index();
}

PWL_EVENT(LureCard, User, 1)
{
    using namespace game::shop;
    const pwl::Value id = self[item_id];
    game::hud::draw_self();
    DrawTitle(self, LureData[name][id]);
    game::hud::draw_sprite_ext(LureData[disp][id], 0, self[x] + 76, self[y] + 85, 1, 1, 0, kWhite, 1);
    DrawDescription(self, 15, LureData[desc][id]);
    game::hud::draw_set_font(fnt_ui.index());
    game::hud::draw_set_colour(Colors[ui_light]);
    game::hud::draw_set_halign(2);
    game::hud::draw_set_valign(2);
    draw_text_shadowed(self[x] + 140, self[y] + 128,
                       number_to_dollar_string(LureData[cost][id] * Keeper[gear_lure_scalar][id]));
}

PWL_EVENT(LureCard, User, 0)
{
    using namespace game::shop;
    action_inherited();
    buy_lure(self[item_id]);
}
