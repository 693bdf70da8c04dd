// Small objects around the swimming cat: the anchor at which it clings to a big fish (kept on the fish's body), a
// diving body the camera sits on, and a tracker on the lure or the swimming cat.
#include "compat/Compat.h"
#include "player/Player.h"

namespace game::player
{
namespace
{
constexpr int32_t kAnchorWalk = 1000;
constexpr double kRed = 255, kDotRadius = 5, kDiveDrag = 0.86, kDiveLift = 0.1;
} // namespace
} // namespace game::player

// Follows the fish's early movement, then walks back onto its body toward its origin, a pixel at a time.
PWL_EVENT(CatAnchor, Step, Begin)
{
    using namespace game::player;
    const pwl::Instance fish = Live(self[fish_of]);
    if (!fish) return;
    self[x] += fish[x] - fish[xprevious];
    self[y] += fish[y] - fish[yprevious];
    const pwl::Value toward = point_direction(self[x], self[y], fish[x], fish[y]);
    const pwl::Value sx = lengthdir_x(1, toward), sy = lengthdir_y(1, toward);
    const pwl::Value body = fish[id];
    for (int32_t n = 1; n < kAnchorWalk; ++n)
    {
        if (collision_point(self[x], self[y], body, true, true) >= 0) break;
        self[x] += sx;
        self[y] += sy;
    }
}

PWL_EVENT(CatAnchor, Draw, 0)
{
    using namespace game::player;
    draw_set_colour(kRed);
    draw_circle(self[x], self[y], kDotRadius, false);
}

PWL_EVENT(DiveCat, Step, Normal)
{
    using namespace game::player;
    if (self[y] < kSeaLevel) self[vspeed] += 1;
    if (self[y] > kSeaLevel)
    {
        self[speed] *= kDiveDrag;
        self[vspeed] -= kDiveLift;
    }
}

PWL_EVENT(DiveCat, Draw, 0)
{
    using namespace game::player;
    Camera[x] = self[x];
    Camera[y] = self[y];
}

PWL_EVENT(CatTracker, Step, Normal)
{
    using namespace game::player;
    const Place on = ReadPlace(instance_exists(CatSwim.index()) ? CatSwim.index() : Lure.index());
    self[x] = on.x;
    self[y] = on.y;
}
