// The Hollow Orwellian: a placeholder Orwellian without a population slot, made by the save loader for a saved boss
// catch. It lives as an Orwellian does (its home point sinks onto the rock, it lunges only at a lure lying on it) but
// is hollow and nether, and let go at full life by the swimming cat it vanishes in lightning instead of ascending.
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
pwl::Path pth_orwellian{"pth_orwellian", 77};
pwl::Var path_position_{"path_position"};
} // namespace
} // namespace game::fish::special

PWL_EVENT(Hollow_Orwellian, Create, 0)
{
    using namespace game::fish::special;
    rows::Assign(self, OrwellianLunge());
    self[pather] = instance_create(self[x], self[y], Pather.index());
    for (pwl::Instance& p : pwl::with(self[pather]))
    {
        path_start(pth_orwellian.index(), 8, 1, true);
        p[path_position_] = random(1);
    }
    rows::Assign(self, OrwellianWorth());
    pwl::inherited();
    rows::Assign(self, OrwellianAfter());
}

// On its home point: the point sinks a pixel a frame until it lies in rock; it lunges only at a lure lying on it.
PWL_EVENT(Hollow_Orwellian, User, 0)
{
    using namespace game::fish::special;
    self[netherFish] = true;
    self[hollow] = true;
    OrwellianHold(self);
}

// Gone in lightning: held far off the map for good, as an Orwellian is while its Elder form is out.
PWL_EVENT(Hollow_Orwellian, User, 8)
{
    using namespace game::fish::special;
    pwl::inherited();
    show_debug_message("Hollow Orwellian special state.");
}
