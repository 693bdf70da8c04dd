// Grumper and NodeGrumper: medium fish that bolt on the line once lined up with their pull (weak pull and a quick
// turn while more than 10 degrees off it, a hard pull and a held heading within). The Grumper swims a path and widens
// its lunge ranges each time it goes for a smaller fish on the hook; the NodeGrumper swims between two nodes, turning
// only within 8 pixels of a node, and counts as a Grumper.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_garump{"pth_garump", 0};

constexpr const TurnGains& kGrumperTurn = kUsualTurn;

// Line up, then bolt: the pull follows the heading rule's side.
void LineUpThenBolt(pwl::Instance& self)
{
    if (self[isDragging])
    {
        self[thrall_force] = AlignHeading(self, kGrumperTurn) ? 5 : 12;
    }
    else
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
    }
    pwl::inherited();
}

// After their parent's Create: the fight's rests and drags, and the clumsiness.
constexpr rows::Steps FightAndClumsiness()
{
    return {{limp_frames, 45}, {thrall_frames, 20}, {clumsiness_coefficient, 0.8}};
}

// The Grumper's reach starts at its standing range (400, 1000) and may grow up to (1500, 2000).
const rows::Row kGrumperRow{"Grumper", rows::Start::Still,
                            rows::Steps{{LUNGE_RANGE_START_CONST, 400},
                                        {LUNGE_RANGE_STOP_CONST, 1000},
                                        {LUNGE_RANGE_START_MAX, 1500},
                                        {LUNGE_RANGE_STOP_MAX, 2000},
                                        rows::Copy(LUNGE_RANGE_START, LUNGE_RANGE_START_CONST),
                                        rows::Copy(LUNGE_RANGE_STOP, LUNGE_RANGE_STOP_CONST),
                                        {LUNGE_SPEED, 15}} +
                                rows::Path(1, pth_garump, 10, 0.5, 2) + rows::Worth(800, 250),
                            FightAndClumsiness()};
// The NodeGrumper counts as a Grumper.
const rows::Row kNodeGrumperRow{"NodeGrumper", rows::Start::Still,
                                rows::PathlessLunge(200, 1000, 15) + rows::Worth(800, 250) +
                                    Route({0.002, 0.9, 8, 2, 0}),
                                rows::Steps{{object_id, Grumper}} + FightAndClumsiness()};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Grumper, game::species::runone::kGrumperRow)

PWL_EVENT(NodeGrumper, Create, 0)
{
    using namespace game::species::runone;
    rows::Begin(self, kNodeGrumperRow);
    self[nodes][0] = -1;
    pwl::inherited();
    rows::Assign(self, kNodeGrumperRow.after);
}

PWL_EVENT(NodeGrumper, User, 0)
{
    using namespace game::species::runone;
    SwimRoute(self, RouteChecks::LungeThenFleeLarge);
}

PWL_EVENT(NodeGrumper, User, 2)
{
    game::species::runone::ReturnToRoute(self);
}

PWL_EVENT(Grumper, User, 3)
{
    game::species::runone::LineUpThenBolt(self);
}

PWL_EVENT(NodeGrumper, User, 3)
{
    game::species::runone::LineUpThenBolt(self);
}

// Before the bite: a smaller living fish on the hook that may be bitten widens both lunge ranges by 500 (up to their
// ceilings); an empty hook brings them back to the resting ranges.
PWL_EVENT(Grumper, User, 7)
{
    using namespace game::species::runone;
    if (Lure[hookedFishSize] != 0)
    {
        const pwl::Value hooked = Lure[fish_on_hook];
        if (hooked > 0 && Read(hooked, size) < self[size] && Read(hooked, life) > 0 && Flag(Lure[canBite]))
        {
            self[LUNGE_RANGE_START] += 500;
            self[LUNGE_RANGE_STOP] += 500;
            if (self[LUNGE_RANGE_START] > self[LUNGE_RANGE_START_MAX])
                self[LUNGE_RANGE_START] = self[LUNGE_RANGE_START_MAX];
            if (self[LUNGE_RANGE_STOP] > self[LUNGE_RANGE_STOP_MAX])
                self[LUNGE_RANGE_STOP] = self[LUNGE_RANGE_STOP_MAX];
        }
    }
    else
    {
        self[LUNGE_RANGE_START] = self[LUNGE_RANGE_START_CONST];
        self[LUNGE_RANGE_STOP] = self[LUNGE_RANGE_STOP_CONST];
    }
    pwl::inherited();
}
