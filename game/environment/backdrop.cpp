// The parallax backdrop behind the whole playing field: the dark depths, the sky in a day and a night colour, the
// band where the sky meets the room colour, the lightning flash and five strips of scenery that scroll at fractions
// of the view's movement, each in a day and a night version that cross-fade with the daylight. It keeps the room's
// background colour in step with the daylight, and draws the arcade's overlay, the launch platforms and the visible
// boards inside its layer stack.
#include "compat/Compat.h"
#include "environment/Environment.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game::environment
{
namespace
{
pwl::Var bg_sprite{"bg_sprite"}, bg_sprite_end{"bg_sprite_end"}, bg_sprite_dark{"bg_sprite_dark"},
    bg_sprite_dark_end{"bg_sprite_dark_end"}, nlayers{"nlayers"}, bg_width{"bg_width"}, bg_scale{"bg_scale"},
    layer_dep{"layer_dep"}, layer_height{"layer_height"}, layer_repeats{"layer_repeats"}, sky_color{"sky_color"},
    sky_color_dark{"sky_color_dark"}, vertical_view_base{"vertical_view_base"}, fx{"fx"}, fy{"fy"}, alpha{"alpha"},
    alpha_dark{"alpha_dark"}, building_scalar{"building_scalar"}, i{"i"}, offset_x{"offset_x"}, offset_y{"offset_y"},
    n_repeats{"n_repeats"}, dx{"dx"}, dy{"dy"}, lp_offset{"lp_offset"}, effective_x{"effective_x"},
    effective_y{"effective_y"}, view_current{"view_current"}, room_width{"room_width"}, room_height{"room_height"},
    x{"x"}, y{"y"}, visible{"visible"}, sprite_index{"sprite_index"}, image_index{"image_index"},
    image_angle{"image_angle"}, image_alpha{"image_alpha"}, image_xscale{"image_xscale"}, image_yscale{"image_yscale"},
    image_blend{"image_blend"}, color{"color"}, backdrop_surface{"backdrop_surface"};
pwl::Function sprite_get_number{"sprite_get_number"}, sprite_get_width{"sprite_get_width"},
    show_message{"show_message"}, draw_rectangle_colour{"draw_rectangle_colour"}, draw_rectangle{"draw_rectangle"},
    draw_set_alpha{"draw_set_alpha"}, draw_set_colour{"draw_set_colour"}, draw_sprite_ext{"draw_sprite_ext"},
    draw_sprite_part_ext{"draw_sprite_part_ext"}, sprite_get_height{"sprite_get_height"}, event_user{"event_user"},
    draw_get_alpha{"draw_get_alpha"}, draw_clear{"draw_clear"}, surface_exists{"surface_exists"},
    surface_create{"surface_create"}, surface_free{"surface_free"}, surface_get_width{"surface_get_width"},
    surface_get_height{"surface_get_height"}, surface_set_target{"surface_set_target"},
    surface_reset_target{"surface_reset_target"}, draw_surface_stretched{"draw_surface_stretched"},
    gpu_get_blendenable{"gpu_get_blendenable"}, gpu_set_blendenable{"gpu_set_blendenable"},
    view_get_camera{"view_get_camera"}, window_get_width{"window_get_width"}, window_get_height{"window_get_height"},
    camera_apply{"camera_apply"};
pwl::Object Camera{"Camera", 266}, Lure{"Lure", 304}, Arcade{"Arcade", 658}, LaunchPlatform{"LaunchPlatform", 660},
    EOH{"EOH", 559};
pwl::Sprite kDay{"spr_backdrop_day", 453, 5}, kDayEnd{"spr_backdrop_day_end", 454, 5},
    kNight{"spr_backdrop_night", 455, 5}, kNightEnd{"spr_backdrop_night_end", 456, 5},
    kArcadeOverlay{"spr_arcade_overlay", 473, 1};
// Each strip's layers cut into pieces cropped to their texels, layer after layer: drawn one after another where the
// whole layer would be, they draw its picture without shading the clear texels between its ridges.
pwl::Sprite kDayPieces{"spr_backdrop_day_pieces", 740, 240}, kDayEndPieces{"spr_backdrop_day_end_pieces", 741, 80},
    kNightPieces{"spr_backdrop_night_pieces", 742, 240}, kNightEndPieces{"spr_backdrop_night_end_pieces", 743, 80};

constexpr int32_t kWhite = 16777215, kBlack = 0, kLayerSlots = 5, kMainView = 0, kSonarView = 3;
constexpr double kBaseLine = 1324, kSkyLine = 1234, kBandBottom = 1294, kDepthsTop = 4500;

// A number an instance may not hold (an object without instances reads as undefined): 0 then.
double Num(const pwl::Value& v)
{
    return v.undefined() ? 0.0 : v.real();
}

int32_t Colour(const pwl::Value& v)
{
    return static_cast<int32_t>(Num(v));
}

// How much of a landmark of the far horizon shows when the layers' lean puts it at `at`: all of it on the horizon,
// none once it has sunk its fade's depth under the water line, where the view looking down into the sea would show
// it standing in the water band (the sky's band stays on the water line while the layers follow the view down).
constexpr double kHorizonFade = 60;
double HorizonShare(double at)
{
    return std::clamp(1 - (at - kBandBottom) / kHorizonFade, 0.0, 1.0);
}

// The colour the night's colour drawn over the day's at an alpha of 1 - `day` leaves: the alpha as a draw takes it (in
// 256 steps, cut short) and each channel mixed and rounded, so that one fill in this colour shows what the two did.
int32_t MixedColour(int32_t dayColour, int32_t nightColour, double day)
{
    const int32_t a = static_cast<int32_t>(std::clamp(1 - day, 0.0, 1.0) * 255);
    int32_t mixed = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8)
    {
        const int32_t d = (dayColour >> shift) & 255, n = (nightColour >> shift) & 255;
        mixed |= ((n * a + d * (255 - a) + 127) / 255) << shift;
    }
    return mixed;
}

// What one pass draws with: the main pass in the current view, the offset pass displaced by the origin offset.
struct Pass
{
    bool offset = false;
    double shiftX = 0, shiftY = 0; // added to every sprite and band position
    double vx = 0, vy = 0;         // the view the layers scroll for
    double cx = 0;                 // the camera x the arcade overlay and the platforms lean toward
};

// The pieces a strip is drawn in (a strip of no pieces is drawn whole: its one piece a layer is the layer).
pwl::Value PiecesOf(const pwl::Value& strip)
{
    const int32_t s = static_cast<int32_t>(Num(strip));
    return s == kDay.index()        ? kDayPieces.index()
           : s == kDayEnd.index()   ? kDayEndPieces.index()
           : s == kNight.index()    ? kNightPieces.index()
           : s == kNightEnd.index() ? kNightEndPieces.index()
                                    : strip;
}

// The tiles of one layer: the body tile under the view's left edge and the next one (or the strip's end tile), in
// the day or the night version. The strips are the sea floor's far ridges and their kelp: of a tile that the layer's
// rise with the view lifts over the water line (`surface`), only the part under the water is drawn, so that no ridge
// stands in the sky while the view follows a lure up.
void Tiles(pwl::Instance& self, int32_t layer, double w, double left, double top, double surface,
           const pwl::Value& body, const pwl::Value& end, double a)
{
    const pwl::Value scale = self[bg_scale];
    const double repeats = Num(self[layer_repeats][layer]), n = Num(self[n_repeats]), k = Num(scale);
    const double height = k > 0 ? Num(sprite_get_height(body)) * k : 0;
    if (top + height <= surface) return; // wholly over the water
    auto tile = [&](const pwl::Value& sprite, double at)
    {
        const pwl::Value pieces = PiecesOf(sprite);
        const int32_t each = static_cast<int32_t>(Num(sprite_get_number(pieces)) / Num(sprite_get_number(sprite)));
        for (int32_t piece = layer * each; piece < (layer + 1) * each; ++piece)
            if (top >= surface)
                draw_sprite_ext(pieces, piece, at, top, scale, scale, 0, kWhite, a);
            else
            {
                const double cut = (surface - top) / k;
                draw_sprite_part_ext(pieces, piece, 0, cut, sprite_get_width(sprite),
                                     Num(sprite_get_height(sprite)) - cut, at, surface, scale, scale, kWhite, a);
            }
    };
    if (n < repeats)
    {
        tile(body, left);
        tile(n < repeats - 1 ? body : end, left + w);
    }
    else if (n == repeats)
    {
        tile(end, left);
    }
}

// Both passes: the main pass paints the depths and the sky fills first; the layers scroll for the pass's view.
void Paint(pwl::Instance& self, const Pass& pass)
{
    const double roomWidth = Num(pwl::builtin(room_width)), roomHeight = Num(pwl::builtin(room_height));
    const pwl::Value bgc = __background_get_colour();
    const pwl::Value skyDay = self[sky_color], skyNight = self[sky_color_dark];
    // Read once: nothing a pass draws changes the daylight.
    const double day = Num(Read(LightingSystem.index(), day_coefficient));
    const auto daylight = [day] { return day; };

    if (!pass.offset)
    {
        draw_rectangle_colour(0, 5000, roomWidth, roomHeight, kBlack, kBlack, kBlack, kBlack, false);
        self[dy] = std::max(6000.0, 7000 + (7000 - Num(Read(Lure.index(), y))));
        draw_rectangle_colour(0, 4500, roomWidth, self[dy], bgc, bgc, kBlack, kBlack, false);
        // The day's sky from far above, the night's over it from the room's top at 1 - daylight: between day and
        // night the sky below the top is one fill in the colour the two leave.
        if (daylight() >= 1)
            draw_rectangle_colour(0, -2000, roomWidth, kSkyLine, skyDay, skyDay, skyDay, skyDay, false);
        else if (daylight() <= 0)
            draw_rectangle_colour(0, 0, roomWidth, kSkyLine, skyNight, skyNight, skyNight, skyNight, false);
        else
        {
            const pwl::Value mixed = MixedColour(Colour(skyDay), Colour(skyNight), daylight());
            draw_rectangle_colour(0, -2000, roomWidth, 0, skyDay, skyDay, skyDay, skyDay, false);
            draw_rectangle_colour(0, 0, roomWidth, kSkyLine, mixed, mixed, mixed, mixed, false);
        }
    }
    // The band from the sky's colour down to the room colour, mixed as the sky is.
    const double bx = pass.shiftX, by = pass.shiftY;
    const pwl::Value bandTop = daylight() >= 1 ? skyDay
                               : daylight() <= 0
                                   ? skyNight
                                   : pwl::Value(MixedColour(Colour(skyDay), Colour(skyNight), daylight()));
    draw_rectangle_colour(bx, by + kSkyLine, bx + roomWidth, by + kBandBottom, bandTop, bandTop, bgc, bgc, false);
    const double flash = Num(Read(LightingSystem.index(), lightning_flash));
    if (flash > 0)
    {
        draw_set_alpha(flash);
        draw_set_colour(Read(LightingSystem.index(), lightning_color));
        draw_rectangle(bx, by, bx + roomWidth, by + kBandBottom, false);
        draw_set_alpha(1);
        draw_set_colour(kWhite);
    }

    const double d2 = 2 * daylight();
    self[alpha] = 1 - std::pow(1 - std::clamp(d2, 0.0, 1.0), 3);
    self[alpha_dark] = 1 - std::pow(std::clamp(d2 - 1, 0.0, 1.0), 3);
    const bool arcadeShown = Flag(Read(Arcade.index(), visible));
    const game::fish::Place arcade = game::fish::ReadPlace(Arcade.index());
    const double ax = Num(arcade.x), ay = Num(arcade.y);
    self[building_scalar] = std::clamp((pass.cx - ax + 150) / 200, -1.0, 1.0);

    // More layers than the arrays hold were reported at creation; only the five the arrays describe are drawn.
    const int32_t layers = std::min<int32_t>(static_cast<int32_t>(Num(self[nlayers])), kLayerSlots);
    const double w = Num(self[bg_width]) * Num(self[bg_scale]);
    const double base = Num(self[vertical_view_base]);
    for (int32_t layer = 0; layer < layers; ++layer)
    {
        self[i] = layer;
        const double divisor = Num(self[layer_dep][layer]);
        if (arcadeShown && layer == layers - 1)
            draw_sprite_ext(kArcadeOverlay.index(), 0, bx + ax + 100 * Num(self[building_scalar]), by + ay + 60, 0.5,
                            0.5, 0, kWhite, 1);
        const double s = pass.vx / divisor;
        const double ox = w > 0 ? std::fmod(s, w) : 0;
        self[offset_x] = ox;
        self[n_repeats] = w > 0 ? std::floor(s / w) : 0;
        const double oy = std::max((pass.vy - base) * -0.25 * (layers - layer - 0.5), -400.0);
        self[offset_y] = oy;
        self[dx] = pass.vx - ox;
        double top = kBaseLine + Num(self[layer_height][layer]) - (pass.offset ? 0.1 * oy : oy);
        if (layer == 0 && Num(self[x]) > 22000) top += (Num(self[x]) - 22000) / 100;
        self[dy] = top;
        if (layer == layers - 4)
        {
            for (pwl::Instance& lp : pwl::with(LaunchPlatform))
            {
                lp[lp_offset] = (pass.cx - Num(lp[x])) / (divisor + 0.1);
                const double at = Num(lp[y]) - oy;
                draw_sprite_ext(lp[sprite_index], lp[image_index], bx + pass.cx - Num(lp[lp_offset]), by + at, 0.5, 0.5,
                                lp[image_angle], kWhite, Num(lp[image_alpha]) * HorizonShare(at));
            }
        }
        if (!pass.offset && layer == layers - 1)
        {
            for (pwl::Instance& board : pwl::with(EOH))
            {
                if (!Flag(board[visible])) continue;
                const pwl::Value ownX = board[x], ownY = board[y];
                board[effective_x] = pass.cx - (pass.cx - Num(ownX)) / (divisor + 0.1);
                board[effective_y] = Num(ownY) - oy;
                board[x] = board[effective_x];
                board[y] = board[effective_y];
                event_user(14);
                board[x] = ownX;
                board[y] = ownY;
            }
        }
        // A strip without width has no tiles to lay.
        if (w <= 0) continue;
        const double left = bx + pass.vx - ox, at = by + top;
        const double surface = by + kBandBottom;
        if (daylight() > 0)
            Tiles(self, layer, w, left, at, surface, self[bg_sprite], self[bg_sprite_end], Num(self[alpha]));
        if (daylight() < 1)
            Tiles(self, layer, w, left, at, surface, self[bg_sprite_dark], self[bg_sprite_dark_end],
                  Num(self[alpha_dark]));
    }
    self[i] = layers;
}

// The main view's backdrop is kept in a surface of the window's size and copied to the frame as one opaque
// picture while nothing it shows changes; the strips' translucent pieces then cost their pixels only once. What the
// picture is drawn from makes its key: a frame whose key differs from the last frame's draws the backdrop directly
// (the view or the light moving every frame gains nothing from a surface), and the second frame with the same key
// draws the surface anew if its key is another and copies it. The surface holds the room's fill first (the
// BackgroundColor's rectangle lies under the backdrop everywhere), so that it is opaque everywhere as the frame is.
// The variables a pass leaves on the backdrop, the platforms and the boards are those of the last pass drawn.
struct Cache
{
    std::vector<double> last, drawn; // the last frame's key, and the key of what the surface shows
    bool filled = false;             // whether the surface shows `drawn`
};
Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// What the main pass in the current view draws from, for the surface of w x h pixels.
void KeyOf(pwl::Instance& self, const Pass& pass, double vw, double vh, double w, double h, std::vector<double>& key)
{
    key.clear();
    const double day = Num(Read(LightingSystem.index(), day_coefficient));
    // A flash of 0 or less draws nothing (between strikes it keeps falling below 0).
    const double flash = std::max(Num(Read(LightingSystem.index(), lightning_flash)), 0.0);
    const double lureY = Num(Read(Lure.index(), y));
    // The view, the surface, the camera the arcade and the platforms lean on, the light and the colours.
    key.insert(key.end(), {pass.vx, pass.vy, vw, vh, w, h, pass.cx, day, flash,
                           flash > 0 ? Num(Read(LightingSystem.index(), lightning_color)) : 0,
                           Num(__background_get_colour()), Num(Read(BackgroundColor.index(), color)),
                           Num(self[sky_color]), Num(self[sky_color_dark]), Num(draw_get_alpha())});
    // The room and the strips.
    key.insert(key.end(),
               {Num(pwl::builtin(room_width)), Num(pwl::builtin(room_height)), Num(self[bg_sprite]),
                Num(self[bg_sprite_end]), Num(self[bg_sprite_dark]), Num(self[bg_sprite_dark_end]), Num(self[nlayers]),
                Num(self[bg_width]), Num(self[bg_scale]), Num(self[vertical_view_base]), Num(self[x])});
    // The lure only sets how far the depths' gradient reaches, which shows only in a view that reaches the depths.
    key.push_back(pass.vy + vh > kDepthsTop ? lureY : 0);
    for (int32_t layer = 0; layer < kLayerSlots; ++layer)
        key.insert(key.end(),
                   {Num(self[layer_dep][layer]), Num(self[layer_height][layer]), Num(self[layer_repeats][layer])});
    const bool arcadeShown = Flag(Read(Arcade.index(), visible));
    const game::fish::Place arcade = game::fish::ReadPlace(Arcade.index());
    key.insert(key.end(), {arcadeShown ? 1.0 : 0.0, arcadeShown ? Num(arcade.x) : 0, arcadeShown ? Num(arcade.y) : 0});
    for (pwl::Instance& lp : pwl::with(LaunchPlatform))
        key.insert(key.end(), {Num(lp[x]), Num(lp[y]), Num(lp[sprite_index]), Num(lp[image_index]),
                               Num(lp[image_angle]), Num(lp[image_alpha])});
    key.push_back(-1); // the boards after the platforms
    for (pwl::Instance& board : pwl::with(EOH))
        if (Flag(board[visible]))
            key.insert(key.end(), {Num(board[x]), Num(board[y]), Num(board[sprite_index]), Num(board[image_index]),
                                   Num(board[image_xscale]), Num(board[image_yscale]), Num(board[image_angle]),
                                   Num(board[image_blend]), Num(board[image_alpha])});
}

// The main pass through the surface: false when it is to be drawn directly this frame.
bool PaintCached(pwl::Instance& self, const Pass& pass)
{
    Cache& cache = TheCache();
    const pwl::Value view = pwl::builtin(view_current);
    const double vw = Num(__view_get(game::view_selector::width, view)),
                 vh = Num(__view_get(game::view_selector::height, view));
    // The main view's port covers the window (the ports are scaled to it), so the view is drawn in the window's pixels.
    const double w = Num(window_get_width()), h = Num(window_get_height());
    static std::vector<double> key;
    KeyOf(self, pass, vw, vh, w, h, key);
    const bool still = key == cache.last;
    std::swap(key, cache.last);
    if (!still || w <= 0 || h <= 0) return false;

    // A surface can be lost (a new display drops them all), and it follows the window's size.
    pwl::Value surface = self[backdrop_surface];
    if (surface.undefined() || !Flag(surface_exists(surface)) || Num(surface_get_width(surface)) != w ||
        Num(surface_get_height(surface)) != h)
    {
        if (!surface.undefined() && Flag(surface_exists(surface))) surface_free(surface);
        surface = surface_create(w, h);
        self[backdrop_surface] = surface;
        cache.filled = false;
        if (!Flag(surface_exists(surface))) return false;
    }
    if (!cache.filled || cache.drawn != cache.last)
    {
        surface_set_target(surface);
        camera_apply(view_get_camera(view));
        draw_clear(Read(BackgroundColor.index(), color));
        Paint(self, pass);
        surface_reset_target();
        cache.drawn = cache.last;
        cache.filled = true;
    }
    const pwl::Value blending = gpu_get_blendenable();
    gpu_set_blendenable(false);
    draw_surface_stretched(surface, pass.vx, pass.vy, vw, vh);
    gpu_set_blendenable(blending);
    return true;
}
} // namespace
} // namespace game::environment

PWL_EVENT(ParallaxBackground, Create, 0)
{
    using namespace game::environment;
    instance_create(0, 0, BackgroundColor.index());
    self[fx] = 0;
    self[fy] = 0;
    self[bg_sprite] = kDay.index();
    self[bg_sprite_end] = kDayEnd.index();
    self[bg_sprite_dark] = kNight.index();
    self[bg_sprite_dark_end] = kNightEnd.index();
    self[nlayers] = sprite_get_number(self[bg_sprite]);
    self[bg_width] = sprite_get_width(self[bg_sprite]);
    self[bg_scale] = 1;
    self[sky_color] = make_colour_rgb(209, 239, 255);
    self[sky_color_dark] = make_colour_rgb(45, 45, 55);
    self[vertical_view_base] = 822;
    self[backdrop_surface] = -1;
    const double deps[] = {12, 8, 6, 4, 2}, heights[] = {70, 40, 10, -20, -30}, repeats[] = {1, 1, 1, 1, 6};
    for (int32_t n = 0; n < kLayerSlots; ++n)
    {
        self[layer_dep][n] = deps[n];
        self[layer_height][n] = heights[n];
        self[layer_repeats][n] = repeats[n];
    }
    if (game::fish::array_length(self[layer_dep]) < self[nlayers])
        show_message("Error: layer depth array too short for number of background layers.");
    if (game::fish::array_length(self[layer_height]) < self[nlayers])
        show_message("Error: layer height array too short for number of background layers.");
}

// The room's background colour follows the daylight.
PWL_EVENT(ParallaxBackground, Step, 0)
{
    using namespace game::environment;
    const double d = Num(Read(LightingSystem.index(), day_coefficient));
    __background_set_colour(make_colour_rgb(std::trunc(44 + 16 * d), std::trunc(46 + 28 * d), std::trunc(50 + 47 * d)));
}

// Every view but the sonar's draws the main pass.
PWL_EVENT(ParallaxBackground, Draw, 0)
{
    using namespace game::environment;
    if (pwl::builtin(view_current) != kSonarView) event_user(15);
}

// Offset pass: the layers and bands displaced by the origin offset, scrolled as if the view stood at its negative.
PWL_EVENT(ParallaxBackground, User, 14)
{
    using namespace game::environment;
    Pass pass;
    pass.offset = true;
    pass.shiftX = Num(self[fx]);
    pass.shiftY = Num(self[fy]);
    pass.vx = -pass.shiftX;
    pass.vy = -pass.shiftY;
    pass.cx = Num(Read(Camera.index(), x));
    Paint(self, pass);
}

// Main pass, in the current view.
PWL_EVENT(ParallaxBackground, User, 15)
{
    using namespace game::environment;
    Pass pass;
    const pwl::Value view = pwl::builtin(view_current);
    pass.vx = Num(__view_get(game::view_selector::x, view));
    pass.vy = Num(__view_get(game::view_selector::y, view));
    pass.cx = std::clamp(Num(Read(Camera.index(), x)), 0.0, Num(pwl::builtin(room_width)));
    if (view == kMainView && PaintCached(self, pass)) return;
    Paint(self, pass);
}

// The main view's surface goes with the backdrop.
PWL_EVENT(ParallaxBackground, CleanUp, 0)
{
    using namespace game::environment;
    const pwl::Value surface = self[backdrop_surface];
    if (!surface.undefined() && Flag(surface_exists(surface))) surface_free(surface);
}
