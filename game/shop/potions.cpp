// The potions the witch's hat brews: one at a time beside the cat, hovered for its description, drunk with a click
// into a one-minute effect (Spicy: the line hardly tightens; Sweet: fast reeling; Sour: full breath). One effect at a
// time; while one lasts the witch's hat takes on its colour.
#include "shop/Gear.h"

namespace game::shop
{
namespace
{
pwl::Var show_description{"show_description"}, swing_frozen{"swing_frozen"}, potion_color{"potion_color"},
    duration{"duration"}, activated{"activated"};
pwl::Function irandom{"irandom"}, merge_colour{"merge_colour"};

constexpr const char* kPotionText[] = {
    "Spicy Potion - click to make line nearly unbreakable for 1 minute.",
    "Sweet Potion - click to dramatically increase reel speed for 1 minute.",
    "Sour Potion - click to consume. Effects unknown.",
};

void TintWitchy(const pwl::Value& colour)
{
    Write(Witchy.index(), fish::image_blend, colour);
}

void EffectCreate(pwl::Instance& self, int32_t colour)
{
    self[potion_color] = colour;
    action_inherited();
}
} // namespace
} // namespace game::shop

PWL_EVENT(Potion, Create, 0)
{
    using namespace game::shop;
    namespace f = game::fish;
    self[show_description] = pwl::Value::Bool(false);
    self[f::image_xscale] = 0.5;
    self[f::image_yscale] = 0.5;
    self[image_speed] = 0;
    self[f::image_index] = irandom(5) % 3;
    self[desc] = "Potion. Click to consume.";
    self[desc] = kPotionText[std::clamp(pwl::Value(self[f::image_index]).int32(), 0, 2)];
    self[f::depth] = 0;
    if (instance_number(Potion.index()) > 1) instance_destroy();
}

PWL_EVENT(Potion, Step, 0)
{
    using namespace game::shop;
    if (Exists(game::hud::Handler))
        self[show_description] = pwl::Value::Bool(false);
    else
        self[show_description] =
            collision_point(pwl::builtin(mouse_x), pwl::builtin(mouse_y), self[game::fish::id], true, false);
    const bool hovered = self[show_description] > 0;
    Write(Rod.index(), swing_frozen, pwl::Value::Bool(hovered));
    self[x] = Read(Keeper.index(), x) - 30;
    self[y] = Read(Keeper.index(), y) + 20;
}

// Drunk: its effect begins, unless one lasts already.
PWL_EVENT(Potion, Mouse, LeftReleased)
{
    using namespace game::shop;
    if (!(self[show_description] > 0)) return;
    if (Exists(PotEffect))
    {
        Say(Message_PotWait);
        return;
    }
    const int32_t kind = pwl::Value(self[game::fish::image_index]).int32();
    instance_destroy();
    Write(Rod.index(), swing_locked, pwl::Value::Bool(false));
    const pwl::Object& effect = kind == 0 ? PotEffect_Red : kind == 1 ? PotEffect_Blue : PotEffect_Yellow;
    instance_create(0, 0, effect.index());
}

PWL_EVENT(Potion, Draw, End)
{
    using namespace game::shop;
    namespace hud = game::hud;
    if (!(self[show_description] > 0)) return;
    hud::draw_set_halign(0);
    hud::draw_set_valign(0);
    hud::draw_set_font(fnt_desc.index());
    self[box_height] = 20 + string_height_ext(hud::string_hash_to_newline(self[desc]), 20, 280);
    MouseBox(self, self[desc]);
}

PWL_EVENT(Potion, Destroy, 0)
{
    using namespace game::shop;
    Write(Rod.index(), swing_frozen, pwl::Value::Bool(false));
}

PWL_EVENT(PotEffect_Red, Create, 0)
{
    game::shop::EffectCreate(self, 255);
}

PWL_EVENT(PotEffect_Blue, Create, 0)
{
    game::shop::EffectCreate(self, 16711680);
}

PWL_EVENT(PotEffect_Yellow, Create, 0)
{
    game::shop::EffectCreate(self, 65535);
}

// The first effect takes hold and tints the witch's hat; a second one goes at once.
PWL_EVENT(PotEffect, Create, 0)
{
    using namespace game::shop;
    if (instance_number(PotEffect.index()) < 2)
    {
        self[spawn_time] = pwl::builtin(game::hud::current_time);
        self[duration] = 1;
        if (Exists(Witchy)) TintWitchy(merge_colour(kWhite, self[potion_color], 0.5));
        self[activated] = pwl::Value::Bool(true);
    }
    else
    {
        self[activated] = pwl::Value::Bool(false);
        instance_destroy();
    }
}

PWL_EVENT(PotEffect, Step, 0)
{
    using namespace game::shop;
    if (pwl::builtin(game::hud::current_time) > self[spawn_time] + self[duration] * 60 * 1000) instance_destroy();
}

PWL_EVENT(PotEffect, Destroy, 0)
{
    using namespace game::shop;
    if (self[activated] && Exists(Witchy)) TintWitchy(kWhite);
}
