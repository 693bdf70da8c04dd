// Bleaper: a medium fish that hunts just under the surface at night and takes bait out of the air. It follows a lure in
// the water within 200 px (or the boat moving near it while the lure is at the rod), keeping under the lure at the
// surface; when the lure flies past after a cast it leaps at it, and within 20 px sets off the bombs on the line or
// takes the bait. By day it sinks to 10800 and waits for the night.
#include "environment/Environment.h"
#include "species/StormAndNight.h"

namespace game::species::surface
{
namespace
{
pwl::Object Boat{"Boat", 303}, Bomb{"Bomb", 307};
pwl::Var followingLure{"followingLure"}, jumpingForLure{"jumpingForLure"}, wasJustMoving{"wasJustMoving"},
    locked{"locked"}, size_of_bait{"size"}, dist{"dist"};
pwl::Sprite spr_Bleaper_Halloween{"spr_Bleaper_Halloween", 344, 4};
constexpr double kSurface = 1294, kDayDepth = 10800;

// The first Lure's motion, read in one visit.
struct LureMotion
{
    pwl::Value x, y, yprevious, hspeed, vspeed;
};
LureMotion ReadLureMotion()
{
    for (pwl::Instance& lure : pwl::with(Lure))
        return {lure[x], lure[y], lure[yprevious], lure[hspeed], lure[vspeed]};
    return {};
}
} // namespace
} // namespace game::species::surface

PWL_EVENT(Bleaper, Create, 0)
{
    using namespace game::species::surface;
    HunterCreate(self, 6500, 1400, {{followingLure, false}, {jumpingForLure, false}}, {{hspeed, 10}});
    if (Flag(is_it_halloween())) self[sprite_index] = spr_Bleaper_Halloween.index();
}

PWL_EVENT(Bleaper, User, 0)
{
    using namespace game::species::surface;
    fish_lunge();
    const LureMotion lure = ReadLureMotion();
    const Place keeper = ReadPlace(Keeper.index());
    if (Flag(self[followingLure]))
    {
        self[target_x] = lure.x;
        self[target_y] = kSurface;
        if (!Flag(self[jumpingForLure]) && Lure[state] == 1 && Lure[size_of_bait] == 1 && Lure[hookedFishSize] == 0 &&
            lure.hspeed > 3 && abs(lure.x - keeper.x) > 300 && lure.y > lure.yprevious)
        {
            self[followingLure] = false;
            self[target_x] = self[start_x];
            self[target_y] = self[start_y];
            self[jumpingForLure] = true;
            self[speed] = 30;
            self[direction] = point_direction(self[x], self[y], lure.x, lure.y);
        }
    }
    else
    {
        if (Lure[state] == 2 && point_distance(self[x], self[y], lure.x, lure.y) < 200 && self[y] > kSurface &&
            Lure[size_of_bait] > 0 && Lure[hookedFishSize] == 0)
            self[followingLure] = true;
        if (Lure[state] == 0 && instance_exists(Boat.index()) && Flag(Boat[wasJustMoving]) &&
            point_distance(self[x], self[y], keeper.x, keeper.y) < 400)
            self[followingLure] = true;
        self[target_x] = self[start_x];
        self[target_y] = self[start_y];
    }
    if (Flag(self[jumpingForLure]))
    {
        self[hspeed] += (lure.hspeed - self[hspeed]) * 0.2;
        self[vspeed] += (lure.vspeed - self[vspeed]) * 0.2;
        self[hspeed] += (lure.x - self[x]) * 0.5;
        self[vspeed] += (lure.y - self[y]) * 0.5;
        self[x] += (lure.x - self[x]) * 0.2;
        self[y] += (lure.y - self[y]) * 0.2;
        if (point_distance(self[x], self[y], lure.x, lure.y) < 20)
        {
            if (instance_exists(Bomb.index()))
                pwl::with(Bomb, [&] { event_user(0); });
            else
            {
                Write(Lure.index(), size_of_bait, -1);
                self[followingLure] = false;
            }
        }
        if (Lure[size_of_bait] != 1) self[jumpingForLure] = false;
        if (Flag(Lure[locked])) self[jumpingForLure] = false;
        if (self[x] > lure.x) self[jumpingForLure] = false;
    }
    else if (self[y] > kSurface)
    {
        const pwl::Value d = point_distance(self[x], self[y], self[target_x], self[target_y]);
        const pwl::Value toward = point_direction(self[x], self[y], self[target_x], self[target_y]);
        self[dist] = d;
        self[dir] = toward;
        self[hspeed] += lengthdir_x(d, toward) * 0.01;
        self[vspeed] += lengthdir_y(d, toward) * 0.01;
        if (Flag(self[followingLure]) && Lure[state] == 1) self[x] += lengthdir_x(d * 0.1, toward);
        self[speed] *= 0.995;
        if (self[speed] < 8) self[speed] = 8;
        if (abs(self[vspeed]) < 5) self[vspeed] *= 1.1;
    }
    if (self[y] < kSurface) self[vspeed] += 1;
    if (!Flag(is_it_night())) self[state] = fs_special;
}

// By day: sinking to 10800 and waiting for the night there.
PWL_EVENT(Bleaper, User, 8)
{
    using namespace game::species::surface;
    if (Flag(is_it_night())) self[state] = fs_onpath;
    if (self[y] < kDayDepth)
        self[vspeed] += 1;
    else
        self[vspeed] *= 0.1;
}

PWL_EVENT(Bleaper, User, 7)
{
    using namespace game::species::surface;
    pwl::inherited();
    self[followingLure] = false;
}

PWL_EVENT(Bleaper, User, 2)
{
    game::species::OneTestReturn(self);
}

PWL_EVENT(Bleaper, User, 3)
{
    game::species::surface::FightTuning(self);
}
