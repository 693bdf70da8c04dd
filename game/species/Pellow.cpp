// Pellow: a late large fish of great worth that keeps above y 2700 and follows a Goldbeard or a Snuggler. It teases
// the lure: it swims up to it, circles it for 182 steps and only then takes the bait. Hooked or caught near the shore
// (left of x 3000) or while the player is within 50 pixels of the nearest sell hut, it breaks free and runs off,
// dying once it is far past the camera. The swimming cat's grab holds it in its night hide for good. A catch that has
// paid its experience pays 100000 more when it swims again.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var follow_delay{"follow_delay"}, running{"running"}, being_held{"being_held"}, go_for_bait{"go_for_bait"},
    been_close{"been_close"}, lure_direction{"lure_direction"}, nearest_hut{"nearest_hut"};

constexpr LateCreate kPellow{240, 280, 8, 1000000, 500000, 60, -1, 12, 315360000000.0, 600, false};
constexpr double kShore = 3000, kHutNear = 50, kClose = 200, kGiveUp = 250, kCircleSteps = 180, kApproachThrust = 1,
                 kCircleThrust = 0.8, kTurn = -10, kCeiling = 2700, kBonus = 100000, kRunOff = 3000;
} // namespace
} // namespace game::species::late

PWL_EVENT(Pellow, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kPellow);
    pwl::inherited();
    LateAfter(self, kPellow);
    self[follow_delay] = 0;
    self[running] = false;
    self[being_held] = false;
}

// Once the cat has held it, it stays in its night hide.
PWL_EVENT(Pellow, Step, Begin)
{
    using namespace game::species::late;
    pwl::inherited();
    if (Flag(self[being_held])) self[state] = fs_nighthide;
}

// The tease starts afresh outside a lunge; at the shore or by a sell hut a hooked or caught Pellow breaks free.
PWL_EVENT(Pellow, Step, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (self[state] != fs_lunging)
    {
        self[cheeky] = false;
        self[go_for_bait] = false;
        self[been_close] = false;
        self[follow_delay] = 0;
    }
    const Place keeper = ReadPlace(Keeper.index());
    const pwl::Value kx = keeper.x, ky = keeper.y;
    self[nearest_hut] = instance_nearest(kx, ky, SellHut.index());
    // With no sell hut in the room only the shore counts.
    bool atShore = self[x] < kShore;
    if (!atShore)
        for (pwl::Instance& hut : pwl::with(self[nearest_hut]))
        {
            atShore = point_distance(kx, ky, hut[x], hut[y]) < kHutNear;
            break;
        }
    if (atShore && (self[state] == fs_caught || self[state] == fs_hooked))
    {
        self[running] = true;
        self[state] = fs_returning;
    }
}

PWL_EVENT(Pellow, Step, End)
{
    pwl::inherited();
}

// Swimming: the class's steering after a Goldbeard or else a Snuggler, the experience bonus, kept above y 2700.
PWL_EVENT(Pellow, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (Flag(self[hasGivenExperience]))
    {
        Keeper[experience] += kBonus;
        self[hasGivenExperience] = false;
    }
    self[target] = fish_target_nearest_fish_optimized(Goldbeard.index());
    if (self[target] == -1) self[target] = fish_target_nearest_fish_optimized(Snuggler.index());
    self[go_for_bait] = false;
    self[been_close] = false;
    if (self[y] > kCeiling) self[vspeed] -= 1;
}

// Lunging: up to the lure, then circling it for 182 steps, then the standard lunge.
PWL_EVENT(Pellow, User, 1)
{
    using namespace game::species::late;
    if (Flag(self[go_for_bait]))
    {
        pwl::inherited();
        return;
    }
    const LurePlace lure = ReadLure();
    if (!lure.exists) return;
    const pwl::Value f = FrameFactor();
    if (Flag(self[been_close]))
    {
        self[cheeky] = true;
        self[lure_direction] = point_direction(self[x], self[y], lure.x, lure.y);
        self[hspeed] += f * lengthdir_x(kCircleThrust, self[lure_direction]);
        self[vspeed] += f * lengthdir_y(kCircleThrust, self[lure_direction]);
        if (point_distance(self[x], self[y], lure.x, lure.y) < kClose)
            self[direction] += kTurn * self[image_yscale] * f;
        if (point_distance(self[x], self[y], lure.x, lure.y) > kGiveUp) self[state] = fs_onpath;
        if (self[follow_delay] > kCircleSteps)
            self[go_for_bait] = true;
        else
            self[follow_delay] += 1;
        return;
    }
    self[follow_delay] = 0;
    self[lure_direction] = point_direction(self[x], self[y], lure.x, lure.y);
    self[hspeed] += f * lengthdir_x(kApproachThrust, self[lure_direction]);
    self[vspeed] += f * lengthdir_y(kApproachThrust, self[lure_direction]);
    if (point_distance(self[x], self[y], lure.x, lure.y) < kClose)
    {
        self[been_close] = true;
        self[speed] = 1;
    }
}

// Returning: running off to the right until far past the camera, else the one test.
PWL_EVENT(Pellow, User, 2)
{
    using namespace game::species::late;
    if (!Flag(self[running]))
    {
        OneTestReturn(self);
        return;
    }
    self[hspeed] += FrameFactor();
    const Place camera = ReadPlace(Camera.index());
    if (!camera.x.undefined() && self[x] > camera.x + kRunOff) fish_die();
}

PWL_EVENT(Pellow, User, 15)
{
    pwl::inherited();
}

PWL_EVENT(Pellow, Draw, 0)
{
    pwl::inherited();
}

LATE_TRAILER(Pellow, kPellowBite)
