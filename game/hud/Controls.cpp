// Controls: the controls panel, a menu. It shows the controls picture over a translucent strip beside the rods icon,
// and the swimming controls over it once swimming is unlocked. Back or Backspace closes it like any menu.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
using fish::Keeper;
using fish::x;
using fish::y;
pwl::Object icon_Rods{"icon_Rods", 337};
pwl::Sprite spr_controls_strip{"spr_controls_strip", 505, 1};
pwl::Var image_xscale{"image_xscale"}, image_yscale{"image_yscale"}, image_angle{"image_angle"},
    image_blend{"image_blend"}, image_alpha{"image_alpha"}, sprite_index{"sprite_index"},
    catswim_unlocked{"catswim_unlocked"};

// The strip is twenty times as wide as the pictures' scale.
constexpr double kStripWidth = 20;
// The panel's own sprite: the controls picture, then the swimming controls.
constexpr int32_t kControlsFrame = 1, kSwimFrame = 2;
} // namespace
} // namespace game::hud

// Placed once, beside the rods icon's resting place.
PWL_EVENT(Controls, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[x] = Read(icon_Rods.index(), ORIGIN_X) + 70;
    self[y] = Read(icon_Rods.index(), ORIGIN_Y) + 30;
    self[image_alpha] = 0.8;
    self[image_xscale] = 0.5;
    self[image_yscale] = 0.5;
}

// The strip translucent, the pictures opaque whatever the alpha; like the rest of the HUD, only in the main view.
PWL_EVENT(Controls, Draw, 0)
{
    using namespace game::hud;
    if (!InMainView()) return;
    draw_sprite_ext(spr_controls_strip.index(), 0, self[x], self[y], self[image_xscale] * kStripWidth,
                    self[image_yscale], self[image_angle], self[image_blend], self[image_alpha]);
    draw_sprite_ext(self[sprite_index], kControlsFrame, self[x], self[y], self[image_xscale], self[image_yscale],
                    self[image_angle], self[image_blend], 1);
    if (Keeper[catswim_unlocked])
        draw_sprite_ext(self[sprite_index], kSwimFrame, self[x], self[y], self[image_xscale], self[image_yscale],
                        self[image_angle], self[image_blend], 1);
}
