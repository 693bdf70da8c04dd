// The Stalker's choice of the huge fish it shadows: by the weekday of the player's clock and its own depth, so that a
// Stalker at one depth picks the same fish all day and the next one in the engine's order on the following day.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Object FishHugeEarly{"FishHugeEarly", 44};
pwl::Var target_{"target"};
pwl::Function date_get_weekday{"date_get_weekday"}, instance_find{"instance_find"};
} // namespace
} // namespace game::fish::special

// No arguments, no result: writes `target`, and parks the Stalker in fs_special when no huge fish comes out.
PWL_SCRIPT(stalker_pick_target)
{
    using namespace game::fish::special;
    const pwl::Value n = instance_number(FishHugeEarly.index());
    if (n <= 0)
        self[target_] = -1;
    else
    {
        const pwl::Value w = date_get_weekday(Read(Keeper.index(), datetime));
        const pwl::Value k = (w + self[y]) % n;
        self[target_] = instance_find(FishHugeEarly.index(), k);
    }
    const pwl::Value t = self[target_];
    if (t >= 0 && static_cast<bool>(instance_exists(t)))
        show_debug_message("Stalker targetted: " + object_get_name(Read(t, object_index)));
    else
    {
        show_debug_message("Stalker found invalid target.");
        self[state] = fs_special;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(stalker_pick_target)
{
    game::fish::behaviour::BindScript("stalker_pick_target", pwl_Script_stalker_pick_target);
    return {};
}
