// NodeGeorgian: the catalogue's Georgian, a large fish on a loop of three nodes (c1, c2, node) that stays out at night
// and never swims back to its start. On the line it zig-zags: every second it swaps the side of the line it steers to,
// pulling hardest while it faces the way it steers.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Var angle_flop{"angle_flop"}, thrall_target_difference{"thrall_target_difference"};

constexpr double kFlopPeriod = 2000, kSideOffset = 90, kDeadBand = 5, kSteer = 6.5, kFullPull = 12, kCut = 90;

const rows::Row kNodeGeorgianRow{"NodeGeorgian", rows::Start::Still,
                                 rows::PathlessLunge(80, 300, 5.4) + rows::Worth(11000, 1500) +
                                     Route({0.0005, 0.8, 400, 3, 3}),
                                 rows::Steps{{limp_frames, -1},
                                             {thrall_frames, -1},
                                             {thrall_force, 0},
                                             {thrall_ang_force, 0.017},
                                             {thrall_friction, 0.8895},
                                             {MAX_STAMINA, 300},
                                             {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(NodeGeorgian, game::species::runone::kNodeGeorgianRow)

PWL_EVENT(NodeGeorgian, User, 0)
{
    using namespace game::species::runone;
    SwimRoute(self, RouteChecks::FleeHugeThenLunge);
}

PWL_EVENT(NodeGeorgian, User, 1)
{
    using namespace game::species::runone;
    self[isDragging] = true;
    pwl::inherited();
}

// Fleeing: its loop passes close to the bank at night, and a flight away from a huge fish ran on into the rock under
// the bank (no wall: the flight's wall avoidance does not see it, and in the shallows makes no check). From the rock
// it turns back.
PWL_EVENT(NodeGeorgian, User, 13)
{
    pwl::inherited();
    game::fish::behaviour::BackOutOfRock(self, game::fish::behaviour::BankRock);
}

// Returning is only a flight check: the route resumes at once.
PWL_EVENT(NodeGeorgian, User, 2)
{
    using namespace game::species::runone;
    if (self[speed] > 1) fish_fleehuge();
    self[state] = fs_onpath;
}

PWL_EVENT(NodeGeorgian, User, 3)
{
    using namespace game::species::runone;
    if (self[isDragging])
    {
        const pwl::Value now = pwl::builtin(current_time);
        self[angle_flop] = (now - floor(now / kFlopPeriod) * kFlopPeriod) / kFlopPeriod > 0.5 ? -1 : 1;
        self[thrall_target] = point_direction(self[x], self[y], Lure[tether_x], Lure[tether_y]) +
                              kSideOffset * self[image_yscale] * self[angle_flop];
        self[thrall_target_difference] = angle_difference(self[thrall_target], self[image_angle] + 180);
        if (abs(self[thrall_target_difference]) > kDeadBand)
            self[target_angle] += kSteer * self[image_yscale] * sign(self[thrall_target_difference]);
        self[thrall_force] =
            (1 - abs(angle_difference(self[image_angle] + 180, self[target_angle]) / kCut)) * kFullPull;
        if (angle_difference(point_direction(Lure[tether_x], Lure[tether_y], self[x], self[y]),
                             self[image_angle] + 180) > kCut)
            self[thrall_force] = 0;
    }
    pwl::inherited();
}
