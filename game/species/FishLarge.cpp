// FishLarge: the large size class (hook size 3, 30 minutes to respawn, a heavy slow fight); its fish flee the nearest
// huge fish while they swim or flee, are at full life at every step, and a large fish that bit a Bo (delirious) swims
// at 1 pixel per step or more and never starts its fight with a drag.
#include "species/Rows.h"

namespace game::species
{
namespace
{
pwl::Object Chompy{"Chompy", 109};

const rows::Row kFishLargeRow{"FishLarge",
                              rows::Start::Still,
                              rows::Class(kLargeClass) + rows::Steps{{questFail, false}, {delirious, false}},
                              {}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(FishLarge, game::species::kFishLargeRow)

PWL_EVENT(FishLarge, Step, 0)
{
    using namespace game::species;
    pwl::inherited();
    if (self[delirious]) self[spd] = max(self[spd], 1);
    self[life] = self[MAX_LIFE];
}

PWL_EVENT(FishLarge, User, 0)
{
    fish_fleehuge();
    pwl::inherited();
}

// Returning: no flee test, only the inherited return.
PWL_EVENT(FishLarge, User, 2)
{
    pwl::inherited();
}

PWL_EVENT(FishLarge, User, 3)
{
    using namespace game::species;
    if (Lure[state] == 0 && self[object_index] != Chompy.index()) self[isDragging] = false;
    if (self[delirious]) self[isDragging] = false;
    pwl::inherited();
}

PWL_EVENT(FishLarge, User, 13)
{
    fish_fleehuge();
    pwl::inherited();
}
