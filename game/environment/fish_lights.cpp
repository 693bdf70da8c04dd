// The lights of the luminous fish and the glowing plants and vents: members of the light family that differ in the
// colours of their glow and their cut-out and in their scale.
#include "environment/Environment.h"

PWL_DECLARE_EVENT(AbstractLight, Create, 0);

namespace game::environment
{
namespace
{
pwl::Var visible{"visible"}, view_current{"view_current"};
constexpr int32_t kWhite = 16777215, kGrey = 8421504, kDarkGrey = 4210752, kGreen = 65280, kRed = 255;

// The family's defaults, then this light's colours and, when given, its scale (image_scale and both scales).
void Lamp(pwl::Instance& self, const pwl::Value& glow, const pwl::Value& cut, double scale = 0)
{
    pwl::inherited(pwl_Object_AbstractLight_Create_0);
    self[add_blend] = glow;
    self[sub_blend] = cut;
    if (scale > 0)
    {
        self[image_scale] = scale;
        self[game::fish::image_xscale] = scale;
        self[game::fish::image_yscale] = scale;
    }
}

// The values of Light without the family's Create, at a scale of its own: a plant light that does not inherit (the
// bulb's at 2, the chain plant's at 1 until the plant gives them its own).
void SetsItsOwn(pwl::Instance& self, double scale)
{
    self[add_blend] = make_colour_rgb(80, 80, 30);
    self[sub_blend] = make_colour_rgb(150, 150, 150);
    self[game::fish::image_alpha] = 1;
    self[image_scale] = scale;
    self[game::fish::image_xscale] = scale;
    self[game::fish::image_yscale] = scale;
    self[special_scale] = 0.15;
    self[image_speed] = 0;
}

// No glow: normal blending, the scale from image_scale and the tint of the lighting pass.
void TintOnly(pwl::Instance& self)
{
    if (pwl::builtin(view_current) != 0) return;
    draw_set_blend_mode(0);
    self[game::fish::image_xscale] = self[image_scale];
    self[game::fish::image_yscale] = self[image_scale];
    self[game::fish::image_blend] = self[sub_blend];
}

// The family's defaults and the colours; the drawn scales 1 while image_scale stays 2 (the owner sets them later).
void PlantLamp(pwl::Instance& self, const pwl::Value& glow, const pwl::Value& cut)
{
    pwl::inherited(pwl_Object_AbstractLight_Create_0);
    self[add_blend] = glow;
    self[sub_blend] = cut;
    self[game::fish::image_xscale] = 1;
    self[game::fish::image_yscale] = 1;
}
} // namespace
} // namespace game::environment

// clang-format off
PWL_EVENT(BulbfishLight, Create, 0)  { using namespace game::environment; Lamp(self, make_colour_rgb(200, 200, 0), kGrey); }
PWL_EVENT(ThermoLight, Create, 0)    { using namespace game::environment; Lamp(self, make_colour_rgb(250, 230, 0), kGrey, 1); }
PWL_EVENT(CrystalfishLight, Create, 0) { using namespace game::environment; Lamp(self, kWhite, kGrey, 1); }
PWL_EVENT(GlowfishLight, Create, 0)  { using namespace game::environment; Lamp(self, kWhite, kGrey, 1); }
PWL_EVENT(GeigerLight, Create, 0)    { using namespace game::environment; Lamp(self, kWhite, kGrey, 1); }
PWL_EVENT(LampisLight, Create, 0)    { using namespace game::environment; Lamp(self, kWhite, kGrey, 1); }
PWL_EVENT(MagmerLight, Create, 0)    { using namespace game::environment; Lamp(self, kRed, kGrey, 1); }
PWL_EVENT(VolteenLight, Create, 0)   { using namespace game::environment; Lamp(self, kDarkGrey, kDarkGrey, 1); }
PWL_EVENT(TrickLight, Create, 0)     { using namespace game::environment; Lamp(self, make_colour_rgb(255, 255, 0), kWhite, 1); }
PWL_EVENT(LumosLight, Create, 0)     { using namespace game::environment; Lamp(self, kGrey, kWhite, 1); }
PWL_EVENT(RoboLight, Create, 0)      { using namespace game::environment; Lamp(self, kGreen, kWhite, 1); }
PWL_EVENT(LambyLight, Create, 0)     { using namespace game::environment; Lamp(self, kWhite, kGrey, 1); }
PWL_EVENT(MaskfishLight, Create, 0)  { using namespace game::environment; Lamp(self, kGrey, kWhite, 1); }
PWL_EVENT(IcefinLight, Create, 0)    { using namespace game::environment; Lamp(self, kWhite, kGrey, 1); }
PWL_EVENT(LuminaLight, Create, 0)    { using namespace game::environment; Lamp(self, make_colour_rgb(0, 100, 150), kWhite); }
PWL_EVENT(TimLight, Create, 0)       { using namespace game::environment; Lamp(self, kGrey, kWhite); }
PWL_EVENT(AnglerfishLight, Create, 0) { using namespace game::environment; Lamp(self, make_colour_rgb(100, 100, 0), kWhite); }
PWL_EVENT(MagmaLight, Create, 0)     { using namespace game::environment; PlantLamp(self, make_colour_rgb(255, 128, 0), kWhite); }
PWL_EVENT(GlowplantLight, Create, 0) { using namespace game::environment; PlantLamp(self, make_colour_rgb(128, 128, 60), kWhite); }
PWL_EVENT(BulbPlantShortLight, Create, 0) { using namespace game::environment; PlantLamp(self, make_colour_rgb(128, 128, 60), kWhite); }
PWL_EVENT(BulbPlantLongLight, Create, 0) { using namespace game::environment; PlantLamp(self, make_colour_rgb(128, 128, 60), kWhite); }
// clang-format on

// Shows, and takes part in the lighting pass, only while the lightbulb lure attachment is in the world.
PWL_EVENT(CrystalfishLight, Step, 0)
{
    using namespace game::environment;
    action_inherited();
    self[visible] = game::fish::instance_exists(Lightbulb.index());
}

// The trick fish sets this light's alpha itself.
PWL_EVENT(TrickLight, Step, 0) {}

// Sets every value itself, like Light, and never advances its frame.
PWL_EVENT(BulbPlantLight, Create, 0)
{
    using namespace game::environment;
    SetsItsOwn(self, 2);
}

// No glow: normal blending, the scale from image_scale and the tint of the lighting pass.
PWL_EVENT(BulbPlantLight, Draw, 0)
{
    game::environment::TintOnly(self);
}

// The chain plant's bloom and highlight set every value themselves.
PWL_EVENT(ChainPlantBloom, Create, 0)
{
    using namespace game::environment;
    SetsItsOwn(self, 1);
}

// Like Light2: no glow, only the scale and tint of the lighting pass.
PWL_EVENT(ChainPlantBloom, Draw, 0)
{
    game::environment::TintOnly(self);
}

PWL_EVENT(ChainPlantSpecularLight, Create, 0)
{
    using namespace game::environment;
    SetsItsOwn(self, 1);
}

PWL_EVENT(ChainPlantSpecularLight, Draw, 0)
{
    using namespace game::environment;
    if (pwl::builtin(view_current) == 0) self[game::fish::image_blend] = self[sub_blend];
}
