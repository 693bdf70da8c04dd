// Icons: the HUD icon. It keeps its place fixed relative to the camera object, decides every end step (user event 1)
// whether it must hide, slides towards its place or its hidden position, and draws its sprite with a centred label
// and label image. Its plate shows frame 0 and holds it: the icon sprites' second frame is a highlighted plate that
// nothing asks for, and an animated icon would blink between the two. IconsTop, IconsBottom and IconsRight say where a
// hidden icon goes.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
using fish::Camera;
using fish::Keeper;
using fish::x;
using fish::y;
pwl::Var image_xscale{"image_xscale"}, image_yscale{"image_yscale"}, image_angle{"image_angle"},
    image_blend{"image_blend"}, image_alpha{"image_alpha"}, object_index{"object_index"},
    icon_frame_speed{"image_speed"}, icon_frame{"image_index"};
} // namespace
} // namespace game::hud

PWL_EVENT(Icons, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[OFFSET_X] = self[x] - Read(Camera.index(), x);
    self[OFFSET_Y] = self[y] - Read(Camera.index(), y);
    self[ORIGIN_X] = self[x];
    self[ORIGIN_Y] = self[y];
    self[unlocked] = false;
    self[label] = "";
    self[img_label] = 0;
    self[font] = fnt_worth.index();
    self[label_x] = self[sprite_width] * 0.5;
    self[label_y] = self[sprite_height] * 0.5;
    self[game::fish::visible] = false;
    self[icon_frame_speed] = 0;
    self[icon_frame] = 0;
}

// Whether to hide this frame: locked, the camera away from rest, a menu open, the UI hidden or the boat travelling.
PWL_EVENT(Icons, User, 1)
{
    using namespace game::hud;
    self[hidden] = false;
    if (!self[unlocked]) self[hidden] = true;
    if (!Camera[atOrigin]) self[hidden] = true;
    if (game::fish::instance_exists(Handler.index())) self[hidden] = true;
    if (Keeper[hide_ui]) self[hidden] = true;
    if (abs(Read(Keeper.index(), game::fish::hspeed)) > 2) self[hidden] = true;
}

// Decide, follow the camera, then close 40 % of the way to the hidden position (hidden, or the rod in use) or 60 % of
// the way to the place (shown, and visible from then on).
PWL_EVENT(Icons, Step, 2)
{
    using namespace game::hud;
    game::fish::event_user(1);
    self[ORIGIN_X] = self[OFFSET_X] + Read(Camera.index(), x);
    self[ORIGIN_Y] = self[OFFSET_Y] + Read(Camera.index(), y);
    if (Rod[game::fish::state] != 0 || self[hidden])
    {
        self[x] += (self[ORIGIN_X] + self[hidden_x] - self[x]) * 0.4;
        self[y] += (self[ORIGIN_Y] + self[hidden_y] - self[y]) * 0.4;
    }
    else
    {
        self[game::fish::visible] = true;
        self[x] += (self[ORIGIN_X] - self[x]) * 0.6;
        self[y] += (self[ORIGIN_Y] - self[y]) * 0.6;
    }
}

// Wholly outside view 0: no longer visible (a sliding icon stays clickable until then).
PWL_EVENT(Icons, Other, 40)
{
    self[game::fish::visible] = false;
}

// Draws the whole family (but the wallet, which draws itself) in view 0, each icon with its sprite, its label and its
// label image; the font, colour and alignments stay set.
PWL_EVENT(Icons, Draw, 0)
{
    using namespace game::hud;
    if (!InMainView()) return;
    for (pwl::Instance& icon : pwl::with(Icons))
    {
        if (icon[object_index] == Wallet.index()) continue;
        draw_self();
        draw_set_font(icon[font]);
        draw_set_colour(Colors[ui_dark]);
        draw_set_halign(1);
        draw_set_valign(1);
        draw_text(icon[x] + icon[label_x], icon[y] + icon[label_y], string_hash_to_newline(icon[label]));
        draw_sprite_ext(spr_labels.index(), icon[img_label], icon[x] + icon[sprite_width] * 0.5,
                        icon[y] + icon[sprite_height] * 0.5, icon[image_xscale], icon[image_yscale], icon[image_angle],
                        icon[image_blend], icon[image_alpha]);
    }
}

PWL_EVENT(IconsTop, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[hidden_x] = 0;
    self[hidden_y] = -150;
}

// Drawn only while the player has not hidden the UI.
PWL_EVENT(IconsTop, Draw, 0)
{
    using namespace game::hud;
    if (!game::fish::Keeper[hide_ui]) action_inherited();
}

PWL_EVENT(IconsBottom, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[hidden_x] = 0;
    self[hidden_y] = 150;
}

// Starts at the room's right edge and slides in; ORIGIN_X keeps the placement. Each member sets its hidden offsets.
PWL_EVENT(IconsRight, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[game::fish::x] = pwl::builtin(room_width);
}
