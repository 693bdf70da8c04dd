// Elder_Mustardfish: the mature mustardfish of the distant deep, a cheap large path swimmer on path 8 with two thrust
// pulses a lap, a short fast lunge, three and a half minutes to respawn; made at Halloween it wears its pumpkin look.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_run8_elder{"pth_run8", 8};
pwl::Sprite spr_Elder_Mustardfish_Halloween{"spr_Elder_Mustardfish_Halloween", 345};

const rows::Row kElderMustardfishRow{
    "Elder_Mustardfish", rows::Start::Still,
    rows::Lunge(100, 105, 13.5) + rows::Path(0.01, pth_run8_elder, 5, 0.98, 2) + rows::Worth(4500, 1500),
    rows::Steps{{RESPAWN_DELAY, 210000}, {clumsiness_coefficient, 0.1}, {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Elder_Mustardfish, Create, 0)
{
    using namespace game::species::runone;
    rows::CreateFromRow(self, kElderMustardfishRow);
    if (is_it_halloween()) self[sprite_index] = spr_Elder_Mustardfish_Halloween.index();
}
