// Stand-in for the sea's surface until the environment is built: a flat sea.
#include "standin/Standin.h"

// (x) -> the wave's height at a room x, in pixels below the calm surface: the sea is flat.
PWL_SCRIPT(x_pos_to_y_off)
{
    game::standin::SayOnce("x_pos_to_y_off is a stand-in: the sea is flat.");
    return 0;
}

PWL_GLOBAL_SCRIPT(x_pos_to_y_off)
{
    return {};
}
