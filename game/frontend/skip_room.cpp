// The title screen's skipper: it sets up what a pop-up message needs (the fixed camera and the palette), shows the
// beta-branch notice and moves the game on to the next room as soon as no message is left on screen.
#include "frontend/FrontEnd.h"

namespace game::frontend
{
namespace
{
pwl::Var advance{"advance"}, room_height{"room_height"};
} // namespace
} // namespace game::frontend

PWL_EVENT(Skip_Room, Create, 0)
{
    using namespace game::frontend;
    instance_create(pwl::builtin(game::hud::room_width) / 2, pwl::builtin(room_height) / 2, Camera_Static.index());
    instance_create(0, 0, Colors.index());
    self[advance] = true;
    instance_create(0, 0, Message_BetaSave.index());
}

PWL_EVENT(Skip_Room, Step, 0)
{
    using namespace game::frontend;
    if (self[advance] && !Exists(game::hud::Message)) room_goto_next();
}
