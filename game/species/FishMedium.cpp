// FishMedium: the medium size class (hook size 2, 10 minutes to respawn); its fish flee the nearest large fish while
// they swim, flee or return faster than 1 pixel per step.
#include "species/Species.h"

PWL_EVENT(FishMedium, Create, 0)
{
    using namespace game::species;
    SetClassConstants(self, {2, 600000, 40, 40, 4, 0.017, 0.9});
    self[questFail] = false;
    self[fearless] = false;
    pwl::inherited();
}

PWL_EVENT(FishMedium, User, 0)
{
    fish_fleelarge();
    pwl::inherited();
}

PWL_EVENT(FishMedium, User, 2)
{
    using namespace game::species;
    if (self[speed] > 1) fish_fleelarge();
    pwl::inherited();
}

PWL_EVENT(FishMedium, User, 13)
{
    fish_fleelarge();
    pwl::inherited();
}
