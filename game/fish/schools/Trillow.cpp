// Trillow: a small fish whose home circles its spawn point once every twelve seconds; hooked and pulling, it spins.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CuddlefishData{"CuddlefishData", 279};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Trillow, Create, 0)
{
    using namespace game::fish::schools;
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 45;
    self[LUNGE_RANGE_STOP] = 55;
    self[LUNGE_SPEED] = 7.8;
    self[hasPath] = false;
    self[BASE_VALUE] = 3200;
    self[XP_VALUE] = 50;
    self[dataobject] = CuddlefishData.index();
    self[loop_time] = 12000;
    self[loop_radius] = 1200;
    self[loop_offset] = random(0.5);
    pwl::inherited();
    self[limp_frames] = 60;
    self[thrall_frames] = -1;
    self[thrall_force] = 20;
    self[MAX_STAMINA] = 200;
    self[RESPAWN_DELAY] = 86400000;
}

PWL_EVENT(Trillow, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Trillow);
}

PWL_EVENT(Trillow, User, 1)
{
    using namespace game::fish::schools;
    self[target_angle] = self[image_angle];
    self[angle_velocity] = 4;
    self[isDragging] = true;
    pwl::inherited();
}

PWL_EVENT(Trillow, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// Hooked and pulling: the target stays 10.5 degrees ahead and the turn restarts at 8 every step.
PWL_EVENT(Trillow, User, 3)
{
    using namespace game::fish::schools;
    if (self[isDragging])
    {
        self[target_angle] = self[image_angle] + 10.5;
        self[angle_velocity] = 8;
    }
    pwl::inherited();
}
