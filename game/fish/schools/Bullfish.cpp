// Bullfish: a fish of the small family that makes itself medium; it patrols sideways about its home depth at a speed
// of its own, keeps off medium and large fish, and once the lure has come near it follows the lure's x. The Tappy is
// built like it. Their Creates are their rows (SchoolRows.cpp).
#include "fish/schools/Schools.h"

namespace game::fish::schools
{

// The patrol after the school step: following the lure's x once within 500 px of it, the turn back (1 in 60) far
// from home, damping, and the least speed along the swimming direction.
void Patrol(pwl::Instance& self, bool deepLureOnly)
{
    const Place lure = ReadPlace(Lure.index());
    if (!self[following] && !lure.x.undefined() && point_distance(self[x], self[y], lure.x, lure.y) < 500)
        self[following] = true;
    if (!deepLureOnly)
    {
        if (self[following] && !lure.x.undefined()) self[start_x] = lure.x;
    }
    else if (self[following] && !lure.x.undefined() && lure.y > 1500)
        self[start_x] = lure.x;
    else if (pwl::Library::abs(Read(Keeper.index(), x) - self[x]) > 3000)
        self[following] = false;
    const pwl::Value away = self[start_x] - self[x];
    if (pwl::Library::sign(away) == -self[hspeed_sign] && pwl::Library::abs(away) > 600 &&
        pwl::Library::random(1) < 1.0 / 60)
        self[hspeed_sign] = -self[hspeed_sign];
    self[hspeed] = self[hspeed] * 0.95;
    self[vspeed] = self[vspeed] * 0.95;
    if (self[hspeed] * self[hspeed_sign] < self[min_speed]) self[hspeed] = self[min_speed] * self[hspeed_sign];
}
void PatrolHookedHeading(pwl::Instance& self)
{
    if (self[isDragging])
    {
        self[target_angle] = 0;
        if (self[hspeed_sign] < 0) self[target_angle] = 180;
    }
}

void PatrolStartDrag(pwl::Instance& self)
{
    self[isDragging] = true;
    self[target_angle] = self[image_angle];
}

} // namespace game::fish::schools

// The patrollers' own steps, each with the parent's: lunging, the parent's alone; returning, home only on a full
// reset; hooked and pulling, straight along the way it was swimming; the bite starts the drag on its heading; night
// hiding ends the following.
#define PATROLLER_EVENTS(object)                                                                                       \
    PWL_EVENT(object, User, 1)                                                                                         \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(object, User, 2)                                                                                         \
    {                                                                                                                  \
        game::fish::schools::ReturnHome(self);                                                                         \
    }                                                                                                                  \
    PWL_EVENT(object, User, 3)                                                                                         \
    {                                                                                                                  \
        game::fish::schools::PatrolHookedHeading(self);                                                                \
        pwl::inherited();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(object, User, 7)                                                                                         \
    {                                                                                                                  \
        game::fish::schools::PatrolStartDrag(self);                                                                    \
        pwl::inherited();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(object, User, 15)                                                                                        \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
        self[game::fish::schools::following] = false;                                                                  \
    }

PWL_EVENT(Bullfish, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Patrol);
    Patrol(self);
}
PATROLLER_EVENTS(Bullfish)

// The Tappy: built like the Bullfish, it follows only a deep lure and gives up far from the player.
PWL_EVENT(Tappy, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Patrol);
    Patrol(self, true);
}
PATROLLER_EVENTS(Tappy)
#undef PATROLLER_EVENTS
