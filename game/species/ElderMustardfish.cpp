// Elder_Mustardfish: the mature mustardfish of the distant deep, a cheap large path swimmer on path 8 with two thrust
// pulses a lap, a short fast lunge, three and a half minutes to respawn; made at Halloween it wears its pumpkin look.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_run8_elder{"pth_run8", 8};
pwl::Sprite spr_Elder_Mustardfish_Halloween{"spr_Elder_Mustardfish_Halloween", 345};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Elder_Mustardfish, Create, 0)
{
    using namespace game::species::runone;
    SetLunge(self, 100, 105, 13.5);
    SetPath(self, 0.01, pth_run8_elder.index(), 5, 0.98, 2);
    SetValue(self, 4500, 1500);
    pwl::inherited();
    self[RESPAWN_DELAY] = 210000;
    self[clumsiness_coefficient] = 0.1;
    self[stayOutAtNight] = true;
    if (is_it_halloween()) self[sprite_index] = spr_Elder_Mustardfish_Halloween.index();
}
