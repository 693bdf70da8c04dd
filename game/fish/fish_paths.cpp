// The path and depth scripts of a fish: starting its species' path, the pulsed path speed, stopping the path when
// something else takes the fish over, and the drawing depth it was created with. Each acts on the calling fish,
// ignores any arguments and returns nothing.
#include "fish/FishObject.h"

namespace game::fish::record
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name hasPath_name{"hasPath"};
constexpr double kTwoPi = 6.283185307179586;
} // namespace
} // namespace game::fish::record

// A path swimmer (hasPath) starts PATH at PATH_MIN_SPEED, continuing at its end, laid out from where the fish is, at
// a random point along it; every fish is then on its path (fs_onpath).
PWL_SCRIPT(path_init)
{
    using namespace game::fish::record;
    // A fish whose species' Create says nothing of a path (one a save file names, made by name on load) swims
    // without one rather than ending the game on the unset flag.
    if (variable_instance_exists(self[id], hasPath_name) && self[hasPath])
    {
        path_start(self[PATH], self[PATH_MIN_SPEED], game::kPathContinue, false);
        self[path_position] = random(1);
    }
    self[state] = fs_onpath;
    return {};
}

PWL_GLOBAL_SCRIPT(path_init)
{
    return {};
}

// The pulse level (1 + sin(2 pi PATH_THRUST_PHASE + 2 pi path_position PATH_THRUSTS)) / 2 and the path speed
// (PATH_MIN_SPEED + PATH_THRUST_SPEED x level) x the frame-time factor; hasPath is not tested.
PWL_SCRIPT(path_thrust_update)
{
    using namespace game::fish::record;
    const pwl::Value level =
        (1 + sin(kTwoPi * self[PATH_THRUST_PHASE] + kTwoPi * self[path_position] * self[PATH_THRUSTS])) / 2;
    self[path_speed_norm] = level;
    self[path_speed] = (self[PATH_MIN_SPEED] + self[PATH_THRUST_SPEED] * level) * FrameFactor();
    return {};
}

PWL_GLOBAL_SCRIPT(path_thrust_update)
{
    return {};
}

// The fish stops where it is, with no path (its end action left at stop).
PWL_SCRIPT(fish_kill_path)
{
    using namespace game::fish::record;
    self[path_endaction] = 0;
    path_end();
    return {};
}

PWL_GLOBAL_SCRIPT(fish_kill_path)
{
    return {};
}

PWL_SCRIPT(fish_reset_depth)
{
    using namespace game::fish::record;
    self[depth] = self[old_depth];
    return {};
}

PWL_GLOBAL_SCRIPT(fish_reset_depth)
{
    return {};
}
