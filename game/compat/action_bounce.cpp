// action_bounce: the older bounce action.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function move_bounce_all{"move_bounce_all"}, move_bounce_solid{"move_bounce_solid"};
}
} // namespace game

// (precise, against): bounces off every instance when `against` is true, else off solid ones; no result.
PWL_SCRIPT(action_bounce)
{
    if (args[1])
        game::move_bounce_all(args[0]);
    else
        game::move_bounce_solid(args[0]);
    return {};
}

PWL_GLOBAL_SCRIPT(action_bounce)
{
    return {};
}
