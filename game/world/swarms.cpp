// Schools and the shark's path marker. A school is a marker, a child of Swarm, that creates its fish in one go when the
// layout asks it to: a fixed number of one species scattered close around the marker from the marker's own seed. The
// SharkPath marker only swims the shark's route for the Shark to steer towards.
#include "fish/FishObject.h"

namespace game::world
{
namespace
{
using namespace game::fish::record;

pwl::Object Cuddlefish{"Cuddlefish", 491}, Gallina{"Gallina", 14}, Snobfish{"Snobfish", 66}, Tangfin{"Tangfin", 16};
pwl::Path pth_shark{"pth_shark", 27};
pwl::Var reps{"reps"}, position_jitter{"position_jitter"}, seed{"seed"}, spawn_object{"spawn_object"}, sdist{"sdist"},
    sdir{"sdir"};
pwl::Function random_set_seed{"random_set_seed"};

constexpr double kSharkPathSpeed = 15;
} // namespace
} // namespace game::world

PWL_EVENT(Swarm, Create, 0)
{
    using namespace game::world;
    self[reps] = 10;
    self[position_jitter] = 16;
    self[seed] = 1;
}

// Creates the school. There is no guard: every call places another school.
PWL_EVENT(Swarm, User, 0)
{
    using namespace game::world;
    random_set_seed(self[seed]);
    const int64_t n = static_cast<int64_t>(pwl::Value(self[reps]).real());
    for (int64_t k = 0; k < n; ++k)
    {
        self[sdist] = random(self[position_jitter]);
        self[sdir] = random(360);
        instance_create(self[x] + lengthdir_x(self[sdist], self[sdir]), self[y] + lengthdir_y(self[sdist], self[sdir]),
                        self[spawn_object]);
    }
}

// A swarm's Create: its parent's, then the fish it spawns.
#define SWARM_OF(swarm, fish)                                                                                          \
    PWL_EVENT(swarm, Create, 0)                                                                                        \
    {                                                                                                                  \
        pwl::inherited();                                                                                              \
        self[game::world::spawn_object] = game::world::fish.index();                                                   \
    }
SWARM_OF(CuddlefishSwarm, Cuddlefish)
SWARM_OF(ScatterfishSwarm, Gallina)
SWARM_OF(GoldfinSwarm, Snobfish)
#undef SWARM_OF

PWL_EVENT(SnugglefishSwarm, Create, 0)
{
    using namespace game::world;
    pwl::inherited();
    self[spawn_object] = Tangfin.index();
    self[reps] = 5;
}

PWL_EVENT(SharkPath, Create, 0)
{
    using namespace game::world;
    path_start(pth_shark.index(), kSharkPathSpeed, game::kPathContinue, true);
}
