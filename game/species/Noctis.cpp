// Noctis: the night giant of the deep, a huge fish with no path ruled by the night flag. By day it dives down the
// chasm channel to the bottom; at night it sweeps the width of the sea every 40 seconds about a slowly swinging
// depth (the lure's, no deeper than 3500, while a Lightbulb is out). It preys on the hook: a fish of size 2 or more at
// full life draws it in, it clamps the lure (within 10 px) and drags it down for 31 steps, the line's tension rising
// by 20 a step, then lets go and sulks for 60 steps. Hooked, it rests 181 steps whenever its stamina falls below 50
// and then recharges. A looping hum follows it by its distance to the lure.
#include "species/Huge.h"
#include "fish/behaviour/Behaviour.h"
#include "species/Rows.h"

namespace game::species::huge
{
namespace
{
pwl::Object Lightbulb{"Lightbulb", 313};
pwl::Var recharges{"recharges"}, recharge_delay{"recharge_delay"}, recharge_timer{"recharge_timer"}, base_y{"base_y"},
    locked{"locked"}, tick{"tick"}, move_width{"move_width"}, channel_left{"channel_left"},
    channel_right{"channel_right"}, channel_center{"channel_center"}, angle_of{"angle"}, current_time{"current_time"},
    room_width{"room_width"}, modified_reel_speed{"modified_reel_speed"}, MAX_TENSION{"MAX_TENSION"},
    in_the_water_{"in_the_water"};
pwl::Sprite spr_Noctis_Halloween{"spr_Noctis_Halloween", 338, 4};

// The sweep's left end stands out in the open water: at x 1000 it lay inside the rock under the bank (its face runs
// from x 1048 at the water down to 368 at y 3417), and the large fish fleeing it there ran into that rock.
constexpr double kCeiling = 1294, kSweepLeft = 2000, kSweepRight = 15000, kHalfSweep = 20000, kSweep = 40000;
constexpr int32_t kHumSound = 23, kClampSound = 22;
// Over the night chasm's walls (their lips at y 3300), the Noctis's whole body clear of them.
constexpr double kOverTheWalls = 3000;
using game::fish::behaviour::BackOutOfRock;
using game::fish::behaviour::ChasmWall;

pwl::Value RunClock()
{
    return pwl::builtin(current_time);
}
// The triangle wave of the sweep: 1 down to 0 and back every 40 seconds.
pwl::Value Sweep()
{
    return pwl::Library::abs(RunClock() % kSweep - kHalfSweep) / kHalfSweep;
}
pwl::Value SwingingDepth()
{
    return kCeiling + 2000 + 2000 * pwl::Library::sin(RunClock() / 10000);
}

// The heading the drawing pose keeps in `angle`; before the first drawing, the one its image angle shows.
pwl::Value Heading(pwl::Instance& self)
{
    const pwl::Value a = self[angle_of];
    return a.undefined() ? pwl::Value(self[image_angle] + 180) : a;
}

// Whether a hooked fish of size 2 or more at full life, in reach, draws it to the lure.
bool Attack(pwl::Instance& self, const LurePlace& lure)
{
    if (!(point_distance(self[x], self[y], lure.x, lure.y) <
          8 * Lure[lunge_scale] * self[LUNGE_RANGE_START] * self[lunge_mod]))
        return false;
    if (!(Lure[hookedFishSize] > 1)) return false;
    const pwl::Value f = Lure[fish_on_hook];
    if (!(f > 0) || !instance_exists(f) || !(Read(f, life) >= 3)) return false;
    if (!Flag(Lure[in_the_water_]) || Lure[state] == kLureCarried) return false;
    return lure.y < 4200;
}
const rows::Row kNoctis{"Noctis", rows::Start::Still, rows::PathlessLunge(100, 200, 12.5) + rows::Worth(250000, 25000),
                        rows::Steps{{depth, -18.5},
                                    {limp_frames, 60},
                                    {thrall_frames, -1},
                                    {thrall_force, 25},
                                    {display_size, 4},
                                    {RESPAWN_DELAY, 86400000},
                                    {MAX_STAMINA, 200},
                                    {recharges, 12},
                                    {recharge_delay, 180},
                                    rows::Copy(recharge_timer, recharge_delay),
                                    {stayOutAtNight, true},
                                    rows::Copy(base_y, y),
                                    {locked, false},
                                    rows::Copy(target_y, y),
                                    {deepfish, true}}};
} // namespace
} // namespace game::species::huge

PWL_EVENT(Noctis, Create, 0)
{
    using namespace game::species::huge;
    rows::CreateFromRow(self, kNoctis);
    if (Flag(is_it_halloween())) self[sprite_index] = spr_Noctis_Halloween.index();
}

// The hum: its gain by the distance to the lure, playing while the fish swims, lunges, returns or attacks.
PWL_EVENT(Noctis, Step, 0)
{
    using namespace game::species::huge;
    pwl::inherited();
    const LurePlace lure = ReadLure();
    const pwl::Value far = lure.exists ? point_distance(self[x], self[y], lure.x, lure.y) : pwl::Value(1000);
    self[gain] = clamp(1 - far / 1000, 0, 1);
    audio_sound_gain(kHumSound, self[gain], 0);
    const pwl::Value s = self[state];
    const bool hums = s == fs_onpath || s == fs_lunging || s == fs_returning || s == fs_special;
    const bool playing = Flag(game::rod::audio_is_playing(kHumSound));
    if (hums && !playing) audio_play_sound(kHumSound, 8, true);
    if (!hums && playing) game::rod::audio_stop_sound(kHumSound);
}

PWL_EVENT(Noctis, User, 0)
{
    using namespace game::species::huge;
    fish_set_lunge_mod();
    const LurePlace lure = ReadLure();
    if (lure.exists && Attack(self, lure))
    {
        self[state] = fs_special;
        if (self[y] < kCeiling) self[vspeed] += 1;
        return;
    }
    const bool night = Flag(is_it_night());
    // At the bottom of the room by day the dive stops the fish, and the speed floor below leaves it stopped (were it
    // set to 20 again, the fish would sink on through the floor).
    bool resting = false;
    if (night)
    {
        if (self[y] < 5800)
        {
            self[move_width] = kSweepRight;
            self[target_x] = self[move_width] - Sweep() * (self[move_width] - kSweepLeft);
            self[target_y] = self[base_y] + 150 + 300 * sin(RunClock() / 500);
            if (self[target_x] < 5500) self[target_y] = min(self[target_y], 4000);
            if (self[target_x] > 12000 && self[target_x] < 14000) self[target_y] = min(self[target_y], 5000);
            // The sweep's way crosses the night chasm's walls below their tops (the sweep's right end stands over
            // the shaft): it goes over them.
            if (collision_line(self[x], self[y], self[target_x], self[target_y], ChasmWall.index(), true, false) >= 0)
                self[target_y] = min(self[target_y], kOverTheWalls);
        }
        else
        {
            self[target_x] = self[y] > 12000 ? 15700 : 15000;
            self[target_y] = 5000;
        }
    }
    else
    {
        self[target_x] = self[x];
        self[target_y] = self[y];
        if (self[y] < pwl::builtin(room_height))
        {
            self[vspeed] = max(self[vspeed], 1);
            if (self[speed] < self[LUNGE_SPEED]) self[speed] += 0.1;
            if (self[speed] > self[LUNGE_SPEED] + 1) self[speed] -= 0.1;
            if (self[x] > 10000 && self[y] < 3000) self[vspeed] += 0.02;
            const bool upper = self[y] < 10000;
            self[channel_left] = upper ? 14600 : 15300;
            self[channel_right] = upper ? 15200 : 16000;
            self[channel_center] = upper ? 15000 : 15650;
            if (self[x] > self[channel_left] && self[x] < self[channel_right])
                self[vspeed] += 5;
            else if (sign(self[x] - self[channel_center]) == sign(self[hspeed]) && self[hspeed] != 0)
                self[hspeed] = -self[hspeed];
        }
        else
        {
            self[speed] = 0;
            resting = true;
        }
    }
    self[target_y] = max(self[target_y], kCeiling);
    if (instance_exists(Lightbulb.index()) && lure.exists)
        self[base_y] = min(3500, lure.y);
    else
        self[base_y] = SwingingDepth();
    self[x] += (self[target_x] - self[x]) * 0.001;
    self[y] += (self[target_y] - self[y]) * 0.001;
    self[hspeed] += (self[target_x] - self[x]) * 0.1;
    self[vspeed] += (self[target_y] - self[y]) * 0.1;
    self[vspeed] *= 0.8;
    self[hspeed] *= 0.99;
    if (self[speed] < 20 && !resting) self[speed] = 20;
    if (Lure[hookedFishSize] == 0) fish_lunge(0, 0, 0, 0, 0);
    if (self[y] < kCeiling) self[vspeed] += 1;
    // At night a move into the chasm's walls is taken back (its climb out of the chamber heads for the shaft under
    // the right wall's foot, and the sweep's pull across is far stronger than its rise): it slides along the face.
    if (night) BackOutOfRock(self, ChasmWall);
}

PWL_EVENT(Noctis, User, 1)
{
    using namespace game::species::huge;
    if (Lure[fish_on_hook] > 0)
        self[state] = fs_returning;
    else
        pwl::inherited();
}

// Returning: back to its sweep at once, unless a full reset sends it home.
PWL_EVENT(Noctis, User, 2)
{
    game::species::OneTestReturn(self);
}

// The fight: a sweep at night, a dive by day; rests and recharges.
PWL_EVENT(Noctis, User, 3)
{
    using namespace game::species::huge;
    if (Flag(is_it_night()))
    {
        self[base_y] = SwingingDepth();
        const pwl::Value width = pwl::builtin(room_width);
        self[target_x] = width - Sweep() * (width - kSweepLeft);
        self[target_y] = self[base_y] + 150 + 300 * sin(RunClock() / 500);
    }
    else
    {
        self[target_x] = self[x];
        self[target_y] = 10000;
    }
    self[target_y] = max(self[target_y], kCeiling);
    if (self[stamina] < 50)
    {
        self[stamina] = 0;
        self[isDragging] = false;
        self[recharge_timer] -= 1;
        if (self[recharge_timer] < 0)
        {
            self[recharge_timer] = self[recharge_delay];
            self[recharges] -= 1;
            if (self[recharges] > 0) self[fatigue] = 0;
            self[stamina] = self[MAX_STAMINA];
        }
    }
    else
        self[isDragging] = true;
    self[target_angle] = point_direction(self[x], self[y], self[target_x], self[target_y]);
    self[thrall_force] = Flag(Lure[wasJustReeling]) ? Lure[modified_reel_speed] + 10 : pwl::Value(25);
    pwl::inherited();
}

// The attack: to the lure, the clamp within 10 px, 31 steps of dragging it down, the release.
PWL_EVENT(Noctis, User, 8)
{
    using namespace game::species::huge;
    const LurePlace lure = ReadLure();
    if (!lure.exists)
    {
        self[state] = fs_returning;
        self[locked] = false;
        return;
    }
    const pwl::Value d = point_distance(self[x], self[y], lure.x, lure.y);
    if (d > 1000) self[state] = fs_returning;
    if (Lure[state] != kLureInWater) self[state] = fs_returning;
    if (Lure[game::fish::size] <= 0) self[state] = fs_returning;
    const pwl::Value f = Lure[fish_on_hook];
    if (f >= 0 && instance_exists(f) && Read(f, life) < 3) self[state] = fs_returning;
    if (self[state] == fs_returning) self[locked] = false;
    if (d < 10 && !Flag(self[locked]))
    {
        audio_play_sound(kClampSound, 0, false);
        self[locked] = true;
        self[tick] = 0;
        self[target_angle] = Heading(self);
    }
    self[target_angle] -= angle_difference(self[target_angle], 270) * 0.1;
    if (Flag(self[locked]))
    {
        self[x] += (lure.x - self[x]) * 0.5;
        self[y] += (lure.y - self[y]) * 0.5;
        Write(Lure.index(), x, lure.x + lengthdir_x(20, self[target_angle]));
        Write(Lure.index(), y, lure.y + lengthdir_y(20, self[target_angle]));
        self[speed] = 0;
        for (pwl::Instance& l : pwl::with(Lure))
        {
            l[game::rod::tether_tension] += 20;
            if (l[game::rod::tether_tension] > l[MAX_TENSION]) line_snap();
        }
        self[tick] += 1;
        if (self[tick] > 30)
        {
            self[locked] = false;
            self[hspeed] = lengthdir_x(30, Heading(self));
            self[vspeed] = lengthdir_y(30, Heading(self));
            self[alarm][0] = 60;
            self[state] = fs_nothungry;
        }
    }
    else
    {
        const pwl::Value a = point_direction(self[x], self[y], lure.x, lure.y);
        self[hspeed] += lengthdir_x(d, a) * 0.2;
        self[vspeed] += lengthdir_y(d, a) * 0.2;
        if (self[speed] < 3) self[speed] = 3;
        self[speed] *= 0.8;
    }
    if (self[y] < kCeiling) self[vspeed] += 1;
}
