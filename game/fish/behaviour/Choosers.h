// The target choosers' shared pick and their declarations.
#pragma once

#include "fish/behaviour/Behaviour.h"

PWL_DECLARE_SCRIPT(random_fish)
PWL_DECLARE_SCRIPT(fish_target_random_fish)

namespace game::fish::behaviour
{

// One uniform pick among the active instances of the object (and its descendants); noone when there is none.
inline pwl::Value UniformPick(const pwl::Value& object)
{
    const pwl::Value n = instance_number(object);
    return instance_find(object, irandom(n - 1));
}

// The state of a picked instance (undefined when it is not an active instance).
inline pwl::Value StateOf(const pwl::Value& pick)
{
    const pwl::Instance fish = pick > 0 ? Resolve(pick) : pwl::Instance{};
    return fish ? pwl::Value(fish[state]) : pwl::Value();
}

} // namespace game::fish::behaviour
