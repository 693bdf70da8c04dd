// Putting a hat on, taking it off, and placing a new hat in the sea. The Keeper's `gear` is the one record of the worn
// hat; after every change the Keeper recomputes its hat totals and then the Rod its statistics, in that order.
#include "rod/Rod.h"

namespace game::controller::hats
{
namespace
{
using namespace game::rod;

pwl::Var gear{"gear"}, gear_id{"gear_id"}, range_min{"range_min"}, range_max{"range_max"}, spawn_xstart{"spawn_xstart"},
    spawn_ystart{"spawn_ystart"}, g{"g"};
pwl::Function random_range{"random_range"};

// The hat's state while it is worn (its end step then keeps it on the cat).
constexpr int32_t kWorn = 2;
// The room x at which a range fraction of 1 would place a hat.
constexpr double kSpawnEnd = 18000;

void Recompute()
{
    UserEvent(Keeper, 0);
    UserEvent(Rod, 0);
}
} // namespace
} // namespace game::controller::hats

PWL_DECLARE_SCRIPT(gear_destroy)

// Self is the hat to wear: the worn one comes off first, then this one goes on, fills its modifier set, and the
// totals follow.
PWL_SCRIPT(gear_equip)
{
    using namespace game::controller::hats;
    gear_destroy();
    Keeper[gear] = pwl::Value(self[id]);
    Keeper[gear_id] = pwl::Value(self[gear_id]);
    Lure[hasEquipment] = false;
    Lure[gear] = -1;
    self[state] = kWorn;
    pwl::with(pwl::Value(Keeper[gear]), [&] { event_user(5); });
    Recompute();
    return {};
}

PWL_GLOBAL_SCRIPT(gear_equip)
{
    return {};
}

// The worn hat comes off and is destroyed; with none worn the totals are recomputed all the same.
PWL_SCRIPT(gear_destroy)
{
    using namespace game::controller::hats;
    if (instance_exists(Keeper.index()) && Keeper[gear] > 0)
        pwl::with(pwl::Value(Keeper[gear]), [&] { instance_destroy(); });
    Keeper[gear] = -1;
    Keeper[gear_id] = -1;
    Recompute();
    return {};
}

PWL_GLOBAL_SCRIPT(gear_destroy)
{
    return {};
}

// (hat index) Self is the hat spawner: a new hat of that kind on the spawn strip, somewhere in its range.
PWL_SCRIPT(gear_spawn)
{
    using namespace game::controller::hats;
    const pwl::Value i = args[0];
    const pwl::Value f = random_range(self[range_min][i], self[range_max][i]);
    const pwl::Value at = self[spawn_xstart] + (kSpawnEnd - self[spawn_xstart]) * f;
    self[g] = instance_create(at, self[spawn_ystart], self[gear][i]);
    pwl::at(self[g], gear_id) = i;
    return {};
}

PWL_GLOBAL_SCRIPT(gear_spawn)
{
    return {};
}
