// The Anglerfish: a large deep fish that carries its own lamp and stays out at night. It does not lunge while it is
// far above its start point, and on the line it never drags of its own accord: it only turns toward the tether point,
// briskly while far off its heading and gently once near it.
#include "compat/Compat.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(light_anchor)

namespace game::species
{
namespace
{
pwl::Object AnglerfishLight{"AnglerfishLight", 533};
} // namespace
} // namespace game::species

PWL_EVENT(Anglerfish, Create, 0)
{
    using namespace game::species;
    SetLunge(self, 150, 165, 5.5);
    self[hasPath] = true;
    self[PATH_MIN_SPEED] = 0.05;
    self[PATH] = 6;
    self[PATH_THRUST_SPEED] = 4;
    self[PATH_THRUST_PHASE] = 0.9;
    self[PATH_THRUSTS] = 2;
    self[BASE_VALUE] = 25000;
    self[XP_VALUE] = 6000;
    pwl::inherited();
    self[depth] = -18.05;
    self[limp_frames] = -1;
    self[thrall_frames] = 1;
    self[thrall_force] = 2.5;
    self[RESPAWN_DELAY] = 86400000;
    self[MAX_STAMINA] = 200;
    self[stayOutAtNight] = true;
    self[light] = instance_create(self[x], self[y], AnglerfishLight.index());
}

// High above its start point it renews its lunge cooldown after the state machine has run.
PWL_EVENT(Anglerfish, Step, End)
{
    using namespace game::species;
    pwl::inherited();
    if (self[y] < self[start_y] - 500) self[lungeCooldown] = 10;
}

PWL_EVENT(Anglerfish, User, 3)
{
    using namespace game::species;
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}

PWL_EVENT(Anglerfish, Draw, Begin)
{
    light_anchor(0, 0, 0, 0, 0);
}
