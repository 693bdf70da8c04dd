// Clownfish: a rare small fish whose home slides to and fro along a 4000-pixel band; it keeps off medium and large
// fish whether it is seen or not, and stays out at night.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CardinaData{"CardinaData", 282};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Clownfish, Create, 0)
{
    using namespace game::fish::schools;
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 50;
    self[LUNGE_RANGE_STOP] = 55;
    self[LUNGE_SPEED] = 7.8;
    self[hasPath] = false;
    self[BASE_VALUE] = 40000;
    self[XP_VALUE] = 300;
    self[dataobject] = CardinaData.index();
    pwl::inherited();
    self[limp_frames] = 20;
    self[thrall_frames] = 45;
    self[thrall_force] = 20;
    self[MAX_STAMINA] = 60;
    self[home_move_speed] = 5;
    self[home_half_width] = 2000;
    self[start_x] = self[TRUE_START_X] + 2 * random(self[home_half_width]) - self[home_half_width];
    self[home_hspeed] = self[home_move_speed] * (2 * irandom(1) - 1);
    self[RESPAWN_DELAY] = 31536000000.0;
    self[stayOutAtNight] = true;
}

PWL_EVENT(Clownfish, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Clownfish);
}

PWL_EVENT(Clownfish, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// The bite: hooked by it, the clownfish starts the fight pulling for the lower right.
PWL_EVENT(Clownfish, User, 7)
{
    using namespace game::fish::schools;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        self[isDragging] = true;
        self[target_angle] = -45;
    }
}
