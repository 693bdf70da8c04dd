// fish_target_nearest_fish and fish_target_nearest_fish_late: retired in favour of the optimized nearest search; they
// only say so.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
pwl::Global verbose_errors{"verbose_errors"};
pwl::Function show_message{"show_message"};

// -1, with a notice naming the retired script in the debug output (and a message box while verbose_errors is on).
pwl::Value Retired(const char* name, const pwl::Value& object)
{
    const pwl::Value notice =
        pwl::Value("Calling deprecated function: ") + name + "(" + pwl::Library::string(object) + ")";
    if (verbose_errors) show_message(notice);
    show_debug_message(notice);
    return -1;
}
} // namespace
} // namespace game::fish::behaviour

// (object) -> -1.
PWL_SCRIPT(fish_target_nearest_fish)
{
    return game::fish::behaviour::Retired("fish_target_nearest_fish", args[0]);
}

PWL_GLOBAL_SCRIPT(fish_target_nearest_fish)
{
    game::fish::behaviour::BindScript("fish_target_nearest_fish", pwl_Script_fish_target_nearest_fish);
    return {};
}

// (object) -> -1.
PWL_SCRIPT(fish_target_nearest_fish_late)
{
    return game::fish::behaviour::Retired("fish_target_nearest_fish_late", args[0]);
}

PWL_GLOBAL_SCRIPT(fish_target_nearest_fish_late)
{
    game::fish::behaviour::BindScript("fish_target_nearest_fish_late", pwl_Script_fish_target_nearest_fish_late);
    return {};
}
