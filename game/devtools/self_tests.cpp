// The developer self-tests and timing script: the object-id check of every active fish, a running average of timings
// kept on the Keeper, and an empty script. No game code calls them.
#include "devtools/Devtools.h"

namespace game::devtools::selftest
{
namespace
{
pwl::Object Fish{"Fish", 7}, Keeper{"Keeper", 297};
pwl::Var object_id{"object_id"}, object_index{"object_index"}, times{"times"}, total_time{"total_time"},
    n_times{"n_times"};
pwl::Function object_get_name{"object_get_name"};
} // namespace
} // namespace game::devtools::selftest

// (): one line per active fish whose object_id is not its own object, then how many fish were looked at.
PWL_SCRIPT(test_fish_object_ids)
{
    using namespace game::devtools;
    using namespace game::devtools::selftest;
    show_debug_message("Beginning object ID test.");
    int32_t count = 0;
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        if (fish[object_id] != fish[object_index])
            show_debug_message(object_get_name(fish[object_index]) +
                               " has the object_id: " + object_get_name(fish[object_id]));
        ++count;
    }
    show_debug_message(pwl::Value("Checked ") + string(count) + " fish. They all had an object_id assigned.");
    return {};
}

// (time): records the time on the Keeper and shows it with the average of every time recorded so far.
PWL_SCRIPT(debug_clock_time)
{
    using namespace game::devtools;
    using namespace game::devtools::selftest;
    const pwl::Value t = args[0];
    for (pwl::Instance& keeper : pwl::with(Keeper))
    {
        keeper[times][keeper[n_times]] = t;
        keeper[total_time] += t;
        keeper[n_times] += 1;
        show_message(string(t) + " (Average: " + string(keeper[total_time] / keeper[n_times]) + ")");
    }
    return {};
}

// (): nothing.
PWL_SCRIPT(macros)
{
    return {};
}

PWL_GLOBAL_SCRIPT(test_fish_object_ids)
{
    game::devtools::BindGlobal("test_fish_object_ids", pwl_Script_test_fish_object_ids);
    return {};
}

PWL_GLOBAL_SCRIPT(debug_clock_time)
{
    game::devtools::BindGlobal("debug_clock_time", pwl_Script_debug_clock_time);
    return {};
}

PWL_GLOBAL_SCRIPT(macros)
{
    game::devtools::BindGlobal("macros", pwl_Script_macros);
    return {};
}
