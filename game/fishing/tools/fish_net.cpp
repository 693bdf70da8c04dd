// Fish and the trawler net: the check that nets a small or medium fish crossing the net's mouth, and the netted
// state, in which the fish drifts about the net's centre (now and then towards one of the weights) and is carried
// along as the net moves. Both run in the Fish end step with the fish as the running instance.
#include "fishing/tools/Tools.h"

#include <algorithm>

namespace game::tools
{
namespace
{
// Fish further than this to either side of the Keeper are not tested; deeper than this they are never netted.
constexpr double kNetReach = 500, kNetFloor = 1894;

bool Nettable(const pwl::Value& s)
{
    using namespace game::fish;
    return s == fs_onpath || s == fs_lunging || s == fs_returning || s == fs_nothungry || s == fs_bombed ||
           s == fs_fleeing || s == fs_nighthide;
}
} // namespace
} // namespace game::tools

// () -> noone when a test rules the fish out before the mouth is looked at. Every fish asks once a step, so the tests
// that read only built-in variables (the net, the distance from the Keeper, the depth) come before the size, a member
// of the fish's own record; each test only rules out, so their order changes no answer.
PWL_SCRIPT(fish_check_trawler)
{
    using namespace game::tools;
    if (!instance_exists(Net.index())) return pwl::noone;
    if (abs(self[x] - Read(Keeper.index(), x)) > kNetReach) return pwl::noone;
    if (self[y] > kNetFloor) return pwl::noone;
    if (self[size] > 2) return pwl::noone;
    const Place t = ReadPlace(Net[top]), b = ReadPlace(Net[bot]);
    if (collision_line(t.x, t.y, b.x, b.y, self[id], true, false) == pwl::noone) return {};
    if (Nettable(self[state]))
    {
        self[state] = game::fish::fs_netted;
        path_end();
        self[go_top] = false;
        self[go_bot] = false;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_check_trawler)
{
    return {};
}

PWL_SCRIPT(fish_in_net)
{
    using namespace game::tools;
    Keeper[noFishInNet] = false;
    const pwl::Value c = Net[center];
    const Place centre = ReadPlace(c);
    self[target_x] = centre.x;
    self[target_y] = centre.y;
    const pwl::Value apart = Net[net_distance];
    if (random(1) > 0.98 || apart < 100)
    {
        self[go_top] = false;
        self[go_bot] = false;
    }
    if (random(1) > 0.92) self[go_top] = true;
    if (random(1) > 0.92) self[go_bot] = true;
    self[weight_scale] = sin((self[start_x] + pwl::builtin(current_time)) / 1000) + 1;
    const bool toTop = Flag(self[go_top]), toBot = Flag(self[go_bot]);
    if (toTop != toBot)
    {
        const Place w = ReadPlace(toTop ? Net[top] : Net[bot]);
        const pwl::Value ws = self[weight_scale];
        self[target_x] = (w.x * ws + centre.x) / (ws + 1);
        self[target_y] = (w.y * ws + centre.y) / (ws + 1);
    }
    self[speed] = self[speed] * 0.98 * clamp(apart / 300, 0, 1);
    // Weights at one point give an infinite quotient: the gain's upper bound.
    const double a = apart.real();
    const double k = a > 0 ? std::clamp(50 / a, 0.002, 0.0135) : 0.0135;
    self[hspeed] += (self[target_x] - self[x]) * k;
    self[vspeed] += (self[target_y] - self[y]) * k;
    const pwl::Value cxp = Read(c, xprevious), cyp = Read(c, yprevious);
    self[keeper_delta] = Read(Keeper.index(), x) - cxp;
    if (self[keeper_delta] < 0) self[x] += self[keeper_delta] * 0.007;
    self[x] += centre.x - cxp;
    self[y] += centre.y - cyp;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_in_net)
{
    return {};
}
