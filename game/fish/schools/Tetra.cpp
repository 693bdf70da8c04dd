// Tetra: an untinted small fish whose home swings along the lower half of a wide ellipse about its spawn point once
// every eighty seconds; it does not hide under the chasm at night.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CuddlefishData{"CuddlefishData", 279};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Tetra, Create, 0)
{
    using namespace game::fish::schools;
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 30;
    self[LUNGE_RANGE_STOP] = 35;
    self[LUNGE_SPEED] = 5;
    self[hasPath] = false;
    self[BASE_VALUE] = 4800;
    self[XP_VALUE] = 120;
    self[dataobject] = CuddlefishData.index();
    self[loop_time] = 80000;
    self[loop_radius] = 4000;
    self[loop_offset] = random(0.1);
    pwl::inherited();
    self[limp_frames] = 60;
    self[thrall_frames] = 60;
    self[thrall_force] = 6;
    self[MAX_STAMINA] = 100;
    self[RESPAWN_DELAY] = 86400000;
    self[sleepUnderChasm] = false;
}

PWL_EVENT(Tetra, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Tetra);
}

PWL_EVENT(Tetra, User, 1)
{
    using namespace game::fish::schools;
    self[isDragging] = true;
    self[target_angle] = 0;
    pwl::inherited();
}

PWL_EVENT(Tetra, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

PWL_EVENT(Tetra, User, 3)
{
    using namespace game::fish::schools;
    if (self[isDragging]) self[target_angle] = -45;
    pwl::inherited();
}
