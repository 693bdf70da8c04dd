// The lighting pass: the lighting controller's draw. In the main view and the minimap view it builds a darkness map
// (the depth gradient of the view, every visible light cut out of it, lightened by the lightning flash), lays it over
// the view so that its colour c leaves (1 - c) of the picture, and during a bright flash adds the flash colour and may
// show the ghost of the extinct Torby.
#include "environment/Environment.h"

PWL_DECLARE_SCRIPT(deep_rock_draw)

namespace game::environment
{
namespace
{
pwl::Var width{"width"}, height{"height"}, light_surface{"light_surface"}, mini_surface{"mini_surface"},
    top_color{"top_color"}, bot_color{"bot_color"}, ox{"ox"}, oy{"oy"}, ghost_is_visible{"ghost_is_visible"},
    free_cam{"free_cam"}, torby_are_extinct{"torby_are_extinct"}, ghost{"ghost"}, view_current{"view_current"};
pwl::Global debug{"debug"};
pwl::Function surface_exists{"surface_exists"}, surface_create{"surface_create"},
    surface_set_target{"surface_set_target"}, surface_reset_target{"surface_reset_target"}, draw_clear{"draw_clear"},
    draw_rectangle_colour{"draw_rectangle_colour"}, draw_rectangle{"draw_rectangle"}, draw_set_alpha{"draw_set_alpha"},
    draw_set_colour{"draw_set_colour"}, draw_sprite_ext{"draw_sprite_ext"}, draw_surface{"draw_surface"},
    draw_surface_stretched{"draw_surface_stretched"}, keyboard_check{"keyboard_check"};
pwl::Sprite kDebugLight{"spr_debug_light", 372};

using L = pwl::Library;
namespace view_selector = game::view_selector;
using game::fish::x;
using game::fish::y;
constexpr int32_t kNormal = 0, kAdd = 1, kSubtract = 3;
constexpr int32_t kWhite = 16777215, kBlack = 0;
constexpr int32_t kKeyC = 67;
constexpr double kMiniScale = 0.1666; // the minimap map's scale (not 1/6)
constexpr int32_t kLureAtRod = 0, kRodForwardSwing = 2;

// The darkness at the map's top and bottom edges. False when both are black: then the whole map stays black (a light
// or the flash only takes from what is there) and laying it over the view leaves the view as it is, so nothing is
// drawn.
bool GradientColours(pwl::Instance& self, const pwl::Value& topY, const pwl::Value& bottomY)
{
    self[top_color] = color_from_depth(topY);
    self[bot_color] = color_from_depth(bottomY);
    if (!(self[top_color] == kBlack && self[bot_color] == kBlack)) return true;
    draw_set_colour(kBlack); // the colour a drawn map leaves for what draws after it
    return false;
}

// The gradient from the darkness at the top edge to that at the bottom edge, over a w x h map.
void Gradient(pwl::Instance& self, const pwl::Value& w, const pwl::Value& h)
{
    draw_rectangle_colour(0, 0, w, h, self[top_color], self[top_color], self[bot_color], self[bot_color], false);
}

// Black over the map at the flash's alpha: a flash of 1 erases the darkness, a negative one changes nothing.
void FlashOverMap(pwl::Instance& self, const pwl::Value& w, const pwl::Value& h)
{
    draw_set_blend_mode(kNormal);
    draw_set_colour(kBlack);
    // At an alpha of 0 or less the rectangle would leave every pixel as it is.
    if (self[lightning_flash] > 0)
    {
        draw_set_alpha(self[lightning_flash]);
        draw_rectangle(0, 0, w, h, false);
    }
    draw_set_alpha(1);
}

// A light as its own drawing shows it (sprite, frame, scales, angle, tint and alpha), at a point of a map and at a
// scale of its own, without moving the instance.
void DrawAt(pwl::Instance& lamp, const pwl::Value& px, const pwl::Value& py, double scale)
{
    const pwl::Value sprite = lamp[game::fish::sprite_index];
    if (sprite < 0) return;
    draw_sprite_ext(sprite, lamp[game::fish::image_index], px, py, lamp[game::fish::image_xscale] * scale,
                    lamp[game::fish::image_yscale] * scale, lamp[game::fish::image_angle],
                    lamp[game::fish::image_blend], lamp[game::fish::image_alpha]);
}

// The main view's map: the gradient around the camera's depth, the debug light, every visible light (a Light fades
// into a smaller hole at a later frame), the flash. False, with nothing drawn, when the map has no darkness.
bool MainMap(pwl::Instance& self)
{
    // Centred on the camera object's depth; on the view's own centre in a room without one.
    pwl::Value camY = Read(game::fish::Camera.index(), y);
    if (camY.undefined()) camY = __view_get(view_selector::y, 0) + self[height] * 0.5;
    if (!GradientColours(self, camY - self[height] * 0.5, camY + self[height] * 0.5)) return false;
    surface_set_target(self[light_surface]);
    draw_clear(kBlack);
    Gradient(self, self[width], self[height]);
    if (Flag(debug) && (keyboard_check(kKeyC) || Flag(Read(game::fish::Camera.index(), free_cam))))
    {
        draw_set_blend_mode(kSubtract);
        draw_sprite_ext(kDebugLight.index(), 0, self[width] * 0.5, self[height] * 0.5, 2, 2, 0, kWhite, 1);
    }
    draw_set_blend_mode(kSubtract);
    const pwl::Value vx = __view_get(view_selector::x, 0), vy = __view_get(view_selector::y, 0);
    for (pwl::Instance& lamp : pwl::with(AbstractLight))
    {
        if (!Flag(lamp[game::fish::visible])) continue;
        const pwl::Value px = lamp[x] - vx, py = lamp[y] - vy;
        if (lamp[game::fish::object_index] == Light.index())
        {
            const pwl::Value alpha = lamp[game::fish::image_alpha];
            draw_sprite_ext(lamp[game::fish::sprite_index], (1 - alpha) * lamp[game::fish::image_number], px, py,
                            lamp[game::fish::image_xscale] * alpha, lamp[game::fish::image_yscale] * alpha,
                            lamp[game::fish::image_angle], lamp[game::fish::image_blend], 1);
        }
        else
        {
            DrawAt(lamp, px, py, 1);
        }
    }
    FlashOverMap(self, self[width], self[height]);
    surface_reset_target();
    return true;
}

// The minimap's map: the gradient of view 1's depths, every visible light at the map's scale, the flash. False, with
// nothing drawn, when the map has no darkness.
bool MiniMap(pwl::Instance& self)
{
    const pwl::Value vx = __view_get(view_selector::x, 1), vy = __view_get(view_selector::y, 1);
    if (!GradientColours(self, vy, vy + __view_get(view_selector::height, 1))) return false;
    surface_set_target(self[mini_surface]);
    draw_clear(kBlack);
    Gradient(self, 100, 100);
    draw_set_blend_mode(kSubtract);
    for (pwl::Instance& lamp : pwl::with(AbstractLight))
    {
        if (!Flag(lamp[game::fish::visible])) continue;
        DrawAt(lamp, (lamp[x] - vx) * kMiniScale, (lamp[y] - vy) * kMiniScale, kMiniScale);
    }
    FlashOverMap(self, 100, 100);
    surface_reset_target();
    return true;
}

// Whether the ghost may show: the Torby are extinct, the ghost fish swims its path, the lure rests at the rod and the
// rod is in its forward swing.
bool GhostConditions()
{
    using game::fish::Keeper;
    if (!Flag(Read(Keeper.index(), torby_are_extinct))) return false;
    const pwl::Value ghostFish = Read(Keeper.index(), ghost);
    if (ghostFish.undefined()) return false;
    const pwl::Value ghostState = Read(ghostFish, game::fish::state);
    if (ghostState.undefined() || ghostState != game::fish::fs_onpath) return false;
    const pwl::Value lureState = Read(game::fish::Lure.index(), game::fish::state);
    const pwl::Value rodState = Read(Rod.index(), game::fish::state);
    return !lureState.undefined() && lureState == kLureAtRod && !rodState.undefined() && rodState == kRodForwardSwing;
}

// The jitter of the ghost's offset: about 100 pixels, by up to 10 more, mostly much less.
pwl::Value GhostOffset()
{
    // Drawn one after the other: the size first, then the side.
    const pwl::Value size = L::random(1);
    const pwl::Value side = L::random(1);
    return -100 + 10 * L::power(size, 3) * L::sign(side - 0.5);
}

// The flash colour over the view at up to half strength, and the ghost a little up and left of the Keeper. The ghost
// draws nothing when no Torby is in the room.
void FlashAndGhost(pwl::Instance& self, const pwl::Value& view)
{
    draw_set_blend_mode(kAdd);
    if (GhostConditions())
    {
        if (self[lightning_flash] > 0.5)
        {
            self[ox] = GhostOffset();
            self[oy] = GhostOffset();
            const pwl::Value torbySprite = Read(Torby.index(), game::fish::sprite_index);
            if (!torbySprite.undefined())
            {
                const game::fish::Place keeper = game::fish::ReadPlace(game::fish::Keeper.index());
                draw_sprite_ext(torbySprite, 0, keeper.x + self[ox], keeper.y + self[oy], -1, 1, 0, kWhite, 0.3);
            }
        }
        self[ghost_is_visible] = true;
    }
    else
    {
        self[ghost_is_visible] = false;
    }
    draw_set_alpha(L::clamp(self[lightning_flash] * 0.5, 0, 1));
    draw_set_colour(self[lightning_color]);
    const pwl::Value vx = __view_get(view_selector::x, view), vy = __view_get(view_selector::y, view);
    draw_rectangle(vx, vy, vx + __view_get(view_selector::width, view), vy + __view_get(view_selector::height, view),
                   false);
    draw_set_blend_mode(kNormal);
}
} // namespace
} // namespace game::environment

PWL_EVENT(LightingSystem, Draw, 0)
{
    using namespace game::environment;
    if (!surface_exists(self[light_surface])) self[light_surface] = surface_create(self[width], self[height]);
    if (!surface_exists(self[mini_surface])) self[mini_surface] = surface_create(100, 100);
    const pwl::Value view = pwl::builtin(view_current);
    if (view == 0)
    {
        if (MainMap(self))
        {
            draw_set_blend_mode(kSubtract);
            draw_surface(self[light_surface], __view_get(view_selector::x, 0), __view_get(view_selector::y, 0));
        }
        draw_set_blend_mode(kNormal);
        // The deep's rock over the darkness, behind the fish (which draw after the pass).
        deep_rock_draw();
    }
    else if (view == 1)
    {
        if (MiniMap(self))
        {
            draw_set_blend_mode(kSubtract);
            draw_surface_stretched(self[mini_surface], __view_get(view_selector::x, 1), __view_get(view_selector::y, 1),
                                   __view_get(view_selector::width, 1), __view_get(view_selector::height, 1));
        }
        draw_set_blend_mode(kNormal);
        deep_rock_draw();
    }
    if ((view == 0 || view == 1) && self[lightning_flash] > 0.3) FlashAndGhost(self, view);
    draw_set_alpha(1);
}
