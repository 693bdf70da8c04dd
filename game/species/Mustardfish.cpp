// Mustardfish: a cheap medium fish on a slow pulsing lap that comes back quickly and stays out at night; at Halloween
// it wears its pumpkin colours, a little narrower.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_run8{"pth_run8", 8};
pwl::Sprite spr_Mustardfish_Halloween{"spr_Mustardfish_Halloween", 210};

const rows::Row kMustardfishRow{
    "Mustardfish", rows::Start::Still,
    rows::Lunge(100, 105, 13.5) + rows::Path(0.01, pth_run8, 5, 0.98, 2) + rows::Worth(450, 150),
    rows::Steps{{RESPAWN_DELAY, 210000}, {clumsiness_coefficient, 0.1}, {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Mustardfish, Create, 0)
{
    using namespace game::species::runone;
    rows::CreateFromRow(self, kMustardfishRow);
    if (is_it_halloween())
    {
        self[sprite_index] = spr_Mustardfish_Halloween.index();
        self[image_xscale] = self[image_xscale] * 0.8;
    }
}
