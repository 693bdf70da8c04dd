// Roundfin: a small path swimmer that starts in the first half of its path and fights without tiring of a drag.
#include "species/Rows.h"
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
    rows::Assign(self,
                 rows::Lunge(50, 55, 8) + rows::Path(2, pth_fish_default.index(), 3, 0, 2) + rows::Worth(400, 80));
    pwl::inherited();
    const pwl::Value first = random(0.5);
    const pwl::Value second = random(0.5);
    self[path_position] = (first + second) * 0.5;
    rows::Assign(self, {{limp_frames, 60},
                        {thrall_frames, -1},
                        {thrall_force, 10},
                        {thrall_ang_force, 0.017},
                        {thrall_friction, 0.8895},
                        {MAX_STAMINA, 60}});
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
