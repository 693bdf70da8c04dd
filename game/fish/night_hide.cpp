// Night hiding: the swimming that takes a hiding fish down into the chasm and holds it there, the list of culled fish
// that should be hiding, and the release of those fish into hiding in batches.
#include "fish/FishObject.h"
#include "fish/behaviour/Behaviour.h"

namespace game::fish::record
{
namespace
{
pwl::Var sleepUnderChasm{"sleepUnderChasm"}, onBoat{"onBoat"}, room_height{"room_height"};
pwl::Global deactivated_fish{"deactivated_fish"};
pwl::Function ds_list_create{"ds_list_create"}, ds_list_size{"ds_list_size"}, ds_list_find_value{"ds_list_find_value"},
    ds_list_add{"ds_list_add"}, ds_list_delete{"ds_list_delete"}, ds_list_shuffle{"ds_list_shuffle"},
    instance_activate_object{"instance_activate_object"};

// The chasm's landmarks (room pixels, y downwards).
constexpr double kShaftLeft = 14600, kShaftRight = 15200;    // the shaft
constexpr double kPocketLeft = 15500, kPocketRight = 15800;  // the pocket
constexpr double kMouthDepth = 13000, kSwitchDepth = 13500;  // the mouth, and where the pull turns to the pocket
constexpr double kRestTop = 14500, kRestBottom = 14800;      // the resting band
constexpr double kFarRight = 40000, kDeepCap = 8;            // the far east; the travel speed cap below the mouth
constexpr double kShallowLeft = 10000, kShallowDepth = 6000; // the western shallows
constexpr double kUpperLeft = 10000, kUpperRight = 16600, kUpperDepth = 3000;
constexpr double kRidgeLeft = 17000, kRidgeRight = 19000, kRidgeTop = 3000, kRidgeBottom = 5000;
constexpr double kRiseDepth = 4000;
// The most fish one release step brings into hiding.
constexpr int32_t kReleaseBatch = 50;

// A listed fish that may still be sent into hiding: it exists (active, or brought back to check), and no line, boat,
// net or death holds it.
bool StillFree(const pwl::Value& fish)
{
    if (!instance_exists(fish))
    {
        instance_activate_object(fish);
        if (!instance_exists(fish)) return false;
    }
    const pwl::Value s = Read(fish, state);
    if (s == fs_hooked || s == fs_caught || s == fs_netted || s == fs_dead || s == fs_deadfloat) return false;
    return !Read(fish, onBoat);
}
} // namespace
} // namespace game::fish::record

namespace game::fish::record
{
namespace
{
// One frame of the way into hiding: down through the chasm's mouth into the shaft, then across to the pocket below it;
// a fish that does not sleep under the chasm is held up in the resting band.
void HideStep(pwl::Instance& self)
{
    const pwl::Value roomHeight = pwl::builtin(room_height);
    if (self[y] < roomHeight + 50) fish_lunge();
    if (self[x] > kFarRight) self[hspeed] = pwl::Library::min(self[hspeed], -5);
    if (self[y] >= roomHeight + 500)
    {
        self[speed] *= 0.8;
        return;
    }
    const bool sleeps = static_cast<bool>(self[sleepUnderChasm]);
    pwl::Value travel = self[LUNGE_SPEED];
    if (travel > kDeepCap && sleeps && self[y] > kMouthDepth) travel = kDeepCap;
    if (self[speed] < travel) self[speed] += 0.1;
    if (self[speed] > travel + 1) self[speed] -= 0.5;
    if (self[x] < kShallowLeft && self[y] < kShallowDepth && self[hspeed] < 0)
    {
        self[vspeed] -= 0.1;
        self[hspeed] *= 0.95;
    }
    if (self[x] > kUpperLeft && self[x] < kUpperRight && self[y] < kUpperDepth) self[vspeed] += 0.02;
    if (self[y] < kSwitchDepth)
    {
        if (self[y] > kMouthDepth) self[vspeed] += 0.8 * (1 - (self[y] - kMouthDepth) / (kSwitchDepth - kMouthDepth));
        if (self[x] < kShaftLeft) self[hspeed] += 0.1;
        if (self[x] > kShaftRight) self[hspeed] -= 0.1;
    }
    else
    {
        const pwl::Value depthFactor = pwl::Library::clamp((self[y] - kSwitchDepth) / 10000, 0, 1);
        if (!sleeps && self[vspeed] > 0) self[vspeed] *= 0.99 - 0.09 * depthFactor;
        if (self[x] < kPocketLeft) self[hspeed] += 0.2;
        if (self[x] > kPocketRight) self[hspeed] -= sleeps ? 0.2 : 0.165;
    }
    if (self[y] < kWaterLine) self[vspeed] += 1;
    if (self[x] > kRidgeLeft && self[x] < kRidgeRight && self[y] > kRidgeTop && self[y] < kRidgeBottom)
        self[vspeed] -= 1;
    if (self[y] > kRestTop && self[y] < kRestBottom && !sleeps) self[vspeed] -= 0.05;
    if (self[x] > kShaftLeft && self[x] < kShaftRight)
    {
        self[vspeed] += (sleeps || self[y] < kMouthDepth ? 0.005 : 0.002) * travel * self[size];
        return;
    }
    if (self[y] > kRiseDepth)
    {
        const bool inPocket = self[x] >= kPocketLeft && self[x] <= kPocketRight;
        if (inPocket && sleeps)
            self[vspeed] += 0.035;
        else
            self[vspeed] -= 0.0199;
    }
}
} // namespace
} // namespace game::fish::record

// One frame of hiding. The way steers off no rock, and from the far east it crosses the cave's rocks at their depth (a
// Bo ended inside the big cave rock at 33000 8800, a Sodafish inside the cracked rock at 31000 9000 and the cave
// rock at 29000 8500): a move that carries the fish's body into a rock goes back and turns off the rock's face, and
// the way's own pulls take it on round the rock. The sea's unseen floor and the pocket below it,
// through which a sleeper sinks to its bed, are no rock to it. A fish that goes the same way in a state of its own
// turns off the rocks as a hider does: the Stormy waiting out a calm (its special state) sets off from wherever the
// storm left it, and from the bank's foot by the jetty it drifted on into the bank for seconds. A fish whose step has
// just started a lunge is on its lunge's way, not this one.
// The storm leaves the Stormy in the land by the jetty too (its storm swim, just under the surface near the player,
// crosses the bank's foot): a fish whose point lies in the bank or the rock under it heads straight out to sea, to the
// right at its travel speed, keeping its depth, until its point is out. Turned off the land's faces from in there, it
// was held inside the bank, up into the air over it and back, for an hour.
PWL_EVENT(Fish, User, 15)
{
    using namespace game::fish::behaviour;
    HideStep(self);
    const bool onTheWay = self[state] == fs_nighthide || self[state] == fs_special;
    if (!onTheWay || self[bbox_bottom] >= kDeepFloorTop) return;
    if (PointInRock(self, Bank, 0, 0) || PointInRock(self, BankRock, 0, 0))
    {
        self[hspeed] = pwl::Library::max(self[speed], self[LUNGE_SPEED]);
        self[vspeed] = 0;
        return;
    }
    BackOutOfEveryRock(self, Turn::Off);
}

// () -> a new list, the caller's, of the culled fish that should be hiding: those on their path that do not stay out
// at night, in the order of deactivated_fish.
PWL_SCRIPT(get_nighthide_fish_list)
{
    using namespace game::fish::record;
    const pwl::Value list = ds_list_create();
    const pwl::Value n = ds_list_size(deactivated_fish);
    for (int32_t k = 0; k < n; ++k)
    {
        const pwl::Value fish = ds_list_find_value(deactivated_fish, k);
        if (pwl::at(fish, stayOutAtNight)) continue;
        if (pwl::at(fish, state) != fs_onpath) continue;
        ds_list_add(list, fish);
    }
    return list;
}

PWL_GLOBAL_SCRIPT(get_nighthide_fish_list)
{
    return {};
}

// (list) -> shuffles the list and sends up to 50 fish from its end into hiding, active again; one fish always stays.
// The list lives all night: a fish that is gone, or that a line, the boat, a net or death holds by now, is dropped
// from it instead.
PWL_SCRIPT(activate_nighthide_fish)
{
    using namespace game::fish::record;
    const pwl::Value list = args[0];
    ds_list_shuffle(list);
    const int32_t n = pwl::Value(min(ds_list_size(list) - 1, kReleaseBatch)).int32();
    for (int32_t k = 0; k < n; ++k)
    {
        const pwl::Value last = ds_list_size(list) - 1;
        const pwl::Value fish = ds_list_find_value(list, last);
        if (StillFree(fish))
        {
            for (pwl::Instance& it : pwl::with(fish))
            {
                (void)it;
                fish_kill_path();
                it[state] = fs_nighthide;
            }
            instance_activate_object(fish);
        }
        ds_list_delete(list, last);
    }
    return {};
}

PWL_GLOBAL_SCRIPT(activate_nighthide_fish)
{
    return {};
}
