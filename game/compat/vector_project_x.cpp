// vector_project_x: the x component of a vector's projection onto a direction.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function point_direction{"point_direction"}, lengthdir_x{"lengthdir_x"}, lengthdir_y{"lengthdir_y"};
}
} // namespace game

// (vx, vy, ux, uy): the direction of (ux, uy) is made a unit vector (point_direction, then lengthdir of length 1);
// the result is the x component of (vx, vy) projected onto it.
PWL_SCRIPT(vector_project_x)
{
    using namespace game;
    const pwl::Value dir = point_direction(0, 0, args[2], args[3]);
    const pwl::Value ux = lengthdir_x(1, dir), uy = lengthdir_y(1, dir);
    const pwl::Value dot = args[0] * ux + args[1] * uy;
    return dot * ux;
}

PWL_GLOBAL_SCRIPT(vector_project_x)
{
    return {};
}
