// The hat menu: the worn hat's card on the left, the caught hat's card on the right ten steps later; a click keeps one
// and the other is sold (the hat base pays its value when it is destroyed). The "No Hat" card is made by nobody here.
#include "shop/Gear.h"

#include <algorithm>

namespace game::shop
{
namespace
{
pwl::Var gear_card_width{"gear_card_width"}, gear_card_gap{"gear_card_gap"}, spawn_base_x{"spawn_base_x"},
    spawn_base_y{"spawn_base_y"}, card1{"card1"}, card2{"card2"}, equipped{"equipped"}, width{"width"},
    height{"height"}, scale{"scale"}, center_x{"center_x"}, RELATIVE_ANCHOR_X{"RELATIVE_ANCHOR_X"},
    RELATIVE_ANCHOR_Y{"RELATIVE_ANCHOR_Y"};
pwl::Font fnt_title{"fnt_worth", 1};

// The menu's own plate under its title, its cards, their hats and their values (the menu stands over the sky and the
// sea, which its light texts do not read on): how far it reaches from the anchor, where the title is centred. The worn
// hat's card alone (the menu opened from the hat icon) stands left of the anchor under the title's left half: the
// plate is then a banner under the title, as wide as the whole plate and so centred on the title, with the card's
// column hanging from its left end, and no empty plate beside the card.
constexpr double kPlateLeft = -172, kPlateRight = 172, kPlateTop = -212, kPlateBottom = 146, kBannerBottom = -148,
                 kColumnRight = -38;

// The card sprite scaled to 90 x 160.
void CardSize(pwl::Instance& self)
{
    self[width] = 90;
    self[height] = 160;
    self[fish::image_xscale] = 90 / self[hud::sprite_width];
    self[fish::image_yscale] = 160 / self[hud::sprite_height];
}

void CloseAll()
{
    DestroyAll(hud::Handler);
}

// The card itself, and its text in the dark description ink, centred below the card's middle.
void DrawCardText(pwl::Instance& self, const pwl::Value& text)
{
    hud::draw_self();
    hud::draw_set_halign(1);
    hud::draw_set_valign(1);
    hud::draw_set_font(fnt_desc.index());
    hud::draw_set_colour(Colors[ui_dark]);
    hud::draw_text_ext(self[center_x] + 1, self[y] + self[height] * 0.5 + 10, text, 20, 85);
}
} // namespace
} // namespace game::shop

PWL_EVENT(GearMenu, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    self[gear_card_width] = 90;
    self[gear_card_gap] = 60;
    self[spawn_base_x] = Read(Keeper.index(), x) + Camera[RELATIVE_ANCHOR_X];
    self[spawn_base_y] = Read(Keeper.index(), y) + Camera[RELATIVE_ANCHOR_Y];
    if (Keeper[gear] > 0)
    {
        self[card1] = instance_create(self[spawn_base_x] - self[gear_card_gap] - self[gear_card_width],
                                      self[spawn_base_y] - 80, GearCard.index());
        pwl::at(self[card1], gear) = Keeper[gear];
        pwl::at(self[card1], equipped) = pwl::Value::Bool(true);
    }
    self[game::hud::alarm][0] = 10;
}

PWL_EVENT(GearMenu, Alarm, 0)
{
    using namespace game::shop;
    if (!(Lure[gear] > 0)) return;
    self[card2] = instance_create(self[spawn_base_x] + self[gear_card_gap], self[spawn_base_y] - 80, GearCard.index());
    pwl::at(self[card2], gear) = Lure[gear];
    pwl::at(self[card2], equipped) = pwl::Value::Bool(false);
}

PWL_EVENT(GearMenu, Draw, 0)
{
    using namespace game::shop;
    namespace hud = game::hud;
    const pwl::Value bx = self[spawn_base_x], by = self[spawn_base_y];
    // The title stays where the menu opened, but the cards keep their place beside the cat, who rides the boat up and
    // down on the water (most in the first seconds of a game, as the boat settles): the plate under them reaches down
    // as far as they do, so that no card's value hangs over its foot.
    double drop = 0;
    for (const pwl::Value& card : {pwl::Value(self[card1]), pwl::Value(self[card2])})
        if (!card.undefined() && instance_exists(card)) drop = std::max(drop, Read(card, y).real() - (by.real() - 80));
    const pwl::Value bottom = by + kPlateBottom + drop;
    if (Lure[gear] > 0)
        DrawMenuPlate(bx + kPlateLeft, by + kPlateTop, bx + kPlateRight, bottom);
    else
    {
        DrawMenuPlate(bx + kPlateLeft, by + kPlateTop, bx + kPlateRight, by + kBannerBottom);
        DrawMenuPlate(bx + kPlateLeft, by + kBannerBottom, bx + kColumnRight, bottom);
        DrawMenuPlate(bx + kPlateLeft + 1, by + kBannerBottom - 1, bx + kColumnRight - 1, by + kBannerBottom + 1,
                      false);
    }
    hud::draw_set_colour(Colors[ui_light]);
    hud::draw_set_halign(1);
    hud::draw_set_font(fnt_title.index());
    hud::draw_set_valign(2);
    hud::draw_text(self[spawn_base_x], self[spawn_base_y] - 180, hud::string_hash_to_newline("Choose a Hat:"));
    hud::draw_set_font(fnt_ui.index());
    hud::draw_set_valign(0);
    hud::draw_text(self[spawn_base_x], self[spawn_base_y] - 180,
                   hud::string_hash_to_newline("(The other hat will be sold.)"));
}

PWL_EVENT(GearCard, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    CardSize(self);
}

PWL_EVENT(GearCard, User, 1)
{
    using namespace game::shop;
    namespace hud = game::hud;
    namespace f = game::fish;
    const pwl::Value hat = self[gear];
    if (!instance_exists(hat)) return;
    self[scale] = 0.5;
    self[center_x] = self[x] + self[hud::sprite_width] * 0.5;
    const pwl::Value picture = Read(hat, f::sprite_index);
    hud::draw_sprite_ext(picture, 0, self[center_x], self[y] + 5, self[scale], self[scale], 0, kWhite, 1);
    DrawCardText(self, hud::string_hash_to_newline(pwl::at(hat, desc)));
    hud::draw_sprite_ext(picture, 0, self[center_x], self[y] + 5, self[scale], self[scale], 0, kWhite, 0.35);
    hud::draw_set_valign(0);
    hud::draw_set_font(fnt_ui.index());
    draw_text_shadowed2(self[center_x], self[y], pwl::at(hat, name));
    draw_text_shadowed(self[center_x], self[y] + 180,
                       pwl::Value("Value:#") + number_to_dollar_string(GearData[value][pwl::at(hat, gear_id)]));
}

// Keep the worn hat (the caught one is sold) or wear the caught one (the worn one is sold); then every menu closes.
// No click sound.
PWL_EVENT(GearCard, User, 0)
{
    using namespace game::shop;
    const pwl::Value caught = Lure[gear];
    if (caught >= 0 && instance_exists(caught))
    {
        if (self[equipped])
            instance_destroy(caught);
        else
            pwl::with(caught, [] { gear_equip(); });
    }
    CloseAll();
}

PWL_EVENT(GearCardBlank, Create, 0)
{
    using namespace game::shop;
    action_inherited();
    CardSize(self);
}

PWL_EVENT(GearCardBlank, User, 1)
{
    using namespace game::shop;
    namespace hud = game::hud;
    self[center_x] = self[x] + self[hud::sprite_width] * 0.5;
    DrawCardText(self, "Sell the other hat and rock some stylish kitty ears.");
    self[scale] = 0.5;
    hud::draw_set_valign(0);
    hud::draw_set_font(fnt_ui.index());
    draw_text_shadowed2(self[center_x], self[y], "No Hat");
}

PWL_EVENT(GearCardBlank, User, 0)
{
    using namespace game::shop;
    if (self[equipped])
    {
        const pwl::Value caught = Lure[gear];
        if (caught >= 0 && instance_exists(caught))
            instance_destroy(caught);
        else
            instance_destroy();
    }
    else
        gear_destroy();
    CloseAll();
}
