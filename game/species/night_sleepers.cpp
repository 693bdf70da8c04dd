// The night sleepers that stay out in the open: the Felish and the Spotter. At night each claims a Lumina within 500
// pixels (the Lumina's hasFelish keeps a second follower off) and keeps station 85 pixels below it, sweeping to and
// fro; without one the Felish patrols through its start point and the Spotter gathers at its sleeping place. On the
// line both pull away from the tether point high in the water and head back to it in the deep, with a pull that
// weakens with their stamina. The two share the step that gives the claim up by day and the hooked handler.
#include "compat/Compat.h"
#include "species/Rows.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
pwl::Object Lumina{"Lumina", 27};
pwl::Var target{"target"}, potential_target{"potential_target"}, hasFelish{"hasFelish"}, dist{"dist"},
    sleep_jitter{"sleep_jitter"}, target_angle{"target_angle"}, current_time{"current_time"}, room_width{"room_width"},
    room_height{"room_height"};
pwl::Function collision_circle{"collision_circle"};

constexpr double kBelowLight = 85, kSearchRadius = 500, kUpperWater = 3494, kDeepWater = 3794;

bool Exists(const pwl::Value& id)
{
    return !id.undefined() && instance_exists(id);
}

// A Lumina still swimming freely (swimming, lunging, returning or fleeing) may be followed.
bool Free(const pwl::Value& state)
{
    return state == fs_onpath || state == fs_lunging || state == fs_returning || state == fs_fleeing;
}

// Lunge check, claim and release: the part of the night every sleeper shares.
void ClaimALight(pwl::Instance& self)
{
    fish_lunge(0, 0, 0, 0, 0);
    if (self[target] <= 0)
    {
        self[potential_target] = collision_circle(self[x], self[y], kSearchRadius, Lumina.index(), false, false);
        const pwl::Value found = self[potential_target];
        if (found > 0 && !Flag(Read(found, hasFelish)))
        {
            self[target] = found;
            Write(found, hasFelish, true);
        }
    }
    const pwl::Value held = self[target];
    if (held >= 0 && Exists(held) && !Free(Read(held, state)))
    {
        Write(held, hasFelish, false);
        self[target] = -1;
    }
}

// Station below the light: a strong vertical spring, a weak horizontal one that a boost outgrows past speed 5.
void FollowTheLight(pwl::Instance& self)
{
    const game::fish::Place light = game::fish::ReadPlace(self[target]);
    const pwl::Value gx = light.x, gy = light.y + kBelowLight;
    self[dist] = point_distance(self[x], self[y], gx, gy);
    self[dir] = point_direction(self[x], self[y], gx, gy);
    self[hspeed] += lengthdir_x(self[dist], self[dir]) * 0.01;
    self[vspeed] += lengthdir_y(self[dist], self[dir]) * 0.25;
    self[hspeed] *= 0.99;
    self[vspeed] *= 0.7;
    if (pwl::Library::abs(self[hspeed]) > 5) self[hspeed] = self[hspeed] * 1.1 + pwl::Library::sign(self[hspeed]);
}

// Kept inside the sea and between speeds 4 and 40.
void Bounds(pwl::Instance& self)
{
    if (self[y] < 1294) self[vspeed] += 1;
    if (self[y] > pwl::builtin(room_height)) self[vspeed] -= 1;
    if (self[x] < 1000) self[hspeed] += 1;
    if (self[x] > pwl::builtin(room_width)) self[hspeed] -= 1;
    if (self[speed] > 40) self[speed] = 40;
    if (self[speed] < 4) self[speed] = 4;
}

bool HasLight(pwl::Instance& self)
{
    return self[target] >= 0 && Exists(self[target]);
}

// By day (any state but the night hide) the claim is given up.
void SleeperStep(pwl::Instance& self)
{
    pwl::inherited();
    if (self[state] != fs_nighthide && self[target] > 0)
    {
        Write(self[target], hasFelish, false);
        self[target] = -1;
    }
}

// Away from the tether point high in the water, back to it in the deep; between the two the last heading holds.
void SleeperHooked(pwl::Instance& self)
{
    const game::fish::Place tether{Read(Lure.index(), tether_x), Read(Lure.index(), tether_y)};
    if (self[y] < kUpperWater)
    {
        if (self[stamina] > 40) self[isDragging] = true;
        self[target_angle] = point_direction(tether.x, tether.y, self[x], self[y]);
    }
    if (self[y] > kDeepWater)
    {
        self[isDragging] = false;
        self[target_angle] = point_direction(self[x], self[y], tether.x, tether.y);
    }
    self[thrall_force] = self[stamina] / self[MAX_STAMINA] * 15;
    pwl::inherited();
}

// The sleepers' rows: their lunge, path and worth before their parent's Create, their fight after it (the Spotter then
// a deep fish whose sleep starts up to ten minutes late).
constexpr rows::Steps SleeperPath(double path, double value, double xp)
{
    return rows::Lunge(100, 120, 15.2) + rows::Path(5, path, 2, 0, 8) + rows::Worth(value, xp);
}
constexpr rows::Steps SleeperFight()
{
    return {{limp_frames, -1},
            {thrall_frames, -1},
            {thrall_force, 10},
            {thrall_ang_force, 0.017},
            {thrall_friction, 0.9},
            {MAX_STAMINA, 150},
            rows::Copy(stamina, MAX_STAMINA),
            {RESPAWN_DELAY, 3600000},
            {target, -1}};
}
const rows::Row kFelishRow{"Felish", rows::Start::Still, SleeperPath(11, 12500, 1500), SleeperFight()};
const rows::Row kSpotterRow{"Spotter", rows::Start::Still, SleeperPath(45, 18200, 4500),
                            SleeperFight() + rows::Steps{{deepfish, true}, rows::Draw(sleep_jitter, 600000)}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(Felish, game::species::kFelishRow)

PWL_EVENT(Felish, Step, 0)
{
    game::species::SleeperStep(self);
}

PWL_EVENT(Felish, User, 3)
{
    game::species::SleeperHooked(self);
}

// The night out: below a claimed Lumina, or patrolling through the start point, pulled back from beyond 500 pixels.
PWL_EVENT(Felish, User, 15)
{
    using namespace game::species;
    ClaimALight(self);
    if (HasLight(self))
    {
        FollowTheLight(self);
    }
    else
    {
        self[dist] = point_distance(self[x], self[y], self[start_x], self[start_y]);
        self[dir] = point_direction(self[x], self[y], self[start_x], self[start_y]);
        if (self[dist] > kSearchRadius)
        {
            self[hspeed] += lengthdir_x(self[dist], self[dir]) * 0.1;
            self[vspeed] += lengthdir_y(self[dist], self[dir]) * 0.1;
            self[speed] *= 0.98;
        }
        else
        {
            if (self[speed] < 8) self[speed] = 8;
            self[vspeed] *= 0.2;
        }
    }
    Bounds(self);
}

SPECIES_ROW_CREATE(Spotter, game::species::kSpotterRow)

PWL_EVENT(Spotter, Step, 0)
{
    game::species::SleeperStep(self);
}

PWL_EVENT(Spotter, User, 3)
{
    game::species::SleeperHooked(self);
}

// The night out: below a claimed Lumina, or gathered at the sleeping place with the others, except for ten seconds
// in every ten minutes (shifted per fish) spent sweeping along depth 2294.
PWL_EVENT(Spotter, User, 15)
{
    using namespace game::species;
    ClaimALight(self);
    if (HasLight(self))
    {
        FollowTheLight(self);
    }
    else
    {
        fish_shove_schoolmates();
        const pwl::Value now = pwl::builtin(current_time);
        pwl::Value ax = 11100, ay = 6200;
        if ((now + self[sleep_jitter]) % 600000 - 10000 < 0)
        {
            ax = pwl::Library::sin(now / 3747) * 14000 + 2000;
            ay = 2294;
        }
        const pwl::Value d = point_distance(self[x], self[y], ax, ay), a = point_direction(self[x], self[y], ax, ay);
        if (d > kSearchRadius)
        {
            self[hspeed] += lengthdir_x(d, a) * 0.01;
            self[vspeed] += lengthdir_y(d, a) * 0.01;
            self[speed] *= 0.98;
        }
        else
        {
            if (self[speed] < 8) self[speed] += 0.25;
            self[vspeed] *= 0.8;
        }
    }
    Bounds(self);
}
