// Stand-ins until their own objects and scripts are built: the new-game menu, the legacy message and the night test.
#include "hud/Hud.h"
#include "save/Save.h"

PWL_DECLARE_SCRIPT(is_it_night)

namespace game::save
{
namespace
{
pwl::Object Message{"Message", 369};
pwl::Var RealismMode{"RealismMode"}, text{"text"}, night{"night"}, DISPLAY_DURATION{"DISPLAY_DURATION"};
} // namespace
} // namespace game::save

// The new-game menu: clears the messages and starts the classic mode at once.
PWL_EVENT(GameModeMenu, Create, 0)
{
    using namespace game::save;
    for (pwl::Instance& m : pwl::with(Message))
    {
        (void)m;
        game::fish::instance_destroy();
    }
    game::fish::Keeper[RealismMode] = false;
    game::fish::instance_destroy();
}

PWL_EVENT(Message_NewSave, Create, 0)
{
    action_inherited();
    self[game::save::text] = "Gained a legacy.";
    self[game::hud::font] = 2;
    self[game::save::DISPLAY_DURATION] = 120;
}

// The Keeper's night flag.
PWL_SCRIPT(is_it_night)
{
    const pwl::Value v = game::fish::Read(game::fish::Keeper.index(), game::save::night);
    return !v.undefined() && static_cast<bool>(v);
}

PWL_GLOBAL_SCRIPT(is_it_night)
{
    return {};
}
