// The ambiance controller: turns the real clock into the lighting system's daylight and overcast. Both ease down by
// night and up by day; Halloween pulls them toward a dusky middle; storms sink the band that holds the overcast; and
// the first three steps set both to what the easing would have reached since the current dusk or dawn began, so a
// game started in a transition shows the right light at once.
#include "compat/Compat.h"
#include "environment/Environment.h"

namespace game::environment
{
namespace
{
pwl::Var second{"second"}, isStorming{"isStorming"}, minimumOvercast{"minimumOvercast"},
    maximumOvercast{"maximumOvercast"}, loaded{"loaded"}, tick{"tick"}, delta_fixed{"delta_fixed"},
    nightfallUnlocked{"nightfallUnlocked"};
pwl::Function date_get_second{"date_get_second"}, date_current_datetime{"date_current_datetime"};

constexpr double kRate = 0.0002;                     // change of both coefficients per step
constexpr double kCatchUpSeconds = 1 / (kRate * 60); // one end to the other at 60 steps a second
constexpr double kFirstNightMinute = 51;
constexpr double kHalloweenPull = 0.001;
constexpr double kBandEasing = 0.01, kBandRecovery = 0.008, kBandFloor = 0.3;

// The coefficients as the easing would have left them at this point of the dusk (night) or the dawn (day).
void CatchUp(pwl::Instance& self)
{
    pwl::Value d = LightingSystem[day_coefficient], o = LightingSystem[overcast_coefficient];
    if (Flag(is_it_night()))
    {
        const pwl::Value elapsed = (self[minute] - kFirstNightMinute) * 60 + self[second];
        if (elapsed < kCatchUpSeconds) d = o = 1 - elapsed / kCatchUpSeconds;
    }
    else
    {
        d = o = 1;
        if (Flag(game::fish::Keeper[nightfallUnlocked]))
        {
            const pwl::Value elapsed = self[minute] * 60 + self[second];
            if (elapsed < kCatchUpSeconds) d = o = elapsed / kCatchUpSeconds;
        }
        if (Flag(is_it_halloween()))
        {
            d = 0.6;
            o = 0.7;
        }
    }
    LightingSystem[day_coefficient] = d;
    LightingSystem[overcast_coefficient] = o;
}
} // namespace
} // namespace game::environment

PWL_EVENT(AmbianceController, Create, 0)
{
    using namespace game::environment;
    act_like_singleton();
    self[minute] = date_get_minute(date_current_datetime());
    self[lockDay] = false;
    if (Flag(is_it_night()))
    {
        LightingSystem[day_coefficient] = 0;
        LightingSystem[overcast_coefficient] = 0;
    }
    if (Flag(is_it_halloween())) LightingSystem[overcast_coefficient] = 0.3;
    self[minimumOvercast] = kBandFloor;
    self[maximumOvercast] = 1.0;
    self[loaded] = false;
    self[tick] = 0;
}

PWL_EVENT(AmbianceController, Step, 0)
{
    using namespace game::environment;
    self[second] = date_get_second(date_current_datetime());
    self[minute] = date_get_minute(date_current_datetime());
    self[hour] = date_get_hour(date_current_datetime());
    self[isStorming] = is_it_storming();

    pwl::Value d = LightingSystem[day_coefficient], o = LightingSystem[overcast_coefficient];
    if (Flag(is_it_night()))
    {
        const pwl::Value fall = kRate * game::fish::Keeper[delta_fixed];
        d -= fall;
        o -= fall;
    }
    else
    {
        d += kRate;
        o += kRate;
    }
    d = clamp(d, 0, 1);
    if (!Flag(is_it_night()) && Flag(is_it_halloween()))
    {
        d += sign(0.6 - d) * kHalloweenPull;
        o += sign(0.7 - o) * kHalloweenPull;
        if (Flag(is_it_storming()))
        {
            d += sign(0.3 - d) * kHalloweenPull;
            o += sign(0.5 - o) * kHalloweenPull;
        }
    }
    if (Flag(self[isStorming]))
        self[minimumOvercast] += (kBandFloor * (1 - how_storming_is_it()) - self[minimumOvercast]) * kBandEasing;
    else if (self[minimumOvercast] < kBandFloor)
        self[minimumOvercast] += kBandRecovery;
    if (Flag(self[isStorming]))
        self[maximumOvercast] += ((1 - kBandFloor * how_storming_is_it()) - self[maximumOvercast]) * kBandEasing;
    else if (self[maximumOvercast] < 1)
        self[maximumOvercast] += kBandRecovery;
    self[maximumOvercast] = min(self[maximumOvercast], 1);
    o = clamp(o, self[minimumOvercast], self[maximumOvercast]);
    LightingSystem[day_coefficient] = d;
    LightingSystem[overcast_coefficient] = o;

    if (!Flag(self[loaded]))
    {
        self[tick] += 1;
        CatchUp(self);
        if (self[tick] > 2) self[loaded] = true;
    }
}

// Locks the day for the rest of this hour's night.
PWL_EVENT(AmbianceController, User, 0)
{
    self[game::environment::lockDay] = true;
}
