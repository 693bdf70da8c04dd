// The catalogue screen base (Catalog) and the controls both screens share: the tabs, the scroll arrows (a click or a
// wheel notch moves the list 50 pixels), the drag area over the list (dragging pushes the list's velocity), the
// scroll-bar thumb (it follows the list and dragging it sets the list's place), and the HUD button that opens the
// species screen. The screens' own Step and Draw run the scroll model these controls feed.
#include "catalog/CatalogScreen.h"

namespace game::catalog::screen
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name csurf_name{"csurf"};
using fish::x;
using fish::y;
pwl::Var clicked{"clicked"};
pwl::Function draw_rectangle{"draw_rectangle"}, string_height{"string_height"};

constexpr double kArrowStep = 50;
// Where the reset button sits, right of the rods button's place.
constexpr double kResetDx = 681, kResetY = 1050;
// The panel's layout: tabs 115 apart, 4 in from the corner; the arrows and the thumb 28 in from the right edge.
constexpr double kTabStep = 115, kTabInset = 4, kBarInset = 28, kArrowTop = 66;
constexpr double kThumbWidth = 24, kThumbStart = 50;
// The list's well under its rows: the slate of the game's panels.
// How far the completion's tag reaches past its text.
constexpr double kTagPad = 3;
constexpr int32_t kListWell = 0x47 << 16 | 0x34 << 8 | 0x20;
} // namespace

void ScrollStep(pwl::Instance& self)
{
    if (self[scroll_y] > 0) self[scroll_vel] -= 0.1 * self[scroll_y];
    if (self[scroll_y] < -self[scroll_height]) self[scroll_vel] -= 0.1 * (self[scroll_y] + self[scroll_height]);
    self[scroll_y] += self[scroll_vel];
    self[scroll_vel] *= 0.5;
}

void DrawFrame(pwl::Instance& self)
{
    draw_set_alpha(0.5);
    hud::draw_set_colour(kBlack);
    draw_rectangle(self[x], self[y], self[x] + self[width], self[y] + self[height], false);
    draw_set_alpha(1);
    hud::draw_set_colour(kWhite);
    const fish::Place up = fish::ReadPlace(CatalogUp.index()), down = fish::ReadPlace(CatalogDown.index());
    hud::draw_sprite_ext(spr_scroll_track.index(), 0, up.x, up.y, 1, down.y - up.y, 0, kWhite, 1);
}

void BeginList(pwl::Instance& self)
{
    // A lost surface comes back at the screen's own size, so the list keeps its area.
    if (!surface_exists(self[csurf])) self[csurf] = surface_create(self[surfw], self[surfh]);
    surface_set_target(self[csurf]);
    // An opaque well: a tab with few rows (or none yet) shows the panel's slate below them, not the game through the
    // list.
    draw_clear_alpha(kListWell, 1);
    self[py] = self[scroll_y];
}

void EndList(pwl::Instance& self, const pwl::Value& completion)
{
    surface_reset_target();
    draw_surface(self[csurf], self[x] + self[surfx], self[y] + self[surfy]);
    hud::draw_set_halign(kAlignLeft);
    hud::draw_set_valign(kAlignTop);
    hud::draw_set_font(fnt_desc.index());
    const pwl::Value line = hud::string_hash_to_newline(
        pwl::Value("Completion: ") + pwl::Library::string(pwl::Library::floor(completion * 100)) + "%");
    // On a dark tag of its own: the panel's backdrop is translucent, and the sky shows through it by day.
    hud::draw_set_colour(hud::Colors[hud::ui_dark]);
    draw_rectangle(self[x] + 475 - kTagPad, self[y] + 10 - kTagPad, self[x] + 475 + hud::string_width(line) + kTagPad,
                   self[y] + 10 + string_height(line) + kTagPad, false);
    hud::draw_set_colour(hud::Colors[hud::ui_light]);
    hud::draw_text(self[x] + 475, self[y] + 10, line);
}

void PlaceScreen(pwl::Instance& self, double below)
{
    self[x] = icon_Rods[hud::ORIGIN_X] + 40;
    self[y] = icon_Rods[hud::ORIGIN_Y] + below;
    self[width] = 600;
    self[height] = 340;
    self[hud::ORIGIN_X] = self[x] - Read(Keeper.index(), x);
}

void MakeControls(pwl::Instance& self, std::initializer_list<const char*> labels)
{
    const int32_t tabs = static_cast<int32_t>(labels.size());
    for (int32_t n = 0; n < tabs; ++n)
    {
        self[i] = n;
        self[tab][n] = Make(CatalogTab, self[x] + kTabInset + kTabStep * n, self[y] + kTabInset);
        pwl::at(self[tab][n], entry_index) = n;
    }
    int32_t n = 0;
    for (const char* text : labels)
        pwl::at(self[tab][n++], hud::label) = text;
    const pwl::Value barX = self[x] + self[width] - kBarInset;
    self[cup] = Make(CatalogUp, barX, self[y] + kArrowTop);
    self[cdown] = Make(CatalogDown, barX, self[y] + self[height] - kBarInset);
    self[handle] = Make(CatalogHandle, barX, self[y] + kArrowTop);
    const pwl::Value thumb = self[handle];
    Write(thumb, image_xscale, kThumbWidth);
    Write(thumb, image_yscale, kThumbStart);
    pwl::at(thumb, height) = Read(self[cdown], y) - Read(self[cup], y);
    pwl::at(thumb, ymax) = 0;
    self[surfw] = self[width] - 34;
    self[surfh] = self[height] - 45;
    self[csurf] = surface_create(self[surfw], self[surfh]);
    self[surfx] = 4;
    self[surfy] = 42;
    self[scroll_y] = 0;
    self[scroll_vel] = 0;
    self[scroll_height] = 0;
    self[cs] = Make(CatalogSurface, self[x] + self[surfx], self[y] + self[surfy]);
    Write(self[cs], image_xscale, self[surfw]);
    Write(self[cs], image_yscale, self[surfh]);
}

void CloseMenus()
{
    for (pwl::Instance& menu : pwl::with(hud::Handler))
    {
        (void)menu;
        fish::instance_destroy();
    }
}

} // namespace game::catalog::screen

PWL_EVENT(Catalog, Create, 0)
{
    using namespace game::catalog::screen;
    self[reset_icon] = Make(icon_Reset, Read(icon_Rods.index(), x) + kResetDx, kResetY);
    action_inherited();
}

// Closing takes everything a screen made, of both screens, and frees the list surface.
PWL_EVENT(Catalog, Destroy, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    for (const pwl::Object* part :
         {&CatalogTab, &CatalogUp, &CatalogDown, &CatalogItem, &HatalogItem, &CatalogSurface, &CatalogHandle})
        for (pwl::Instance& it : pwl::with(*part))
        {
            (void)it;
            game::fish::instance_destroy();
        }
    game::fish::instance_destroy(self[reset_icon]);
    if (variable_instance_exists(self[game::fish::id], csurf_name) && surface_exists(self[csurf]))
        surface_free(self[csurf]);
}

// The species catalogue's button: locked (and so hidden, 300 pixels left of its place) until level 3.
PWL_EVENT(icon_Catalog, Create, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    self[game::hud::hidden_x] = -300;
    self[game::hud::hidden_y] = 0;
    self[game::hud::unlocked] = false;
    self[game::hud::label] = "";
    self[game::hud::img_label] = game::hud::kNoLabelImage; // the icon's own picture is the catalogue's book
    self[game::hud::font] = fnt_small.index();
}

PWL_EVENT(icon_Catalog, User, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    Make(Fishalog, 0, 0);
}

PWL_EVENT(icon_Catalog, Draw, 0)
{
    using namespace game::catalog::screen;
    if (!Keeper[game::hud::hide_ui]) action_inherited();
}

PWL_EVENT(CatalogTab, Create, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    self[image_speed] = 0;
}

// The open tab ignores clicks; another opens its list at the top.
PWL_EVENT(CatalogTab, User, 0)
{
    using namespace game::catalog::screen;
    if (self[image_index] != 0) return;
    action_inherited();
    Catalog[selected] = self[entry_index];
    Catalog[scroll_y] = 0;
}

PWL_EVENT(CatalogTab, Draw, 0)
{
    using namespace game::catalog::screen;
    using namespace game::hud;
    draw_self();
    draw_set_font(fnt_small.index());
    draw_set_colour(Colors[ui_dark]);
    draw_set_halign(kAlignCentre);
    draw_set_valign(kAlignMiddle);
    draw_text(self[x] + self[sprite_width] * 0.5, self[y] + self[sprite_height] * 0.5,
              string_hash_to_newline(self[label]));
}

PWL_EVENT(CatalogUp, Mouse, WheelUp)
{
    game::fish::event_user(0);
}

// The arrows move the list without the click sound.
PWL_EVENT(CatalogUp, User, 0)
{
    using namespace game::catalog::screen;
    Catalog[scroll_y] += kArrowStep;
}

PWL_EVENT(CatalogDown, Create, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    self[image_yscale] = -1;
}

PWL_EVENT(CatalogDown, Mouse, WheelDown)
{
    game::fish::event_user(0);
}

PWL_EVENT(CatalogDown, User, 0)
{
    using namespace game::catalog::screen;
    Catalog[scroll_y] -= kArrowStep;
}

PWL_EVENT(CatalogSurface, Create, 0)
{
    using namespace game::catalog::screen;
    self[clicked] = false;
    self[old_y] = -100;
}

PWL_EVENT(CatalogSurface, Step, 0) {}

PWL_EVENT(CatalogSurface, Mouse, LeftPressed)
{
    self[game::catalog::screen::clicked] = true;
}

// A drag pushes the list by the pointer's motion since the last held step (the first held step only takes its place).
PWL_EVENT(CatalogSurface, Mouse, GlobalLeftButton)
{
    using namespace game::catalog::screen;
    if (!self[clicked]) return;
    const pwl::Value my = pwl::builtin(mouse_y);
    if (self[old_y] < 0) self[old_y] = my;
    Catalog[scroll_vel] += my - self[old_y];
    self[old_y] = my;
}

PWL_EVENT(CatalogSurface, Mouse, GlobalLeftReleased)
{
    using namespace game::catalog::screen;
    self[old_y] = -100;
    self[clicked] = false;
}

PWL_EVENT(CatalogHandle, Create, 0)
{
    using namespace game::catalog::screen;
    self[yoffset] = self[y];
    self[ys] = 0;
    self[old_y] = -100;
    self[clicked] = false;
    self[image_blend] = game::hud::Colors[game::hud::ui_light];
}

// The thumb: held inside its travel, its travel measured from the list (at most the bar less 8 pixels, so a very long
// list keeps a thumb to grab), its length the rest of the bar, and, unless dragged, placed where the list stands.
PWL_EVENT(CatalogHandle, Step, End)
{
    using namespace game::catalog::screen;
    if (self[ys] < 0) self[ys] = 0;
    if (self[ys] > self[ymax]) self[ys] = self[ymax];
    self[y] = self[yoffset] + self[ys];
    self[ymax] = min(Catalog[scroll_height] * kThumbRatio, self[height] - kThumbMin);
    self[image_yscale] = self[height] - self[ymax];
    if (!self[clicked]) self[ys] = Catalog[scroll_y] * -kThumbRatio;
}

PWL_EVENT(CatalogHandle, Mouse, LeftPressed)
{
    self[game::catalog::screen::clicked] = true;
}

PWL_EVENT(CatalogHandle, Mouse, GlobalLeftButton)
{
    using namespace game::catalog::screen;
    if (!self[clicked]) return;
    const pwl::Value my = pwl::builtin(mouse_y);
    if (self[old_y] < 0) self[old_y] = my;
    self[ys] += my - self[old_y];
    self[old_y] = my;
    Catalog[scroll_y] = self[ys] / -kThumbRatio;
}

PWL_EVENT(CatalogHandle, Mouse, GlobalLeftReleased)
{
    using namespace game::catalog::screen;
    self[old_y] = -100;
    self[clicked] = false;
}
