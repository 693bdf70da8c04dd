// Lumina: a glowing medium fish that carries its own light and stays out at night, drawn in front of the other fish;
// a Felish may claim it (hasFelish) to sleep under its light.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_lumina{"pth_lumina", 14};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Lumina, Create, 0)
{
    using namespace game::species::runone;
    SetLunge(self, 130, 150, 9);
    SetPath(self, 3, pth_lumina.index(), 6, 0.5, 4);
    SetValue(self, 12000, 1200);
    pwl::inherited();
    self[depth] = -18.2;
    self[limp_frames] = -1;
    self[thrall_frames] = 1;
    self[thrall_force] = 5;
    self[MAX_STAMINA] = 50;
    self[stayOutAtNight] = true;
    self[hasFelish] = false;
    self[light] = instance_create(self[x], self[y], LuminaLight.index());
}
