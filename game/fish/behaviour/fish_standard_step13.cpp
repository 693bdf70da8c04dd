// fish_standard_step13: one step of a fleeing fish; the flight runs down and ends once the fish is slower than 1,
// the fish stays under the surface and above the bottom, avoids walls outside the near shallows and is pushed away
// from the swimming cat when the cat is on top of it.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
constexpr double kShallowsRight = 16000, kShallowsBottom = 4000, kCatReachSquared = 1000, kCatPush = 5;
} // namespace
} // namespace game::fish::behaviour

PWL_SCRIPT(fish_standard_step13)
{
    using namespace game::fish::behaviour;
    if (self[speed] < 1) self[state] = fs_returning;
    const pwl::Value fy = self[y];
    if (fy < kWaterLine) self[vspeed] += 1;
    if (fy > pwl::builtin(room_height))
    {
        self[vspeed] -= 1;
        self[hspeed] += 0.2;
    }
    self[speed] *= self[speed_decay];
    if (self[y] > kShallowsBottom || self[x] > kShallowsRight) fish_avoid_wall(100);
    const Place cat = ReadPlace(CatSwim.index());
    if (!cat.x.undefined())
    {
        const pwl::Value dx = cat.x - self[x], dy = cat.y - self[y];
        const pwl::Value squared = dx * dx + dy * dy;
        const pwl::Value away = point_direction(cat.x, cat.y, self[x], self[y]);
        if (squared < kCatReachSquared)
        {
            self[hspeed] += lengthdir_x(kCatPush, away);
            self[vspeed] += lengthdir_y(kCatPush, away);
        }
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_standard_step13)
{
    game::fish::behaviour::BindScript("fish_standard_step13", pwl_Script_fish_standard_step13);
    return {};
}
