// Swordfish: a huge fish of the deep that never goes for the bait. When a small fish hangs on the lure deep in the
// water it charges it (a flay), strikes it off the hook with its sword (an 80 px strike line) and carries it on the
// sword for at most 91 frames before it dies; between charges it swims off from the lure and turns back. A wall ahead
// stuns it and ends its charges until the lure is back at the rod. A struck Puff sticks on the sword and hooks it:
// hooked, it drags away from the boat high in the water and heads for the tether point low down.
#include "species/Huge.h"
#include "species/SeaTables.h"

namespace game::species::huge
{
namespace
{
using game::fish::behaviour::Wall;

pwl::Var flay{"flay"}, flay_attempts{"flay_attempts"}, flay_timer{"flay_timer"}, carried{"fish"},
    kill_timer{"kill_timer"}, lock_direction{"lock_direction"}, locked_direction{"locked_direction"},
    dist_to_lure{"dist_to_lure"}, endx{"endx"}, endy{"endy"}, hit{"hit"}, off_ang{"off_ang"}, off_mag{"off_mag"},
    off_rot{"off_rot"}, isVisible{"isVisible"};

constexpr double kDeepLure = 1594, kSight = 3000, kNear = 500, kLock = 350, kChargeFrames = 60, kRetreat = 800,
                 kSlowest = 15, kSword = 80, kCarryFar = 2000, kCarryFrames = 90, kWallAhead = 120, kShallow = 1294;
constexpr int32_t kFullAttempts = 12, kStunFrames = 30;

bool InPlay(const pwl::Value& v)
{
    return v > 0 && instance_exists(v);
}

// The strike: a hooked small fish on the sword line comes off the hook onto the sword; a Puff hooks the Swordfish.
void Strike(pwl::Instance& self)
{
    self[endx] = self[x] + lengthdir_x(-kSword, self[image_angle]);
    self[endy] = self[y] + lengthdir_y(-kSword, self[image_angle]);
    self[hit] = collision_line(self[x], self[y], self[endx], self[endy], Lure[fish_on_hook], true, true);
    const pwl::Value struck = self[hit];
    if (!InPlay(struck)) return;
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        lure[fish_on_hook] = -1;
        lure[hookedFishSize] = 0;
        lure[game::fish::size] = 1;
    }
    const Place at = ReadPlace(struck);
    self[carried] = struck;
    self[off_ang] = point_direction(self[x], self[y], at.x, at.y) - self[image_angle];
    self[off_mag] = point_distance(self[x], self[y], at.x, at.y);
    self[off_rot] = Read(struck, image_angle) - self[image_angle];
    Write(struck, state, fs_nullstate);
    if (Read(struck, object_index) == Puff.index())
    {
        // The hook's size is the Swordfish's, read before the visit makes the lure the current instance.
        const pwl::Value hookSize = self[game::fish::size];
        for (pwl::Instance& lure : pwl::with(Lure))
        {
            lure[fish_on_hook] = struck;
            lure[hookedFishSize] = hookSize;
        }
        self[off_mag] = 0;
        self[state] = fs_hooked;
    }
}
} // namespace
} // namespace game::species::huge

PWL_EVENT(Swordfish, Create, 0)
{
    using namespace game::species::huge;
    const game::species::sea::SpeciesRow& row = game::species::sea::Row("Swordfish");
    game::species::sea::Assign(self, row.before);
    // The Fish Create works out the drawing depth and the catalogue size from the hook size: a huge fish's.
    rows::Assign(self, {rows::Copy(tx, x), rows::Copy(ty, y), {game::fish::size, 3}});
    pwl::inherited();
    self[flay_attempts] = 4;
    game::species::sea::Assign(self, row.after);
    rows::Assign(self, {{image_speed, 0},
                        {image_index, 0},
                        rows::Copy(stamina, MAX_STAMINA),
                        {target, -1},
                        {carried, -1},
                        rows::Copy(tx, x),
                        rows::Copy(ty, y),
                        {flay, true},
                        {flay_timer, 0},
                        {kill_timer, 0},
                        {lock_direction, false},
                        {locked_direction, 0}});
}

PWL_EVENT(Swordfish, User, 0)
{
    using namespace game::species::huge;
    self[depth] = -17;
    if (Lure[state] == kLureOnRod) self[flay_attempts] = kFullAttempts;
    const LurePlace lure = ReadLure();
    if (!lure.exists) return;
    self[dist_to_lure] = point_distance(self[x], self[y], lure.x, lure.y);
    if (Lure[hookedFishSize] == 1 && lure.y > kDeepLure && self[dist_to_lure] < kSight && self[flay_attempts] > 0)
        self[target] = Lure[fish_on_hook];
    else
    {
        self[target] = -1;
        self[flay] = false;
        self[flay_timer] = 0;
    }
    // A target that is gone counts as none.
    if (!InPlay(self[target])) self[target] = -1;
    if (!(self[target] > 0))
    {
        self[image_index] = 1;
        self[lock_direction] = false;
    }
    else
    {
        const pwl::Value aim = self[target];
        const pwl::Value angle = Read(aim, image_angle);
        const Place p = ReadPlace(aim);
        self[tx] = p.x + lengthdir_x(20, angle);
        self[ty] = p.y + lengthdir_y(20, angle);
        if (Flag(self[flay]))
        {
            self[image_index] = 0;
            const pwl::Value d = point_distance(self[x], self[y], self[tx], self[ty]);
            if (d < kNear || self[flay_timer] > 0) self[flay_timer] += 1;
            if (d < kLock)
            {
                self[lock_direction] = true;
                self[direction] = self[locked_direction];
            }
            else
            {
                self[lock_direction] = false;
                self[locked_direction] = self[direction];
            }
            if (self[flay_timer] > kChargeFrames) self[flay] = false;
        }
        if (!Flag(self[flay]))
        {
            self[image_index] = 1;
            self[lock_direction] = false;
            self[tx] = self[x];
            self[ty] = self[y];
            const pwl::Value away = point_direction(lure.x, lure.y, self[x], self[y]);
            self[hspeed] += lengthdir_x(2, away);
            self[vspeed] += lengthdir_y(2, away);
            if (point_distance(self[x], self[y], lure.x, lure.y) > kRetreat)
            {
                self[flay_attempts] -= 1;
                self[flay] = true;
                self[flay_timer] = 0;
            }
        }
    }
    // A carried fish that is gone is dropped.
    if (self[carried] > 0 && !InPlay(self[carried])) self[carried] = -1;
    if (self[carried] > 0)
    {
        self[tx] = self[x];
        self[ty] = self[y];
    }
    if (Flag(self[lock_direction]))
        self[speed] += 1;
    else
    {
        self[hspeed] += (self[tx] - self[x]) * 0.02;
        self[vspeed] += (self[ty] - self[y]) * 0.02;
        self[speed] *= 0.978;
    }
    if (self[speed] < kSlowest) self[speed] = kSlowest;
    if (!Flag(self[lock_direction])) self[hspeed] = sign(self[hspeed]) * max(abs(self[hspeed]), 2 * abs(self[vspeed]));
    if (self[carried] < 0 && Lure[hookedFishSize] == 1 && Lure[fish_on_hook] > 0 && Lure[state] == kLureInWater)
        Strike(self);
    else if (!(self[carried] < 0))
    {
        self[flay] = false;
        self[kill_timer] += 1;
        if (point_distance(lure.x, lure.y, self[x], self[y]) > kCarryFar || self[kill_timer] > kCarryFrames)
        {
            self[kill_timer] = 0;
            pwl::with(self[carried], [&] { fish_die(); });
            self[carried] = -1;
        }
    }
    if (collision_line(self[x], self[y], self[x] + lengthdir_x(kWallAhead, self[direction]),
                       self[y] + lengthdir_y(kWallAhead, self[direction]), Wall.index(), true, true) >= 0)
    {
        self[tx] = self[TRUE_START_X];
        self[ty] = self[TRUE_START_Y];
        self[flay_attempts] = 0;
        self[flay] = false;
        self[target] = -1;
        self[speed] = 0;
        self[state] = fs_nullstate;
        self[image_index] = 1;
        self[alarm][3] = kStunFrames;
    }
    fish_avoid_wall_stun(40, 10);
    if (self[y] < kShallow) self[vspeed] += 1;
}

// The carried fish sits on the sword.
PWL_EVENT(Swordfish, Draw, 0)
{
    using namespace game::species::huge;
    pwl::inherited();
    const pwl::Value f = self[carried];
    if (!InPlay(f)) return;
    const pwl::Value a = self[image_angle];
    Write(f, image_angle, a + self[off_rot]);
    Write(f, x, self[x] + lengthdir_x(self[off_mag], a + self[off_ang]));
    Write(f, y, self[y] + lengthdir_y(self[off_mag], a + self[off_ang]));
    Write(f, depth, self[depth] - 0.001);
}

// The end of the wall stun.
PWL_EVENT(Swordfish, Alarm, 3)
{
    using namespace game::species::huge;
    self[state] = fs_returning;
    self[full_reset] = true;
    self[depth] = 2;
}

PWL_EVENT(Swordfish, User, 12)
{
    using namespace game::species::huge;
    self[isVisible] = true;
}

// Hooked: away from the boat high in the water, toward the tether point low down, a hysteresis between.
PWL_EVENT(Swordfish, User, 3)
{
    using namespace game::species::huge;
    if (self[y] < 1614)
    {
        self[isDragging] = true;
        self[target_angle] = point_direction(Read(Keeper.index(), x), Read(Keeper.index(), y), self[x], self[y]);
    }
    if (self[y] > 1714)
    {
        self[isDragging] = false;
        self[target_angle] = point_direction(self[x], self[y], Lure[tether_x], Lure[tether_y]);
    }
    if (abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 90)
        self[thrall_force] = 0;
    else
    {
        const pwl::Value f = clamp(1 - (self[y] - 1294) / 200, 0, 1);
        const pwl::Value g = clamp(self[stamina] / self[MAX_STAMINA], 0, 1);
        self[thrall_force] = 16 * g + 4 * f;
    }
    if (Lure[game::rod::tether_length] < 600 || Flag(self[isDragging]))
    {
        const pwl::Value me = self[id]; // read before the visit makes the lure the current instance
        for (pwl::Instance& lure : pwl::with(Lure))
            lure[fish_on_hook] = me;
    }
    if (Lure[game::fish::size] <= -2)
    {
        for (pwl::Instance& lure : pwl::with(Lure))
        {
            lure[fish_on_hook] = -1;
            lure[hookedFishSize] = 0;
        }
        self[state] = fs_returning;
    }
    self[image_index] = Flag(self[isDragging]) ? 0 : 1;
    pwl::inherited();
}

PWL_EVENT(Swordfish, User, 7)
{
    using namespace game::species::huge;
    pwl::inherited();
    self[depth] = -17;
}
