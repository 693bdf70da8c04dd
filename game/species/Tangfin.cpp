// Tangfin: a small, valuable swarm fish that never starts a drag on the line and does not pull the lure.
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object RoundfinData{"RoundfinData", 286};
} // namespace
} // namespace game::species

PWL_EVENT(Tangfin, Create, 0)
{
    using namespace game::species;
    rows::Assign(self, rows::PathlessLunge(30, 35, 8) + rows::Worth(3200, 400));
    self[hspeed] = random(1) - 0.5;
    self[vspeed] = random(1) - 0.5;
    self[data_object] = RoundfinData.index();
    pwl::inherited();
    rows::Assign(self, {{limp_frames, -1}, {thrall_frames, 1}, {thrall_force, 0}, {MAX_STAMINA, 50}});
}

namespace game::species
{
namespace
{
pwl::Var target_angle{"target_angle"};
pwl::Object FishMedium{"FishMedium", 19};
pwl::Function distance_to_object{"distance_to_object"};
} // namespace
} // namespace game::species

// Hooked: shy of medium fish, it stops pulling within 60 pixels (bounding-box gap) of the nearest one.
PWL_EVENT(Tangfin, User, 3)
{
    using namespace game::species;
    if (self[isDragging] &&
        distance_to_object(game::fish::behaviour::instance_nearest(self[x], self[y], FishMedium.index())) < 60)
        self[isDragging] = false;
    pwl::inherited();
}

// Hooked by its bite it rests, wanting to head somewhere between right and down.
PWL_EVENT(Tangfin, User, 7)
{
    using namespace game::species;
    pwl::inherited();
    if (self[state] == fs_hooked)
    {
        self[isDragging] = false;
        self[target_angle] = 0 - random(90);
    }
}
