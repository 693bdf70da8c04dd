// The two retired Seraph forms: large path swimmers with nothing of their own but their tuning. Everything they do
// (the path swim, the lunge, the fight, the flight from huge fish, the night hide) is the large class's.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_seraph{"pth_seraph", 21}, pth_yellow_seraph{"pth_yellow_seraph", 19};

// The retired Seraph's tuning: lunge, path and pulse, value. The path is started by the base's Create, so all of it
// is set before the inherited Create and nothing after it.
void SetRetiredSeraph(pwl::Instance& self, double minSpeed, double path, double thrustSpeed, double phase,
                      double thrusts)
{
    SetLunge(self, 200, 500, 8);
    SetPath(self, minSpeed, path, thrustSpeed, phase, thrusts);
    SetValue(self, 5800, 500);
}
} // namespace
} // namespace game::species::runone

PWL_EVENT(Seraph_Old, Create, 0)
{
    using namespace game::species::runone;
    SetRetiredSeraph(self, 1, pth_seraph.index(), 30, 0.2, 2);
    pwl::inherited();
}

PWL_EVENT(Yellow_Seraph_old, Create, 0)
{
    using namespace game::species::runone;
    SetRetiredSeraph(self, 4, pth_yellow_seraph.index(), 20, 0, 4);
    pwl::inherited();
}
