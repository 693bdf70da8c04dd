// Stand-in until its own object is built: the new-game menu.
#include "hud/Hud.h"
#include "save/Save.h"
#include "standin/Standin.h"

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
