// Tangfin: a small, valuable swarm fish that never starts a drag on the line and does not pull the lure.
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object RoundfinData{"RoundfinData", 286};
} // namespace
} // namespace game::species

PWL_EVENT(Tangfin, Create, 0)
{
    using namespace game::species;
    SetLunge(self, 30, 35, 8);
    self[hasPath] = false;
    self[BASE_VALUE] = 3200;
    self[XP_VALUE] = 400;
    self[hspeed] = random(1) - 0.5;
    self[vspeed] = random(1) - 0.5;
    self[data_object] = RoundfinData.index();
    pwl::inherited();
    self[limp_frames] = -1;
    self[thrall_frames] = 1;
    self[thrall_force] = 0;
    self[MAX_STAMINA] = 50;
}
