// extended_x: the x of the point a distance ahead of the caller along its heading.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Var x{"x"}, direction{"direction"};
pwl::Function lengthdir_x{"lengthdir_x"};
} // namespace
} // namespace game

// (distance): x + lengthdir_x(distance, direction) of the calling instance.
PWL_SCRIPT(extended_x)
{
    using namespace game;
    return self[x] + lengthdir_x(args[0], self[direction]);
}

PWL_GLOBAL_SCRIPT(extended_x)
{
    return {};
}
