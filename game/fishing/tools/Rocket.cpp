// The rocket: full while the lure hangs at the rod, it holds a cast up during the flight whenever the lure drops
// faster than the path that would meet the water line at the equipped rod's target distance beyond the player, and
// is spent when the lure lands in the water. The Lure applies the thrust; the rocket decides when it burns.
#include "fishing/tools/Tools.h"

namespace game::tools
{
namespace
{
// The horizontal distance each rod aims for, by rod id.
constexpr double kTargetDistance[] = {1180, 1680, 2180, 2580, 3080, 3680};
// The flight time assumed when the lure is not moving away from the player.
constexpr double kFallbackTime = 1800;

void StopBurnSound()
{
    audio_stop_sound(kBurnSound);
}

void Fly(pwl::Instance& self)
{
    const pwl::Value rod = Rod[rod_id];
    if (!self[target_distance_is_set])
    {
        self[target_distance_is_set] = true;
        self[target_distance][rod] += Read(Keeper.index(), x);
    }
    const pwl::Value targetX = self[target_distance][rod];
    const Place lure = ReadPlace(Lure.index());
    const pwl::Value hs = Read(Lure.index(), hspeed), vs = Read(Lure.index(), vspeed);
    self[time] = hs > 0 ? pwl::Value((targetX - lure.x) / hs) : pwl::Value(kFallbackTime);
    self[delta_y] = kLureWaterLine - lure.y;
    self[target_y_velocity] = self[delta_y] / self[time] - 0.5 * Lure[LURE_GRAVITY] * self[time];
    self[image_angle] = 0;
    const bool burn = self[fuel] > 0 && lure.x < targetX && vs > self[target_y_velocity] && self[delta_y] > 0 && hs > 0;
    if (!burn)
    {
        StopBurnSound();
        self[burning] = false;
        return;
    }
    if (!audio_is_playing(kBurnSound)) audio_play_sound(kBurnSound, 0, true);
    const pwl::Value k = FrameFactor();
    Lure[rocket_thrust] = self[THRUST] * k;
    const pwl::Value ls = Read(Lure.index(), speed), ld = Read(Lure.index(), direction);
    burn_burst_at_xy_with_vel(self[x] - lengthdir_x(ls, ld), self[y] - lengthdir_y(ls, ld) + 30, ld, ls);
    self[fuel] -= k;
    self[burning] = true;
}
} // namespace
} // namespace game::tools

PWL_EVENT(Rocket, Create, 0)
{
    using namespace game::tools;
    action_inherited();
    self[ATTACH_DISTANCE] = 23;
    self[ATTACH_DISTANCE_VERT] = 2;
    self[MAX_FUEL] = 30;
    self[fuel] = self[MAX_FUEL];
    self[THRUST] = 1.1;
    self[angle] = -90;
    for (int32_t r = 0; r < 6; ++r)
        self[target_distance][r] = kTargetDistance[r];
    self[target_distance_is_set] = false;
    self[burning] = false;
}

PWL_EVENT(Rocket, Step, 2)
{
    using namespace game::tools;
    action_inherited();
    const pwl::Value s = Lure[state];
    if (s == lure_on_rod)
    {
        self[fuel] = self[MAX_FUEL];
        StopBurnSound();
    }
    if (s == lure_flying)
        Fly(self);
    else if (s == lure_in_water)
    {
        StopBurnSound();
        burn_clear();
        instance_destroy();
    }
}
