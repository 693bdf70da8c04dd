// fish_flock: schooling; the fish keeps a partner of its own object and is held at a rest spacing from it like a
// spring.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
// Where the fish stands aside while it looks for its nearest schoolmate, far outside any room.
constexpr int64_t kAsideX = -22000000013, kAsideY = -55000000026;
} // namespace
} // namespace game::fish::behaviour

// (spacing, strength) -> whether the fish steered: about one call in 30, or without a partner, the nearest other
// instance of its object becomes `pal` (-1 when there is none); a partner that has left its path or its special
// state, or no longer exists or is not active, is dropped. The fish gains (distance - spacing) x strength towards it.
PWL_SCRIPT(fish_flock)
{
    using namespace game::fish::behaviour;
    if (random(1) < 1.0 / 30 || self[pal] <= 0)
    {
        const pwl::Value px = self[x], py = self[y];
        self[x] = pwl::Value(static_cast<double>(kAsideX));
        self[y] = pwl::Value(static_cast<double>(kAsideY));
        self[pal] = instance_nearest(px, py, self[object_index]);
        self[x] = px;
        self[y] = py;
        if (self[pal] == self[id]) self[pal] = -1;
    }
    if (self[pal] > 0)
    {
        const pwl::Instance mate = Resolve(self[pal]);
        if (!mate)
            self[pal] = -1;
        else
        {
            const pwl::Value mateState = mate[state];
            if (mateState != fs_onpath && mateState != fs_special) self[pal] = -1;
        }
    }
    if (self[pal] <= 0) return false;
    const Place at = ReadPlace(self[pal]);
    self[impulse] = point_distance(self[x], self[y], at.x, at.y) - args[0];
    const pwl::Value towards = point_direction(self[x], self[y], at.x, at.y);
    self[hspeed] += lengthdir_x(self[impulse] * args[1], towards);
    self[vspeed] += lengthdir_y(self[impulse] * args[1], towards);
    return true;
}

PWL_GLOBAL_SCRIPT(fish_flock)
{
    game::fish::behaviour::BindScript("fish_flock", pwl_Script_fish_flock);
    return {};
}
