// Lumina: a glowing medium fish that carries its own light and stays out at night, drawn in front of the other fish;
// a Felish may claim it (hasFelish) to sleep under its light.
#include "species/Rows.h"
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_lumina{"pth_lumina", 14};

const rows::Row kLuminaRow{"Lumina", rows::Start::Still,
                           rows::Lunge(130, 150, 9) + rows::Path(3, pth_lumina, 6, 0.5, 4) + rows::Worth(12000, 1200),
                           rows::LampFight() + rows::Steps{{hasFelish, false}}};
} // namespace
} // namespace game::species::runone

PWL_EVENT(Lumina, Create, 0)
{
    using namespace game::species::runone;
    namespace rows = game::species::rows;
    rows::CreateFromRow(self, kLuminaRow);
    self[light] = instance_create(self[x], self[y], LuminaLight.index());
}
