// Stormy: a medium fish out only in bad weather. While the storm strength is 0.4 or more it swims fast just under the
// surface near the player (across at ten times the strength at least) and goes after bait on the lure or a small fish
// hooked on it; below 0.4 it goes down the night-hide route to wait in the deep, and comes back only above 0.75.
#include "environment/Environment.h"
#include "species/StormAndNight.h"

namespace game::species::surface
{
namespace
{
pwl::Var dist{"dist"}, min_y{"min_y"}, thin_protected_forever{"thin_protected_forever"}, isVisible{"isVisible"};
constexpr double kSurface = 1294, kOut = 0.4, kBack = 0.75;
} // namespace
} // namespace game::species::surface

PWL_EVENT(Stormy, Create, 0)
{
    using namespace game::species::surface;
    HunterCreate(self, 38000, 7000, {},
                 {{size, 2}, {display_size, 2}, {deepfish, true}, {thin_protected_forever, true}});
}

PWL_EVENT(Stormy, User, 0)
{
    using namespace game::species::surface;
    fish_lunge();
    const LurePlace lure = ReadLure();
    if (Lure[state] == 2)
    {
        self[dist] = point_distance(self[x], self[y], lure.x, lure.y);
        if (self[dist] < 500 * self[lunge_mod] * Lure[lunge_scale])
        {
            self[dir] = point_direction(self[x], self[y], lure.x, lure.y);
            if (Lure[hookedFishSize] == 0 && Lure[size] > 0)
            {
                self[hspeed] += lengthdir_x(2, self[dir]);
                self[vspeed] += lengthdir_y(2, self[dir]);
            }
            else if (Lure[hookedFishSize] == 1 && Lure[fish_on_hook] > 0 && Read(Lure[fish_on_hook], life) > 0)
            {
                self[hspeed] += lengthdir_x(self[dist] * 0.1, self[dir]);
                self[vspeed] += lengthdir_y(self[dist] * 0.1, self[dir]);
            }
        }
    }
    if (self[hspeed] == 0) self[hspeed] = 0.001;
    const Place keeper = ReadPlace(Keeper.index());
    if (keeper.x - self[x] > 600 || lure.x - self[x] < -900)
    {
        if (abs(self[hspeed]) < 10) self[hspeed] += sign(self[hspeed]) * 0.25;
        // Towards the water line: the recall's pull as given (y - 1294) sends a fish below it further down, and one
        // called back from its wait in the deep sank onto the floor for the whole storm.
        self[vspeed] = kSurface - self[y];
        self[vspeed] *= 0.2;
        self[hspeed] += (lure.x - self[x]) * 0.1;
        self[vspeed] *= 0.98;
    }
    else
    {
        const pwl::Value floor = 10 * how_storming_is_it();
        if (abs(self[hspeed]) < floor) self[hspeed] = sign(self[hspeed]) * floor;
        self[min_y] = max(lure.y + 100, kSurface);
        if (self[y] > self[min_y]) self[vspeed] -= 4;
    }
    if (self[y] < kSurface) self[vspeed] += 1;
    if (self[y] > kSurface) fish_avoid_wall(800);
    if (how_storming_is_it() < kOut) self[state] = fs_special;
}

// Waiting out the calm down the night-hide route; back above 0.75.
PWL_EVENT(Stormy, User, 8)
{
    using namespace game::species::surface;
    if (how_storming_is_it() > kBack) self[state] = fs_returning;
    if (self[state] == fs_special) event_user(15);
}

// Returning: the class's way home only while still deep or far to the right.
PWL_EVENT(Stormy, User, 2)
{
    using namespace game::species::surface;
    if (self[y] > 5000 || self[x] > 16000)
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

PWL_EVENT(Stormy, User, 3)
{
    game::species::surface::FightTuning(self);
}

PWL_EVENT(Stormy, User, 12)
{
    self[game::species::surface::isVisible] = true;
}

// It never flees.
PWL_EVENT(Stormy, User, 13)
{
    self[game::fish::state] = game::fish::fs_onpath;
}
