// Roundfin: a small path swimmer that starts in the first half of its path and fights without tiring of a drag.
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Path pth_fish_default{"pth_fish_default", 4};
} // namespace
} // namespace game::species

PWL_EVENT(Roundfin, Create, 0)
{
    using namespace game::species;
    SetLunge(self, 50, 55, 8);
    self[hasPath] = true;
    self[PATH_MIN_SPEED] = 2;
    self[PATH] = pth_fish_default.index();
    self[PATH_THRUST_SPEED] = 3;
    self[PATH_THRUST_PHASE] = 0;
    self[PATH_THRUSTS] = 2;
    self[BASE_VALUE] = 400;
    self[XP_VALUE] = 80;
    pwl::inherited();
    self[path_position] = (random(0.5) + random(0.5)) * 0.5;
    self[limp_frames] = 60;
    self[thrall_frames] = -1;
    self[thrall_force] = 10;
    self[thrall_ang_force] = 0.017;
    self[thrall_friction] = 0.8895;
    self[MAX_STAMINA] = 60;
}

namespace game::species
{
namespace
{
pwl::Var target_angle{"target_angle"}, angle_velocity{"angle_velocity"};
constexpr double kSpin = 6.5;
} // namespace
} // namespace game::species

// Lunging, it arms a spinning fight.
PWL_EVENT(Roundfin, User, 1)
{
    using namespace game::species;
    self[target_angle] = self[image_angle];
    self[angle_velocity] = 4;
    self[isDragging] = true;
    pwl::inherited();
}

// Hooked and pulling, it spins counter-clockwise and drags the lure round in a circle.
PWL_EVENT(Roundfin, User, 3)
{
    using namespace game::species;
    if (self[isDragging])
    {
        self[target_angle] = self[image_angle] + kSpin;
        self[angle_velocity] = kSpin;
    }
    pwl::inherited();
}
