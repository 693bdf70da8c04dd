// The small Orwellian: a fish of the plateau that lies on the rocks. Its start point sinks a pixel a step until it
// lies in cave rock, and the fish is held there; it goes for the lure only when the lure's point lies on the fish.
// While its Elder form is out (the special state) it is kept far outside the world.
#include "species/Rows.h"
#include "fish/special/Special.h"

namespace game::fish::special
{
namespace
{
constexpr double kSpecialPark = -100000000000.0;
} // namespace

const rows::Row kOrwellianRow{"Orwellian", rows::Start::Still, OrwellianLunge() + OrwellianWorth(), OrwellianAfter()};

void OrwellianHold(pwl::Instance& self)
{
    self[target_x] = self[start_x];
    self[target_y] = self[start_y];
    if (!Flag(self[settled]))
    {
        self[start_y] += 1;
        if (collision_point(self[start_x], self[start_y], CaveRock.index(), true, false) >= 0) self[settled] = true;
        self[thin_protected_timer] = 10;
    }
    fish_elast_towards_target(0.05, 0.8);
    const LurePlace lure = ReadLure();
    if (lure.exists && collision_point(lure.x, lure.y, self[id], true, false) >= 0) fish_lunge();
}
} // namespace game::fish::special

SPECIES_ROW_CREATE(Orwellian, game::fish::special::kOrwellianRow)

// Held at its sinking start point (a pixel behind it); a lunge check only with the lure's point on the fish.
PWL_EVENT(Orwellian, User, 0)
{
    using namespace game::fish::special;
    OrwellianHold(self);
}

// On the line it never drags of itself: only a snagged line gives it a pull (the Hollow Orwellian too).
PWL_EVENT(Orwellian, User, 3)
{
    using namespace game::fish::special;
    self[isDragging] = false;
    pwl::inherited();
}

PWL_EVENT(Orwellian, User, 8)
{
    using namespace game::fish::special;
    self[x] = kSpecialPark;
    self[y] = kSpecialPark;
}

PWL_EVENT(Orwellian, Draw, 0)
{
    pwl::inherited();
}
