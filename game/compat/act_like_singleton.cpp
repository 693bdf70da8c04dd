// act_like_singleton: the guard at the start of a singleton's Create.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Var object_index{"object_index"};
pwl::Function instance_number{"instance_number"}, object_get_name{"object_get_name"}, show_message{"show_message"},
    instance_destroy{"instance_destroy"};
} // namespace
} // namespace game

// True when fewer than two instances of the caller's object exist. Otherwise the caller is the duplicate: the message
// "More than one <name>, so one is getting destroyed." is shown (not for ControlObjectSpawner, which is made twice on
// purpose), the caller alone is destroyed, and the result is false. The caller's event runs on to its end either way;
// the engine removes the destroyed instance afterwards.
PWL_SCRIPT(act_like_singleton)
{
    using namespace game;
    const pwl::Value object = self[object_index];
    if (instance_number(object) < 2) return true;
    const pwl::Value name = object_get_name(object);
    if (name != "ControlObjectSpawner") show_message("More than one " + name + ", so one is getting destroyed.");
    instance_destroy();
    return false;
}

PWL_GLOBAL_SCRIPT(act_like_singleton)
{
    return {};
}
