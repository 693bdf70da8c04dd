// draw_set_blend_mode: the older name of the blend-mode call.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function gpu_set_blendmode{"gpu_set_blendmode"};
}
} // namespace game

// (mode): the blend mode of later drawing, passed on unchanged: 0 normal, 1 additive, 3 subtractive.
PWL_SCRIPT(draw_set_blend_mode)
{
    game::gpu_set_blendmode(args[0]);
    return {};
}

PWL_GLOBAL_SCRIPT(draw_set_blend_mode)
{
    return {};
}
