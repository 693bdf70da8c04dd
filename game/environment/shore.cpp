// The shore: the landscape tinted by the daylight, the cliff with the catch tallies it shares with the boat, and the
// cliff's foot that fades as the lure sinks past it and draws its opaque body unblended.
#include "environment/Environment.h"
#include "environment/RockBody.h"

#include <algorithm>

namespace game::environment
{
namespace
{
pwl::Var depth{"depth"}, value{"value"}, image_blend{"image_blend"}, fish_count{"fish_count"}, fish_value{"fish_value"},
    image_alpha_scale{"image_alpha_scale"}, y{"y"}, x{"x"}, image_alpha{"image_alpha"}, image_index{"image_index"},
    image_xscale{"image_xscale"}, image_yscale{"image_yscale"}, image_angle{"image_angle"},
    sprite_index{"sprite_index"}, alpha_override_coefficient{"alpha_override_coefficient"},
    view_current{"view_current"};
pwl::Function draw_sprite_part_ext{"draw_sprite_part_ext"}, gpu_get_blendenable{"gpu_get_blendenable"},
    gpu_set_blendenable{"gpu_set_blendenable"}, sprite_get_xoffset{"sprite_get_xoffset"},
    sprite_get_yoffset{"sprite_get_yoffset"};
pwl::Sprite kRock{"spr_CliffBottom", 131, 2, kRockWidth, kRockHeight};
constexpr int32_t kSonarPanelView = 3;

// A number an instance may not hold: 0 then.
double RockNumber(const pwl::Value& v)
{
    return v.undefined() ? 0.0 : v.real();
}

// The rock's frame at full strength, rectangle by rectangle where the whole frame would be drawn: the body with
// blending off, which writes what a blend of its opaque texels would and lets the rasteriser drop what lies under it
// (the backdrop's strips, the sea) instead of shading it, and the rest blended. False, drawing nothing, for a rock
// wholly beside the view: the lit scenery's one quad is left out there without a change of blend parting the batch.
bool DrawAtFullStrength(pwl::Instance& self, const pwl::Value& frame)
{
    const double sx = RockNumber(self[image_xscale]), sy = RockNumber(self[image_yscale]);
    const double left = RockNumber(self[x]) - RockNumber(sprite_get_xoffset(kRock.index())) * sx,
                 top = RockNumber(self[y]) - RockNumber(sprite_get_yoffset(kRock.index())) * sy;
    const double right = left + kRockWidth * sx, bottom = top + kRockHeight * sy;
    const pwl::Value view = pwl::builtin(view_current);
    const double vx = RockNumber(__view_get(game::view_selector::x, view)),
                 vy = RockNumber(__view_get(game::view_selector::y, view)),
                 vw = RockNumber(__view_get(game::view_selector::width, view)),
                 vh = RockNumber(__view_get(game::view_selector::height, view));
    if (std::max(left, right) <= vx || std::min(left, right) >= vx + vw || std::max(top, bottom) <= vy ||
        std::min(top, bottom) >= vy + vh)
        return false;
    const pwl::Value colour = self[image_blend];
    auto draw = [&](const TexelRect& r)
    {
        draw_sprite_part_ext(kRock.index(), frame, r.left, r.top, r.width, r.height, left + r.left * sx,
                             top + r.top * sy, sx, sy, colour, 1);
    };
    const pwl::Value blending = gpu_get_blendenable();
    gpu_set_blendenable(false);
    for (const TexelRect& r : kRockBody)
        draw(r);
    gpu_set_blendenable(true);
    for (const TexelRect& r : kRockRim)
        draw(r);
    gpu_set_blendenable(blending);
    return true;
}
} // namespace
} // namespace game::environment

PWL_EVENT(LandscapeAbs, Create, 0)
{
    using namespace game::environment;
    self[depth] = 3;
}

// Full colour by day, black at night. A frame without the lighting system is skipped.
PWL_EVENT(LandscapeAbs, Step, 0)
{
    using namespace game::environment;
    action_inherited();
    if (!game::fish::instance_exists(LightingSystem.index())) return;
    self[value] = 255 * LightingSystem[day_coefficient];
    const pwl::Value grey = floor(self[value]);
    self[image_blend] = make_colour_rgb(grey, grey, grey);
}

PWL_EVENT(Cliff, Create, 0)
{
    using namespace game::environment;
    action_inherited();
    self[fish_count] = 0;
    self[fish_value] = 0;
    self[depth] = 2;
}

// Fades out as the lure sinks from 2500 to 3000 pixels; keeps its last alpha while the lure is higher or absent.
PWL_EVENT(CliffBottom, Step, 0)
{
    using namespace game::environment;
    action_inherited();
    const pwl::Value lureY = Read(game::fish::Lure.index(), y);
    if (!lureY.undefined() && lureY > 2500) self[image_alpha_scale] = 1 - clamp((lureY - 2500) / 500, 0, 1);
}

// By day the day picture alone is drawn at full strength and by night the night picture: then the rock is drawn body
// and rim. Between day and night (the two pictures cross-fade, neither at full strength), faded under a sinking lure,
// turned, or in the sonar view, it is drawn as the lit scenery draws it.
PWL_EVENT(CliffBottom, Draw, 0)
{
    using namespace game::environment;
    const double d = RockNumber(Read(LightingSystem.index(), day_coefficient));
    const bool fullStrength = RockNumber(self[image_alpha_scale]) * RockNumber(self[alpha_override_coefficient]) == 1 &&
                              RockNumber(self[image_angle]) == 0 && RockNumber(self[sprite_index]) == kRock.index() &&
                              RockNumber(pwl::builtin(view_current)) != kSonarPanelView;
    if (!fullStrength || (d > 0 && d < 1))
    {
        action_inherited();
        return;
    }
    if (d >= 1) self[image_alpha] = 1;
    if (!DrawAtFullStrength(self, d >= 1 ? pwl::Value(self[image_index]) : pwl::Value(1))) action_inherited();
}
