// FishLargeLate: the class of the late large fish, which steer instead of swimming a path. A fish picks another as
// its target every 150 steps and glides after it on an elastic pull, keeps off other large fish, flees huge ones,
// keeps a short- and a long-term safe place against the walls, and without a target is held in a home box about where
// it was made.
#include "species/Rows.h"
#include "species/Late.h"

namespace game::species::late
{
namespace
{
constexpr double kSurface = 1204, kSearchLine = 1294, kDeepRegion = 4000, kTrenchLeft = 16000, kTrenchRight = 18800,
                 kTrenchTop = 2900, kSafeEvery = 60, kSafeCreep = 0.1, kRelaxAbove = 5, kRelaxRate = 0.02,
                 kRightLimit = 23000, kRightPush = 5, kShallowLine = 3500, kShallowPush = 5;
} // namespace
} // namespace game::species::late

PWL_EVENT(FishLargeLate, Create, 0)
{
    using namespace game::species::late;
    static const rows::Steps chase{{avoid_large_range, 500},
                                   {avoid_large_force, 0.2},
                                   {relax_speed, 5},
                                   {max_speed, 10},
                                   {min_speed, 3},
                                   {drag_coefficient, 0.98},
                                   rows::Copy(target_index, object_index)};
    // The home box about where the fish is made (never above y 1394), the wall corrections, the target timer, the
    // safe point, and the chase's stiffness and damping: the class's, or a species' own.
    static const rows::Steps home{rows::Offset(max_y, y, 2000),
                                  rows::Offset(min_x, x, -2000),
                                  rows::Offset(max_x, x, 2000),
                                  {v_correct, 1},
                                  {h_correct, 1},
                                  {allowCircling, false},
                                  {TARGET_TIMER, 150},
                                  rows::Draw(target_timer, 150),
                                  rows::Copy(long_safe_x, x),
                                  rows::Copy(long_safe_y, y),
                                  {chase_rate, 0.025},
                                  {chase_drag, 0.75}};
    pwl::inherited();
    rows::Assign(self, chase);
    self[min_y] = max(1394, self[y] - 2000);
    rows::Assign(self, home);
}

// The steering step.
PWL_EVENT(FishLargeLate, User, 0)
{
    using namespace game::species::late;
    if (self[y] < kSurface)
    {
        self[vspeed] += 1;
        return;
    }
    fish_lunge(0, 0, 0, 0, 0);
    const pwl::Value fx = self[x], fy = self[y];
    if (fy > kDeepRegion || (fx > kTrenchLeft && fx < kTrenchRight && fy > kTrenchTop)) fish_avoid_wall_stun(200, 60);
    self[record_safe] = (Keeper[clock_] - self[id]) % kSafeEvery == 0;
    if (Flag(self[record_safe]) && !game::fish::behaviour::InWall(self[safe_x], self[safe_y]))
    {
        self[long_safe_x] = self[safe_x];
        self[long_safe_y] = self[safe_y];
    }
    if (Flag(self[stunned]))
    {
        self[safe_direction] = point_direction(self[safe_x], self[safe_y], self[long_safe_x], self[long_safe_y]);
        self[safe_x] += lengthdir_x(kSafeCreep, self[safe_direction]);
        self[safe_y] += lengthdir_y(kSafeCreep, self[safe_direction]);
    }
    else
    {
        fish_update_target_coords();
        self[target_timer] -= 1;
        if (self[target_timer] < 0 && self[y] > kSearchLine)
        {
            self[target_timer] = self[TARGET_TIMER];
            self[target] = fish_target_nearest_fish_late_optimized(self[target_index]);
            if (self[target] < 0) self[target] = fish_target_nearest_fish_optimized(FishLarge.index());
            if (!Flag(self[allowCircling])) fish_deloop();
        }
        fish_avoid_fish(FishLarge.index(), self[avoid_large_range], self[avoid_large_force]);
        if (self[target] > 0) fish_elast_towards_target(self[chase_rate], self[chase_drag]);
        fish_fleehuge();
    }
    self[speed] *= self[drag_coefficient];
    const pwl::Value dt = FrameFactor();
    self[speed] = clamp(self[speed], self[min_speed] * dt, self[max_speed] * dt);
    if (self[target] < 0)
    {
        if (self[speed] > kRelaxAbove) self[speed] += (self[relax_speed] - self[speed]) * kRelaxRate * dt;
        if (self[y] < self[min_y]) self[vspeed] += self[v_correct] * dt;
        if (self[y] > self[max_y]) self[vspeed] -= self[v_correct] * dt;
        if (self[x] < self[min_x]) self[hspeed] += self[h_correct] * dt;
        if (self[x] > kRightLimit) self[hspeed] -= kRightPush * dt;
        if (!Flag(self[deepfish]) && self[y] > kShallowLine) self[vspeed] -= kShallowPush * dt;
    }
}
