// The Tim: a small path swimmer with a lamp of its own that stays out at night, in pumpkin colours when it is made on
// Halloween.
#include "compat/Compat.h"
#include "species/Rows.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(is_it_halloween)

namespace game::species
{
namespace
{
pwl::Object TimLight{"TimLight", 532};
pwl::Sprite kHalloweenLook{"spr_Tim_Halloween", 341, 4};

const rows::Row kTimRow{"Tim", rows::Start::Still,
                        rows::Lunge(130, 150, 9) + rows::Path(0.5, 75, 0.5, 0.5, 2) + rows::Worth(12000, 1200),
                        rows::LampFight()};
} // namespace
} // namespace game::species

PWL_EVENT(Tim, Create, 0)
{
    using namespace game::species;
    rows::CreateFromRow(self, kTimRow);
    self[light] = instance_create(self[x], self[y], TimLight.index());
    if (is_it_halloween()) self[sprite_index] = kHalloweenLook.index();
}

SPECIES_LIGHT_DRAW(Tim)
