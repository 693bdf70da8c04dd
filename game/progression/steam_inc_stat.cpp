// The statistics counter: every statistic the game keeps on the platform grows through this one script.
#include "progression/Progression.h"

namespace game::progression
{
namespace
{
pwl::Extension steam_get_stat_int{"steam_get_stat_int"}, steam_set_stat_int{"steam_set_stat_int"};
pwl::Function is_numeric{"is_numeric"}, is_nan{"is_nan"};
} // namespace
} // namespace game::progression

// (name, amount): reads the statistic, adds the amount, stores the sum. A read that is no number (the extension
// missing or failing) counts as 0, so the sum stays a number.
PWL_SCRIPT(steam_inc_stat)
{
    using namespace game::progression;
    pwl::Value current = steam_get_stat_int(args[0]);
    if (!is_numeric(current) || is_nan(current)) current = 0;
    steam_set_stat_int(args[0], current + args[1]);
    return {};
}

PWL_GLOBAL_SCRIPT(steam_inc_stat)
{
    return {};
}
