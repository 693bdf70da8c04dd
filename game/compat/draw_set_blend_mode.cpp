// draw_set_blend_mode: the older name of the blend-mode call.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function gpu_set_blendmode{"gpu_set_blendmode"}, gpu_set_blendmode_ext_sepalpha{"gpu_set_blendmode_ext_sepalpha"};
constexpr int32_t kSubtract = 3;
constexpr int32_t bm_zero = 1, bm_one = 2, bm_inv_src_colour = 4;
} // namespace
} // namespace game

// (mode): the blend mode of later drawing: 0 normal, 1 additive, 2 max, 3 subtractive. Subtractive multiplies the
// colour drawn on by (1 - source colour) and keeps the destination's alpha, so that darkening a picture never makes
// it transparent; the other modes pass on unchanged.
PWL_SCRIPT(draw_set_blend_mode)
{
    using namespace game;
    if (args[0] == kSubtract)
        gpu_set_blendmode_ext_sepalpha(bm_zero, bm_inv_src_colour, bm_zero, bm_one);
    else
        gpu_set_blendmode(args[0]);
    return {};
}

PWL_GLOBAL_SCRIPT(draw_set_blend_mode)
{
    return {};
}
