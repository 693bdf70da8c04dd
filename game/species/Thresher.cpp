// Thresher: a large deep fish that swims its path on a weak spring to its home point, its own speed damped hard
// every step. It bites with a trail in the room's own coordinates, fights along it in the early form (deep below
// y 7000 it never rests) and afterwards follows the trail back before it swims home.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Path pth_thresher{"pth_thresher", 44};
constexpr double kSpring = 0.01, kDamping = 0.5;
} // namespace
} // namespace game::species::late

PWL_EVENT(Thresher, Create, 0)
{
    using namespace game::species::late;
    SetLunge(self, 100, 120, 15.2);
    self[hasPath] = true;
    self[PATH_MIN_SPEED] = 5;
    self[PATH] = pth_thresher.index();
    self[BASE_VALUE] = 24000;
    self[XP_VALUE] = 6500;
    pwl::inherited();
    self[deepfish] = true;
    self[depth] = -18.4;
    self[limp_frames] = -1;
    self[thrall_frames] = -1;
    self[thrall_force] = 25;
    self[RESPAWN_DELAY] = 86400000;
    self[MAX_STAMINA] = 250;
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    self[stayOutAtNight] = true;
    self[trail] = -1;
}

// On its path: the spring home, the damping, the lunge check.
PWL_EVENT(Thresher, User, 0)
{
    using namespace game::species::late;
    self[hspeed] += (self[start_x] - self[x]) * kSpring;
    self[vspeed] += (self[start_y] - self[y]) * kSpring;
    self[speed] *= kDamping;
    fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Thresher, User, 2)
{
    game::species::late::TrailReturn(self, false);
}

PWL_EVENT(Thresher, User, 3)
{
    pwl::inherited();
    game::species::late::EarlyFight(self, game::species::late::kThresherFight);
}

PWL_EVENT(Thresher, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kThresherBite);
}
