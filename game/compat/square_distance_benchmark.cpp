// square_distance_benchmark: a developer timing test of the two distance forms.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function get_timer{"get_timer"}, point_distance{"point_distance"}, show_debug_message{"show_debug_message"};
constexpr int32_t kRounds = 100000;
} // namespace
} // namespace game

// Times 100000 calls of point_distance, then 100000 of distance_squared, and writes "True distance time: <us>" and
// "Square distance time: <us>" to the debug output. It changes no game state.
PWL_SCRIPT(square_distance_benchmark)
{
    using namespace game;
    pwl::Value start = get_timer();
    for (int32_t i = 0; i < kRounds; ++i)
        point_distance(i, 0, 0, i);
    show_debug_message("True distance time: " + string(get_timer() - start));
    start = get_timer();
    for (int32_t i = 0; i < kRounds; ++i)
        distance_squared(i, 0, 0, i);
    show_debug_message("Square distance time: " + string(get_timer() - start));
    return {};
}

PWL_GLOBAL_SCRIPT(square_distance_benchmark)
{
    return {};
}
