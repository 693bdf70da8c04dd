// FishMedium: the medium size class (hook size 2, 10 minutes to respawn); its fish flee the nearest large fish while
// they swim, flee or return faster than 1 pixel per step.
#include "species/Rows.h"

namespace game::species
{
namespace
{
const rows::Row kFishMediumRow{"FishMedium",
                               rows::Start::Still,
                               rows::Class(kMediumClass) + rows::Steps{{questFail, false}, {fearless, false}},
                               {}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(FishMedium, game::species::kFishMediumRow)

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
