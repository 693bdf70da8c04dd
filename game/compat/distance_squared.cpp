// distance_squared: the squared distance of two points.
#include "compat/Compat.h"

// (x1, y1, x2, y2): (x2 - x1)^2 + (y2 - y1)^2, without the square root.
PWL_SCRIPT(distance_squared)
{
    const pwl::Value dx = args[2] - args[0], dy = args[3] - args[1];
    return dx * dx + dy * dy;
}

PWL_GLOBAL_SCRIPT(distance_squared)
{
    return {};
}
