// The nine species data objects: singletons that hold the steering constants of the fish that store them. A steering
// step reads its constants from the data object every step, so one value retunes every species that shares it.
#include "fish/FishObject.h"

namespace game::world
{
namespace
{
pwl::Var forceScalar{"forceScalar"}, fish_distance_cutoff{"fish_distance_cutoff"},
    fish_distance_min{"fish_distance_min"}, home_distance_max{"home_distance_max"},
    home_distance_cutoff{"home_distance_cutoff"}, minimum_depth{"minimum_depth"}, max_speed{"max_speed"},
    min_speed{"min_speed"}, charm{"charm"}, return_force{"return_force"}, turn_force{"turn_force"},
    turn_angle{"turn_angle"}, wander_range{"wander_range"},
    start_point_distance_deadzone{"start_point_distance_deadzone"}, leader_distance{"leader_distance"},
    leader_lead{"leader_lead"}, leader_dir_bias{"leader_dir_bias"};

// The neighbour push of the two neighbour slots, the home pull, and the distances that cut and cap them.
struct Flocking
{
    double push0, push1, pull, cutoff, min, homeMax, homeCutoff;
};
void SetFlocking(pwl::Instance& self, const Flocking& c)
{
    act_like_singleton();
    self[forceScalar][0] = c.push0;
    self[forceScalar][1] = c.push1;
    self[forceScalar][2] = c.pull;
    self[fish_distance_cutoff] = c.cutoff;
    self[fish_distance_min] = c.min;
    self[home_distance_max] = c.homeMax;
    self[home_distance_cutoff] = c.homeCutoff;
}

// The school step's limits, return and wander rules and leader search.
struct Schooling
{
    double maxSpeed, minSpeed, charm, returnForce, turnForce, turnAngle, wander, deadzone, leaderDistance, leaderLead;
};
void SetSchooling(pwl::Instance& self, const Schooling& c)
{
    self[minimum_depth] = 1294;
    self[max_speed] = c.maxSpeed;
    self[min_speed] = c.minSpeed;
    self[charm] = c.charm;
    self[return_force] = c.returnForce;
    self[turn_force] = c.turnForce;
    self[turn_angle] = c.turnAngle;
    self[wander_range] = c.wander;
    self[start_point_distance_deadzone] = c.deadzone;
    self[leader_distance] = c.leaderDistance;
    self[leader_lead] = c.leaderLead;
}
} // namespace
} // namespace game::world

PWL_EVENT(CuddlefishData, Create, 0)
{
    game::world::SetFlocking(self, {4000, 8000, 3e-6, 220, 20, 1000, 10});
}

PWL_EVENT(TrillowData, Create, 0)
{
    game::world::SetFlocking(self, {400000, 800000, 3e-6, 200, 100, 100, 10});
}

PWL_EVENT(CardinoData, Create, 0)
{
    game::world::SetFlocking(self, {6000, 1000, 0.00025, 120, 10, 100, 10});
}

PWL_EVENT(CardinaData, Create, 0)
{
    game::world::SetFlocking(self, {4000, 8000, 2e-6, 220, 20, 1000, 500});
}

PWL_EVENT(KingfishData, Create, 0)
{
    game::world::SetFlocking(self, {4000, 8000, 2e-5, 220, 20, 1000, 50});
}

PWL_EVENT(SwisherData, Create, 0)
{
    using namespace game::world;
    SetFlocking(self, {5000, 10000, 1e-8, 200, 20, 5000, 5});
    SetSchooling(self, {10, 8, 1000, 150, 0, 90, 300, 298, 100, 100});
    self[leader_dir_bias] = 0;
}

// The only school set without a bias for the leader's direction.
PWL_EVENT(GoldfinData, Create, 0)
{
    using namespace game::world;
    SetFlocking(self, {8000, 12000, 1e-8, 200, 5, 5000, 100});
    SetSchooling(self, {8, 3, 0, 800, 0, 90, 2500, 2400, 400, 100});
}

PWL_EVENT(RoundfinData, Create, 0)
{
    using namespace game::world;
    SetFlocking(self, {5000, 10000, 1e-8, 200, 20, 5000, 800});
    SetSchooling(self, {8, 3, 1000000, 100, 1.2, 90, 800, 790, 150, 1000});
    self[leader_dir_bias] = -1;
}

PWL_EVENT(BulbfishData, Create, 0)
{
    game::world::SetFlocking(self, {4000, 8000, 2e-6, 150, 50, 1000, 120});
}
