// Mossy: an ambush fish. It takes one of the MossHome markers at random, homes on it and brakes to a standstill;
// while it rests with the lure within 500, its patience (300 counted steps) runs down, and from then on every resting
// step decides on a lunge. Every 3601 swimming steps it moves home and its patience starts again. A Mossy in a sea
// with no MossHome waits at its start point. Made at Halloween it wears its pumpkin look.
#include "species/Rows.h"
#include "species/RunOne.h"

PWL_DECLARE_SCRIPT(random_fish)

namespace game::species::mossy
{
namespace
{
using namespace game::species::runone;

pwl::Object MossHome{"MossHome", 470};
pwl::Sprite spr_Mossy_Halloween{"spr_Mossy_Halloween", 339};
pwl::Var home{"home"}, moveHomeCooldown{"moveHomeCooldown"}, moveHomeTimer{"moveHomeTimer"},
    lungeCooldownTime{"lungeCooldownTime"}, lungeDelay{"lungeDelay"};

// No home taken yet; the wait before it moves home and its patience, each starting full.
const rows::Row kMossyRow{"Mossy", rows::Start::Still, rows::PathlessLunge(500, 600, 25) + rows::Worth(150000, 3000),
                          rows::SteadyFight() + rows::Steps{{home, -1},
                                                            {moveHomeCooldown, 3600},
                                                            rows::Copy(moveHomeTimer, moveHomeCooldown),
                                                            {lungeCooldownTime, 300},
                                                            rows::Copy(lungeDelay, lungeCooldownTime)}};
} // namespace
} // namespace game::species::mossy

PWL_EVENT(Mossy, Create, 0)
{
    using namespace game::species::mossy;
    rows::CreateFromRow(self, kMossyRow);
    if (is_it_halloween()) self[sprite_index] = spr_Mossy_Halloween.index();
}

PWL_EVENT(Mossy, User, 0)
{
    using namespace game::species::mossy;
    if (self[home] < 0) self[home] = random_fish(MossHome.index());
    const pwl::Value h = self[home];
    if (h > 0 && instance_exists(h))
    {
        const Place at = ReadPlace(h);
        self[target_x] = at.x;
        self[target_y] = at.y;
    }
    else
    {
        self[target_x] = self[start_x];
        self[target_y] = self[start_y];
    }
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > 200) fish_elast_towards_target(0.015, 0.98);
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) < 300) self[speed] *= 0.7;
    if (self[speed] < 1)
    {
        if (point_distance(self[x], self[y], Read(Lure.index(), x), Read(Lure.index(), y)) < 500) self[lungeDelay] -= 1;
        if (self[lungeDelay] < 0) fish_lunge();
    }
    self[moveHomeTimer] -= 1;
    if (self[moveHomeTimer] < 0)
    {
        self[home] = -1;
        self[moveHomeTimer] = self[moveHomeCooldown];
        self[lungeDelay] = self[lungeCooldownTime];
    }
}

// A marker sits 200 below where the room places it.
PWL_EVENT(MossHome, Create, 0)
{
    using namespace game::species::mossy;
    self[y] += 200;
}
