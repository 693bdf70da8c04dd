// The trail of the two giants of the eighth run (the Magnalav and the Shaku): each bite lays a fresh Pather on path
// 60 for the fight to drag the line towards, and the fight paces it by how close the fish has come, recharges a
// rested fish four times and stops the trail while the player reels, the line is fouled or the fish rests.
#pragma once

#include "environment/Environment.h"
#include "species/RunOne.h"

namespace game::species::giants
{

using namespace game::species::runone;

inline pwl::Object Pather{"Pather", 645}, Boat{"Boat", 303}, Bomb{"Bomb", 307}, MissileSilo{"MissileSilo", 469};
inline pwl::Path pth_trail{"pth_trail", 60};

inline pwl::Var trail{"trail"}, stamina_recharge{"stamina_recharge"}, stamina_recharge_uses{"stamina_recharge_uses"},
    recharge_length{"recharge_length"}, tether_tension{"tether_tension"}, modified_reel_speed{"modified_reel_speed"},
    wasJustMoving{"wasJustMoving"}, requireMega{"requireMega"}, collider{"collider"},
    direction_pointing{"direction_pointing"}, isVisible{"isVisible"};

inline pwl::Function path_start{"path_start"}, date_set_timezone{"date_set_timezone"},
    date_create_datetime{"date_create_datetime"}, date_compare_datetime{"date_compare_datetime"},
    date_date_string{"date_date_string"}, date_time_string{"date_time_string"}, text_of{"string"};

inline constexpr int32_t kUtc = 1, kReverse = 3, kLureOnRod = 0, kLureInWater = 2;
// Every bite grants four recharges, each after more than 120 resting steps; the fish drags above 50 stamina.
inline constexpr double kRecharges = 4, kRechargeLength = 120, kDragAbove = 50;
// The stamina of a fish whose recharges are spent: so deep below the drag line that no recovery of the fight brings
// it back within the hook-up (the next bite gives the full stamina again).
inline constexpr double kSpentStaminaPerMax = -1e6;

// Whether the trail names a Pather in play.
inline bool HasTrail(const pwl::Instance& self)
{
    const pwl::Value t = self[trail];
    return t > 0 && instance_exists(t);
}

// The giants' Create: before their parent's, a long, slow lunge with no path (and then what is their own); after it,
// never limp, one step of pulling at 2.5, back after `respawnDelay`, drawn at 0.4, 600 stamina, out at night, deep,
// hooked only with the mega rod, no trail yet.
constexpr rows::Steps GiantLunge()
{
    return rows::PathlessLunge(800, 1500, 8);
}
constexpr rows::Steps MegaFight(double respawnDelay)
{
    return {{limp_frames, -1},   {thrall_frames, 1}, {thrall_force, 2.5},    {RESPAWN_DELAY, respawnDelay},
            {image_xscale, 0.4}, {MAX_STAMINA, 600}, {stayOutAtNight, true}, {deepfish, true},
            {requireMega, true}, {trail, -1}};
}

// The bite's trail: the old one goes, a new Pather stands at the start of path 60 with speed 0, and the fight's
// recharges and stamina are full.
inline void LayTrail(pwl::Instance& self)
{
    const pwl::Value old = self[trail];
    if (old >= 0 && instance_exists(old)) instance_destroy(old);
    self[trail] = instance_create(self[x], self[y], Pather.index());
    pwl::with(self[trail], [&] { path_start(pth_trail.index(), 0, kReverse, true); });
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = kRecharges;
    self[recharge_length] = kRechargeLength;
    self[stamina] = self[MAX_STAMINA];
}

// Drag or rest; a rested fish takes a recharge on its step past the recharge length while it has some left. The
// recharge leaves MAX - MAX x 5 / uses (-400, -900, -2400 with 600); the last, whose count is 0, leaves the fish
// spent for the rest of the hook-up.
inline void DragOrRest(pwl::Instance& self)
{
    DragOrRestWith(self, kDragAbove,
                   [](const pwl::Value& most, const pwl::Value& uses)
                   { return uses > 0 ? pwl::Value(most - most * 5 / uses) : pwl::Value(most * kSpentStaminaPerMax); });
}

// The pull: towards 10 while the heading is more than 45 degrees off the trail, growing by 1 to 30 while on it, none
// at rest.
inline void TunePull(pwl::Instance& self)
{
    if (!Flag(self[isDragging]))
    {
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
        self[thrall_force] = 0;
        return;
    }
    if (pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 45)
    {
        self[thrall_force] += (10 - self[thrall_force]) * 0.68;
        self[thrall_ang_force] = 0.03;
        self[thrall_friction] = 0.8;
        return;
    }
    if (self[thrall_force] > 30)
        self[thrall_force] = 30;
    else
        self[thrall_force] += 1;
    self[thrall_ang_force] = 0.004;
    self[thrall_friction] = 0.2;
}

// The trail's pace by the fish's distance to it: it flees faster as the fish closes in, faster still in the cat's
// grip.
inline double TrailPace(double gap, bool held)
{
    if (gap > 200) return 5;
    if (gap > 50) return 10;
    if (gap > 10) return held ? 25 : 15;
    return held ? 45 : 15;
}

// The end of the fight step: the trail paced, reeling stops it and draws the fish 5 towards the rod tip (x first),
// a fouled line or a resting fish stops it.
inline void PaceTrail(pwl::Instance& self, bool held)
{
    const bool hasTrail = HasTrail(self);
    pwl::Value pace = 0;
    if (hasTrail)
    {
        const Place t = ReadPlace(self[trail]);
        pace = TrailPace(point_distance(self[x], self[y], t.x, t.y).real(), held);
    }
    if (Flag(Lure[wasJustReeling]))
    {
        pace = 0;
        self[thrall_force] = 5;
        Lure[tether_tension] = Lure[tether_tension] * 0.98;
        const pwl::Value tx = Lure[tether_x], ty = Lure[tether_y];
        self[x] += lengthdir_x(5, point_direction(self[x], self[y], tx, ty));
        self[y] += lengthdir_y(5, point_direction(self[x], self[y], tx, ty));
    }
    if (Flag(Lure[fowled])) pace = 0;
    if (!Flag(self[isDragging])) pace = 0;
    if (hasTrail)
        for (pwl::Instance& t : pwl::with(self[trail]))
            t[path_speed] = pace;
    self[full_reset] = false;
}

} // namespace game::species::giants
