// The sonar panel: view 3 shows the water around the lure as a radar picture. The panel moves view 3's camera every
// step (the engine maps it onto the view's port, so the picture is drawn at world positions), gives every fish its
// sonar image, records the lure's trail and, while view 3 is drawn, paints fish, rocks, scenery, hats, the trail and
// the lure in the radar colour under a noise layer that grows with distance and depth, inside a housing whose round
// window the picture shows through. SonarPanelAdvanced is the deep sonar's switch: fish in their own shapes, and a
// cave camera that follows a deep lure down.
#include "compat/Compat.h"
#include "hud/Hud.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game::hud
{
namespace
{
using fish::Keeper;
using fish::Lure;
using fish::x;
using fish::y;
namespace sel = game::view_selector;

pwl::Object SonarPanel{"SonarPanel", 449}, SonarPanelAdvanced{"SonarPanelAdvanced", 448}, Boat{"Boat", 303},
    Gear{"Gear", 477}, CatchQuestNewNew{"CatchQuestNewNew", 549}, SonarItem{"SonarItem", 568}, Rock{"Rock", 571},
    CaveRock{"CaveRock", 572}, CaveRockNoCollider{"CaveRockNoCollider", 573}, SeabedRock{"SeabedRock", 598},
    SonarOutline{"SonarOutline", 153}, Abyssal{"Abyssal", 152}, Dragon{"Dragon", 156},
    Problematicus{"Problematicus", 249};
pwl::Sprite spr_sonar_panel{"spr_sonar_panel", 56}, spr_sonar_noise{"spr_sonar_noise", 57, 5},
    spr_sonar_lure{"spr_sonar_lure", 436}, spr_sonar_hat_marker{"spr_sonar_hat_marker", 437},
    spr_Abyssal_Sonar{"spr_Abyssal_Sonar", 234}, spr_Dragon_Sonar{"spr_Dragon_Sonar", 238},
    spr_Problematicus_Sonar{"spr_Problematicus_Sonar", 330};

pwl::Var active{"active"}, ANCHOR_Y{"ANCHOR_Y"}, advancedDrawEnabled{"advancedDrawEnabled"},
    drawOverride{"drawOverride"}, shouldDraw{"shouldDraw"}, BASE_X{"BASE_X"}, CaveSonarUnlocked{"CaveSonarUnlocked"},
    cave_sonar{"cave_sonar"}, fixed_y{"fixed_y"}, radar_fgcolor{"radar_fgcolor"},
    radar_fgcolor_target{"radar_fgcolor_target"}, readyToBeginTracking{"readyToBeginTracking"},
    TRACK_EVERY_N_FRAMES{"TRACK_EVERY_N_FRAMES"}, i_blip{"i_blip"}, blip_x{"blip_x"}, blip_y{"blip_y"},
    sonar_left{"sonar_left"}, sonar_right{"sonar_right"}, sonar_top{"sonar_top"}, sonar_bot{"sonar_bot"},
    draw_offset{"draw_offset"}, noise_scalar{"noise_scalar"}, noise_alpha{"noise_alpha"}, i{"i"}, s1{"s1"}, s2{"s2"},
    s3{"s3"}, s4{"s4"}, s5{"s5"}, on_sonar{"on_sonar"}, drawn{"drawn"}, alpha_override{"alpha_override"}, deep{"deep"},
    room_height{"room_height"}, gear_seer{"gear_seer"}, boost_radar{"boost_radar"}, fish_object_1{"fish_object_1"},
    fish_object_2{"fish_object_2"}, tether_x{"tether_x"}, tether_y{"tether_y"}, home_x{"home_x"}, home_y{"home_y"},
    show_on_sonar{"show_on_sonar"}, has_sonar_mask{"has_sonar_mask"}, image_speed{"image_speed"}, fish_var{"fish"};
pwl::Function make_colour_rgb{"make_colour_rgb"}, draw_get_colour{"draw_get_colour"}, draw_set_alpha{"draw_set_alpha"},
    draw_line_width{"draw_line_width"}, draw_primitive_begin{"draw_primitive_begin"}, draw_vertex{"draw_vertex"},
    draw_primitive_end{"draw_primitive_end"}, irandom{"irandom"}, array_length{"array_length"};

constexpr int32_t kView = 3, kLineStrip = 3, kStripLength = 100;
// The housing's round window and its rim, as shares of the view's width (the outer range ring lies at 0.438), and
// the segments that draw them.
constexpr double kWindow = 0.458, kRim = 0.012;
constexpr int32_t kTriangleStrip = 5, kSegments = 96;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHousingColour = 0x33 << 16 | 0x22 << 8 | 0x1b, kRimColour = 0x66 << 16 | 0x4a << 8 | 0x3c;
// The trail stops growing here until the next landing starts it again (about a minute and a half of samples).
constexpr int32_t kMostSamples = 6000;

pwl::Value Cam(int32_t selector)
{
    return __view_get(selector, kView);
}
void SetCam(int32_t selector, const pwl::Value& v)
{
    __view_set(selector, kView, v);
}

bool CaveMode(pwl::Instance& self)
{
    return Flag(Lure[deep]) && Flag(self[CaveSonarUnlocked]) && Flag(SonarPanelAdvanced[active]);
}

// A fish's sonar image, in the given colour.
void DrawFish(pwl::Instance& fish, const pwl::Value& colour)
{
    draw_sprite_ext(fish[s1], fish[s2], fish[x], fish[y], fish[s3], fish[s4], fish[fish::image_angle], colour,
                    fish[s5] * fish[alpha_override]);
}

void DrawQuestFish(const pwl::Value& object, const pwl::Value& target)
{
    for (pwl::Instance& f : pwl::with(object))
    {
        if (f[fish::visible] && f[on_sonar]) DrawFish(f, target);
        f[drawn] = true;
    }
}

// The lure's path as line strips cut every 100 samples, the last one running on to the rod tip.
void DrawTrail(pwl::Instance& self)
{
    // The sample arrays are taken once and walked with a local counter; `i` keeps the count it ends at.
    const pwl::Value xs = self[blip_x], ys = self[blip_y];
    const double samples = std::min<double>(pwl::Value(self[i_blip]).real(), array_length(xs).real());
    draw_set_alpha(0.5);
    draw_primitive_begin(kLineStrip);
    int32_t k = 0;
    for (; k < samples; ++k)
    {
        draw_vertex(xs[k], ys[k]);
        if ((k + 1) % kStripLength == 0)
        {
            draw_primitive_end();
            draw_primitive_begin(kLineStrip);
        }
    }
    self[i] = k;
    draw_vertex(Lure[tether_x], Lure[tether_y]);
    draw_primitive_end();
    draw_set_alpha(1);
}

// The radar picture over the background: everything the sonar catches, in additive blending. Inside each `with`
// below self is the visited instance: the panel's fields are read before.
void DrawPicture(pwl::Instance& self)
{
    const pwl::Value colour = self[radar_fgcolor], target = self[radar_fgcolor_target];
    const bool cave = static_cast<bool>(self[cave_sonar]);
    draw_set_colour(colour);
    draw_set_blend_mode(1);
    const fish::Place lure = fish::ReadPlace(Lure.index());
    if (Lure[fish::state] == 1) draw_line_width(lure.x, 0, lure.x, pwl::builtin(room_height), 40.0 / 3.0);
    const pwl::Value left = self[sonar_left], right = self[sonar_right], top = self[sonar_top], bot = self[sonar_bot];
    // Every fish learns whether it is on the sonar; the ones inside are kept, in visiting order, for the fish pass
    // (`drawn` matters only for them: the quest pass sets it, the fish pass reads it).
    std::vector<pwl::Instance> inside;
    for (pwl::Instance& f : pwl::with(fish::Fish))
    {
        const pwl::Value fx = f[x], fy = f[y];
        const bool in = left < fx && fx < right && top < fy && fy < bot;
        f[on_sonar] = in;
        if (!in) continue;
        f[drawn] = false;
        inside.push_back(f);
    }
    if (Flag(Keeper[gear_seer]))
        for (pwl::Instance& quest : pwl::with(CatchQuestNewNew))
        {
            DrawQuestFish(quest[fish_object_1], target);
            DrawQuestFish(quest[fish_object_2], target);
        }
    for (pwl::Instance& f : inside)
        if (!f[drawn] && f[fish::visible]) DrawFish(f, colour);
    if (Flag(SonarPanelAdvanced[advancedDrawEnabled]) || cave)
        for (pwl::Instance& part : pwl::with(SonarOutline))
            draw_sprite_ext(part[fish::sprite_index], part[fish::image_index], part[x], part[y],
                            part[fish::image_xscale], part[fish::image_yscale], part[fish::image_angle], colour, 1);
    // The seabed's rocks with the cave's: the reef's floor shows on the radar as the caves' walls do.
    for (const pwl::Object* rocks : {&CaveRock, &CaveRockNoCollider, &SeabedRock})
        for (pwl::Instance& r : pwl::with(*rocks))
            draw_sprite_ext(r[fish::sprite_index], 1, r[x], r[y], r[fish::image_xscale], r[fish::image_yscale],
                            r[fish::image_angle], colour, 1);
    for (pwl::Instance& item : pwl::with(SonarItem))
        if (item[show_on_sonar])
            draw_sprite_ext(item[fish::sprite_index], item[has_sonar_mask] ? pwl::Value(1) : item[fish::image_index],
                            item[home_x], item[home_y], item[fish::image_xscale], item[fish::image_yscale],
                            item[fish::image_angle], colour, 1);
    for (pwl::Instance& r : pwl::with(Rock))
        draw_sprite_ext(r[fish::sprite_index], 1, r[home_x], r[home_y], r[fish::image_xscale], r[fish::image_yscale],
                        r[fish::image_angle], colour, 1);
    for (pwl::Instance& hat : pwl::with(Gear))
    {
        if (!hat[fish::visible]) continue;
        if (cave)
            draw_sprite_ext(hat[fish::sprite_index], hat[fish::image_index], hat[x], hat[y], 0.5, 0.5,
                            hat[fish::image_angle], colour, 1);
        else
            draw_sprite_ext(spr_sonar_hat_marker.index(), 0, hat[x], hat[y], 10, 10, hat[fish::image_angle], colour, 1);
    }
    if (self[i_blip] > 5) DrawTrail(self);
    draw_sprite_ext(spr_sonar_lure.index(), 0, lure.x, lure.y, 2, 2, 0, colour, 1);
    draw_set_blend_mode(0);
}
// The housing over the whole picture: a dark slate square with a round window a little wider than the outer range ring,
// and a lighter rim round the window. The picture shows through the window only: blips, rocks and the trail end at the
// screen's round edge, never in the corners or over the panel's border. The square reaches a little beyond the view, so
// the port's edge samples the housing, never what lies beside it.
void DrawHousing()
{
    const double w = Cam(sel::width).real(), h = Cam(sel::height).real();
    const double cx = Cam(sel::x).real() + w / 2, cy = Cam(sel::y).real() + h / 2, half = w / 2 + w / 100;
    const auto ring = [&](double inner, double outer, bool square)
    {
        draw_primitive_begin(kTriangleStrip);
        for (int32_t k = 0; k <= kSegments; ++k)
        {
            const double a = 2 * kPi * k / kSegments, c = std::cos(a), s = std::sin(a);
            const double edge = square ? half / std::max(std::abs(c), std::abs(s)) : outer;
            draw_vertex(cx + inner * c, cy + inner * s * h / w);
            draw_vertex(cx + edge * c, cy + edge * s * h / w);
        }
        draw_primitive_end();
    };
    draw_set_colour(kHousingColour);
    ring(w * kWindow, 0, true);
    draw_set_colour(kRimColour);
    ring(w * (kWindow - kRim), w * kWindow, false);
}
} // namespace
} // namespace game::hud

PWL_EVENT(SonarPanelAdvanced, Create, 0)
{
    using namespace game::hud;
    act_like_singleton();
    self[active] = false;
    self[advancedDrawEnabled] = false;
}

PWL_EVENT(SonarPanelAdvanced, Step, 0)
{
    using namespace game::hud;
    self[advancedDrawEnabled] = Flag(self[active]);
}

PWL_EVENT(SonarPanel, Create, 0)
{
    using namespace game::hud;
    act_like_singleton();
    instance_create(0, 0, SonarPanelAdvanced.index());
    self[BASE_X] = Cam(sel::x);
    // The port's place on the screen, where the radar button puts it back when released.
    self[ANCHOR_Y] = Cam(sel::port_y);
    self[active] = false;
    self[drawOverride] = false;
    self[CaveSonarUnlocked] = true;
    self[cave_sonar] = false;
    self[radar_fgcolor] = make_colour_rgb(50, 128, 50);
    self[radar_fgcolor_target] = make_colour_rgb(255, 50, 50);
    self[readyToBeginTracking] = true;
    self[TRACK_EVERY_N_FRAMES] = 2;
    self[i_blip] = 0;
    for (pwl::Instance& f : pwl::with(game::fish::Fish))
    {
        f[s1] = f[game::fish::sprite_index];
        f[s2] = f[game::fish::image_index];
        f[s3] = f[game::fish::image_xscale];
        f[s4] = f[game::fish::image_yscale];
    }
    self[shouldDraw] = false;
    self[sonar_left] = 0;
    self[sonar_right] = 0;
    self[sonar_top] = 0;
    self[sonar_bot] = 0;
}

// Every fish's sonar image: a blip of its size class, or its own shape while the deep or the cave sonar is on.
PWL_EVENT(SonarPanel, Step, 1)
{
    using namespace game::hud;
    using namespace game::fish;
    const bool blips = !Flag(SonarPanelAdvanced[advancedDrawEnabled]) && !self[cave_sonar];
    for (pwl::Instance& f : pwl::with(Fish))
    {
        if (blips)
        {
            SonarBlip(f);
            continue;
        }
        const pwl::Value object = f[object_index];
        f[s1] = object == Abyssal.index()         ? pwl::Value(spr_Abyssal_Sonar.index())
                : object == Dragon.index()        ? pwl::Value(spr_Dragon_Sonar.index())
                : object == Problematicus.index() ? pwl::Value(spr_Problematicus_Sonar.index())
                                                  : pwl::Value(f[sprite_index]);
        f[s2] = f[image_index];
        f[s3] = f[image_xscale];
        f[s4] = f[image_yscale];
        f[s5] = 1;
    }
}

// The camera follows the player and keeps the lure in sight; the panel shows while the lure is out or the radar
// button is held; a deep lure takes the cave camera with the deep sonar, and hides the panel below its band without.
PWL_EVENT(SonarPanel, Step, 0)
{
    using namespace game::hud;
    const game::fish::Place lure = game::fish::ReadPlace(Lure.index());
    const pwl::Value state = Lure[game::fish::state];
    SetCam(sel::x, self[BASE_X] + Read(Keeper.index(), x) - Keeper[ORIGIN_X]);
    SetCam(sel::x, min(lure.x - 180, Cam(sel::x)));
    if (state != 0) SetCam(sel::x, min(lure.x - 800, Cam(sel::x)));
    SetCam(sel::x, max(lure.x + 280 - Cam(sel::width), Cam(sel::x)));
    SetCam(sel::x, max(Cam(sel::x), 900));
    self[shouldDraw] = (state == 1 || state == 2 || self[drawOverride]) && !Keeper[hide_ui];
    const pwl::Value hooked = Lure[fish_var];
    if (hooked > 0 && pwl::at(hooked, game::fish::display_size) == 4 && state == 2) self[shouldDraw] = true;
    self[cave_sonar] = false;
    if (Flag(Lure[deep]))
    {
        if (self[CaveSonarUnlocked] && Flag(SonarPanelAdvanced[active]))
        {
            self[cave_sonar] = true;
            const pwl::Value bottom = pwl::builtin(room_height) - 1000;
            if (lure.y < 13000)
                self[fixed_y] = min(lure.y, 12000);
            else if (lure.y < bottom)
                self[fixed_y] = max(lure.y, 14000);
            else
                self[fixed_y] = min(lure.y, bottom);
            SetCam(sel::x, lure.x - 1000);
            SetCam(sel::y, self[fixed_y] - 1000);
            SetCam(sel::y, max(Cam(sel::y), 4000));
            SetCam(sel::width, 2000);
            SetCam(sel::height, 2000);
        }
        else if (lure.y > 4955)
            self[shouldDraw] = false;
    }
    else
    {
        SetCam(sel::y, 1255);
        SetCam(sel::width, 3700);
        SetCam(sel::height, 3700);
    }
    if (self[active] && self[shouldDraw])
    {
        SetCam(sel::visible, true);
        if (self[readyToBeginTracking] && state == 2)
        {
            self[alarm][0] = 1;
            self[i_blip] = 0;
            self[readyToBeginTracking] = false;
        }
    }
    else
        SetCam(sel::visible, false);
    if (state == 0) self[readyToBeginTracking] = true;
    self[sonar_top] = Cam(sel::y) - 500;
    self[sonar_left] = Cam(sel::x) - 500;
    self[sonar_right] = self[sonar_left] + Cam(sel::width) + 1000;
    self[sonar_bot] = self[sonar_top] + Cam(sel::height) + 1000;
}

// The trail recorder: a sample every second step until the trail is full.
PWL_EVENT(SonarPanel, Alarm, 0)
{
    using namespace game::hud;
    if (self[i_blip] >= kMostSamples) return;
    const game::fish::Place lure = game::fish::ReadPlace(Lure.index());
    self[blip_x][self[i_blip]] = lure.x;
    self[blip_y][self[i_blip]] = lure.y;
    self[i_blip] += 1;
    self[alarm][0] = self[TRACK_EVERY_N_FRAMES];
}

PWL_EVENT(SonarPanel, Draw, 0)
{
    using namespace game::hud;
    if (pwl::builtin(view_current) != kView) return;
    if (!self[active] || !self[shouldDraw])
    {
        game::fish::Fish[on_sonar] = false;
        return;
    }
    // The draw colour the view had: the picture and the housing paint in their own, and hand it back.
    const pwl::Value colour = draw_get_colour();
    const bool cave = CaveMode(self);
    self[draw_offset] = cave ? -100 : 0;
    self[noise_scalar] = cave ? 12 : 20;
    const game::fish::Place lure = game::fish::ReadPlace(Lure.index());
    self[noise_alpha] =
        ((min(Read(Keeper.index(), x), lure.x) - 10000) / 2.6 + (max(lure.y, 1294) - 4000) - 4000) / 1000;
    if (game::fish::instance_exists(Boat.index()) && Flag(Boat[boost_radar])) self[noise_alpha] = 0;
    draw_sprite_ext(spr_sonar_panel.index(), 0, Cam(sel::x) + self[draw_offset], Cam(sel::y) + self[draw_offset], 20,
                    20, 0, kWhite, 1);
    if (self[noise_alpha] < 1) DrawPicture(self);
    draw_sprite_ext(spr_sonar_noise.index(), irandom(4), Cam(sel::x) + self[draw_offset],
                    Cam(sel::y) + self[draw_offset], self[noise_scalar], self[noise_scalar], 0, kWhite,
                    min(1, self[noise_alpha]));
    DrawHousing();
    draw_set_colour(colour);
}

PWL_EVENT(SonarItem, Create, 0)
{
    using namespace game::hud;
    self[image_speed] = 0;
    self[home_x] = self[x];
    self[home_y] = self[y];
    self[show_on_sonar] = true;
    self[has_sonar_mask] = false;
}

PWL_EVENT(SonarItem, Step, End)
{
    using namespace game::hud;
    self[home_x] = self[x];
    self[home_y] = self[y];
}
