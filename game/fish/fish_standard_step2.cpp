// fish_standard_step2: a returning fish swims home to its true start, copes with deep water and walls on the way,
// and restarts its path on arrival. (fish_standard_step12 is an empty script asset beside it.)
#include "fish/FishObject.h"
#include "fish/behaviour/Behaviour.h"

namespace game::fish::record
{
namespace
{
using game::fish::behaviour::RiseBesideRock;
using game::fish::behaviour::Wall;
using game::fish::behaviour::WayRoundRock;
pwl::Var distance_to_start_point{"distance_to_start_point"}, speed_max{"speed_max"}, room_width{"room_width"};

constexpr double kDeepBand = 5500, kForegroundBand = 7000, kShallowLimit = 4500, kDeepFishWallDepth = 4000,
                 kDeepFishWallX = 16000, kSurfaceGuard = 1204, kMaxReturnSpeed = 30;
constexpr int32_t kForegroundDepth = -19, kStuckFrames = 60;
// How fast a fish rising from the deep swims out from under a rock in its way up.
constexpr double kAside = 4;
constexpr double kStuckAway = 1000;
// How far the sea's unseen side walls (`SeaEdge`) reach into the room.
constexpr double kSeaSide = 64;
// The pocket under the night chasm, below the sea floor's top, and the crevice over it through the floor (the room's
// `SeaEdge` floor leaves it open from 15260 to 16000); a fish whose point is this far in from its sides is under it.
constexpr double kFloorTop = 15500, kCreviceLeft = 15260, kCreviceRight = 16000, kUnderTheCrevice = 100;
} // namespace
} // namespace game::fish::record

PWL_SCRIPT(fish_standard_step2)
{
    using namespace game::fish::record;
    // Deep water: a shallow fish far down swims in front of the walls, a little less deep avoids them and drifts up.
    if (self[y] > kDeepBand)
    {
        if (!self[deepfish] && !self[foreground])
        {
            if (self[y] > kForegroundBand)
            {
                self[foreground] = true;
                self[depth] = kForegroundDepth;
            }
            else
            {
                fish_avoid_wall_stun(100, 60);
                self[vspeed] -= 0.01;
            }
        }
    }
    else
        self[stunned] = 0;

    // Leaving the foreground once shallow enough and out of the walls.
    if (self[foreground])
    {
        self[depth] = kForegroundDepth;
        if ((self[y] < kShallowLimit || self[y] < self[TRUE_START_Y] + 10) &&
            !collision_point(self[x], self[y], Wall.index(), true, false))
        {
            self[foreground] = false;
            self[depth] = self[old_depth];
        }
    }

    // The sea's sides hold it: a fish in front of the walls passes the unseen side walls too, and one rising from the
    // deep drifts on sideways until it is shallow enough to steer home (a Spallow turned back at the floor near the
    // left side drifted out of the room). Heading out at a side, its drift turns back into the sea.
    const pwl::Value width = pwl::builtin(room_width);
    if ((self[x] < kSeaSide && self[hspeed] < 0) || (self[x] > width - kSeaSide && self[hspeed] > 0))
        self[hspeed] = -self[hspeed];

    self[visible] = true;
    const pwl::Value homeX = self[TRUE_START_X], homeY = self[TRUE_START_Y];
    self[distance_to_start_point] = point_distance(self[x], self[y], homeX, homeY);
    self[dir] = point_direction(self[x], self[y], homeX, homeY);
    self[speed_max] = self[distance_to_start_point] * 0.01 + 1;
    // Out of the pocket under the night chasm the way home leads up through the crevice over it: across under the
    // crevice, then up. Steering off the walls straight for a home above the pocket's roof, a deep fish bounced about
    // under the roof for good (the Stormy called back from its wait in the deep by a storm stayed there all storm).
    if (!self[foreground] && self[y] > kFloorTop)
    {
        const double middle = (kCreviceLeft + kCreviceRight) / 2;
        const bool under = self[x] > kCreviceLeft + kUnderTheCrevice && self[x] < kCreviceRight - kUnderTheCrevice;
        self[dir] = under ? pwl::Value(90) : point_direction(self[x], self[y], middle, self[y] - kUnderTheCrevice);
    }

    if (self[deepfish] && !self[foreground] && (self[y] > kDeepFishWallDepth || self[x] > kDeepFishWallX))
        fish_avoid_wall_stun(100, 60);

    // A fish that has not moved for a second far from home passes through the walls.
    const pwl::Value moved = abs(self[x] - self[xprevious]) + abs(self[y] - self[yprevious]);
    const pwl::Value away = abs(self[x] - homeX) + abs(self[y] - homeY);
    if (moved < 0.1)
    {
        self[stuck_frames] += 1;
        if (self[stuck_frames] > kStuckFrames && away > kStuckAway)
        {
            show_debug_message("Unsticking returning fish: " + ObjectName(self));
            self[foreground] = true;
        }
    }
    else
        self[stuck_frames] = 0;

    // Steering home (a dazed deep fish drifts; a shallow fish that sank too deep rises first). The night chasm's walls
    // are rock to a fish but no walls to its wall avoidance: a shallow fish whose body's way up to where it steers for
    // home meets them swims out from under them sideways, its rise held, and rises once clear. Rising straight up, a
    // fish woken inside a wall (sunk into it while stunned, or at rest against its face) and one out of the pocket
    // under the shaft's right wall went up through the rock for ten seconds and more.
    const bool dazed = self[deepfish] && self[stunned] != 0;
    if (!dazed && !self[deepfish] && self[y] > kShallowLimit)
    {
        if (!RiseBesideRock(self, game::fish::behaviour::ChasmWall, kShallowLimit, kAside)) self[vspeed] -= 0.2;
    }
    else if (!dazed && self[y] >= kSurfaceGuard)
    {
        // The night chasm's walls are rock to a fish but no walls to its wall avoidance: a shallow fish whose way home
        // meets them goes round them over their tops, pulled as hard as straight home. Pulled straight at a home
        // across the chasm, a fish went under the walls' lips through both walls, seconds in each.
        pwl::Value heading = self[dir];
        double round = 0;
        if (!self[deepfish] && !self[foreground] &&
            WayRoundRock(self, game::fish::behaviour::ChasmWall, homeX, homeY, round))
        {
            heading = round;
            if (round == 90) self[hspeed] = 0;
        }
        const pwl::Value keep = self[clumsiness_coefficient];
        self[speed] *= keep;
        const pwl::Value pull = self[speed_max] * (1 - keep);
        self[hspeed] += lengthdir_x(pull, heading);
        self[vspeed] += lengthdir_y(pull, heading);
    }

    // Home: the path restarts from here, in the pose of a new fish.
    if (self[distance_to_start_point] < self[speed] + self[start_point_distance_deadzone]) BackOnThePath(self);

    self[hspeed] *= 0.99;
    self[vspeed] *= 0.99;

    if (self[y] < kSurfaceGuard)
    {
        show_debug_message(ObjectName(self) + " is experiencing gravity in fish_standard_step2()!");
        self[vspeed] += 1;
    }
    else if (self[speed] > kMaxReturnSpeed)
        self[speed] = kMaxReturnSpeed;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_standard_step2)
{
    return {};
}

// An empty script asset: it defines no function.
PWL_GLOBAL_SCRIPT(fish_standard_step12)
{
    return {};
}
