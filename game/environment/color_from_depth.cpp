// The darkness of a depth: black down to a light floor, nearly white below the band under it, never below a minimum
// that rises as the sky darkens. The working values stay on the caller.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var light_floor{"light_floor"}, light_width{"light_width"}, minimum{"minimum"}, val{"val"}, r{"r"}, g{"g"}, b{"b"};

// The floor, band and minimum of a band `deep` pixels deep under the current overcast.
void Band(pwl::Instance& self, double deep)
{
    const pwl::Value o = LightingSystem[overcast_coefficient];
    self[light_floor] = 2294;
    self[light_width] = deep - self[light_floor] - 1200;
    self[light_floor] -= 1200 * (1 - o);
    self[light_width] -= 1200 * (1 - o);
    self[minimum] = (1 - o) * 0.65;
}
} // namespace
} // namespace game::environment

// (depth) -> the darkness colour of a room depth: eased over the 1506 pixels below the floor, blue slower than red and
// green, (255, 255, 240) in the deep.
PWL_SCRIPT(color_from_depth)
{
    using namespace game::environment;
    Band(self, 5000);
    self[val] = clamp((args[0] - self[light_floor]) / self[light_width], self[minimum], 1);
    self[val] = 1 - sqr(1 - self[val]);
    return make_colour_rgb(floor(255 * self[val]), floor(255 * self[val]), floor(240 * sqr(self[val])));
}

PWL_GLOBAL_SCRIPT(color_from_depth)
{
    return {};
}

// (depth) -> a dim water colour, brightest at the top and tinted by the daylight, fading to black over a band of
// 11506 pixels.
PWL_SCRIPT(color_from_depth2)
{
    using namespace game::environment;
    Band(self, 15000);
    self[val] = clamp((args[0] - self[light_floor]) / self[light_width], self[minimum], 1);
    self[val] = sqr(1 - self[val]);
    const pwl::Value d = LightingSystem[day_coefficient];
    self[r] = 16 * d + 44;
    self[g] = 28 * d + 46;
    self[b] = 47 * d + 50;
    return make_colour_rgb(floor(self[val] * self[r]), floor(self[val] * self[g]), floor(sqr(self[val]) * self[b]));
}

PWL_GLOBAL_SCRIPT(color_from_depth2)
{
    return {};
}
