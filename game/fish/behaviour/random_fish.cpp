// random_fish: one uniform pick among the active instances of an object, whatever their state.
#include "fish/behaviour/Choosers.h"

// (object) -> an instance, or noone when the object has none.
PWL_SCRIPT(random_fish)
{
    using namespace game::fish::behaviour;
    return UniformPick(args[0]);
}

PWL_GLOBAL_SCRIPT(random_fish)
{
    game::fish::behaviour::BindScript("random_fish", pwl_Script_random_fish);
    return {};
}
