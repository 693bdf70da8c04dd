// instance_create: a new instance at the object's default depth.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function instance_create_depth{"instance_create_depth"};
}
} // namespace game

// (x, y, object) -> the new instance. The instance is made through instance_create_depth at the depth the object
// depth table gives the object, so its Create has run, with every instance it made in turn, when this returns.
PWL_SCRIPT(instance_create)
{
    return game::instance_create_depth(args[0], args[1], object_get_depth(args[2]), args[2]);
}

PWL_GLOBAL_SCRIPT(instance_create)
{
    return {};
}
