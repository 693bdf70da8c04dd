// Stand-ins for the Creates of the species the sea's layout places whose own code comes later: the Nightfish and the
// Snobfish of the goldfin school. Each sets what the Fish Create and the lunge need and runs its parent's Create;
// night looks are left out.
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

SEA_STANDIN(Nightfish, 80, 90, 6, 900, 180)
SEA_STANDIN(Snobfish, 60, 65, 6, 400, 80)
