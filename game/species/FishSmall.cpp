// FishSmall: the small size class (hook size 1, 25 minutes to respawn, a lively fight).
#include "species/Species.h"

PWL_EVENT(FishSmall, Create, 0)
{
    using namespace game::species;
    SetClassConstants(self, {1, 1500000, 45, 60, 6, 0.017, 0.9});
    pwl::inherited();
}
