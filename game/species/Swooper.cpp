// Swooper: a small path swimmer that pulses three times per lap of its path.
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Path pth_swooper{"pth_swooper", 2};
// Its path is named before its slowest speed.
const rows::Row kSwooper{
    "Swooper", rows::Start::Still,
    rows::Lunge(60, 65, 10.2) +
        rows::Steps{{hasPath, true},
                    {PATH, pth_swooper.index()},
                    {PATH_MIN_SPEED, 0.5},
                    {PATH_THRUST_SPEED, 10},
                    {PATH_THRUST_PHASE, 0.9},
                    {PATH_THRUSTS, 3}} +
        rows::Worth(200, 50),
    rows::Steps{{RESPAWN_DELAY, 900000}, {limp_frames, 60}, {thrall_frames, 60}, {thrall_force, 6}, {MAX_STAMINA, 50}}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(Swooper, game::species::kSwooper)
