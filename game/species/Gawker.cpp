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
// The Gawker and the Ladyfish are their numbers before their parent's Create alone.
const rows::Row kGawkerRow{"Gawker",
                           rows::Start::Still,
                           rows::Lunge(130, 150, 9) + rows::Path(3, pth_beak, 12, 0.5, 8) + rows::Worth(800, 500),
                           {}};
const rows::Row kLadyfishRow{
    "Ladyfish", rows::Start::Still, rows::PathlessLunge(130, 300, 7.5) + rows::Worth(800, 500), {}};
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

SPECIES_ROW_CREATE(Gawker, game::species::runone::kGawkerRow)
SPECIES_ROW_CREATE(Ladyfish, game::species::runone::kLadyfishRow)
