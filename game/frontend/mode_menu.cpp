// The game-mode menu of a new game: the save loader opens it for a slot that holds no game. Two large buttons left and
// right of the camera choose Classic or Realism, by a click or by holding the gamepad shoulder whose glyph shows under
// the button; the choice goes into the Keeper's RealismMode and the menu closes. As a menu it holds the rod and the
// boat until then.
#include "frontend/FrontEnd.h"

namespace game::frontend
{
namespace
{
pwl::Var sep{"sep"};

// What sets the two buttons apart: the shoulder that chooses it, the glyph frame of that shoulder (its place in the
// buttons' gamepad table) and the mode it chooses.
struct Mode
{
    int32_t pad_button;
    int32_t glyph_frame;
    bool realism;
};
constexpr Mode kClassic{32773, 5, false}, kRealism{32774, 4, true};

bool PadConnected()
{
    return static_cast<bool>(gamepad_is_supported()) && static_cast<bool>(gamepad_is_connected(0));
}

void ButtonCreate(pwl::Instance& self)
{
    self[image_xscale] = 2.0 / 3.0;
    self[image_yscale] = 2.0 / 3.0;
}

// Held, not only pressed: a shoulder already down when the menu opens chooses at once.
void ButtonStep(const Mode& mode)
{
    if (PadConnected() && static_cast<bool>(gamepad_button_check(0, mode.pad_button))) fish::event_user(0);
}

void Choose(const Mode& mode)
{
    Write(Keeper.index(), RealismMode, mode.realism);
    DestroyAll(GameModeMenu);
}

void ButtonDraw(pwl::Instance& self, const Mode& mode)
{
    if (PadConnected())
        hud::draw_sprite_ext(spr_pad_glyphs.index(), mode.glyph_frame, self[x], self[y] + 180, 0.5, 0.5, 0, kWhite, 1);
}
} // namespace
} // namespace game::frontend

// The buttons stand where the camera is now and do not follow it; no message stays over the menu.
PWL_EVENT(GameModeMenu, Create, 0)
{
    using namespace game::frontend;
    action_inherited();
    self[sep] = 200;
    const game::fish::Place camera = game::fish::ReadPlace(game::fish::Camera.index());
    instance_create(camera.x - self[sep], camera.y, GM_Classic.index());
    instance_create(camera.x + self[sep], camera.y, GM_Realism.index());
    DestroyAll(game::hud::Message);
}

PWL_EVENT(GameModeMenu, Destroy, 0)
{
    using namespace game::frontend;
    action_inherited();
    DestroyAll(GM_Classic);
    DestroyAll(GM_Realism);
}

PWL_EVENT(GM_Classic, Create, 0)
{
    action_inherited();
    game::frontend::ButtonCreate(self);
}
PWL_EVENT(GM_Classic, Step, 0)
{
    action_inherited();
    game::frontend::ButtonStep(game::frontend::kClassic);
}
PWL_EVENT(GM_Classic, User, 0)
{
    action_inherited();
    game::frontend::Choose(game::frontend::kClassic);
}
PWL_EVENT(GM_Classic, Draw, 0)
{
    action_inherited();
    game::frontend::ButtonDraw(self, game::frontend::kClassic);
}

PWL_EVENT(GM_Realism, Create, 0)
{
    action_inherited();
    game::frontend::ButtonCreate(self);
}
PWL_EVENT(GM_Realism, Step, 0)
{
    action_inherited();
    game::frontend::ButtonStep(game::frontend::kRealism);
}
PWL_EVENT(GM_Realism, User, 0)
{
    action_inherited();
    game::frontend::Choose(game::frontend::kRealism);
}
PWL_EVENT(GM_Realism, Draw, 0)
{
    action_inherited();
    game::frontend::ButtonDraw(self, game::frontend::kRealism);
}
