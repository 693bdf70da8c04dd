// The Lure's drawing (its user event 7): the line from the rod tip, tinted by its tension and doubled by the strength
// line of the Gauge upgrades, then the lure, its bait and the markers of the rod's upgrades around it.
#include "lure/Lure.h"

namespace game::lure
{
namespace
{
pwl::Var tether_tension_scaled{"tether_tension_scaled"}, end_color{"end_color"}, alpha{"alpha"}, emblems{"emblems"},
    i{"i"};
pwl::Function make_color_hsv{"make_color_hsv"}, draw_set_alpha{"draw_set_alpha"},
    draw_line_width_colour{"draw_line_width_colour"}, draw_sprite_ext{"draw_sprite_ext"};

pwl::Sprite spr_lure{"spr_Lure", 215}, spr_bait{"spr_lure_bait", 427, 4}, spr_feathers{"spr_lure_feathers", 424, 9},
    spr_weights{"spr_lure_weights", 425, 9}, spr_emblems{"spr_lure_emblems", 426, 2}, spr_weeds{"spr_lure_weeds", 428},
    spr_sinker{"spr_lure_sinker", 429}, spr_baitguard{"spr_lure_baitguard", 430},
    spr_crankbait{"spr_lure_crankbait", 431, 2};

constexpr int32_t kWhite = 16777215, kLineGrey = 12632256;

// Draws a sprite frame at (px, py) with one scale for both axes, white, at the given alpha.
void Sprite(int32_t sprite, const pwl::Value& frame, const pwl::Value& px, const pwl::Value& py,
            const pwl::Value& scale, const pwl::Value& rot, const pwl::Value& a = 1)
{
    draw_sprite_ext(sprite, frame, px, py, scale, scale, rot, kWhite, a);
}

// A sprite d pixels below the lure, perpendicular to its angle.
void SpriteBelow(pwl::Instance& self, int32_t sprite, const pwl::Value& frame, double d, const pwl::Value& scale,
                 const pwl::Value& rot, const pwl::Value& a = 1)
{
    // With no fish hooked, the step sets image_angle to tether_direction + 90, so the offset
    // carries on along the line, away from the rod tip. A line hanging straight down (270) gives
    // 360, and 360 - 90 points down the screen.
    Sprite(sprite, frame, self[x] + lengthdir_x(d, self[image_angle] - 90),
           self[y] + lengthdir_y(d, self[image_angle] - 90), scale, rot, a);
}
} // namespace
} // namespace game::lure

PWL_EVENT(Lure, User, 7)
{
    using namespace game::lure;
    // Rescales the tension so that MAX_TENSION reads 380, which fits the two ramps of the tint
    // below.
    self[tether_tension_scaled] = 380 * (self[tether_tension] / self[MAX_TENSION]);
    // Brightness climbs first and is full at 126, then red saturation starts at 128. No tension
    // gives exactly kLineGrey, half of MAX_TENSION (190) a saturation of 62, and all of it 252.
    self[end_color] = make_color_hsv(0, clamp(self[tether_tension_scaled] - 128, 0, 255),
                                     192 + clamp(self[tether_tension_scaled] / 2, 0, 63));
    if (Upgrade(upg::gauge) > 0)
    {
        // Each gauge level adds a fifth of the opacity, full from level 5. The alpha is global
        // drawing state, so it must go back to 1 or the thin line below would fade too.
        draw_set_alpha(min(1, 0.2 * Upgrade(upg::gauge)));
        draw_line_width_colour(self[tether_x], self[tether_y], self[x], self[y], 2, kLineGrey, self[end_color]);
        draw_set_alpha(1);
    }
    draw_line_width_colour(self[tether_x], self[tether_y], self[x], self[y], 1, kLineGrey, self[end_color]);
    // After line_snap the size is -2: the line is still drawn, the lure and its gear are not.
    if (!(self[size] > -2)) return;

    const bool reeling = static_cast<bool>(self[wasJustReeling]);
    if (Upgrade(upg::crankbait))
    {
        if (reeling)
            SpriteBelow(self, spr_crankbait, 1, 4, 0.25, self[tether_direction] + 180);
        else
            SpriteBelow(self, spr_crankbait, 0, 6, 0.25, self[tether_direction] + 135);
    }
    // The step sets sinker_offset to twice the last horizontal move, reversed and held within 90
    // degrees: 10 pixels to the right turn the sinker by -20.
    if (Upgrade(upg::sinker)) Sprite(spr_sinker, 0, self[x], self[y], 0.34, self[sinker_offset]);
    Sprite(spr_lure, self[image_index], self[x], self[y], 0.5, self[image_angle]);
    // Bait shows only on an empty hook, and sizes count from 1 while frames count from 0.
    if (self[hookedFishSize] == 0 && self[size] > 0)
    {
        self[alpha] = Upgrade(upg::crankbait) && !reeling && self[size] < 3 ? 0.5 : 1;
        if (!is_worm_hooked())
            SpriteBelow(self, spr_bait, self[size] - 1, 16, self[lure_scale], self[image_angle], self[alpha]);
    }
    if (Upgrade(upg::bait_guard)) Sprite(spr_baitguard, 0, self[x], self[y], 0.5, self[tether_direction] + 90);
    // The count runs on through both loops, so the repels continue the fan where the attracts end,
    // 36 degrees apart. Two attracts and one repel sit at 90, 54 and 18 degrees from the line's
    // direction.
    self[emblems] = 0;
    for (self[i] = 0; self[i] < Rod[attracts]; ++self[i])
    {
        Sprite(spr_emblems, 0, self[x], self[y], 0.16, self[tether_direction] + 90 - 180 * self[emblems] / 5);
        ++self[emblems];
    }
    for (self[i] = 0; self[i] < Rod[repels]; ++self[i])
    {
        Sprite(spr_emblems, 1, self[x], self[y], 0.16, self[tether_direction] + 90 - 180 * self[emblems] / 5);
        ++self[emblems];
    }
    // Weed 1 keeps its angle while its neighbours spread with sideways movement: a move of 4
    // pixels to the left turns weed 0 by -4 and weed 2 by 4 degrees. At rest they share one angle.
    for (self[i] = 0; self[i] < Rod[weeds]; ++self[i])
        Sprite(spr_weeds, self[i], self[x], self[y], 0.25,
               self[tether_direction] + 90 + (self[i] - 1) * (self[xprevious] - self[x]));
    // Here the Rod's value picks the frame instead of a number of copies, so both sprites are
    // drawn even at 0.
    Sprite(spr_feathers, Rod[feathers], self[x], self[y], 0.5, self[tether_direction] + 45);
    Sprite(spr_weights, Rod[weights], self[x], self[y], 0.5, 0);
}
