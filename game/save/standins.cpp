// Stand-ins until their own objects and scripts are built: the new-game menu and the matching of a saved fish to
// a live one.
#include "hud/Hud.h"
#include "save/Save.h"
#include "standin/Standin.h"

PWL_DECLARE_SCRIPT(ini_associate_fish)

namespace game::save
{
namespace
{
pwl::Object Message{"Message", 369};
pwl::Var RealismMode{"RealismMode"};
} // namespace
} // namespace game::save

// The new-game menu: clears the messages and starts the classic mode at once.
PWL_EVENT(GameModeMenu, Create, 0)
{
    using namespace game::save;
    pwl::with(Message, [&] { game::fish::instance_destroy(); });
    game::fish::Keeper[RealismMode] = false;
    game::fish::instance_destroy();
}

// (section, n, mark, make_hollow) -> the live fish that record n of the section describes, -1 when none fits: none
// does yet.
PWL_SCRIPT(ini_associate_fish)
{
    game::standin::SayOnce("ini_associate_fish is a stand-in: no saved fish is matched to a live one.");
    return -1;
}

PWL_GLOBAL_SCRIPT(ini_associate_fish)
{
    return {};
}
