// The plain medium path swimmers of the distant sea: Underfin, Garm and Dijon (one path, their values apart), the fast
// Fin, and the Cuda, which grinds the line once hooked (the tension up by 2 a step, the lure's recovery off, until
// the line snaps).
#include "rod/Rod.h"
#include "species/Rows.h"
#include "species/RunOne.h"

#include <array>

namespace game::species::runone
{
namespace
{
pwl::Var recover_tension{"recover_tension"}, tether_tension{"tether_tension"}, MAX_TENSION{"MAX_TENSION"};

namespace rows = game::species::rows;

// Their steps before their parent's Create: the lunge, the path and pulse, the worth.
constexpr rows::Steps Plain(double lungeStart, double lungeStop, double lungeSpeed, double minSpeed, double path,
                            double thrustSpeed, double phase, double thrusts, double value, double xp)
{
    return rows::Lunge(lungeStart, lungeStop, lungeSpeed) + rows::Path(minSpeed, path, thrustSpeed, phase, thrusts) +
           rows::Worth(value, xp);
}
// The end of their Create: how clumsy they are, out at night, deep fish.
constexpr rows::Steps Deep(double clumsiness)
{
    return {{clumsiness_coefficient, clumsiness}, {stayOutAtNight, true}, {deepfish, true}};
}
constexpr rows::Steps kBackSoon{{RESPAWN_DELAY, 210000}};

const std::array kRows = {
    rows::Row{"Underfin", rows::Start::Still, Plain(100, 105, 13.5, 0.01, 8, 5, 0.98, 2, 450000, 5000),
              kBackSoon + Deep(0.1)},
    rows::Row{"Garm", rows::Start::Still, Plain(100, 105, 13.5, 0.01, 8, 5, 0.98, 2, 35000, 2000),
              kBackSoon + Deep(0.1)},
    rows::Row{"Dijon", rows::Start::Still, Plain(100, 105, 13.5, 0.01, 8, 5, 0.98, 2, 12000, 500),
              kBackSoon + Deep(0.1)},
    rows::Row{"Fin", rows::Start::Still, Plain(100, 105, 13.5, 10, 90, 15, 0.98, 20, 14000, 1000),
              kBackSoon + Deep(0.1)},
    rows::Row{"Cuda", rows::Start::Still, Plain(350, 600, 23.5, 1, 107, 12, 0.5, 10, 5000, 150),
              rows::Steps{{RESPAWN_DELAY, 43200000}, {limp_frames, 45}, {thrall_frames, 40}} + Deep(0.9)},
};
} // namespace
} // namespace game::species::runone

SPECIES_ROW_CREATE(Underfin, game::species::runone::rows::Find(game::species::runone::kRows, "Underfin"))
SPECIES_ROW_CREATE(Garm, game::species::runone::rows::Find(game::species::runone::kRows, "Garm"))
SPECIES_ROW_CREATE(Dijon, game::species::runone::rows::Find(game::species::runone::kRows, "Dijon"))
SPECIES_ROW_CREATE(Fin, game::species::runone::rows::Find(game::species::runone::kRows, "Fin"))
SPECIES_ROW_CREATE(Cuda, game::species::runone::rows::Find(game::species::runone::kRows, "Cuda"))

// Hooked: it grinds the line on every lure, then fights as any fish.
PWL_EVENT(Cuda, User, 3)
{
    using namespace game::species::runone;
    self[isDragging] = false;
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        lure[recover_tension] = false;
        lure[tether_tension] += 2;
        if (lure[tether_tension] > lure[MAX_TENSION]) pwl::with(lure[id], [&] { line_snap(); });
    }
    pwl::inherited();
}
