// NodeSeraph: the catalogue's Seraph, a large fish on a loop of three nodes, held below y 1204. On the line it climbs
// toward the surface with a growing pull, then spins down with a weakening one until it is deep enough (deeper the more
// tired it is) and climbs again; far right of its start it heads back to the angler, fresh. At night it hides out of
// the chasm (unless the swimming cat carries it) and brakes its sinking in the deep.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Var isDoneClimbing{"isDoneClimbing"}, isReturning{"isReturning"};
pwl::Function power{"power"};

constexpr double kClimbCeiling = 1294, kDiveDepth = 1694, kRoamRange = 1000, kDeepBrake = 14300;

void Climb(pwl::Instance& self)
{
    self[isReturning] = false;
    self[target_angle] += 0.2 * self[thrall_force];
    self[thrall_force] += 1;
    const pwl::Value ceiling = 20 + 10 * self[stamina] / self[MAX_STAMINA];
    if (self[thrall_force] > ceiling) self[thrall_force] = ceiling;
    if (self[target_angle] > 70) self[target_angle] = 70;
    if (self[y] < kClimbCeiling) self[isDoneClimbing] = true;
}

void ReturnToAngler(pwl::Instance& self)
{
    self[stamina] = self[MAX_STAMINA];
    self[fatigue] = 0;
    const Place angler = ReadPlace(Keeper.index());
    self[target_angle] = point_direction(self[x], self[y], angler.x, angler.y);
    if (self[x] < self[start_x]) self[isReturning] = false;
}

void Roam(pwl::Instance& self)
{
    self[target_angle] -= 8;
    if (self[y] > kClimbCeiling)
    {
        self[thrall_force] -= 1;
        const pwl::Value floor = 10 + 5 * power(self[stamina] / self[MAX_STAMINA], 0.25);
        if (self[thrall_force] < floor) self[thrall_force] = floor;
    }
    if (self[y] > kDiveDepth + self[MAX_STAMINA] - self[stamina]) self[isDoneClimbing] = false;
    if (self[x] > self[start_x] + kRoamRange) self[isReturning] = true;
}

const rows::Row kNodeSeraphRow{"NodeSeraph", rows::Start::Still,
                               rows::PathlessLunge(100, 200, 9) + rows::Worth(5800, 800) +
                                   Route({0.002, 0.96, 250, 3, 0}),
                               rows::Steps{{limp_frames, -1},
                                           {thrall_frames, -1},
                                           {thrall_force, 5},
                                           {thrall_ang_force, 0.017},
                                           {thrall_friction, 0.9},
                                           {MAX_STAMINA, 350},
                                           {isDoneClimbing, false}}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(NodeSeraph, game::species::runone::kNodeSeraphRow)

PWL_EVENT(NodeSeraph, User, 0)
{
    using namespace game::species::runone;
    SwimRoute(self, RouteChecks::FleeHugeThenLunge);
}

// Lunging, it arms a climbing fight that starts pulling to the right.
PWL_EVENT(NodeSeraph, User, 1)
{
    using namespace game::species::runone;
    self[isDragging] = true;
    self[target_angle] = 0;
    self[isDoneClimbing] = false;
    pwl::inherited();
}

PWL_EVENT(NodeSeraph, User, 2)
{
    using namespace game::species::runone;
    if (self[speed] > 1) fish_fleehuge();
    ReturnToRoute(self);
}

PWL_EVENT(NodeSeraph, User, 3)
{
    using namespace game::species::runone;
    if (!Flag(self[isDoneClimbing]))
        Climb(self);
    else if (Flag(self[isReturning]))
        ReturnToAngler(self);
    else
        Roam(self);
    pwl::inherited();
}

PWL_EVENT(NodeSeraph, User, 15)
{
    using namespace game::species::runone;
    pwl::inherited();
    self[sleepUnderChasm] = HeldByCat(self);
    if (self[y] > kDeepBrake && !Flag(self[sleepUnderChasm]) && self[vspeed] > 0) self[vspeed] -= 0.1;
}
