// The two retired Seraph forms: large path swimmers with nothing of their own but their tuning. Everything they do
// (the path swim, the lunge, the fight, the flight from huge fish, the night hide) is the large class's.
#include "species/RunOne.h"

namespace game::species::runone
{
namespace
{
pwl::Path pth_seraph{"pth_seraph", 21}, pth_yellow_seraph{"pth_yellow_seraph", 19};

// The retired Seraph's tuning: lunge, path and pulse, value. The path is started by the base's Create, so all of it
// is set before the inherited Create and nothing after it.
constexpr rows::Steps RetiredSeraph(const rows::Steps& path)
{
    return rows::Lunge(200, 500, 8) + path + rows::Worth(5800, 500);
}
const rows::Row kSeraphOldRow{
    "Seraph_Old", rows::Start::Still, RetiredSeraph(rows::Path(1, pth_seraph, 30, 0.2, 2)), {}};
const rows::Row kYellowSeraphOldRow{
    "Yellow_Seraph_old", rows::Start::Still, RetiredSeraph(rows::Path(4, pth_yellow_seraph, 20, 0, 4)), {}};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Seraph_Old, game::species::runone::kSeraphOldRow)
SPECIES_ROW_CREATE(Yellow_Seraph_old, game::species::runone::kYellowSeraphOldRow)
