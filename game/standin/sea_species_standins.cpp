// Stand-ins for the Creates of the species the sea's layout places whose own code comes later: the node-path fish,
// the Mustardfish and the Queenfish. Each sets what the Fish Create and the lunge need and runs its parent's Create;
// routes, escorts, lights and night looks are left out.
#include "species/Species.h"
#include "standin/Standin.h"

namespace game::sea_standin
{
namespace
{
using namespace game::species;
using game::standin::SayOnce;

// A fish that swims no path and has no pulse, with its lunge and value constants.
void Unpathed(pwl::Instance& self, double start, double stop, double lungeSpeed, double value, double xp)
{
    SetLunge(self, start, stop, lungeSpeed);
    self[hasPath] = false;
    self[PATH_MIN_SPEED] = 0;
    self[PATH_THRUSTS] = 0;
    self[PATH_THRUST_PHASE] = 0;
    self[PATH_THRUST_SPEED] = 0;
    self[BASE_VALUE] = value;
    self[XP_VALUE] = xp;
}
} // namespace
} // namespace game::sea_standin

#define SEA_STANDIN(Species, start, stop, lunge, value, xp)                                                            \
    PWL_EVENT(Species, Create, 0)                                                                                      \
    {                                                                                                                  \
        using namespace game::sea_standin;                                                                             \
        SayOnce(#Species " is a stand-in: it waits where it was placed, with only its lunge and value.");              \
        Unpathed(self, start, stop, lunge, value, xp);                                                                 \
        pwl::inherited();                                                                                              \
    }

SEA_STANDIN(Mustardfish, 80, 90, 6, 600, 120)
SEA_STANDIN(NodeGrumper, 80, 90, 6, 700, 140)
SEA_STANDIN(Queenfish, 80, 90, 6, 1500, 300)
SEA_STANDIN(NodeGawker, 80, 90, 6, 800, 160)
SEA_STANDIN(NodeSeraph, 150, 165, 5.5, 2000, 400)
SEA_STANDIN(NodeGeorgian, 150, 165, 5.5, 2200, 440)
