// Thresher: a large deep fish that swims its path on a weak spring to its home point, its own speed damped hard
// every step. It bites with a trail in the room's own coordinates, fights along it in the early form (deep below
// y 7000 it never rests) and afterwards follows the trail back before it swims home.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
constexpr double kSpring = 0.01, kDamping = 0.5, kThresherPath = 44;
const rows::Row kRow{"Thresher", rows::Start::Still,
                     rows::Lunge(100, 120, 15.2) +
                         rows::Steps{{hasPath, true}, {PATH_MIN_SPEED, 5}, {PATH, kThresherPath}} +
                         rows::Worth(24000, 6500),
                     rows::Steps{{deepfish, true}} + TrailerFight() + rows::Steps{{stayOutAtNight, true}, {trail, -1}}};
} // namespace
} // namespace game::species::late

PWL_EVENT(Thresher, Create, 0)
{
    game::species::rows::CreateFromRow(self, game::species::late::kRow);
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
