// The light family: every light draws a glow of itself into the scene with additive blending, tinted with add_blend,
// once per frame (its owner's draw or its own), and is left tinted with sub_blend for the lighting pass, which cuts it
// out of the darkness. Light and SubWindowLight show only a small glow; Light2 shows none.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var view_current{"view_current"};
constexpr int32_t kNormal = 0, kAdd = 1;

bool MainView()
{
    return pwl::builtin(view_current) == 0;
}

// The colours and scales a light sets for itself.
void Setup(pwl::Instance& self, const pwl::Value& glow, const pwl::Value& cut, double scale)
{
    self[add_blend] = glow;
    self[sub_blend] = cut;
    self[image_scale] = scale;
    self[game::fish::image_xscale] = scale;
    self[game::fish::image_yscale] = scale;
}

// The small glow of Light and SubWindowLight, then the scale and tint the lighting pass draws with.
void SmallGlow(pwl::Instance& self)
{
    if (!MainView()) return;
    self[game::fish::image_blend] = self[add_blend];
    self[game::fish::image_xscale] = self[special_scale];
    self[game::fish::image_yscale] = self[special_scale];
    draw_set_blend_mode(kAdd);
    draw_self();
    draw_set_blend_mode(kNormal);
    self[game::fish::image_xscale] = self[image_scale];
    self[game::fish::image_yscale] = self[image_scale];
    self[game::fish::image_blend] = self[sub_blend];
}
} // namespace
} // namespace game::environment

PWL_EVENT(AbstractLight, Create, 0)
{
    using namespace game::environment;
    Setup(self, make_colour_rgb(80, 80, 30), make_colour_rgb(150, 150, 150), 2);
    self[game::fish::image_alpha] = 1;
    self[drawn_this_frame] = false;
}

// Draws the glow now and leaves the light tinted for the lighting pass.
PWL_EVENT(AbstractLight, User, 10)
{
    using namespace game::environment;
    self[game::fish::image_blend] = self[add_blend];
    draw_set_blend_mode(kAdd);
    draw_self();
    draw_set_blend_mode(kNormal);
    self[game::fish::image_blend] = self[sub_blend];
    self[drawn_this_frame] = true;
}

// The glow, unless the owner drew it already this frame.
PWL_EVENT(AbstractLight, Draw, 0)
{
    using namespace game::environment;
    if (MainView() && !Flag(self[drawn_this_frame])) game::fish::event_user(10);
    self[drawn_this_frame] = false;
}

PWL_EVENT(Light, Create, 0)
{
    using namespace game::environment;
    Setup(self, make_colour_rgb(80, 80, 30), make_colour_rgb(150, 150, 150), 2);
    self[game::fish::image_alpha] = 1;
    self[special_scale] = 0.15;
    self[image_speed] = 0;
}

PWL_EVENT(Light, Draw, 0)
{
    game::environment::SmallGlow(self);
}

PWL_EVENT(SubWindowLight, Create, 0)
{
    using namespace game::environment;
    Setup(self, make_colour_rgb(0, 0, 0), make_colour_rgb(30, 30, 30), 1);
    self[special_scale] = 1;
}

PWL_EVENT(SubWindowLight, Draw, 0)
{
    game::environment::SmallGlow(self);
}

PWL_EVENT(Light2, Create, 0)
{
    using namespace game::environment;
    Setup(self, make_colour_rgb(80, 80, 30), make_colour_rgb(150, 150, 150), 2);
    self[game::fish::image_alpha] = 1;
    self[special_scale] = 0.15;
    self[image_speed] = 0;
}

// No glow: only the scale and tint of the lighting pass.
PWL_EVENT(Light2, Draw, 0)
{
    using namespace game::environment;
    if (!MainView()) return;
    draw_set_blend_mode(kNormal);
    self[game::fish::image_xscale] = self[image_scale];
    self[game::fish::image_yscale] = self[image_scale];
    self[game::fish::image_blend] = self[sub_blend];
}
