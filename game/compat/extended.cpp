// extended_x, extended_y: the point a distance ahead of the caller along its heading.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Var x{"x"}, y{"y"}, direction{"direction"};
pwl::Function lengthdir_x{"lengthdir_x"}, lengthdir_y{"lengthdir_y"};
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

// (distance): y + lengthdir_y(distance, direction) of the calling instance.
PWL_SCRIPT(extended_y)
{
    using namespace game;
    return self[y] + lengthdir_y(args[0], self[direction]);
}

PWL_GLOBAL_SCRIPT(extended_y)
{
    return {};
}
