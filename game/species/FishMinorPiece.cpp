// FishMinorPiece: the class of the minor chess pieces of the king's court (Bishop, Caval). A medium fish in all but
// name, with the medium class's constants, that looks for a large fish to flee whenever it swims, returns or flees.
#include "species/Species.h"

PWL_EVENT(FishMinorPiece, Create, 0)
{
    using namespace game::species;
    SetClassConstants(self, {2, 600000, 40, 40, 4, 0.017, 0.9});
    self[MAX_STAMINA] = 70;
    self[questFail] = false;
    self[fearless] = false;
    pwl::inherited();
}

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
