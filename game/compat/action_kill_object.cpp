// action_kill_object: the older "destroy this instance" action.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function instance_destroy{"instance_destroy"};
}
} // namespace game

// Destroys the calling instance, running its Destroy event.
PWL_SCRIPT(action_kill_object)
{
    game::instance_destroy();
    return {};
}

PWL_GLOBAL_SCRIPT(action_kill_object)
{
    return {};
}
