// Garump and Trumble: path swimmers that line up before they pull. A pulling Garump pulls weakly while it turns and
// hard once lined up, and turns with a middle gain while it rests; a Trumble never pulls of its own accord and only
// turns. The Trumble wears pumpkin colours when made at Halloween.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_garump{"pth_garump", 0}, pth_trumble{"pth_trumble", 9};
pwl::Sprite spr_Trumble_Halloween{"spr_Trumble_Halloween", 157};

const rows::Row kGarumpRow{"Garump", rows::Start::Still,
                           rows::Lunge(80, 85, 9) + rows::Path(3, pth_garump, 5, 0.5, 2) + rows::Worth(5000, 150),
                           rows::Steps{{RESPAWN_DELAY, 43200000}, {limp_frames, 45}, {thrall_frames, 40}}};
const rows::Row kTrumbleRow{"Trumble", rows::Start::Still,
                            rows::Lunge(100, 110, 10) + rows::Path(1, pth_trumble, 6, 0.9, 2) + rows::Worth(9400, 500),
                            rows::HeavyFight(14400000)};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Garump, game::species::runone::kGarumpRow)

PWL_EVENT(Garump, User, 3)
{
    using namespace game::species::runone;
    if (self[isDragging])
        self[thrall_force] = AlignHeading(self) ? 8 : 15;
    else
    {
        self[thrall_ang_force] = 0.04;
        self[thrall_friction] = 0.6;
    }
    pwl::inherited();
}

PWL_EVENT(Trumble, Create, 0)
{
    using namespace game::species::runone;
    rows::CreateFromRow(self, kTrumbleRow);
    if (is_it_halloween()) self[sprite_index] = spr_Trumble_Halloween.index();
}

PWL_EVENT(Trumble, User, 3)
{
    using namespace game::species::runone;
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}
