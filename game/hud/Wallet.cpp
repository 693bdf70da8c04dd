// Wallet: the HUD icon that shows the player's money. Its own amount rolls towards the Keeper's every step, by a tenth
// of the gap and at least one dollar, and the sprite keeps a fixed distance to the left of the text.
#include "hud/Hud.h"
#include "text/Text.h"

namespace game::hud
{
namespace
{
using fish::dollars;
using fish::Keeper;
pwl::Var xoffset{"xoffset"}, xoffset_target{"xoffset_target"}, dollars_string{"dollars_string"},
    sprite_index{"sprite_index"}, image_index{"image_index"}, image_xscale{"image_xscale"},
    image_yscale{"image_yscale"}, image_angle{"image_angle"}, image_blend{"image_blend"}, image_alpha{"image_alpha"};
// The largest amount drawn.
constexpr double kDrawnCap = 999999999;
} // namespace
} // namespace game::hud

PWL_EVENT(Wallet, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[hidden_x] = 100;
    self[hidden_y] = -150;
    self[unlocked] = false;
    self[image_yscale] = 0.5;
    self[xoffset] = 100;
    self[dollars] = 0;
}

// Rises by floor(gap / 10) + 1, falls by the next whole number below gap / 10, minus 1 (a fall can pass the balance
// by one and comes back on the next step).
PWL_EVENT(Wallet, Step, 0)
{
    using namespace game::hud;
    action_inherited();
    const pwl::Value balance = Keeper[dollars];
    if (self[dollars] < balance)
        self[dollars] += floor((balance - self[dollars]) * 0.1) + 1;
    else if (self[dollars] > balance)
        self[dollars] += floor((balance - self[dollars]) * 0.1) - 1;
}

// Shown in a finished card menu and in the hat catalogue, whatever else hides it.
PWL_EVENT(Wallet, User, 1)
{
    using namespace game::hud;
    action_inherited();
    if (game::fish::instance_exists(CardHandler.index()) && CardHandler[done_spawning]) self[hidden] = false;
    if (game::fish::instance_exists(Hatalog.index())) self[hidden] = false;
}

// A click does nothing, not even the click sound.
PWL_EVENT(Wallet, User, 0) {}

PWL_EVENT(Wallet, Draw, 0)
{
    using namespace game::hud;
    using game::fish::x;
    using game::fish::y;
    if (!InMainView() || Keeper[hide_ui]) return;
    self[dollars_string] = number_to_dollar_string(min(floor(self[dollars]), kDrawnCap));
    draw_set_font(fnt_money.index());
    draw_set_colour(Colors[ui_dark]);
    draw_set_halign(2);
    draw_set_valign(0);
    const pwl::Value text = string_hash_to_newline(self[dollars_string]);
    self[xoffset_target] = string_width(text) * 0.5 - 45;
    self[xoffset] += (self[xoffset_target] - self[xoffset]) * 0.2;
    draw_sprite_ext(self[sprite_index], self[image_index], self[x] - self[xoffset], self[y] - 4, self[image_xscale],
                    self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
    draw_text_ext_transformed(self[x] + 55, self[y] - 2, text, 100, 800, 0.5, 0.5, 0);
}
