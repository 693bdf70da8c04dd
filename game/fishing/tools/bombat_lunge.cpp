// The Bombat's lunge: it goes for the lure in the water only while the hook is empty and something nobody has claimed
// rides on the line (a bomb without a partner, or the lure's rock without one), in range and in clear sight. It aims
// at the lure itself and makes its first step at once.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
constexpr double kBombatRange = 3000, kBombatLungeSpeed = 18;

bool Unclaimed()
{
    if (instance_exists(Bomb.index()) && Bomb[pal] < 0) return true;
    return Lure[hasRock] && pwl::at(Lure[rock], pal) < 0;
}
} // namespace
} // namespace game::tools

PWL_SCRIPT(bombat_lunge)
{
    using namespace game::tools;
    if (Lure[state] != lure_in_water) return {};
    if (!(Lure[fish_on_hook] < 0)) return {};
    const Place lure = ReadPlace(Lure.index());
    if (!(point_distance(self[x], self[y], lure.x, lure.y) < Lure[lunge_scale] * kBombatRange * self[lunge_mod]))
        return {};
    if (!Unclaimed()) return {};
    if (collision_line(self[x], self[y], lure.x, lure.y, Wall.index(), true, false) != pwl::noone) return {};
    self[set_angle] = true;
    self[state] = game::fish::fs_lunging;
    self[direction] = point_direction(self[x], self[y], lure.x, lure.y) + random(6) - 3;
    self[speed] = kBombatLungeSpeed;
    self[x] += self[hspeed];
    self[y] += self[vspeed];
    return {};
}

PWL_GLOBAL_SCRIPT(bombat_lunge)
{
    return {};
}
