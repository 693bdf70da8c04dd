// The waves and the sea: the surface height every rider of the surface follows, the sea-surface strip that lays
// copies of itself along the room and sways, and the backdrop colour it sets from the daylight.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var current_time{"current_time"}, x{"x"}, y{"y"}, PHASE_STEP{"PHASE_STEP"}, SCALE{"SCALE"}, phase{"phase"},
    origin{"origin"}, i{"i"}, hideBackLayer{"hideBackLayer"}, alpha_override_coefficient{"alpha_override_coefficient"},
    sprite_width{"sprite_width"}, room_width{"room_width"}, DELTA_INSTANT{"DELTA_INSTANT"}, time_scalar{"time_scalar"},
    color{"color"};
constexpr double kPi = 3.141592653589793;
} // namespace
} // namespace game::environment

// (x) -> the waves' offset at room x now, in pixels from -20 to 20, positive downwards: a slow swell of the whole
// surface and two waves travelling along it.
PWL_SCRIPT(x_pos_to_y_off)
{
    using namespace game::environment;
    const pwl::Value t = pwl::builtin(current_time), at = args[0];
    return 5 * sin(t / 2000) + 10 * sin(at / 50 + t / 1110) + 5 * sin(at / 60 + t / 3710);
}

PWL_GLOBAL_SCRIPT(x_pos_to_y_off)
{
    return {};
}

// The first sea of a room lays copies of itself a sprite width apart from its own x to beyond the room's right edge
// (one copy when its sprite has no width).
PWL_EVENT(Sea, Create, 0)
{
    using namespace game::environment;
    action_inherited();
    self[PHASE_STEP] = 0.02;
    self[SCALE] = 130;
    self[phase] = 0;
    self[origin] = self[x];
    if (instance_number(Sea.index()) == 1)
    {
        const pwl::Value width = self[sprite_width];
        self[i] = self[x];
        while (self[i] <= pwl::builtin(room_width) + width)
        {
            instance_create(self[i], self[y], Sea.index());
            if (width <= 0) break;
            self[i] += width;
        }
    }
    self[hideBackLayer] = false;
}

// The sway, the backdrop colour from the daylight, and the fading far out to the east. A frame without the Keeper,
// the lighting system or the camera is skipped.
PWL_EVENT(Sea, Step, 0)
{
    using namespace game::environment;
    using game::fish::Keeper;
    if (!game::fish::instance_exists(Keeper.index()) || !game::fish::instance_exists(LightingSystem.index()) ||
        !game::fish::instance_exists(game::fish::Camera.index()))
        return;
    self[phase] += self[PHASE_STEP] * (Keeper[DELTA_INSTANT] * Keeper[time_scalar]);
    if (self[phase] > kPi) self[phase] -= 2 * kPi;
    self[x] = self[origin] + sin(self[phase]) * self[SCALE];
    const pwl::Value dc = LightingSystem[day_coefficient];
    BackgroundColor[color] = make_colour_rgb(floor(16 * dc + 44), floor(28 * dc + 46), floor(47 * dc + 50));
    const pwl::Value cx = Read(game::fish::Camera.index(), x);
    if (cx > 75000)
        self[alpha_override_coefficient] = 0.75;
    else if (cx < 65000)
        self[alpha_override_coefficient] = 1;
    else
        self[alpha_override_coefficient] = 1 - (cx - 65000) * 0.25 / 10000;
}
