// The Buffalofish: a large path fish that a bomb does not stun but sends charging to the left at 30 pixels a step.
// Near the Ancient Kingfish it turns straight away from it; in cave rock it brakes (frame 1) and, one step in a
// hundred, gives up and goes home; every breakable rock it runs through cracks.
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species::buffalofish
{
namespace
{
using game::fish::behaviour::BreakableRock;
using game::fish::behaviour::CaveRock;
pwl::Object Ancient_Kingfish{"Ancient_Kingfish", 239};
pwl::Path pth_deep_lap{"pth_deep_lap", 6};
pwl::Var ancient_kingfish_reference{"ancient_kingfish_reference"}, symbiote_upset{"symbiote_upset"},
    decelerate{"decelerate"}, breakable_rock{"breakable_rock"}, safe_x{"safe_x"}, safe_y{"safe_y"};
constexpr double kKingReach = 500, kCharge = 30;

const rows::Row kBuffalofishRow{"Buffalofish", rows::Start::Still,
                                rows::Lunge(200, 280, 5.5) + rows::Path(0.05, pth_deep_lap, 4, 0.9, 2) +
                                    rows::Worth(125000, 500),
                                rows::HeavyFight(1200000) + rows::Steps{{deepfish, true}, {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::buffalofish

PWL_EVENT(Buffalofish, Create, 0)
{
    using namespace game::species;
    using namespace game::species::buffalofish;
    rows::CreateFromRow(self, kBuffalofishRow);
    self[ancient_kingfish_reference] = Read(Ancient_Kingfish.index(), id);
}

// Outside the charge: frame 0 and calm again (the parent's Step does not run).
PWL_EVENT(Buffalofish, Step, 0)
{
    using namespace game::species;
    using namespace game::species::buffalofish;
    if (self[state] != fs_special)
    {
        self[image_index] = 0;
        self[symbiote_upset] = false;
    }
}

// The charge: left at 30, away from the king within 500 pixels, braking in rock, cracking breakable rock. With no
// king in play there is nothing to flee.
PWL_EVENT(Buffalofish, User, 8)
{
    using namespace game::species;
    using namespace game::species::buffalofish;
    if (!self[symbiote_upset])
    {
        self[direction] = 180;
        self[speed] = kCharge;
        self[image_index] = 0;
    }
    else if (self[decelerate])
    {
        self[speed] = self[speed] / 2;
        self[image_index] = 1;
        if (random(1) > 0.99) self[state] = fs_returning;
    }
    const pwl::Value ref = self[ancient_kingfish_reference];
    pwl::Instance king = ref.undefined() || !(ref >= 0) ? pwl::Instance{} : game::fish::behaviour::Resolve(ref);
    if (king && point_distance(self[x], self[y], king[x], king[y]) < kKingReach && !self[symbiote_upset])
    {
        self[speed] = kCharge;
        self[direction] = point_direction(king[x], king[y], self[x], self[y]);
        self[symbiote_upset] = true;
        self[decelerate] = false;
    }
    if (collision_point(self[x], self[y], CaveRock.index(), true, true) >= 0)
    {
        self[symbiote_upset] = true;
        self[decelerate] = true;
    }
    else
    {
        self[safe_x] = self[x];
        self[safe_y] = self[y];
    }
    self[breakable_rock] = collision_point(self[x], self[y], BreakableRock.index(), true, true);
    if (self[breakable_rock] >= 0) pwl::with(self[breakable_rock], [] { event_user(0); });
}

// On the line it turns by the large fish's shared rule (RunNine.cpp).
