// The interface's text looks: light text over a soft dark shadow, and white text with a light outline and a dark drop
// shadow. Each leaves the draw colour changed (the palette's light colour, or white) and keeps font, alignment and
// alpha as the caller set them.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
// The outline's places around the text, in drawing order.
constexpr int32_t kOutline[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}};

// The shadow, the outline and the text, each drawn by `draw(dx, dy)`.
template <class Draw> void Outlined(Draw draw)
{
    draw_set_colour(Colors[ui_dark]);
    draw(2, 2);
    draw_set_colour(Colors[ui_light2]);
    for (const auto& at : kOutline)
        draw(at[0], at[1]);
    draw_set_colour(kWhite);
    draw(0, 0);
}
pwl::Function draw_rectangle{"draw_rectangle"}, string_height{"string_height"};

// How far the tag reaches past its text, across and down.
constexpr double kTagPadX = 8, kTagPadY = 3;
} // namespace

void DrawTextTag(const pwl::Value& x, const pwl::Value& y, const pwl::Value& text, int32_t halign, int32_t valign,
                 double scale)
{
    const pwl::Value shown = string_hash_to_newline(text);
    const pwl::Value w = string_width(shown) * scale, h = string_height(shown) * scale;
    if (!(w > 0)) return;
    const pwl::Value left = x - w * (halign * 0.5), top = y - h * (valign * 0.5);
    DrawTextTag(left, top, left + w, top + h);
}

void DrawTextTag(const pwl::Value& left, const pwl::Value& top, const pwl::Value& right, const pwl::Value& bottom)
{
    draw_set_colour(Colors[ui_dark]);
    draw_rectangle(left - kTagPadX, top - kTagPadY, right + kTagPadX, bottom + kTagPadY, false);
}
} // namespace game::hud

PWL_SCRIPT(draw_text_shadowed)
{
    using namespace game::hud;
    const pwl::Value text = string_hash_to_newline(args[2]);
    draw_set_colour(Colors[ui_dark]);
    draw_text(args[0] + 2, args[1] + 2, text);
    draw_text(args[0] + 1, args[1] + 1, text);
    draw_set_colour(Colors[ui_light]);
    draw_text(args[0], args[1], text);
    return {};
}

PWL_SCRIPT(draw_text_shadowed2)
{
    using namespace game::hud;
    const pwl::Value text = string_hash_to_newline(args[2]);
    Outlined([&](int32_t dx, int32_t dy) { draw_text(args[0] + dx, args[1] + dy, text); });
    return {};
}

PWL_SCRIPT(draw_text_ext_shadowed2)
{
    using namespace game::hud;
    const pwl::Value text = string_hash_to_newline(args[2]);
    Outlined([&](int32_t dx, int32_t dy) { draw_text_ext(args[0] + dx, args[1] + dy, text, args[3], args[4]); });
    return {};
}

PWL_GLOBAL_SCRIPT(draw_text_shadowed)
{
    return {};
}
PWL_GLOBAL_SCRIPT(draw_text_shadowed2)
{
    return {};
}
PWL_GLOBAL_SCRIPT(draw_text_ext_shadowed2)
{
    return {};
}
