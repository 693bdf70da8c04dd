// is_instance_active: whether an instance takes part in the game now.
#include "fish/Fish.h"

// (instance): true for an instance that exists and is not deactivated (instance_exists passes over deactivated
// instances); false for noone, a destroyed instance or a deactivated one.
PWL_SCRIPT(is_instance_active)
{
    const pwl::Value instance = args[0];
    if (instance.undefined() || instance < 0) return false;
    return pwl::Value::Bool(bool(game::fish::instance_exists(instance)));
}

PWL_GLOBAL_SCRIPT(is_instance_active)
{
    return {};
}
