// The plain medium path swimmers of the distant sea: Underfin, Garm and Dijon (one path, their values apart), the fast
// Fin, and the Cuda, which grinds the line once hooked (the tension up by 2 a step, the lure's recovery off, until
// the line snaps).
#include "rod/Rod.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Var recover_tension{"recover_tension"}, tether_tension{"tether_tension"}, MAX_TENSION{"MAX_TENSION"};

struct PlainRow
{
    double lungeStart, lungeStop, lungeSpeed, minSpeed, path, thrustSpeed, phase, thrusts, value, xp, respawn;
};
constexpr PlainRow kUnderfin{100, 105, 13.5, 0.01, 8, 5, 0.98, 2, 450000, 5000, 210000},
    kGarm{100, 105, 13.5, 0.01, 8, 5, 0.98, 2, 35000, 2000, 210000},
    kDijon{100, 105, 13.5, 0.01, 8, 5, 0.98, 2, 12000, 500, 210000},
    kFin{100, 105, 13.5, 10, 90, 15, 0.98, 20, 14000, 1000, 210000},
    kCuda{350, 600, 23.5, 1, 107, 12, 0.5, 10, 5000, 150, 43200000};

void PlainCreate(pwl::Instance& self, const PlainRow& r)
{
    SetLunge(self, r.lungeStart, r.lungeStop, r.lungeSpeed);
    SetPath(self, r.minSpeed, r.path, r.thrustSpeed, r.phase, r.thrusts);
    SetValue(self, r.value, r.xp);
    pwl::inherited();
    self[RESPAWN_DELAY] = r.respawn;
}
void DeepFinish(pwl::Instance& self, double clumsiness)
{
    self[clumsiness_coefficient] = clumsiness;
    self[stayOutAtNight] = true;
    self[deepfish] = true;
}
} // namespace
} // namespace game::species::runone

PWL_EVENT(Underfin, Create, 0)
{
    using namespace game::species::runone;
    PlainCreate(self, kUnderfin);
    DeepFinish(self, 0.1);
}

PWL_EVENT(Garm, Create, 0)
{
    using namespace game::species::runone;
    PlainCreate(self, kGarm);
    DeepFinish(self, 0.1);
}

PWL_EVENT(Dijon, Create, 0)
{
    using namespace game::species::runone;
    PlainCreate(self, kDijon);
    DeepFinish(self, 0.1);
}

PWL_EVENT(Fin, Create, 0)
{
    using namespace game::species::runone;
    PlainCreate(self, kFin);
    DeepFinish(self, 0.1);
}

PWL_EVENT(Cuda, Create, 0)
{
    using namespace game::species::runone;
    PlainCreate(self, kCuda);
    self[limp_frames] = 45;
    self[thrall_frames] = 40;
    DeepFinish(self, 0.9);
}

// Hooked: it grinds the line on every lure, then fights as any fish.
PWL_EVENT(Cuda, User, 3)
{
    using namespace game::species::runone;
    self[isDragging] = false;
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        lure[recover_tension] = false;
        lure[tether_tension] += 2;
        if (lure[tether_tension] > lure[MAX_TENSION]) pwl::with(lure[id], [&] { line_snap(); });
    }
    pwl::inherited();
}
