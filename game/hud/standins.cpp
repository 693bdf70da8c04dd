// Stand-in until the front end is built: the start room's controller.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
pwl::Var advance{"advance"};
pwl::Function room_goto_next{"room_goto_next"};
} // namespace
} // namespace game::hud

// The start room's controller: the palette, then on to the next room once no message is left (the beta notice is
// left out: the start room has no camera object for a message to glide to).
PWL_EVENT(Skip_Room, Create, 0)
{
    using namespace game::hud;
    instance_create(0, 0, Colors.index());
    self[advance] = true;
}

PWL_EVENT(Skip_Room, Step, 0)
{
    using namespace game::hud;
    if (self[advance] && !game::fish::instance_exists(Message.index())) room_goto_next();
}
