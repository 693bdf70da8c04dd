// How some open-sea fish fight on the line: they set their turning and pull anew every hooked step, from how far their
// heading is off the way they want to go, before the usual fight runs with those values. Two kinds: the fish that
// drag (hard and steady once lined up within 10 degrees, weakly and turning while not, moderately between drags) and
// the fish that never keep a drag (the turn alone, by the same test). Also the small fish whose every hooked step
// starts at rest, and the Crystalfish that dives.
#include "species/SeaTables.h"

namespace game::species::hooked
{

// The heading error is within 10 degrees (exactly 10 counts as lined up).
bool LinedUp(pwl::Instance& self)
{
    return pwl::Library::abs(angle_difference(self[image_angle] + 180, self[heading::target_angle])) <= 10;
}

// The dragging kind.
void DragAware(pwl::Instance& self)
{
    if (self[isDragging])
    {
        const bool lined = LinedUp(self);
        self[thrall_force] = lined ? 15 : 8;
        self[thrall_ang_force] = lined ? 0.005 : 0.05;
        self[thrall_friction] = lined ? 0.1 : 0.8;
    }
    else
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.6;
    }
    pwl::inherited();
}

// The kind that keeps no drag.
void NoDrag(pwl::Instance& self)
{
    self[isDragging] = false;
    const bool lined = LinedUp(self);
    self[thrall_ang_force] = lined ? 0.005 : 0.05;
    self[thrall_friction] = lined ? 0.1 : 0.8;
    pwl::inherited();
}

// Every hooked step begins at rest.
void AtRest(pwl::Instance& self)
{
    self[isDragging] = false;
    pwl::inherited();
}

} // namespace game::species::hooked

#define SEA_HOOKED(object, fight)                                                                                      \
    PWL_EVENT(object, User, 3)                                                                                         \
    {                                                                                                                  \
        game::species::hooked::fight(self);                                                                            \
    }
SEA_HOOKED(Babyjaw, DragAware)
SEA_HOOKED(Bitterfish, DragAware)
SEA_HOOKED(Furrow, DragAware)
SEA_HOOKED(Yellowjaw, DragAware)
SEA_HOOKED(Slimey, DragAware)
SEA_HOOKED(Ghast, DragAware)
SEA_HOOKED(Lamby, DragAware)
SEA_HOOKED(Goldbeard, DragAware)
SEA_HOOKED(Thistle, NoDrag)
SEA_HOOKED(Piercer, NoDrag)
SEA_HOOKED(Geiger, NoDrag)
SEA_HOOKED(Germ, NoDrag)
SEA_HOOKED(Lampis, NoDrag)
SEA_HOOKED(Mamo, NoDrag)
SEA_HOOKED(Sassy, AtRest)
SEA_HOOKED(Skiggle, AtRest)
#undef SEA_HOOKED

// The Crystalfish pulls straight down, and below y 4000 starts every hooked step at rest.
PWL_EVENT(Crystalfish, User, 3)
{
    using namespace game::species;
    if (self[y] > 4000) self[isDragging] = false;
    self[heading::target_angle] = -90;
    pwl::inherited();
}
