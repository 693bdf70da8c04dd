// fish_target_nearest_fish_late: retired in favour of the optimized nearest search; it only says so.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
pwl::Global verbose_errors{"verbose_errors"};
pwl::Function show_message{"show_message"};
} // namespace
} // namespace game::fish::behaviour

// (object) -> -1, with a notice in the debug output (and a message box while verbose_errors is on).
PWL_SCRIPT(fish_target_nearest_fish_late)
{
    using namespace game::fish::behaviour;
    const pwl::Value notice = "Calling deprecated function: fish_target_nearest_fish_late(" + string(args[0]) + ")";
    if (verbose_errors) show_message(notice);
    show_debug_message(notice);
    return -1;
}

PWL_GLOBAL_SCRIPT(fish_target_nearest_fish_late)
{
    return {};
}
