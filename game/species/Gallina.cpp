// Gallina: a small swarm fish that drifts from its start and does not sleep under the chasm.
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object SwisherData{"SwisherData", 284};
} // namespace
} // namespace game::species

PWL_EVENT(Gallina, Create, 0)
{
    using namespace game::species;
    SetLunge(self, 60, 65, 6);
    self[vspeed] = random(0.5) - 0.25;
    self[hspeed] = random(0.5);
    self[hasPath] = false;
    self[BASE_VALUE] = 900;
    self[XP_VALUE] = 100;
    self[data_object] = SwisherData.index();
    self[flee_target] = -1;
    pwl::inherited();
    self[limp_frames] = 45;
    self[thrall_frames] = 60;
    self[MAX_STAMINA] = 100;
    self[sleepUnderChasm] = false;
}
