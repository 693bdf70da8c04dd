// Skitter: a small fish of the red skitter's school; it keeps off big fish and its nearest schoolmate, makes its home
// on its leader and now and then darts.
#include "fish/schools/Schools.h"

namespace game::fish::schools
{
namespace
{
pwl::Object CardinoData{"CardinoData", 281};
} // namespace
} // namespace game::fish::schools

PWL_EVENT(Skitter, Create, 0)
{
    using namespace game::fish::schools;
    randomize_color(80, 135, 10, 30, 10, 250);
    self[hspeed] = random(3) - 1.5;
    self[vspeed] = random(3) - 1.5;
    self[LUNGE_RANGE_START] = 30;
    self[LUNGE_RANGE_STOP] = 35;
    self[LUNGE_SPEED] = 7.8;
    self[hasPath] = false;
    self[BASE_VALUE] = 1400;
    self[XP_VALUE] = 100;
    self[dataobject] = CardinoData.index();
    // A skitter that no leader made follows nobody.
    self[parent] = -4;
    pwl::inherited();
    self[RESPAWN_DELAY] = 900000;
    self[limp_frames] = 30;
    self[thrall_frames] = -1;
    self[thrall_force] = 5;
    self[MAX_STAMINA] = 9;
    self[depth] = self[depth] - 0.001;
}

PWL_EVENT(Skitter, User, 0)
{
    using namespace game::fish::schools;
    HomeBoundStep(self, HomeBound::Skitter);
}

// Lunging: the fight that follows starts pulling.
PWL_EVENT(Skitter, User, 1)
{
    using namespace game::fish::schools;
    self[isDragging] = true;
    self[target_angle] = 0;
    pwl::inherited();
}

PWL_EVENT(Skitter, User, 2)
{
    using namespace game::fish::schools;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// Hooked: a pulling skitter makes for the lower right.
PWL_EVENT(Skitter, User, 3)
{
    using namespace game::fish::schools;
    if (self[isDragging]) self[target_angle] = -45;
    pwl::inherited();
}
