// Maw: a huge predator of the deep that never takes the bait. It hunts bulbfish: it chases one on a damped pull and
// eats it within 20 px, and with none in reach probes for one along an outward spiral, a probe point a step. A
// bulbfish on the hook is prey too: with the Huge Hook out the Maw takes its place on the line, without it the Maw
// steals catch and bait. Its bite sound fades with its distance to the lure. Hooked, it fights in three bands of
// fatigue: charge, dive and lurk while fresh; a leap and circling when tiring; a fading pull away from the fisher.
#include "species/Rows.h"
#include "species/Huge.h"

namespace game::species::huge
{
namespace
{
constexpr double kEatReach = 20, kChase = 0.005, kCoast = 0.95, kFarX = 17000, kFarY = 6000;
// The spiral: 312 probes, turning 6871 degrees and reaching out from 200 to 30200 px.
constexpr double kLastProbe = 311, kSpiralTurn = 6871, kSpiralStart = 200, kSpiralReach = 30000;
constexpr double kHearing = 1000;
constexpr int32_t kGainSteps = 5;

// Whether the prey can be chased this step (the first failing test decides).
bool Usable(const pwl::Value& prey)
{
    if (!(prey >= 0) || !instance_exists(prey)) return false;
    bool usable = false;
    for (pwl::Instance& p : pwl::with(prey))
    {
        const pwl::Value s = p[state];
        if (s == fs_nullstate || s == fs_dead) return false;
        if (!(p[x] < kFarX) || !(p[y] < kFarY)) return false;
        if (Flag(p[onBoat])) return false;
        usable = !(s == fs_hooked) || Lure[state] == kLureInWater;
    }
    return usable;
}

// The bite on the chased prey: a hooked one gives the Maw the hook (Huge Hook out) or is stolen with the bait.
void Eat(pwl::Instance& self, const pwl::Value& prey)
{
    if (Read(prey, state) == fs_hooked)
    {
        if (instance_exists(BigHook.index()))
        {
            Lure[fish_on_hook] = self[id];
            Lure[hookedFishSize] = self[game::fish::size];
            self[state] = fs_hooked;
            self[goTowardsBoat] = true;
            self[diveOutOfWater] = true;
        }
        else
        {
            instance_create(0, 0, Message_NeedBigHook.index());
            Lure[hookedFishSize] = 0;
            Lure[game::fish::size] = -1;
            Lure[fish_on_hook] = -1;
            self[state] = fs_nothungry;
            self[pwl::Library::alarm][0] = self[NOTHUNGRY_TIMER];
        }
    }
    pwl::with(prey,
              [&]
              {
                  audio_play_sound(kMawBiteSound, 0, false);
                  fish_die();
              });
    self[target] = -1;
}

void Probe(pwl::Instance& self)
{
    if (self[target_attempts] > kLastProbe)
    {
        self[target] = -1;
        self[target_attempts] = 0;
    }
    else
    {
        const pwl::Value f = self[target_attempts] / kLastProbe;
        const pwl::Value turn = f * kSpiralTurn, reach = f * kSpiralReach + kSpiralStart;
        const pwl::Value px = self[x] + lengthdir_x(reach, self[direction] + turn);
        const pwl::Value py = self[y] + lengthdir_y(reach, self[direction] + turn);
        self[target] = instance_nearest(px, py, Bulbfish.index());
        const pwl::Value found = self[target];
        if (found > 0 && Read(found, object_index) == Bulbfish.index() && Read(found, state) == fs_special)
            self[target] = -1;
    }
    self[target_attempts] += 1;
}

const rows::Row kMawRow{"Maw", rows::Start::Still, rows::PathlessLunge(0, 0, 13) + rows::Worth(350000, 20000),
                        rows::Steps{{RESPAWN_DELAY, 432000000},
                                    {display_size, 4},
                                    {MAX_STAMINA, 600},
                                    rows::Copy(stamina, MAX_STAMINA),
                                    {stayOutAtNight, true}}};
} // namespace
} // namespace game::species::huge

PWL_EVENT(Maw, Create, 0)
{
    using namespace game::species::huge;
    rows::Begin(self, kMawRow);
    self[target] = instance_nearest(self[x], self[y], Bulbfish.index());
    self[target_attempts] = 0;
    pwl::inherited();
    rows::Assign(self, kMawRow.after);
    self[pwl::Library::alarm][5] = kGainSteps;
    audio_sound_gain(kMawBiteSound, 0, 0);
    // The fight's flags are read only once a capture has set them; they start cleared.
    rows::Assign(self, {{deepfish, true},
                        {thrall_override, false},
                        {goTowardsBoat, false},
                        {diveOutOfWater, false},
                        {doveOut, false},
                        {dark_timer, 0}});
}

// The bite sound's volume: full at the lure, silent from 1000 px on; every 5 steps.
PWL_EVENT(Maw, Alarm, 5)
{
    using namespace game::species::huge;
    const LurePlace lure = ReadLure();
    const pwl::Value far = lure.exists ? point_distance(self[x], self[y], lure.x, lure.y) : pwl::Value(kHearing);
    self[gain] = 1 - far / kHearing;
    self[gain] = clamp(self[gain], 0, 1);
    audio_sound_gain(kMawBiteSound, self[gain], 0);
    self[pwl::Library::alarm][5] = kGainSteps;
}

// Hunting: the chase of a usable prey or the spiral search, then the lunge decision.
PWL_EVENT(Maw, User, 0)
{
    using namespace game::species::huge;
    const pwl::Value prey = self[target];
    if (Usable(prey))
    {
        self[target_attempts] = 0;
        const Place p = ReadPlace(prey);
        self[hspeed] += (p.x - self[x]) * kChase;
        self[vspeed] += (p.y - self[y]) * kChase;
        self[speed] = self[speed] * 0.9 + 0.1;
        if (point_distance(self[x], self[y], p.x, p.y) < kEatReach) Eat(self, prey);
    }
    else
    {
        self[speed] *= kCoast;
        Probe(self);
    }
    fish_lunge(0, 0, 0, 0, 0);
    self[depth] = -18.15;
}

// Returning: hunting again at once, unless a full reset sends it home.
PWL_EVENT(Maw, User, 2)
{
    game::species::OneTestReturn(self);
}

// Hooked: the fight by fatigue band, then the standard fight.
PWL_EVENT(Maw, User, 3)
{
    using namespace game::species::huge;
    self[stamina] = self[MAX_STAMINA] - self[fatigue];
    const pwl::Value r = self[fatigue] / self[MAX_STAMINA];
    const pwl::Value ax = Lure[tether_x], ay = Lure[tether_y];
    if (r < 0.5)
    {
        self[isDragging] = true;
        self[doveOut] = false;
        if (Flag(self[goTowardsBoat]))
        {
            Lure[game::rod::tether_tension] = 0;
            self[target_angle] = point_direction(self[x], self[y], ax, ay) - 20;
            self[thrall_force] = self[y] / pwl::builtin(room_height) * 30;
            if (point_distance(self[x], self[y], ax, ay) < 1200) self[goTowardsBoat] = false;
        }
        else if (self[y] < 4100)
        {
            self[thrall_ang_force] = 0.017;
            self[thrall_friction] = 0.9;
            self[thrall_force] = 15;
            self[target_angle] = -90;
            self[dark_timer] = 150;
        }
        else
        {
            self[dark_timer] -= 1;
            if (ax + 2000 < self[x]) self[target_angle] = 170;
            if (ax + 1000 > self[x]) self[target_angle] = 10;
            if (self[dark_timer] <= 0) self[goTowardsBoat] = true;
        }
    }
    else if (r < 0.8)
    {
        self[isDragging] = true;
        self[thrall_force] = 30;
        self[thrall_ang_force] = 0.017;
        self[thrall_friction] = 0.9;
        if (Flag(self[diveOutOfWater]))
        {
            if (self[y] > 1194 && !Flag(self[doveOut]))
                self[target_angle] = 70;
            else
            {
                self[doveOut] = true;
                if (self[target_angle] > -90)
                    self[target_angle] -= 10;
                else
                {
                    self[target_angle] = -90;
                    if (self[y] > pwl::builtin(room_height) - 2000) self[diveOutOfWater] = false;
                }
            }
        }
        else
        {
            self[target_angle] += 5;
            self[thrall_force] = self[stamina] / self[MAX_STAMINA] * 50;
        }
    }
    else
    {
        self[thrall_ang_force] = 0.025;
        self[thrall_friction] = 0.6;
        if (self[y] > 1794)
            self[isDragging] = false;
        else if (self[y] < 1594)
        {
            const LurePlace lure = ReadLure();
            if (lure.exists && point_distance(lure.x, lure.y, ax, ay) > 100 && Lure[state] == kLureInWater)
            {
                if (!Flag(self[isDragging]))
                {
                    self[isDragging] = true;
                    if (self[stamina] > 1) self[angle_velocity] -= 10;
                }
            }
            else
            {
                self[isDragging] = false;
                if (pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) > 15)
                {
                    self[thrall_ang_force] = 0.017;
                    self[thrall_friction] = 0.9;
                }
                else
                {
                    self[thrall_ang_force] = 0.003;
                    self[thrall_friction] = 0.1;
                }
            }
        }
        self[target_angle] = point_direction(Read(Keeper.index(), x), Read(Keeper.index(), y), self[x], self[y]);
        const pwl::Value deep = clamp(1 - (self[y] - 1294) / 300, 0, 1);
        const pwl::Value aligned =
            clamp(pwl::Library::abs(angle_difference(self[image_angle] + 180, self[target_angle])) / -180 + 1, 0, 1);
        const pwl::Value fresh = clamp(self[stamina] / self[MAX_STAMINA] / 0.2, 0, 1);
        self[thrall_force] = 50 * deep * fresh * aligned + 3;
    }
    pwl::inherited();
}

PWL_EVENT(Maw, User, 7)
{
    using namespace game::species::huge;
    self[goTowardsBoat] = true;
    self[diveOutOfWater] = true;
}

PWL_EVENT(Maw, Draw, 0)
{
    pwl::inherited();
}
