// Stand-ins for the Creates of species whose own code comes later but that the road meets: the species the playing
// room places (Newk). Each sets what the Fish Create and the lunge need, then runs its
// parent's Create; behaviour of their own (seasonal looks, companions) is left out.
#include "species/Species.h"
#include "standin/Standin.h"

namespace game::species_standin
{
namespace
{
using namespace game::species;

using game::standin::SayOnce;

// No path and no pulse: the base swimming, which these species fall back on, runs the pulse all the same.
void NoPulse(pwl::Instance& self)
{
    self[hasPath] = false;
    self[PATH_MIN_SPEED] = 0;
    self[PATH_THRUSTS] = 0;
    self[PATH_THRUST_PHASE] = 0;
    self[PATH_THRUST_SPEED] = 0;
}

// A fish that swims no path, with its lunge and value constants.
void Unpathed(pwl::Instance& self, double start, double stop, double lungeSpeed, double value, double xp)
{
    SetLunge(self, start, stop, lungeSpeed);
    NoPulse(self);
    self[BASE_VALUE] = value;
    self[XP_VALUE] = xp;
}
} // namespace
} // namespace game::species_standin

PWL_EVENT(Newk, Create, 0)
{
    using namespace game::species_standin;
    SayOnce("Newk is a stand-in: its Create gives only lunge and value.");
    SetClassConstants(self, {1, 1500000, 45, 60, 6, 0.017, 0.9});
    Unpathed(self, 60, 65, 8, 500, 100);
    pwl::inherited();
}
