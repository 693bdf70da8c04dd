// The Huge Hook and the Mega Hook: they hang just behind the lure and swing like a pendulum that the lure's sideways
// motion drives (stiff and heavily damped in the water, loose in the air), turn with a huge fish on the hook, and
// wear out after their casts: a cast counts when the lure comes back to the rod after being in the water.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
pwl::Var fish_image_angle{"image_angle"};

void HookCreate(pwl::Instance& self)
{
    action_inherited();
    self[ATTACH_DISTANCE] = 5;
    self[ATTACH_DISTANCE_VERT] = 0;
    self[angle] = 0;
    self[depth] = Read(Lure.index(), depth) + 0.1;
    self[swing] = 0;
    self[swing_vel] = 0;
    self[casts] = 1 + Keeper[gear_hook_casts];
    self[in_water] = false;
}

void HookEndStep(pwl::Instance& self)
{
    action_inherited();
    const pwl::Value f = Lure[fish_on_hook];
    if (Lure[hookedFishSize] > 2 && f > 0 && Read(f, display_size) > 3)
        self[image_angle] = Read(f, image_angle) + 90;
    else
        self[image_angle] = self[swing];
    const pwl::Value s = Lure[state];
    const pwl::Value moved = Read(Lure.index(), xprevious) - Read(Lure.index(), x);
    if (s == lure_in_water || s == lure_shark)
    {
        self[in_water] = true;
        self[swing_vel] += moved * 1;
        self[swing_vel] += angle_difference(0, self[swing]) * 0.5;
        self[swing_vel] *= 0.25;
    }
    else
    {
        self[swing_vel] += moved * 0.05;
        self[swing_vel] += angle_difference(0, self[swing]) * 0.02;
        self[swing_vel] *= 0.8;
    }
    self[swing] += self[swing_vel];
    if (self[swing] > 110) self[swing] = 120;
    if (self[swing] < -110) self[swing] = -120;
    if (s == lure_on_rod && self[in_water])
    {
        self[in_water] = false;
        self[casts] -= 1;
        if (self[casts] <= 0) instance_destroy();
    }
}
} // namespace
} // namespace game::tools

PWL_EVENT(BigHook, Create, 0)
{
    game::tools::HookCreate(self);
}

PWL_EVENT(BigHook, Step, 2)
{
    game::tools::HookEndStep(self);
}

PWL_EVENT(BigHook2, Create, 0)
{
    using namespace game::tools;
    HookCreate(self);
    self[image_xscale] = 0.65;
    self[image_yscale] = 0.65;
}

PWL_EVENT(BigHook2, Step, 2)
{
    game::tools::HookEndStep(self);
}
