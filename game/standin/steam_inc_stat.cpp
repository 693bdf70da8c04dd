// Stand-in for the statistics script of the progression code: adds to an integer statistic of the store.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Extension steam_get_stat_int{"steam_get_stat_int"}, steam_set_stat_int{"steam_set_stat_int"};
}
} // namespace game::standin

// (name, amount)
PWL_SCRIPT(steam_inc_stat)
{
    using namespace game::standin;
    steam_set_stat_int(args[0], steam_get_stat_int(args[0]) + args[1]);
    return {};
}

PWL_GLOBAL_SCRIPT(steam_inc_stat)
{
    return {};
}
