// Gallina: a small swarm fish that drifts from its start and does not sleep under the chasm.
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object SwisherData{"SwisherData", 284};
} // namespace
} // namespace game::species

PWL_EVENT(Gallina, Create, 0)
{
    using namespace game::species;
    rows::Assign(self, rows::Lunge(60, 65, 6));
    self[vspeed] = random(0.5) - 0.25;
    rows::Assign(self, rows::Steps{rows::Draw(hspeed, 0.5), {hasPath, false}} + rows::Worth(900, 100));
    self[data_object] = SwisherData.index();
    self[flee_target] = -1;
    pwl::inherited();
    rows::Assign(self, {{limp_frames, 45}, {thrall_frames, 60}, {MAX_STAMINA, 100}, {sleepUnderChasm, false}});
}

namespace game::species
{
namespace
{
pwl::Var flee_distance{"flee_distance"}, large_target{"large_target"}, large_distance{"large_distance"},
    target_angle{"target_angle"};
pwl::Object FishMedium{"FishMedium", 19};
using game::fish::behaviour::FishLarge;
using game::fish::behaviour::instance_nearest;

constexpr double kFlight = 100, kCalm = 200, kNoThreat = 1000000;

// The nearest instance of a class and its distance; a class with no active instance is no threat.
struct Threat
{
    pwl::Value who = -1;
    pwl::Value distance = kNoThreat;
};
Threat Nearest(const pwl::Instance& self, const pwl::Object& cls)
{
    Threat t;
    const pwl::Value found = instance_nearest(self[x], self[y], cls.index());
    if (found < 0) return t;
    const game::fish::Place p = game::fish::ReadPlace(found);
    t.who = found;
    t.distance = point_distance(self[x], self[y], p.x, p.y);
    return t;
}
} // namespace
} // namespace game::species

// Hooked: it flees the nearer of the nearest medium and the nearest large fish within 100 pixels, pulling the harder
// the closer it is, and calms down past 200; it never pulls while facing more than 90 degrees off its way.
PWL_EVENT(Gallina, User, 3)
{
    using namespace game::species;
    const Threat medium = Nearest(self, FishMedium), large = Nearest(self, FishLarge);
    self[flee_target] = medium.who;
    self[flee_distance] = medium.distance;
    self[large_target] = large.who;
    self[large_distance] = large.distance;
    if (self[flee_distance] > self[large_distance])
    {
        self[flee_target] = self[large_target];
        self[flee_distance] = self[large_distance];
    }
    if (self[flee_distance] < kFlight)
    {
        const game::fish::Place threat = game::fish::ReadPlace(self[flee_target]);
        self[target_angle] = point_direction(threat.x, threat.y, self[x], self[y]);
        self[isDragging] = true;
        self[thrall_force] = (1 - self[flee_distance] / kFlight) * 10 + 5;
        self[thrall_ang_force] = 0.1;
        self[thrall_friction] = 0.6;
        self[fatigue] -= 5;
    }
    else
    {
        self[flee_target] = -1;
        self[thrall_force] = self[thrall_force] * 0.9 + 0.3;
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
        if (self[flee_distance] > kCalm) self[isDragging] = false;
    }
    if (abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 90) self[thrall_force] = 0;
    pwl::inherited();
}

// Hooked and unhurt, no predator can take it.
PWL_EVENT(Gallina, Step, End)
{
    using namespace game::species;
    pwl::inherited();
    self[unbitable] = (self[state] == fs_hooked && self[life] >= 3) ? 1 : 0;
}
