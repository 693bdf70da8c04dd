// Stand-in for the hat table and spawner: the spawn timing it starts with; the hat roll of its user event 0 waits for
// the hats.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var SPAWN_DELAY{"SPAWN_DELAY"}, time_last_spawn{"time_last_spawn"}, spawn_xstart{"spawn_xstart"},
    spawn_ystart{"spawn_ystart"}, n_gear{"n_gear"}, x{"x"};
pwl::Object Keeper{"Keeper", 297};
} // namespace
} // namespace game::standin

PWL_EVENT(GearData, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    self[SPAWN_DELAY] = 180000;
    self[time_last_spawn] = -180000;
    for (pwl::Instance& keeper : pwl::with(Keeper))
        other[spawn_xstart] = keeper[x] + 600;
    self[spawn_ystart] = 1394;
    self[n_gear] = 0;
}

// The hat roll of every cast.
PWL_EVENT(GearData, User, 0)
{
    game::standin::SayOnce("GearData is a stand-in: no hats are rolled or spawned yet.");
}
