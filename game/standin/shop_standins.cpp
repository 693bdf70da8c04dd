// Stand-in for the Back icon until the system icons land: a click or Backspace closes every menu; shown only while
// one is open.
#include "hud/Hud.h"
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Object GearMenu{"GearMenu", 333};
pwl::Function keyboard_check_pressed{"keyboard_check_pressed"};

// Whether a menu is open.
bool MenuOpen()
{
    return static_cast<bool>(game::fish::instance_exists(game::hud::Handler.index()));
}

void CloseMenus()
{
    for (pwl::Instance& menu : pwl::with(game::hud::Handler))
    {
        (void)menu;
        game::fish::instance_destroy();
    }
}
} // namespace
} // namespace game::standin

PWL_EVENT(icon_Cancel, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[unlocked] = true;
}

// Shown only while a menu other than the worn hat's is open.
PWL_EVENT(icon_Cancel, User, 1)
{
    using namespace game::hud;
    using namespace game::standin;
    action_inherited();
    self[hidden] = !MenuOpen() || game::fish::instance_exists(GearMenu.index()) || game::fish::Keeper[hide_ui];
}

PWL_EVENT(icon_Cancel, Step, 0)
{
    using namespace game::standin;
    if (MenuOpen() && keyboard_check_pressed(8)) CloseMenus();
}

PWL_EVENT(icon_Cancel, User, 0)
{
    using namespace game::standin;
    action_inherited();
    CloseMenus();
}
