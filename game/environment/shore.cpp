// The shore: the landscape tinted by the daylight, the cliff with the catch tallies it shares with the boat, and the
// cliff's foot that fades as the lure sinks past it.
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var depth{"depth"}, value{"value"}, image_blend{"image_blend"}, fish_count{"fish_count"}, fish_value{"fish_value"},
    image_alpha_scale{"image_alpha_scale"}, y{"y"};
} // namespace
} // namespace game::environment

PWL_EVENT(LandscapeAbs, Create, 0)
{
    using namespace game::environment;
    self[depth] = 3;
}

// Full colour by day, black at night. A frame without the lighting system is skipped.
PWL_EVENT(LandscapeAbs, Step, 0)
{
    using namespace game::environment;
    action_inherited();
    if (!game::fish::instance_exists(LightingSystem.index())) return;
    self[value] = 255 * LightingSystem[day_coefficient];
    const pwl::Value grey = floor(self[value]);
    self[image_blend] = make_colour_rgb(grey, grey, grey);
}

PWL_EVENT(Cliff, Create, 0)
{
    using namespace game::environment;
    action_inherited();
    self[fish_count] = 0;
    self[fish_value] = 0;
    self[depth] = 2;
}

// Fades out as the lure sinks from 2500 to 3000 pixels; keeps its last alpha while the lure is higher or absent.
PWL_EVENT(CliffBottom, Step, 0)
{
    using namespace game::environment;
    action_inherited();
    const pwl::Value lureY = Read(game::fish::Lure.index(), y);
    if (!lureY.undefined() && lureY > 2500) self[image_alpha_scale] = 1 - clamp((lureY - 2500) / 500, 0, 1);
}
