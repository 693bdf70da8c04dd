// Shark: a huge fish with no path of its own. It chases a pacer (a SharkPath swimming the shark's route) on a damped
// spring, 800 px nearer the surface at night and shifted with the boat under the captain's hat, and lunges at the
// lure. At the lure it eats bare bait and sulks, leaves a large catch alone, takes a medium catch on the Huge Hook and
// so is hooked itself, or grabs the catch and carries lure and catch to its drop, where the catch is eaten and the
// Huge Hook is unlocked once. Hooked, it fights in bursts and springs back to full stamina up to six times.
#include "species/Rows.h"
#include "species/Huge.h"
#include "species/HugeFight.h"

namespace game::species::huge
{
namespace
{
// How far above the pacer it hunts at night, the sink line of its return, and how far the lure must be for it to
// swim again.
constexpr double kNightRise = 800, kReturnDepth = 1204, kLureFar = 1000;
constexpr double kDayStart = 300, kDayStop = 330, kNightStart = 240, kNightStop = 270;
// The carry: the night drop, the carrier's spring, the top speed, and the reach of the drop point.
constexpr double kNightDropAhead = 5000, kNightDropY = 1394, kDropShift = 800, kCarrySpeed = 15, kDropReach = 20;
// The fight: steps of rest before a recharge, the line that sends it across, the roll line of realism mode.
constexpr double kRestSteps = 100, kAcrossBase = 1000, kAcrossPerRecharge = 200;
constexpr int32_t kRecharges = 6;

// Where the pacer is; with no SharkPath in the room the shark holds its own place.
Place Pacer(pwl::Instance& self)
{
    const Place p = ReadPlace(SharkPath.index());
    if (p.x.undefined()) return {self[x], self[y]};
    return p;
}

bool HatWorn()
{
    bool worn = false;
    for (pwl::Instance& hat : pwl::with(CaptainsHat))
        if (Flag(hat[isEquipped])) worn = true;
    return worn;
}

// The first time the carrier moves, its drop point: far to the right at night, else the SharkDrop marker shifted
// with the boat. With no marker in the room it carries the catch home.
void ChooseDrop(pwl::Instance& self)
{
    self[setDrop] = true;
    if (Flag(is_it_night()))
    {
        self[dropx] = Read(Keeper.index(), x) + kNightDropAhead;
        self[dropy] = kNightDropY;
        return;
    }
    const Place mark = ReadPlace(SharkDrop.index());
    if (mark.x.undefined())
    {
        self[dropx] = self[start_x];
        self[dropy] = self[start_y];
        return;
    }
    self[dropx] = Read(Keeper.index(), x) - kDropShift + mark.x;
    self[dropy] = mark.y;
}

const rows::Row kSharkRow{"Shark", rows::Start::Still,
                          rows::PathlessLunge(kDayStart, kDayStop, 12) + rows::Worth(64000, 5000),
                          rows::Steps{{depth, -18.4},
                                      {display_size, 4},
                                      {RESPAWN_DELAY, 3600000},
                                      {limp_frames, -1},
                                      {thrall_frames, -1},
                                      {thrall_force, 0},
                                      {thrall_ang_force, 0.02},
                                      {thrall_friction, 0.5},
                                      {MAX_STAMINA, 100},
                                      {stayOutAtNight, true},
                                      {setDrop, false},
                                      {NOTHUNGRY_TIMER, 1000},
                                      {NOT_HUNGRY_TIMER_DEFAULT, 60},
                                      {thrall_override, 0},
                                      {stamina_recharge, 0},
                                      {stamina_recharge_uses, kRecharges},
                                      {isDragging, true},
                                      {setDrop, false}}};
} // namespace
} // namespace game::species::huge

PWL_EVENT(Shark, Create, 0)
{
    using namespace game::species::huge;
    rows::Begin(self, kSharkRow);
    instance_create(self[x], self[y], SharkPath.index());
    pwl::inherited();
    rows::Assign(self, kSharkRow.after);
}

// Swimming: the spring to the pacer, then the lunge decision.
PWL_EVENT(Shark, User, 0)
{
    using namespace game::species::huge;
    const Place pacer = Pacer(self);
    const bool night = Flag(is_it_night());
    self[tx] = pacer.x;
    self[ty] = night ? pacer.y - kNightRise : pacer.y;
    self[LUNGE_RANGE_START] = night ? kNightStart : kDayStart;
    self[LUNGE_RANGE_STOP] = night ? kNightStop : kDayStop;
    const bool hat = HatWorn();
    self[followBoat] = hat;
    if (hat) self[tx] += Read(Keeper.index(), x) - Keeper[ORIGIN_X];
    self[hspeed] += (self[tx] - self[x]) * 0.5;
    self[vspeed] += (self[ty] - self[y]) * 0.5;
    self[speed] *= 0.5;
    fish_lunge(0, 0, 0, 0, 0);
}

// Lunging: the standard lunge, and a fresh fight and theft armed.
PWL_EVENT(Shark, User, 1)
{
    using namespace game::species::huge;
    pwl::inherited();
    self[stamina_recharge] = 0;
    self[stamina_recharge_uses] = kRecharges;
    self[isDragging] = true;
    self[setDrop] = false;
}

// Returning: down below the sink line, then home on the spring until the lure is far.
PWL_EVENT(Shark, User, 2)
{
    using namespace game::species::huge;
    if (self[y] < kReturnDepth)
    {
        self[vspeed] += 1;
        return;
    }
    self[hspeed] += (self[start_x] - self[x]) * 0.5;
    self[vspeed] += (self[start_y] - self[y]) * 0.5;
    self[speed] *= 0.5;
    const LurePlace lure = ReadLure();
    if (!lure.exists || point_distance(self[x], self[y], lure.x, lure.y) > kLureFar) self[state] = fs_onpath;
}

// The bite: what the shark does with what it meets at the lure.
PWL_EVENT(Shark, User, 7)
{
    using namespace game::species::huge;
    if (Lure[hookedFishSize] == 0)
    {
        instance_create(0, 0, Message_LiveBait.index());
        Lure[game::fish::size] = -1;
        self[state] = fs_nothungry;
        self[pwl::Library::alarm][0] = self[NOTHUNGRY_TIMER];
        self[NOTHUNGRY_TIMER] = self[NOT_HUNGRY_TIMER_DEFAULT];
        return;
    }
    const pwl::Value caught = Lure[fish_on_hook];
    const pwl::Value caughtSize = Read(caught, game::fish::size);
    if (caughtSize == 3)
    {
        self[state] = fs_returning;
        return;
    }
    if (instance_exists(BigHook.index()))
    {
        if (caughtSize == 2)
        {
            pwl::with(caught, [&] { fish_die(); });
            Lure[fish_on_hook] = self[id];
            Lure[hookedFishSize] = self[game::fish::size];
            self[state] = fs_hooked;
            return;
        }
        self[state] = fs_special;
        instance_create(0, 0, Message_SmallBait.index());
        return;
    }
    Lure[sharkPulls] += 1;
    if (Lure[sharkPulls] >= 3) steam_set_achievement("sharkpull");
    self[state] = fs_special;
}

// Carrying the catch to the drop point, lure in its mouth; there the catch is eaten and becomes bait.
PWL_EVENT(Shark, User, 8)
{
    using namespace game::species::huge;
    if (!Flag(self[setDrop])) ChooseDrop(self);
    self[hspeed] += (self[dropx] - self[x]) * 0.2;
    self[vspeed] += (self[dropy] - self[y]) * 0.2;
    self[speed] *= 0.8;
    if (self[speed] > kCarrySpeed) self[speed] = kCarrySpeed;
    Lure[state] = kLureCarried;
    Write(Lure.index(), x, self[x]);
    Write(Lure.index(), y, self[y]);
    self[direction_to_end] = point_direction(self[x], self[y], self[dropx], self[dropy]) + 180;
    self[image_angle] += angle_difference(self[direction_to_end], self[image_angle]) * 0.2;
    self[image_yscale] = -1;
    if (!(point_distance(self[x], self[y], self[dropx], self[dropy]) < kDropReach)) return;
    audio_play_sound(kDropSound, 0, false);
    if (!Read(LureData.index(), unlocked).undefined())
        for (pwl::Instance& data : pwl::with(LureData))
            if (data[unlocked][kHugeHookEntry] < 0)
            {
                data[unlocked][kHugeHookEntry] = 1;
                instance_create(0, 0, Message_HugeHookUnlocked.index());
            }
    Lure[state] = kLureInWater;
    Write(Lure.index(), x, self[dropx]);
    Write(Lure.index(), y, self[dropy]);
    Lure[game::rod::tether_length] = point_distance(Lure[tether_x], Lure[tether_y], self[x], self[y]);
    self[state] = fs_returning;
    self[setDrop] = false;
    for (pwl::Instance& lure : pwl::with(Lure))
    {
        (void)lure;
        lure_fish_to_bait();
    }
}

// Hooked: bursts of pulling, away from the line's anchor or across a long line, rests and recharges.
PWL_EVENT(Shark, User, 3)
{
    using namespace game::species::huge;
    self[fatigue] = max(self[fatigue], self[MAX_STAMINA] - self[stamina]);
    if (!Flag(self[isDragging])) game::species::hugefight::RestToSecondWind(self, kRestSteps, false);
    if (Flag(self[isDragging]))
    {
        game::species::hugefight::HeadFromTether(self, kAcrossBase + kAcrossPerRecharge * self[stamina_recharge_uses]);
        if (pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 10)
        {
            self[thrall_force] = 0;
            self[thrall_ang_force] = 0.05;
            self[thrall_friction] = 0.8;
        }
        else
        {
            self[thrall_force] = 20;
            self[thrall_ang_force] = 0.005;
            self[thrall_friction] = 0.1;
        }
    }
    if (Lure[state] == kLureOnRod) self[isDragging] = false;
    pwl::inherited();
}

// Caught: landed with the first rod, the shark earns its achievement.
PWL_EVENT(Shark, User, 9)
{
    using namespace game::species::huge;
    if (Rod[rod_id] == 0) steam_set_achievement("basic_shark");
}
