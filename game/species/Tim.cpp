// The Tim: a small path swimmer with a lamp of its own that stays out at night, in pumpkin colours when it is made on
// Halloween.
#include "compat/Compat.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(light_anchor)
PWL_DECLARE_SCRIPT(is_it_halloween)

namespace game::species
{
namespace
{
pwl::Object TimLight{"TimLight", 532};
pwl::Sprite kHalloweenLook{"spr_Tim_Halloween", 341, 4};
} // namespace
} // namespace game::species

PWL_EVENT(Tim, Create, 0)
{
    using namespace game::species;
    SetLunge(self, 130, 150, 9);
    self[hasPath] = true;
    self[PATH_MIN_SPEED] = 0.5;
    self[PATH] = 75;
    self[PATH_THRUST_SPEED] = 0.5;
    self[PATH_THRUST_PHASE] = 0.5;
    self[PATH_THRUSTS] = 2;
    self[BASE_VALUE] = 12000;
    self[XP_VALUE] = 1200;
    pwl::inherited();
    self[depth] = -18.2;
    self[limp_frames] = -1;
    self[thrall_frames] = 1;
    self[thrall_force] = 5;
    self[MAX_STAMINA] = 50;
    self[stayOutAtNight] = true;
    self[light] = instance_create(self[x], self[y], TimLight.index());
    if (is_it_halloween()) self[sprite_index] = kHalloweenLook.index();
}

PWL_EVENT(Tim, Draw, Begin)
{
    light_anchor(0, 0, 0, 0, 0);
}
