// randomize_color: a random tint around a colour.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Function make_color_hsv{"make_color_hsv"};
constexpr double kTop = 255;

// centre + spread x (random(1) - 0.5).
pwl::Value Around(const pwl::Value& spread, const pwl::Value& centre)
{
    return pwl::Library::random(1) * spread - spread / 2 + centre;
}
} // namespace
} // namespace game::fish

// (hue spread, hue, saturation spread, saturation, value spread, value), all on the 0 to 255 scale: each component is
// its centre + spread x (random(1) - 0.5); a hue below 0 becomes 255 minus it and then a hue above 255 loses 255 (so
// -10 gives 10 and 260 gives 5); saturation and value are held within 0 to 255. The caller's image_blend becomes
// make_color_hsv of the three. No result.
PWL_SCRIPT(randomize_color)
{
    using namespace game::fish;
    pwl::Value hue = Around(args[0], args[1]);
    if (hue < 0) hue = kTop - hue;
    if (hue > kTop) hue = hue - kTop;
    const pwl::Value saturation = clamp(Around(args[2], args[3]), 0, kTop);
    const pwl::Value brightness = clamp(Around(args[4], args[5]), 0, kTop);
    self[image_blend] = make_color_hsv(hue, saturation, brightness);
    return {};
}

PWL_GLOBAL_SCRIPT(randomize_color)
{
    return {};
}
