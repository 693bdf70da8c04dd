// Leofish: a medium path swimmer in three strong surges a lap with near stops between them. Its lunge is sluggish
// (it keeps 98 % of its velocity each step; in the realism mode it first leaps at the lure with a tenth of the
// distance), its way home nimble, and its lunges are pushed back down above the surface band. On the line it dives
// straight down while it pulls and regains stamina as it pulls.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_leofish{"pth_leofish", 13};

constexpr double kLungeClumsiness = 0.98, kHomeClumsiness = 0.1, kLeap = 0.1, kDown = -90, kPullRegain = 0.1;
constexpr TurnGains kLeofishTurn{0.02, 0.8, 0.003, 0.1};

const rows::Row kLeofishRow{"Leofish", rows::Start::Still,
                            rows::Lunge(120, 200, 12) + rows::Path(0.38, pth_leofish, 15, 0.5, 3) +
                                rows::Worth(6600, 200),
                            rows::Steps{{RESPAWN_DELAY, 7200000},
                                        {limp_frames, 15},
                                        {thrall_frames, 90},
                                        {stamina, 50},
                                        {clumsiness_coefficient, kLungeClumsiness}}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Leofish, game::species::runone::kLeofishRow)

// The start of a lunge: the leap at the lure in the realism mode, and the sluggish lunge in both modes.
PWL_EVENT(Leofish, User, 11)
{
    using namespace game::species::runone;
    LeapThenLunge(self, kLeap, kLungeClumsiness);
}

PWL_EVENT(Leofish, User, 1)
{
    using namespace game::species::runone;
    if (self[y] < kWaterLine) self[vspeed] += 1;
    pwl::inherited();
}

PWL_EVENT(Leofish, User, 2)
{
    using namespace game::species::runone;
    self[clumsiness_coefficient] = kHomeClumsiness;
    pwl::inherited();
}

PWL_EVENT(Leofish, User, 3)
{
    using namespace game::species::runone;
    if (self[isDragging])
    {
        self[target_angle] = kDown;
        self[stamina] += kPullRegain;
    }
    AlignHeading(self, kLeofishTurn);
    pwl::inherited();
}
