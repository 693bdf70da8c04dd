// The escape trail of the trailing large fish: the bite that lays it, the fight that drags the line along it in its
// late and early forms, the returns (one test, or back along the trail), and the deep schooling step of the Carver,
// the Cavefish and the Nightfish Sire.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
// The trails' paths (each member's row names its index).
pwl::Path pth_conga_trail{"pth_conga_trail", 37}, pth_late_trail{"pth_late_trail", 38},
    pth_koin_trail{"pth_koin_trail", 39}, pth_tiktik_trail{"pth_tiktik_trail", 42},
    pth_hooked_large{"pth_hooked_large", 43}, pth_thresher_trail{"pth_thresher_trail", 48};

constexpr double kDragAbove = 100, kOffCourse = 45, kRelax = 0.68, kEarlyRelaxTo = 10, kEarlyReel = 15,
                 kEarlyRange = 200, kEarlyIn = 25, kEarlyOut = 5, kCarverRefillStep = 20, kBackSpeed = -40,
                 kCatchUp = 0.2, kHandOver = 0.05, kSinkAbove = 5000, kSink = 0.1;

struct Gain
{
    double force, friction;
};
constexpr Gain kOff{0.03, 0.8}, kOn{0.004, 0.2}, kRest{0.017, 0.9};

void Gains(pwl::Instance& self, const Gain& g)
{
    self[thrall_ang_force] = g.force;
    self[thrall_friction] = g.friction;
}

// The trail in play, or none.
pwl::Instance Trail(pwl::Instance& self)
{
    const pwl::Value t = self[trail];
    if (t.undefined() || !(t > 0)) return {};
    return game::fish::behaviour::Resolve(t);
}

// Step 2 of both forms: drag above 100, else rest and count towards a refill. Carver's refills grow as its uses run
// out.
void StaminaGate(pwl::Instance& self, bool growingRefills)
{
    DragOrRestWith(self, kDragAbove,
                   [&](const pwl::Value& most, const pwl::Value& uses)
                   { return growingRefills ? most - kCarverRefillStep * uses : most; });
}

// Step 3: the pull while dragging (towards `relaxTo` off course, growing by `accel` up to `cap` on course).
void PullTuning(pwl::Instance& self, const pwl::Value& relaxTo, const pwl::Value& accel, const pwl::Value& cap)
{
    if (!Flag(self[isDragging]))
    {
        Gains(self, kRest);
        return;
    }
    if (pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) > kOffCourse)
    {
        self[thrall_force] += (relaxTo - self[thrall_force]) * kRelax;
        Gains(self, kOff);
    }
    else
    {
        if (self[thrall_force] <= cap)
            self[thrall_force] += accel;
        else
            self[thrall_force] = cap;
        Gains(self, kOn);
    }
}
} // namespace

void TrailBite(pwl::Instance& self, const BiteRow& row)
{
    if (row.inheritedFirst) pwl::inherited();
    const pwl::Value old = self[trail];
    if (!old.undefined() && old >= 0 && instance_exists(old)) pwl::with(old, [] { instance_destroy(); });
    const pwl::Value px = row.atStart ? pwl::Value(self[start_x]) : pwl::Value(self[x]);
    const pwl::Value py = row.atStart ? pwl::Value(self[start_y]) : pwl::Value(self[y]);
    self[trail] = instance_create(px, py, Pather.index());
    pwl::with(self[trail], [&] { path_start(row.path, 0, row.endAction, row.absolute); });
    if (row.pull)
    {
        self[max_thrall_force] = row.pull->maxForce;
        self[thrall_accel] = row.pull->accel;
        self[thrall_force_after_reel] = row.pull->afterReel;
        self[path_range] = row.pull->range;
        self[path_speed_out] = row.pull->speedOut;
        self[path_speed_in] = row.pull->speedIn;
    }
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = row.uses;
    self[recharge_length] = row.length;
    if (row.topUp) self[stamina] = self[MAX_STAMINA];
    if (row.staysOut) self[sleepUnderChasm] = false;
    if (!row.inheritedFirst) pwl::inherited();
}

void LateFight(pwl::Instance& self, bool gupper)
{
    pwl::Instance tr = Trail(self);
    const Place tp = tr ? Place{tr[x], tr[y]} : Place{self[x], self[y]};
    self[target_angle] = point_direction(self[x], self[y], tp.x, tp.y);
    StaminaGate(self, false);
    PullTuning(self, gupper ? pwl::Value(kEarlyRelaxTo) : pwl::Value(self[thrall_force_after_reel]), self[thrall_accel],
               self[max_thrall_force]);
    if (Flag(Lure[wasJustReeling])) self[thrall_force] = self[thrall_force_after_reel];
    if (tr)
    {
        const pwl::Value speed = point_distance(self[x], self[y], tp.x, tp.y) <= self[path_range]
                                     ? pwl::Value(self[path_speed_in])
                                     : pwl::Value(self[path_speed_out]);
        const bool fouled = Flag(Lure[fowled]);
        const bool dragging = Flag(self[isDragging]);
        for (pwl::Instance& trailer : pwl::with(tr[id]))
        {
            trailer[path_speed] = fouled ? pwl::Value(0) : speed;
            // A trail stopped at a rest stays where it stopped: its resume starts the path it no longer has.
            if (dragging)
                event_user(0);
            else if (!Flag(trailer[stopped]))
            {
                trailer[stopped] = true;
                path_end();
            }
        }
    }
    self[full_reset] = false;
    if (!gupper) self[fatigue] = 0;
}

void EarlyFight(pwl::Instance& self, const EarlyRow& row)
{
    pwl::Instance tr = Trail(self);
    const Place tp = tr ? Place{tr[x], tr[y]} : Place{self[x], self[y]};
    self[target_angle] = point_direction(self[x], self[y], tp.x, tp.y);
    if (row.deepRefill > 0 && self[y] > row.deepRefill) self[stamina] = self[MAX_STAMINA];
    StaminaGate(self, row.growingRefills);
    PullTuning(self, kEarlyRelaxTo, row.accel, row.cap);
    if (Flag(Lure[wasJustReeling])) self[thrall_force] = kEarlyReel;
    if (tr)
    {
        // Read before the visit of the trail, which makes it the running instance.
        const pwl::Value fx = self[x], fy = self[y];
        const pwl::Value moveX = fx - self[xprevious], moveY = fy - self[yprevious];
        const bool near = point_distance(fx, fy, tp.x, tp.y) <= kEarlyRange;
        const bool fouled = Flag(Lure[fowled]), dragging = Flag(self[isDragging]);
        for (pwl::Instance& trailer : pwl::with(tr[id]))
        {
            trailer[path_speed] = near ? kEarlyIn : kEarlyOut;
            if (row.holdAtEnd && Flag(trailer[reachedEnd])) trailer[path_speed] = 0;
            if (fouled) trailer[path_speed] = 0;
            if (!dragging)
            {
                if (row.rest == Rest::ShiftPath)
                    path_shift(trailer[path_index], moveX, moveY);
                else if (row.rest == Rest::MoveTrailBy)
                {
                    trailer[x] += moveX;
                    trailer[y] += moveY;
                }
                else if (row.rest == Rest::TrailToFish)
                {
                    trailer[x] = fx;
                    trailer[y] = fy;
                }
                trailer[path_speed] = 0;
            }
        }
    }
    self[full_reset] = false;
    if (row.keepsFatigue)
    {
        self[safe_x] = self[x];
        self[safe_y] = self[y];
    }
    else
        self[fatigue] = 0;
}

void TrailReturn(pwl::Instance& self, bool scaled)
{
    pwl::Instance tr = Trail(self);
    // No trail yet, or one no longer in play: the usual way home.
    if (!tr || Flag(self[full_reset]))
    {
        pwl::inherited();
        return;
    }
    const pwl::Value f = scaled ? FrameFactor() : pwl::Value(1);
    tr[path_speed] = kBackSpeed * f;
    const pwl::Value tx = tr[x], ty = tr[y];
    self[direction] = point_direction(self[x], self[y], tx, ty);
    self[speed] = kCatchUp * point_distance(self[x], self[y], tx, ty) * f;
    if (tr[path_position] < kHandOver) self[full_reset] = true;
}

void DeepSchool(pwl::Instance& self, const SchoolRow& row, void (*hunt)(pwl::Instance&))
{
    if (row.fleeLargeFirst)
    {
        fish_fleelarge();
        fish_lunge(0, 0, 0, 0, 0);
    }
    else
    {
        fish_lunge(0, 0, 0, 0, 0);
        fish_fleehuge();
    }
    if (hunt) hunt(self);
    if (!Flag(self[stunned])) fish_flock(row.flockRange, row.flockStrength);
    if (self[y] < kSinkAbove) self[vspeed] += kSink;
    if (point_distance(self[x], self[y], self[start_x], self[start_y]) > row.pullDistance)
    {
        self[hspeed] += (self[start_x] - self[x]) * row.pullX;
        self[vspeed] += (self[start_y] - self[y]) * row.pullY;
    }
    fish_avoid_wall_stun(row.probe, row.stun);
    // Roaming within its pull distance of its start, a deep school fish by the night chasm (the Carvers' reach and the
    // Cavefish's cross it) meets its walls, which no wall avoidance sees: from them it turns back.
    game::fish::behaviour::BackOutOfRock(self, game::fish::behaviour::ChasmWall);
}

} // namespace game::species::late
