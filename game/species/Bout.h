// The bout fight of the huge fish without a trail (Tiger_Shark, Hamahed, Abyssal, Dragon, Dunkan, Maskfish): a drag
// away from the line's tether point on a short line and across it on a long one, pulling 20 when lined up; a rest
// with no stamina regained; after a rest longer than the last by a fixed step, full stamina and a new drag, a fixed
// number of times. One routine, a row of constants each.
#pragma once

#include "species/Huge.h"
#include "species/Rows.h"

namespace game::species::huge
{

inline pwl::Var recharge_length{"recharge_length"};

struct BoutRow
{
    double recharges, firstRest, restGrowth;
    // Whether the lunge arms every counter of the fight (else only the rest count and the drag).
    bool lungeArmsAll;
    // Whether a line of 800 to 1000 keeps the pull direction (else every line up to 1000 pulls straight away).
    bool holdBand;
};
// The Tiger_Shark's row is also the Dunkan's and the Maskfish's; the Abyssal's also the Dragon's.
inline constexpr BoutRow kTigerShark{10, 60, 60, false, false}, kHamahed{20, 50, 20, true, false},
    kAbyssal{20, 50, 20, true, true};

inline pwl::Var move_target_timer{"move_target_timer"};

// The guarded fight after the parent's Create: never limping nor tiring of a drag, a pull of 2.5, back after a day,
// 300 stamina.
constexpr rows::Steps BoutFight()
{
    return {{limp_frames, -1}, {thrall_frames, -1}, {thrall_force, 2.5}, {RESPAWN_DELAY, 86400000}, {MAX_STAMINA, 300}};
}
// The wanderers' home: the target moves in 100 steps, from the start point; out at night.
constexpr rows::Steps AtHome()
{
    return {
        {move_target_timer, 100}, rows::Copy(target_x, start_x), rows::Copy(target_y, start_y), {stayOutAtNight, true}};
}
// The row's rests.
constexpr rows::Steps Rests(const BoutRow& row)
{
    return {{stamina_recharge_uses, row.recharges}, {recharge_length, row.firstRest}};
}

// What a lunge does to the fight's counters.
inline void ArmFight(pwl::Instance& self, const BoutRow& row)
{
    self[stamina_recharge] = 0;
    if (row.lungeArmsAll)
    {
        self[stamina_recharge_uses] = row.recharges;
        self[recharge_length] = row.firstRest;
    }
    self[isDragging] = true;
}

// One hooked step, ending with the parent's fight.
inline void Bout(pwl::Instance& self, const BoutRow& row)
{
    // A fish put on the line by a load had no bite to arm its counters: it starts them as a first bout.
    if (pwl::Value(self[fatigue]).undefined()) self[fatigue] = 0;
    if (pwl::Value(self[stamina_recharge]).undefined()) self[stamina_recharge] = 0;
    if (pwl::Value(self[stamina_recharge_uses]).undefined()) self[stamina_recharge_uses] = row.recharges;
    if (pwl::Value(self[recharge_length]).undefined()) self[recharge_length] = row.firstRest;
    self[fatigue] = pwl::Library::max(self[fatigue], self[MAX_STAMINA] - self[stamina]);
    if (!Flag(self[isDragging]))
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
        self[stamina_recharge] += 1;
        if (self[stamina_recharge] > self[recharge_length] && self[stamina_recharge_uses] > 0)
        {
            self[recharge_length] += row.restGrowth;
            self[stamina_recharge] = 0;
            self[stamina_recharge_uses] -= 1;
            self[fatigue] = 0;
            self[stamina] = self[MAX_STAMINA];
            self[isDragging] = true;
        }
    }
    const pwl::Value ax = Lure[tether_x], ay = Lure[tether_y];
    // A lure whose line was never cast out (a catch put back on it by a load) has no tether point: no new pull.
    if (Flag(self[isDragging]) && !ax.undefined() && !ay.undefined())
    {
        if (Lure[game::rod::tether_length] > 1000)
        {
            self[target_angle] = point_direction(self[x], self[y], ax, ay) - 90 * self[image_yscale];
            if (((self[x] < ax && self[image_yscale] < 0) || (self[y] < 1494 && self[image_yscale] > 0)) &&
                Flag(Keeper[RealismMode]))
            {
                self[image_yscale] *= -1;
                self[image_angle] += 180;
            }
        }
        else if (!row.holdBand || Lure[game::rod::tether_length] < 800)
            self[target_angle] = point_direction(self[x], self[y], ax, ay) + 180;
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
        const pwl::Value a = 1 - pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) / 180;
        self[thrall_force] = 20 * a;
    }
    if (Lure[state] == kLureOnRod) self[isDragging] = false;
    pwl::inherited();
}

namespace weave
{
inline pwl::Var sin_coef{"sin_coef"}, clock{"current_time"};
} // namespace weave
// The wanderers' swim towards their target: pulled by a hundredth of the distance, the climb damped hard and the
// run lightly, turned on a slow sine of the clock, and never slower than ten times one less that sine.
inline void Weave(pwl::Instance& self)
{
    using weave::sin_coef;
    self[hspeed] += (self[target_x] - self[x]) * 0.01;
    self[vspeed] += (self[target_y] - self[y]) * 0.01;
    self[vspeed] *= 0.7;
    self[hspeed] *= 0.99;
    self[sin_coef] = pwl::Library::sin(pwl::builtin(weave::clock) * 0.001);
    self[direction] += self[sin_coef] * 10;
    const pwl::Value floor = (1 - self[sin_coef]) * 10;
    if (self[speed] < floor) self[speed] = floor;
}

} // namespace game::species::huge
