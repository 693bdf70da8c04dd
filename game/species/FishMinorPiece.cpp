// FishMinorPiece: the class of the minor chess pieces of the king's court (Bishop, Caval). A medium fish in all but
// name, with the medium class's constants, that looks for a large fish to flee whenever it swims, returns or flees.
#include "species/Rows.h"

namespace game::species
{
namespace
{
// The medium class's constants, a shorter stamina.
const rows::Row kFishMinorPieceRow{"FishMinorPiece",
                                   rows::Start::Still,
                                   rows::Class(kMediumClass) +
                                       rows::Steps{{MAX_STAMINA, 70}, {questFail, false}, {fearless, false}},
                                   {}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(FishMinorPiece, game::species::kFishMinorPieceRow)

PWL_EVENT(FishMinorPiece, User, 0)
{
    fish_fleelarge();
    pwl::inherited();
}

PWL_EVENT(FishMinorPiece, User, 2)
{
    using namespace game::species;
    if (self[speed] > 1) fish_fleelarge();
    pwl::inherited();
}

PWL_EVENT(FishMinorPiece, User, 13)
{
    fish_fleelarge();
    pwl::inherited();
}
