// Stand-ins for the Creates of species whose own Parts come later but that the road meets: the cuddlefish base of the
// Kingfish and Skrimp, the swarm base of Gallina and Tangfin, and the species the playing room places (Cowfish, Newk,
// the Orwellians). Each sets what the
// Fish Create and the lunge need, then runs its parent's Create; behaviour of their own (schooling, colour, seasonal
// looks, companions) is left out.
#include "species/Species.h"
#include "standin/Standin.h"

namespace game::species_standin
{
namespace
{
using namespace game::species;

pwl::Object CuddlefishData{"CuddlefishData", 279};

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

PWL_EVENT(CuddlefishAbstract, Create, 0)
{
    using namespace game::species_standin;
    SayOnce("CuddlefishAbstract is a stand-in: no schooling, no colour.");
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    Unpathed(self, 60, 65, 7.8, 50, 50);
    self[dataobject] = CuddlefishData.index();
    pwl::inherited();
    self[limp_frames] = 30;
    self[thrall_frames] = -1;
    self[thrall_force] = 5;
    self[MAX_STAMINA] = 30;
}

PWL_EVENT(Cowfish, Create, 0)
{
    using namespace game::species_standin;
    SayOnce("Cowfish, Newk and Orwellian are stand-ins: their Creates give only lunge and value.");
    Unpathed(self, 150, 165, 5.5, 2500, 500);
    pwl::inherited();
    self[RESPAWN_DELAY] = 1200000;
    self[MAX_STAMINA] = 200;
}

PWL_EVENT(Newk, Create, 0)
{
    using namespace game::species_standin;
    SayOnce("Cowfish, Newk and Orwellian are stand-ins: their Creates give only lunge and value.");
    SetClassConstants(self, {1, 1500000, 45, 60, 6, 0.017, 0.9});
    Unpathed(self, 60, 65, 8, 500, 100);
    pwl::inherited();
}

PWL_EVENT(Orwellian, Create, 0)
{
    using namespace game::species_standin;
    SayOnce("Cowfish, Newk and Orwellian are stand-ins: their Creates give only lunge and value.");
    Unpathed(self, 60, 65, 8, 1000, 200);
    pwl::inherited();
}

// The swarm base of Gallina and Tangfin: no swarm step, no colour.
PWL_EVENT(FishSmallSwarm, Create, 0)
{
    using namespace game::species_standin;
    SayOnce("FishSmallSwarm is a stand-in: no swarming, no colour.");
    NoPulse(self);
    pwl::inherited();
}
