// The hat catalogue screen (Hatalog) and its rows (HatalogItem): the worn hat first, then every found hat in the hat
// table's display order, each with its buying price (three times its value, once for a hat that never spawns) or, for
// the worn one, its selling price. A click on the worn hat sells it; on another, while no hat is worn, buys and wears
// it; otherwise it says why not. Every click that acts closes the menus.
#include "catalog/CatalogScreen.h"

namespace game::catalog::screen
{
namespace
{
using fish::dollars;
using fish::x;
using fish::y;
using shop::gear;
using shop::gear_id;
using shop::GearData;
using shop::mythic;
using shop::value;
using shop::weight;
pwl::Var equipped{"equipped"}, name{"name"}, desc{"desc"}, sprite{"sprite"}, show_description{"show_description"},
    ready_to_click{"ready_to_click"}, value_scalar{"value_scalar"}, cx{"cx"}, cy{"cy"}, color{"color"},
    total_hats{"total_hats"}, hats_found{"hats_found"}, hats{"hats"}, disabled_hats{"disabled_hats"},
    completion{"completion"}, temporary_gear{"temporary_gear"}, level{"level"}, sprite_index{"sprite_index"},
    hover_gear{"hover_gear"}, equipped_gear{"equipped_gear"};
pwl::Function string_height_ext{"string_height_ext"};

// A hat that never spawns sells at its value; any other at three times it.
constexpr double kMarkup = 3;
// Mythic hats can be bought from this level.
constexpr double kMythicLevel = 45;
constexpr double kHatScale = 0.25;

pwl::Value Markup(const pwl::Value& hat)
{
    return GearData[weight][hat] == 0 ? 1 : kMarkup;
}

bool Unavailable(const pwl::Value& hat)
{
    return GearData[mythic][hat] && Keeper[level] < kMythicLevel;
}

// A new row for hat k, filled from the hat table, added to the list; its name, text and picture are the caller's.
pwl::Value AddRow(pwl::Instance& self, const pwl::Value& hat, bool worn)
{
    self[item] = Make(HatalogItem, 0, 0);
    for (pwl::Instance& row : pwl::with(self[item]))
    {
        row[entry_index] = hat;
        row[value] = GearData[value][hat];
        row[gear] = GearData[gear][hat];
        row[weight] = GearData[weight][hat];
        row[equipped] = worn;
    }
    return self[item];
}

void Finish(pwl::Instance& self, const pwl::Value& row, const pwl::Value& hat)
{
    pwl::at(row, shop::offset_x) = GearData[shop::offset_x][hat];
    pwl::at(row, shop::offset_y) = GearData[shop::offset_y][hat];
    Write(row, image_xscale, self[surfw]);
    self[hats][self[hats_found]] = row;
    self[hats_found] += 1;
}

// The name, text and picture of a hat instance, copied to a row.
void CopyLook(const pwl::Value& row, const pwl::Value& hat)
{
    for (pwl::Instance& it : pwl::with(hat))
    {
        pwl::at(row, desc) = it[desc];
        pwl::at(row, sprite) = it[sprite_index];
        pwl::at(row, name) = it[name];
    }
}
} // namespace
} // namespace game::catalog::screen

PWL_EVENT(Hatalog, Create, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    PlaceScreen(self, 50);
    MakeControls(self, {"Hats"});
    self[total_hats] = GearData[game::shop::n_gear];
    self[hats_found] = 0;
    const pwl::Value worn = Keeper[gear_id];
    if (worn >= 0)
    {
        const pwl::Value row = AddRow(self, worn, true);
        CopyLook(row, Keeper[gear]);
        Finish(self, row, worn);
    }
    for (int32_t n = 0; GearData[game::shop::n_gear] > n; ++n)
    {
        self[j] = n;
        const pwl::Value hat = GearData[game::shop::map][n];
        if (!GearData[game::shop::unlocked][hat] || hat == Keeper[gear_id]) continue;
        const pwl::Value row = AddRow(self, hat, false);
        // A hat made only to read its name, text and picture: made and destroyed unworn, it leaves nothing behind.
        self[temporary_gear] = instance_create(-500, -500, pwl::at(row, gear));
        CopyLook(row, self[temporary_gear]);
        game::fish::instance_destroy(self[temporary_gear]);
        Finish(self, row, hat);
    }
    self[disabled_hats] = 0;
    self[completion] = self[hats_found] / (self[total_hats] - self[disabled_hats]);
}

PWL_EVENT(Hatalog, Step, 0)
{
    using namespace game::catalog::screen;
    self[x] = self[game::hud::ORIGIN_X] + Read(Keeper.index(), x);
    ScrollStep(self);
}

PWL_EVENT(Hatalog, Draw, 0)
{
    using namespace game::catalog::screen;
    if (!game::hud::InMainView()) return;
    DrawFrame(self);
    BeginList(self);
    for (int32_t n = 0; self[hats_found] > n; ++n)
    {
        self[i] = n;
        pwl::with(self[hats][n], [&] { game::fish::event_user(1); });
    }
    if (game::fish::instance_exists(HatalogItem.index()))
        self[scroll_height] = self[py] - self[scroll_y] - Read(HatalogItem.index(), game::hud::sprite_height);
    EndList(self, self[completion]);
}

PWL_EVENT(HatalogItem, Create, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    self[show_description] = false;
    self[ready_to_click] = false;
}

// One row into the list surface at the cursor: the bar (blue for the worn hat, green under the pointer while it can be
// clicked), the hat, its name, its price and its rarity; then whether the pointer is over the row's visible part.
PWL_EVENT(HatalogItem, User, 1)
{
    using namespace game::catalog::screen;
    namespace h = game::hud;
    self[value_scalar] = Markup(self[entry_index]);
    const game::fish::Place screen = game::fish::ReadPlace(Hatalog.index());
    self[x] = Hatalog[surfx] + screen.x;
    self[y] = Hatalog[surfy] + Hatalog[py] + screen.y;
    self[cx] = 100;
    self[cy] = self[h::sprite_height] * 0.5;
    self[color] = kWhite;
    if (self[show_description] && (self[equipped] || Keeper[gear] < 0))
    {
        self[color] = h::Colors[hover_gear];
        self[ready_to_click] = true;
    }
    else if (!self[show_description] && self[equipped])
        self[color] = h::Colors[equipped_gear];
    const pwl::Value top = Catalog[py];
    h::draw_sprite_ext(self[sprite_index], 0, 0, top, Catalog[surfw], self[image_yscale], 0, self[color], 1);
    h::draw_sprite_ext(self[sprite], 0, self[game::shop::offset_x] + self[cx] - 50,
                       top + self[cy] + self[game::shop::offset_y], kHatScale, kHatScale, 0, kWhite, 1);
    h::draw_set_colour(h::Colors[h::ui_dark]);
    h::draw_set_font(fnt_small.index());
    h::draw_set_halign(kAlignLeft);
    h::draw_set_valign(kAlignBottom);
    h::draw_text(100, top + 32, h::string_hash_to_newline(self[name]));
    const auto price = [&](const pwl::Value& amount, const char* label)
    {
        h::draw_set_font(fnt_small.index());
        h::draw_set_halign(kAlignLeft);
        h::draw_set_valign(kAlignBottom);
        h::draw_text(445, top + 42, h::string_hash_to_newline(number_to_dollar_string(amount)));
        h::draw_set_font(fnt_desc.index());
        h::draw_set_halign(kAlignRight);
        h::draw_set_valign(kAlignBottom);
        h::draw_text(440, top + 40, h::string_hash_to_newline(label));
    };
    if (self[equipped])
        price(self[value], "Sell for");
    else if (Unavailable(self[entry_index]))
    {
        h::draw_set_font(fnt_desc.index());
        h::draw_set_halign(kAlignCentre);
        h::draw_set_valign(kAlignBottom);
        h::draw_text(445, top + 40, h::string_hash_to_newline("Not available."));
    }
    else
        price(self[value] * self[value_scalar], "Buy for");
    h::draw_set_colour(h::Colors[h::ui_dark]);
    h::draw_set_font(fnt_desc.index());
    h::draw_set_halign(kAlignLeft);
    h::draw_set_valign(kAlignTop);
    const pwl::Value rarity =
        GearData[mythic][self[entry_index]] ? pwl::Value("[Mythic]") : weight_to_rarity_string(self[weight]);
    h::draw_text(100, top + 32, h::string_hash_to_newline(rarity));
    Catalog[py] = top + self[h::sprite_height];
    const pwl::Value mx = pwl::builtin(mouse_x), my = pwl::builtin(mouse_y);
    const pwl::Value listTop = Hatalog[surfy] + screen.y;
    self[show_description] = mx > self[x] && my > self[y] && mx < self[x] + self[h::sprite_width] &&
                             my < self[y] + self[h::sprite_height] && my > listTop && my < listTop + Hatalog[surfh];
}

PWL_EVENT(HatalogItem, Draw, 0)
{
    using namespace game::catalog::screen;
    namespace h = game::hud;
    if (!h::InMainView() || !self[show_description]) return;
    h::draw_set_halign(kAlignLeft);
    h::draw_set_valign(kAlignTop);
    h::draw_set_font(fnt_desc.index());
    self[game::shop::box_height] = 20 + string_height_ext(h::string_hash_to_newline(self[desc]), 20, 280);
    game::shop::MouseBox(self, self[desc]);
}

// Sells the worn hat, buys and wears another while none is worn, or refuses (not enough money, a hat already worn);
// a mythic hat below its level ignores the click.
PWL_EVENT(HatalogItem, User, 0)
{
    using namespace game::catalog::screen;
    self[value_scalar] = Markup(self[entry_index]);
    if (self[ready_to_click])
    {
        if (self[equipped])
        {
            CloseMenus();
            gear_destroy();
            return;
        }
        if (Unavailable(self[entry_index])) return;
        const pwl::Value price = self[value] * self[value_scalar];
        if (Keeper[dollars] > price)
        {
            CloseMenus();
            Keeper[dollars] = Keeper[dollars] - price;
            self[gear] = instance_create(self[x], self[y], self[gear]);
            pwl::at(self[gear], gear_id) = self[entry_index];
            pwl::with(self[gear], [&] { gear_equip(); });
        }
        else
        {
            CloseMenus();
            instance_create(0, 0, Message_MoreMoney.index());
        }
        return;
    }
    if (Unavailable(self[entry_index])) return;
    CloseMenus();
    instance_create(0, 0, Message_AlreadyHat.index());
}
