// vector_project_x, vector_project_y: the components of a vector's projection onto a direction.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function point_direction{"point_direction"}, lengthdir_x{"lengthdir_x"}, lengthdir_y{"lengthdir_y"};

// (vx, vy, ux, uy): the direction of (ux, uy) is made a unit vector (point_direction, then lengthdir of length 1);
// the result is the projection of (vx, vy) onto it, as its x component when `alongX`, else its y component.
pwl::Value Projected(pwl::Args args, bool alongX)
{
    const pwl::Value dir = point_direction(0, 0, args[2], args[3]);
    const pwl::Value ux = lengthdir_x(1, dir), uy = lengthdir_y(1, dir);
    const pwl::Value dot = args[0] * ux + args[1] * uy;
    return dot * (alongX ? ux : uy);
}
} // namespace
} // namespace game

PWL_SCRIPT(vector_project_x)
{
    return game::Projected(args, true);
}

PWL_GLOBAL_SCRIPT(vector_project_x)
{
    return {};
}

PWL_SCRIPT(vector_project_y)
{
    return game::Projected(args, false);
}

PWL_GLOBAL_SCRIPT(vector_project_y)
{
    return {};
}
