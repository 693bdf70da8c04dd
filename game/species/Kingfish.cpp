// Kingfish: a small schooling fish, built on the cuddlefish, that escorts the Queenfish that made it: its home point
// rides on its queen; while she is dead or caught, on the swimming cat in the water or on a point near the surface
// that moves with the Keeper. It kicks about restlessly and never carries a pull over from one fight step to the next.
#include "species/RunOne.h"

namespace game::species
{
namespace
{
pwl::Object KingfishData{"KingfishData", 283};
pwl::Var ORIGIN_X{"ORIGIN_X"};

// Over the cuddlefish's Create: back in a quarter of an hour, the steering of its data object, its worth.
const rows::Row kKingfishRow{"Kingfish",
                             rows::Start::Still,
                             {},
                             rows::Steps{{RESPAWN_DELAY, 900000}, {dataobject, KingfishData}} + rows::Worth(350, 80)};

constexpr double kCatTop = 1294, kCatBottom = 4000, kSurfaceX = 1080, kSurfaceY = 1250;
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(Kingfish, game::species::kKingfishRow)

PWL_EVENT(Kingfish, User, 0)
{
    using namespace game::species::runone;
    pwl::inherited();
    const pwl::Value queen = self[parent];
    if (!queen.undefined() && queen >= 0 && !instance_exists(queen))
    {
        instance_activate_object(queen);
        if (!instance_exists(queen)) self[parent] = instance_nearest(self[x], self[y], Queenfish.index());
    }
    const pwl::Value now = self[parent];
    if (!now.undefined() && now >= 0 && instance_exists(now))
    {
        const pwl::Value s = Read(now, state);
        if (s != fs_dead && s != fs_caught)
        {
            const Place p = ReadPlace(now);
            self[start_x] = p.x;
            self[start_y] = p.y;
        }
        else if (instance_exists(CatSwim.index()))
        {
            const Place cat = ReadPlace(CatSwim.index());
            if (cat.y > kCatTop && cat.y < kCatBottom)
            {
                self[start_x] = cat.x;
                self[start_y] = cat.y;
            }
        }
        else
        {
            self[start_x] = kSurfaceX - Keeper[ORIGIN_X] + ReadPlace(Keeper.index()).x;
            self[start_y] = kSurfaceY;
        }
    }
    else
    {
        self[start_x] = self[TRUE_START_X];
        self[start_y] = self[TRUE_START_Y];
    }
    if (random(1) > 14.0 / 15.0)
    {
        self[speed] = self[speed] + random(8) - 2;
        self[direction] = self[direction] + random(30) - 15;
    }
}

PWL_EVENT(Kingfish, User, 3)
{
    using namespace game::species;
    self[isDragging] = false;
    pwl::inherited();
}
