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
constexpr double kSpecialPark = -100000000000.0;
} // namespace
} // namespace game::fish::special

PWL_EVENT(Hollow_Orwellian, Create, 0)
{
    using namespace game::fish::special;
    self[LUNGE_RANGE_START] = 100;
    self[LUNGE_RANGE_STOP] = 300;
    self[LUNGE_SPEED] = 50;
    self[hasPath] = false;
    self[pather] = instance_create(self[x], self[y], Pather.index());
    for (pwl::Instance& p : pwl::with(self[pather]))
    {
        path_start(pth_orwellian.index(), 8, 1, true);
        p[path_position_] = random(1);
    }
    self[BASE_VALUE] = 70000;
    self[XP_VALUE] = 8000;
    pwl::inherited();
    OrwellianConstants(self);
}

// On its home point: the point sinks a pixel a frame until it lies in rock; it lunges only at a lure lying on it.
PWL_EVENT(Hollow_Orwellian, User, 0)
{
    using namespace game::fish::special;
    self[netherFish] = true;
    self[hollow] = true;
    OrwellianHold(self);
}

// On the line it never drags of itself: only a snagged line gives it a pull.
PWL_EVENT(Hollow_Orwellian, User, 3)
{
    using namespace game::fish::special;
    self[isDragging] = false;
    pwl::inherited();
}

// Gone in lightning: held far off the map for good.
PWL_EVENT(Hollow_Orwellian, User, 8)
{
    using namespace game::fish::special;
    self[x] = kSpecialPark;
    self[y] = kSpecialPark;
    show_debug_message("Hollow Orwellian special state.");
}
