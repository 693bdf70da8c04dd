// Bullfish: a fish of the small family that makes itself medium; it patrols sideways about its home depth at a speed
// of its own, keeps off medium and large fish, and once the lure has come near it follows the lure's x.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CuddlefishData{"CuddlefishData", 279};
pwl::Var questFail{"questFail"};
} // namespace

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

PWL_EVENT(Bullfish, Create, 0)
{
    using namespace game::fish::schools;
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 60;
    self[LUNGE_RANGE_STOP] = 65;
    self[LUNGE_SPEED] = 7.8;
    self[hasPath] = false;
    self[BASE_VALUE] = 1600;
    self[XP_VALUE] = 250;
    self[dataobject] = CuddlefishData.index();
    pwl::inherited();
    self[min_speed] = irandom(3) + 4 + irandom(3) + irandom(3);
    self[limp_frames] = 30;
    self[thrall_frames] = -1;
    self[thrall_force] = 7;
    self[MAX_STAMINA] = 90;
    self[stayOutAtNight] = false;
    self[size] = 2;
    self[display_size] = 2;
    self[following] = false;
    self[hspeed_sign] = 1;
    self[start_y] = pwl::Library::floor(self[start_y] / 80) * 80;
    pwl::Value jitter = irandom(16);
    jitter = jitter - 40;
    for (int n = 0; n < 4; ++n)
        jitter = jitter + irandom(16);
    self[start_y] = self[start_y] + jitter;
    self[questFail] = false;
    self[sleepUnderChasm] = false;
}

PWL_EVENT(Bullfish, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Patrol);
    Patrol(self);
}

PWL_EVENT(Bullfish, User, 1)
{
    pwl::inherited();
}

PWL_EVENT(Bullfish, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// Hooked and pulling: straight along the way it was swimming.
PWL_EVENT(Bullfish, User, 3)
{
    game::fish::schools::PatrolHookedHeading(self);
    pwl::inherited();
}

PWL_EVENT(Bullfish, User, 7)
{
    game::fish::schools::PatrolStartDrag(self);
    pwl::inherited();
}

// Night hiding ends the following.
PWL_EVENT(Bullfish, User, 15)
{
    using namespace game::fish::schools;
    pwl::inherited();
    self[following] = false;
}
