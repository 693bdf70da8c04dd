// fish_init_target_time: the start of a roaming fish's re-targeting timer.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
pwl::Var TARGET_TIMER{"TARGET_TIMER"}, target_timer{"target_timer"};
} // namespace
} // namespace game::fish::behaviour

// (period): no target, the period in TARGET_TIMER and the timer at a random point of its first period.
PWL_SCRIPT(fish_init_target_time)
{
    using namespace game::fish::behaviour;
    self[target] = -1;
    self[TARGET_TIMER] = args[0];
    self[target_timer] = random(args[0]);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_init_target_time)
{
    game::fish::behaviour::BindScript("fish_init_target_time", pwl_Script_fish_init_target_time);
    return {};
}
