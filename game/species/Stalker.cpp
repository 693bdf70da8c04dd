// Stalker: a medium fish that shadows one huge fish of the host class (object 44), chosen by the weekday of the
// Keeper's clock and its own depth. It flees large fish while following and never lunges then; when its host is
// caught (or hooked with the lure back at the rod) it waits under the surface below the flying lure or beside the
// player and lunges at the lure when it can. A dead host is forgotten and another picked.
#include "species/Huge.h"
#include "species/Rows.h"

PWL_DECLARE_SCRIPT(fish_init_target_time)
PWL_DECLARE_SCRIPT(stalker_pick_target)

namespace game::species::huge
{
namespace
{
pwl::Var target_range{"target_range"}, thin_protected_timer{"thin_protected_timer"};
constexpr double kShallow = 1294, kFollowReach = 400, kJumpFrom = 1000, kJumpSteps = 5, kFollowTop = 15, kWaitTop = 30;
} // namespace
} // namespace game::species::huge

PWL_EVENT(Stalker, Create, 0)
{
    using namespace game::species::huge;
    rows::Assign(self, rows::PathlessLunge(70, 80, 9) + rows::Worth(26000, 2000));
    fish_init_target_time(300);
    pwl::inherited();
    rows::Assign(self, {{RESPAWN_DELAY, 259200000},
                        {limp_frames, 45},
                        {thrall_frames, 20},
                        {MAX_STAMINA, 100},
                        rows::Copy(stamina, MAX_STAMINA),
                        rows::Copy(target_x, x),
                        rows::Copy(target_y, y),
                        {target_range, 100},
                        {thin_protected_timer, 300},
                        {sleepUnderChasm, false}});
}

// Following the host.
PWL_EVENT(Stalker, User, 0)
{
    using namespace game::species::huge;
    const pwl::Value host = self[target];
    if (host > 0 && instance_exists(host))
    {
        fish_fleelarge();
        const pwl::Value hostState = Read(host, state);
        if (hostState == fs_caught || (hostState == fs_hooked && Lure[state] == kLureOnRod))
            self[state] = fs_special;
        else if (hostState == fs_dead)
            self[target] = -1;
        // A host forgotten in this step leaves the fish measured against itself: no jump and no pull.
        const Place p = self[target] < 0 ? Place{self[x], self[y]} : ReadPlace(host);
        const pwl::Value d = point_distance(self[x], self[y], p.x, p.y);
        if (Keeper[frame_counter] < kJumpSteps && d > kJumpFrom)
        {
            const pwl::Value dir = point_direction(self[x], self[y], p.x, p.y);
            self[x] += lengthdir_x(d * 0.9, dir);
            self[y] += lengthdir_y(d * 0.9, dir);
        }
        else if (d > kFollowReach)
        {
            self[hspeed] += (p.x - self[x]) * 0.5;
            self[vspeed] += (p.y - self[y]) * 0.5;
        }
        if (self[speed] < 1) self[speed] = 1;
        if (self[speed] > kFollowTop) self[speed] = kFollowTop;
    }
    else
        stalker_pick_target();
    self[speed] *= 0.95;
    if (self[y] < kShallow) self[vspeed] += 1;
}

PWL_EVENT(Stalker, User, 2)
{
    game::species::OneTestReturn(self);
}

PWL_EVENT(Stalker, User, 3)
{
    using namespace game::species::huge;
    if (Flag(self[isDragging]))
        self[thrall_force] = AlignHeading(self) ? 5 : 12;
    else
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
    }
    pwl::inherited();
}

// Waiting for the lure: under the surface below it in flight, beside the player while it is at the rod.
PWL_EVENT(Stalker, User, 8)
{
    using namespace game::species::huge;
    const pwl::Value lureState = Lure[state];
    if (lureState == 1)
    {
        self[target_x] = Read(Lure.index(), x);
        self[target_y] = kShallow;
        self[target_range] = 100;
    }
    else if (lureState == kLureOnRod)
    {
        self[target_x] = Read(Keeper.index(), x) - 300;
        self[target_y] = kShallow;
        self[target_range] = 200;
    }
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) > self[target_range])
    {
        self[hspeed] += (self[target_x] - self[x]) * 0.5;
        self[vspeed] += (self[target_y] - self[y]) * 0.25;
    }
    self[speed] *= 0.95;
    if (self[speed] < 1) self[speed] = 1;
    if (self[speed] > kWaitTop) self[speed] = kWaitTop;
    if (self[y] < kShallow) self[vspeed] += 1;
    fish_lunge(0, 0, 0, 0, 0);
}

PWL_EVENT(Stalker, User, 13)
{
    using namespace game::species::huge;
    self[state] = fs_onpath;
}
