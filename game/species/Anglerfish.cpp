// The Anglerfish: a large deep fish that carries its own lamp and stays out at night. It does not lunge while it is
// far above its start point, and on the line it never drags of its own accord: it only turns toward the tether point,
// briskly while far off its heading and gently once near it.
#include "compat/Compat.h"
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object AnglerfishLight{"AnglerfishLight", 533};
const rows::Row kAnglerfish{"Anglerfish", rows::Start::Still,
                            rows::Lunge(150, 165, 5.5) + rows::Path(0.05, 6, 4, 0.9, 2) + rows::Worth(25000, 6000),
                            rows::Steps{{depth, -18.05}} + rows::HeavyFight(86400000) +
                                rows::Steps{{stayOutAtNight, true}}};
} // namespace
} // namespace game::species

PWL_EVENT(Anglerfish, Create, 0)
{
    using namespace game::species;
    rows::CreateFromRow(self, kAnglerfish);
    self[light] = instance_create(self[x], self[y], AnglerfishLight.index());
}

// High above its start point it renews its lunge cooldown after the state machine has run.
PWL_EVENT(Anglerfish, Step, End)
{
    using namespace game::species;
    pwl::inherited();
    if (self[y] < self[start_y] - 500) self[lungeCooldown] = 10;
}

PWL_EVENT(Anglerfish, User, 3)
{
    using namespace game::species;
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}

SPECIES_LIGHT_DRAW(Anglerfish)
