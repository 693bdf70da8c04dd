// Stand-ins until their own objects are built: the UI palette, the hat catalogue's unlock message and the
// start room's controller.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
pwl::Var text{"text"}, advance{"advance"};
pwl::Function room_goto_next{"room_goto_next"};
} // namespace
} // namespace game::hud

// The palette singleton: each colour set once, never changed.
PWL_EVENT(Colors, Create, 0)
{
    using namespace game::hud;
    self[ui_dark] = 69 + 256 * 77 + 65536 * 89;
    self[ui_light] = 254 + 256 * 255 + 65536 * 189;
    self[ui_light2] = 205 + 256 * 206 + 65536 * 122;
}

PWL_EVENT(Message_HatalogUnlock, Create, 0)
{
    action_inherited();
    self[game::hud::text] = "Hatalog unlocked!";
    self[game::hud::font] = 1;
}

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
