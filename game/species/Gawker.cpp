// The gawkers: the NodeGawker, the catalogue's Gawker, swims a route of four nodes (node, c1, c2, c1), turning 200
// pixels short of each, never slower than 0.9 after its friction, and stays out at night; the Gawker swims a long
// lap of many pulses and the Ladyfish no path, neither with more of their own.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_beak{"pth_beak", 17};

const rows::Row kNodeGawkerRow{"NodeGawker", rows::Start::Still,
                               rows::PathlessLunge(45, 60, 9.5) + rows::Worth(8400, 1200) +
                                   Route({0.002, 0.9, 200, 4, 1}),
                               rows::Steps{{RESPAWN_DELAY, 1800000},
                                           {limp_frames, -1},
                                           {thrall_frames, 1},
                                           {thrall_force, 5},
                                           {MAX_STAMINA, 50},
                                           {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(NodeGawker, game::species::runone::kNodeGawkerRow)

PWL_EVENT(NodeGawker, User, 0)
{
    using namespace game::species::runone;
    SwimRoute(self, RouteChecks::LungeThenFleeLarge);
}

PWL_EVENT(NodeGawker, User, 2)
{
    game::species::runone::ReturnToRoute(self);
}

PWL_EVENT(Gawker, Create, 0)
{
    using namespace game::species::runone;
    SetLunge(self, 130, 150, 9);
    SetPath(self, 3, pth_beak.index(), 12, 0.5, 8);
    SetValue(self, 800, 500);
    pwl::inherited();
}

PWL_EVENT(Ladyfish, Create, 0)
{
    using namespace game::species::runone;
    SetLunge(self, 130, 300, 7.5);
    self[hasPath] = false;
    SetValue(self, 800, 500);
    pwl::inherited();
}
