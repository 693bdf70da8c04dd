// fish_basicdraw: the standard drawing of a fish.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Object LightingSystem{"LightingSystem", 511};
pwl::Var bone_index{"bone_index"}, alpha_override{"alpha_override"}, translucent{"translucent"}, light{"light"},
    image_scale{"image_scale"}, lightning_flash{"lightning_flash"};
pwl::Function draw_self{"draw_self"}, draw_sprite_ext{"draw_sprite_ext"};

constexpr double kNearby = 500;
constexpr int32_t kWhite = 0xFFFFFF;

// The lighting system's flash (0 when there is none).
pwl::Value Flash()
{
    const pwl::Value flash = Read(LightingSystem.index(), lightning_flash);
    return flash.undefined() ? pwl::Value(0) : flash;
}

// Whether a fish at fishX is within 500 pixels horizontally of an instance of the object.
bool NearX(const pwl::Value& fishX, const pwl::Object& object)
{
    const pwl::Value at = Read(object.index(), x);
    return !at.undefined() && pwl::Library::abs(fishX - at) < kNearby;
}
} // namespace
} // namespace game::fish

// Run by the fish's pose-and-draw (after fish_predraw_switchcase). A fish with life below 3 shows its skeleton frames
// (image_index = bone_index - life). Its alpha: a small fish (size below 3) within 500 pixels horizontally of the Lure
// fades with the lightning (1 - the LightingSystem's lightning_flash), any other is opaque; an alpha_override from 0 up
// to below 1 replaces that, a negative one gives its absolute value. A small fish with a bone frame (bone_index 0 or
// more) draws that frame under its body while the lightning flashes, while its life is below 3 or while it is
// translucent, provided it is within 500 pixels horizontally of the Camera or the swimming cat exists (at
// alpha_override, 1 when that is negative). A fish with life above 0 then draws itself. Last, its light (light 0 or
// more, an existing instance) takes the fish's position and angle, its scales times its own image_scale and frame
// 3 - life, and is drawn through its user event 10 whatever its own visibility.
PWL_SCRIPT(fish_basicdraw)
{
    using namespace game::fish;
    // Each field is read once.
    const pwl::Value fishLife = self[life], bone = self[bone_index], fishX = self[x];
    if (fishLife < 3) self[image_index] = bone - fishLife;
    const pwl::Value flash = Flash();
    const bool small = self[size] < 3;
    const pwl::Value override = self[alpha_override];
    if (override >= 0 && override < 1)
        self[image_alpha] = override;
    else if (override < 0)
        self[image_alpha] = abs(override);
    else
        self[image_alpha] = small && NearX(fishX, Lure) ? 1 - flash : pwl::Value(1);

    if (small && bone >= 0 && (flash > 0 || fishLife < 3 || self[translucent]) &&
        (NearX(fishX, Camera) || instance_exists(CatSwim.index())))
        draw_sprite_ext(self[sprite_index], bone, fishX, self[y], self[image_xscale], self[image_yscale],
                        self[image_angle], kWhite, override < 0 ? pwl::Value(1) : override);
    if (fishLife > 0) draw_self();

    const pwl::Value lamp = self[light];
    if (!lamp.undefined() && lamp >= 0 && instance_exists(lamp))
    {
        const pwl::Value scale = Read(lamp, image_scale);
        Write(lamp, image_angle, self[image_angle]);
        Write(lamp, x, fishX);
        Write(lamp, y, self[y]);
        Write(lamp, image_xscale, scale * self[image_xscale]);
        Write(lamp, image_yscale, scale * self[image_yscale]);
        Write(lamp, image_index, 3 - fishLife);
        pwl::with(lamp, [&] { event_user(10); });
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_basicdraw)
{
    return {};
}
