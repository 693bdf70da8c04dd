// extended_y: the y of the point a distance ahead of the caller along its heading.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Var y{"y"}, direction{"direction"};
pwl::Function lengthdir_y{"lengthdir_y"};
} // namespace
} // namespace game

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
