// Swooper: a small path swimmer that pulses three times per lap of its path.
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Path pth_swooper{"pth_swooper", 2};
} // namespace
} // namespace game::species

PWL_EVENT(Swooper, Create, 0)
{
    using namespace game::species;
    SetLunge(self, 60, 65, 10.2);
    self[hasPath] = true;
    self[PATH] = pth_swooper.index();
    self[PATH_MIN_SPEED] = 0.5;
    self[PATH_THRUST_SPEED] = 10;
    self[PATH_THRUST_PHASE] = 0.9;
    self[PATH_THRUSTS] = 3;
    self[BASE_VALUE] = 200;
    self[XP_VALUE] = 50;
    pwl::inherited();
    self[RESPAWN_DELAY] = 900000;
    self[limp_frames] = 60;
    self[thrall_frames] = 60;
    self[thrall_force] = 6;
    self[MAX_STAMINA] = 50;
}
