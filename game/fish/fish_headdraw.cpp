// The head drawings of the multi-part creatures: fish_abyssaldraw, fish_dragondraw (the head's own sprite) and
// fish_problemdraw (the Problematicus head, sprite 330). The body parts are drawn by the engine as plain sprites.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Object LightingSystem{"LightingSystem", 511};
pwl::Var bone_index{"bone_index"}, lightning_flash{"lightning_flash"};
pwl::Function draw_sprite_ext{"draw_sprite_ext"}, sprite_exists{"sprite_exists"};
pwl::Sprite spr_Problematicus_Sonar{"spr_Problematicus_Sonar", 330, 1};

// A head below full life shows its skeleton frame; a small one near the Lure fades with the lightning; a living head
// draws frame 0 of the sprite (none when the sprite is missing).
void HeadDraw(pwl::Instance& self, const pwl::Value& sprite)
{
    const pwl::Value fishLife = self[life];
    if (fishLife < 3) self[image_index] = self[bone_index] - fishLife;
    const pwl::Value lureX = Read(Lure.index(), x), flash = Read(LightingSystem.index(), lightning_flash);
    const bool near = !lureX.undefined() && pwl::Library::abs(self[x] - lureX) < 500;
    self[image_alpha] = self[size] < 3 && near ? 1 - (flash.undefined() ? pwl::Value(0) : flash) : pwl::Value(1);
    if (fishLife > 0 && sprite_exists(sprite))
        draw_sprite_ext(sprite, 0, self[x], self[y], self[image_xscale], self[image_yscale], self[image_angle],
                        self[image_blend], self[image_alpha]);
}
} // namespace
} // namespace game::fish

PWL_SCRIPT(fish_abyssaldraw)
{
    game::fish::HeadDraw(self, self[game::fish::sprite_index]);
    return {};
}

PWL_SCRIPT(fish_dragondraw)
{
    game::fish::HeadDraw(self, self[game::fish::sprite_index]);
    return {};
}

PWL_SCRIPT(fish_problemdraw)
{
    game::fish::HeadDraw(self, game::fish::spr_Problematicus_Sonar.index());
    return {};
}
