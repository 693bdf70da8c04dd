// Stand-ins until their own objects are built: the UI palette and the hat catalogue's unlock message.
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
pwl::Var text{"text"};
}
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
}
