// FishSmall: the small size class (hook size 1, 25 minutes to respawn, a lively fight).
#include "species/Rows.h"

namespace game::species
{
namespace
{
const rows::Row kFishSmallRow{"FishSmall", rows::Start::Still, rows::Class(kSmallClass), {}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(FishSmall, game::species::kFishSmallRow)
