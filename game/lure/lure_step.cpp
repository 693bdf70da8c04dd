// The Lure's step: the hook and input bookkeeping, the rod tip and the line's geometry, the landing of a cast, the
// hanging pendulum at the rod tip, the flight with its line hold, and in the water the reeling against tension, the
// line break, the end of the cast and the sinking and rising of the free lure.
#include "lure/Lure.h"

namespace game::lure
{
namespace
{
pwl::Var fuel{"fuel"}, burning{"burning"}, breath{"breath"}, foreground{"foreground"}, glitter{"glitter"};
pwl::Function mouse_check_button{"mouse_check_button"}, keyboard_check_direct{"keyboard_check_direct"},
    gamepad_is_supported{"gamepad_is_supported"}, gamepad_is_connected{"gamepad_is_connected"},
    gamepad_button_check{"gamepad_button_check"}, audio_sound_pitch{"audio_sound_pitch"},
    part_particles_create{"part_particles_create"}, irandom{"irandom"};
pwl::Extension steam_set_achievement{"steam_set_achievement"};

constexpr int32_t kMouseLeft = 1, kSpaceKey = 32, kPadRightTrigger = 32776;

// Moves the lure by d along the direction at right angles to its line, turned by `turn` (+90 or -90), and stops it at
// the vertical under the rod tip (`fromRight`: the lure started right of the tip).
void SwingAcross(pwl::Instance& self, const pwl::Value& d, double turn, bool fromRight)
{
    self[x] += lengthdir_x(d, self[tether_direction] + turn);
    self[y] += lengthdir_y(d, self[tether_direction] + turn);
    if (fromRight ? self[x] < self[tether_x] : self[x] > self[tether_x]) self[x] = self[tether_x];
}

// Moves the lure by d at right angles to its line towards the vertical under the rod tip (a negative d away from it).
void SwingTowardsVertical(pwl::Instance& self, const pwl::Value& d)
{
    if (self[x] > self[tether_x])
        SwingAcross(self, d, -90, true);
    else if (self[x] < self[tether_x])
        SwingAcross(self, d, 90, false);
}

// The free lure in the water sinks towards the vertical under the rod tip; the Sinker drops it straight down.
void SinkFreeLure(pwl::Instance& self, const pwl::Value& k)
{
    const pwl::Value dfixed = Keeper[delta_fixed];
    self[rise_speed] *= power(0.935 + Upgrade(upg::rising) * 0.005, dfixed);
    if (self[in_the_water])
    {
        const pwl::Value s = (self[SINK_SPEED] - self[rise_speed] + Upgrade(upg::sink)) * k;
        SwingTowardsVertical(self, s / dfixed);
        const bool dragging = Lure[hookedFishSize] != 0 && static_cast<bool>(Read(Lure[fish_on_hook], isDragging));
        if (Upgrade(upg::sinker) && abs(angle_difference(self[tether_direction], -90)) < 5 && self[size] >= 0 &&
            collision_point(self[x], self[y], TerrainRock.index(), true, true) == pwl::noone && !dragging &&
            self[tether_distance] < Keeper[gear_sinker_mod] + Rod[sinker_distance])
        {
            self[y] += (5 + self[sinker_vel]) * k;
            if (self[sinker_vel] < 5)
                self[sinker_vel] += (0.05 + self[sinker_vel] * 0.01) * k;
            else
                self[sinker_vel] = 5;
        }
    }
    else if (self[rise_speed] > self[SINK_SPEED] + Upgrade(upg::sink))
        self[rise_speed] = self[SINK_SPEED] + Upgrade(upg::sink);
    self[tether_length] = point_distance(self[tether_x], self[tether_y], self[x], self[y]);
}

// An empty lure with the Rising Lure reeled in deep water climbs outwards besides the reel's pull.
void RiseWhileReeling(pwl::Instance& self)
{
    if (!(self[in_the_water] && Lure[size] > -2 && self[hookedFishSize] <= 0 && Upgrade(upg::rising) > 0 &&
          self[y] > 1299))
        return;
    self[rise_speed] = self[RISE_SPEED] + Upgrade(upg::rising) + self[SINK_SPEED] + Upgrade(upg::sink);
    SwingTowardsVertical(self, -(self[RISE_SPEED] + Upgrade(upg::rising)));
}

// Reeling: the line shortens against its tension, breaks above MAX_TENSION with more than 100 pixels out, and the
// cast ends when the lure is back within TETHER_SLACK of the rod tip.
void Reel(pwl::Instance& self, const pwl::Value& k)
{
    self[sinker_vel] = 0;
    if (!self[wasJustReeling])
    {
        self[wasJustReeling] = true;
        self[reel_sound] = audio_play_sound(kReelSound, 0, true);
        self[reel_pitch] = 1;
    }
    self[tether_tension_mod] = 0;
    if (self[hookedFishSize] > 0)
    {
        const pwl::Value f = self[fish_on_hook];
        if (Read(f, life) == 3 && Read(f, isDragging))
            self[tether_tension_mod] =
                1 + Read(f, size) * abs(angle_difference(Read(f, image_angle), self[tether_direction]) / 180);
    }
    self[MAX_TENSION] = 240 + 100 * Rod[rod_power] + 120 * Upgrade(upg::gauge);
    if (Keeper[RealismMode] && !instance_exists(PotEffect_Red.index()))
        self[tether_tension] += 5 * self[tether_tension_mod] * k;
    if (self[tether_length] < 100) self[tether_tension] = min(self[tether_tension], self[MAX_TENSION] - 50);
    if (self[tether_tension] > self[MAX_TENSION] && self[tether_length] > 100) line_snap();
    self[reel_pitch] = 1 + 0.25 * power(min(self[tether_tension], self[MAX_TENSION]) / self[MAX_TENSION], 8);
    audio_sound_pitch(self[reel_sound], self[reel_pitch]);
    if (self[in_the_water]) self[tether_length] = point_distance(self[tether_x], self[tether_y], self[x], self[y]);
    self[modified_reel_speed] = Rod[reel_speed] - 2 * min(self[hookedFishSize], 3) + Upgrade(upg::reel);
    if (self[size] <= 0 && Upgrade(upg::retract))
        self[modified_reel_speed] = clamp(self[tether_length] * 0.025, self[modified_reel_speed] + 5, 50);
    self[modified_reel_speed] = max(5, self[modified_reel_speed]);
    if (instance_exists(PotEffect_Blue.index())) self[modified_reel_speed] = max(30, self[modified_reel_speed]);
    self[tether_length] -= self[modified_reel_speed] * k;
    if (self[tether_distance] < self[TETHER_SLACK])
    {
        cast_complete();
        if (Lure[size] <= 0) Lure[size] = Keeper[gear_bait_size];
        self[state] = lure_on_rod;
        Rod[state] = rod_rest;
    }
    if (self[tether_distance] > self[tether_length])
    {
        self[x] = self[tether_x] + lengthdir_x(self[tether_length], self[tether_direction]);
        self[y] = self[tether_y] + lengthdir_y(self[tether_length], self[tether_direction]);
        if (!self[in_the_water]) self[hspeed] *= 0.8;
    }
    RiseWhileReeling(self);
}

// The lure in the water: reeled (by the player, on a short line, or by itself with no bait or a dead catch), or left
// slack, when the tension relaxes and the lure sinks.
void InTheWater(pwl::Instance& self, const pwl::Value& k)
{
    audio_stop_sound(kLineSound);
    self[forced_reel] = false;
    if (self[forced_reel_enabled] && Upgrade(upg::scouting) == false && !self[hasEquipment])
    {
        if (self[hookedFishSize] > 0 && Read(self[fish_on_hook], life) <= 0)
            self[forced_reel] = true;
        else if (self[size] <= 0)
            self[forced_reel] = true;
    }
    if (self[reel_button_activated] || self[tether_length] < 100 || self[forced_reel])
    {
        Reel(self, k);
        return;
    }
    self[wasJustReeling] = false;
    audio_stop_sound(kReelSound);
    if (Lure[recover_tension]) self[tether_tension] = (self[tether_tension] - 5 * k) * power(0.95, k);
    if (self[tether_tension] < 0) self[tether_tension] = 0;
    SinkFreeLure(self, k);
}

// Hanging at the rod tip: a damped pendulum on the slack line.
void OnTheRod(pwl::Instance& self, const pwl::Value& k)
{
    Lure[canBite] = true;
    self[tether_tension] = 0;
    self[locked] = false;
    self[sharkPulls] = 0;
    audio_stop_sound(kReelSound);
    audio_stop_sound(kLineSound);
    self[playedSplash] = false;
    self[showReleasedTooSoon] = true;
    if (self[tether_distance] > self[TETHER_SLACK])
    {
        self[x] = self[tether_x] + lengthdir_x(self[TETHER_SLACK], self[tether_direction]);
        self[y] = self[tether_y] + lengthdir_y(self[TETHER_SLACK], self[tether_direction]);
        self[delta_x] = self[x] - self[x_previous];
        self[delta_y] = self[y] - self[y_previous];
        self[speed] = 0.95 * point_distance(0, 0, self[delta_x], self[delta_y]) / k;
    }
    self[delta_x] = self[x] - self[x_previous];
    self[delta_y] = self[y] - self[y_previous];
    self[direction] = point_direction(0, 0, self[delta_x], self[delta_y]);
}

// A cast lands below the water line: the line paid out is what the flight took; a catch cast out again becomes bait
// (small and medium) or goes free (large).
void Land(pwl::Instance& self)
{
    if (Upgrade(upg::cast_shield)) instance_create(self[x], self[y], CastShield.index());
    self[tether_length] = point_distance(self[tether_x], self[tether_y], self[x], self[y]);
    self[state] = lure_in_water;
    self[speed] = 0;
    if (!(Lure[hookedFishSize] > 0)) return;
    if (Lure[hookedFishSize] < 3)
    {
        if (Read(self[fish_on_hook], object_index) != Bombat.index() && !is_worm_hooked()) lure_fish_to_bait();
        return;
    }
    steam_set_achievement("quillbayed");
    lure_fish_go_free();
}

// The flight: with Cast Finesse the held reel input stops the line paying out (a pendulum on a fixed line); letting
// go gives the held-back velocity back with a bonus.
void Fly(pwl::Instance& self, const pwl::Value& k)
{
    if (self[reel_button_activated] && Upgrade(upg::cast_finesse))
    {
        audio_stop_sound(kLineSound);
        if (!self[locked])
        {
            self[lock_distance] = max(5, self[tether_distance]);
            self[locked] = true;
            self[saved_hspeed] = self[hspeed] * 0.5;
            self[saved_vspeed] = self[vspeed] * 0.5;
            self[hspeed] -= self[saved_hspeed];
            self[vspeed] -= self[saved_vspeed];
            self[x_previous2] = self[x];
            self[y_previous2] = self[y];
        }
    }
    if (self[locked] && self[tether_distance] > self[lock_distance])
    {
        self[x] = self[tether_x] + lengthdir_x(self[lock_distance], self[tether_direction]);
        self[y] = self[tether_y] + lengthdir_y(self[lock_distance], self[tether_direction]);
        self[delta_x] = self[x] - self[x_previous2];
        self[delta_y] = self[y] - self[y_previous2];
        self[dist] = point_distance(0, 0, self[delta_x], self[delta_y]);
        self[dir] = point_direction(0, 0, self[delta_x], self[delta_y]);
        if (self[near_the_water])
        {
            self[vspeed] *= power(0.5, k);
            self[hspeed] *= power(0.5, k);
        }
        else
        {
            self[hspeed] = lengthdir_x(self[dist], self[dir]) / k;
            self[vspeed] = lengthdir_y(self[dist], self[dir]) / k;
        }
        const pwl::Value limit = (Rod[CAST_SPEED] - 6) * 8;
        if (self[speed] > limit) self[speed] = limit;
        self[x_previous2] = self[x];
        self[y_previous2] = self[y];
    }
    if (!self[reel_button_activated])
    {
        if (!audio_is_playing(kLineSound)) audio_play_sound(kLineSound, 0, true);
        if (self[locked])
        {
            self[locked] = false;
            self[hspeed] += self[saved_hspeed] * 1.2;
            self[vspeed] += self[saved_vspeed] * 1.2;
            self[saved_hspeed] = 0;
            self[saved_vspeed] = 0;
        }
    }
}

// The reel input of this step: the left mouse button, the space key or the pad's right trigger, unless the swimming
// cat is out of breath. The space key is read straight from the platform's key state, so input recordings do not hold
// it: recorded play-backs reel with the left button or the trigger, and a test of space reeling presses the key
// through the event pump.
bool ReelInput()
{
    bool held = mouse_check_button(kMouseLeft) || keyboard_check_direct(kSpaceKey) ||
                (gamepad_is_supported() && gamepad_is_connected(0) && gamepad_button_check(0, kPadRightTrigger));
    if (instance_exists(CatSwim.index()) && instance_exists(BreathBar.index()) && BreathBar[breath] <= 0) held = false;
    return held;
}

// The water-line tests of this step; a lure in flight lands below the water line unless it is over the Boat.
void WaterTests(pwl::Instance& self)
{
    if (self[state] == lure_flying && collision_circle(self[x], self[y], 30, Boat.index(), true, true) != pwl::noone)
        return;
    if (self[y] > kLureWaterLine)
    {
        self[in_the_water] = true;
        self[near_the_water] = true;
        if (self[state] == lure_flying) Land(self);
    }
    else if (self[y] > kSplashLine)
    {
        self[in_the_water] = false;
        self[near_the_water] = true;
        if (self[state] == lure_flying && !self[playedSplash])
        {
            self[wasJustReeling] = false;
            self[playedSplash] = true;
            audio_play_sound(kSplashSound, 0, false);
        }
    }
    else
    {
        self[in_the_water] = false;
        self[near_the_water] = false;
    }
}
} // namespace
} // namespace game::lure

PWL_EVENT(Lure, Step, Normal)
{
    using namespace game::lure;
    const pwl::Value k = FrameFactor();
    // The hook and the input.
    if (self[fish_on_hook] > 0 && Read(self[fish_on_hook], state) != fs_hooked && self[state] == lure_on_rod)
        fish_release_safe();
    if (Lure[fish_on_hook] == -1 || Lure[state] == lure_on_rod) self[recover_tension] = true;
    if (Lure[state] == lure_on_rod && Rod[state] == rod_rest && Lure[fish_on_hook] <= 0)
        for (pwl::Instance& f : pwl::with(Fish))
            if (f[state] == fs_hooked)
            {
                Lure[fish_on_hook] = f[id];
                Lure[hookedFishSize] = f[size];
            }
    if (Lure[state] != lure_flying) Lure[locked] = false;
    self[speed] = self[spd];
    self[MAX_FLICK] = Keeper[gear_finicky] ? 300 : 200;
    if (Lure[state] == lure_on_rod) self[max_flick] = self[MAX_FLICK];
    if (self[max_flick] < self[MAX_FLICK])
    {
        self[max_flick] += 2 * k;
        if (Keeper[gear_finicky]) self[max_flick] += 3 * k;
    }
    const bool rocket = static_cast<bool>(instance_exists(Rocket.index()));
    if (!rocket || Rocket[fuel] <= 0) self[rocket_thrust] = 0;
    if (rocket && Rocket[burning]) self[vspeed] -= self[rocket_thrust] * k;
    self[reel_button_activated] = ReelInput();
    if (self[size] <= 0) self[fowled] = false;
    self[deep] = self[y] > kDeepLine;
    if (self[x] < 500)
    {
        self[x] = 500;
        self[hspeed] = max(self[hspeed], 0);
    }
    self[depth] = self[hookedFishSize] > 0 ? Read(self[fish_on_hook], depth) + 0.002 : pwl::Value(self[natural_depth]);
    if (self[state] == lure_on_rod && self[size] < Keeper[gear_bait_size])
    {
        self[size] = Keeper[gear_bait_size];
        self[baitTarget] = -1;
    }
    // The rod tip and the line.
    const pwl::Value a = Rod[angle] + self[ROD_ANGLE];
    self[tether_x] = Read(Rod.index(), x) + Read(Rod.index(), hspeed) + lengthdir_x(self[ROD_LENGTH], a);
    self[tether_y] = Read(Rod.index(), y) + Read(Rod.index(), vspeed) + lengthdir_y(self[ROD_LENGTH], a);
    self[tether_distance] = point_distance(self[tether_x], self[tether_y], self[x], self[y]);
    self[tether_direction] = point_direction(self[tether_x], self[tether_y], self[x], self[y]);

    if (self[state] != lure_shark)
    {
        WaterTests(self);
        if (self[state] != lure_in_water) self[wasJustReeling] = false;
        const pwl::Value s = self[state];
        if (s == lure_on_rod)
            OnTheRod(self, k);
        else if (s == lure_flying)
        {
            audio_stop_sound(kReelSound);
            self[rise_speed] = 0;
        }
        else if (s == lure_in_water)
            InTheWater(self, k);
        if (self[in_the_water])
            self[speed] = 0;
        else
            self[vspeed] += self[LURE_GRAVITY] * k;
        if (self[state] == lure_flying) Fly(self, k);
        self[x_previous] = self[x];
        self[y_previous] = self[y];
    }

    // Glitterbait: one or two sparkles 18 pixels under the bait.
    if (Rod[sparks] > 0 && Lure[size] > 0 && Lure[hookedFishSize] <= 0 && random(1) < 1 / (18 - 3 * Rod[sparks]))
    {
        self[glitter_x] = self[x] + lengthdir_x(18, self[image_angle] - 90);
        self[glitter_y] = self[y] + lengthdir_y(18, self[image_angle] - 90);
        for (pwl::Instance& systems : pwl::with(ParticleSystems))
            part_particles_create(systems[foreground], other[glitter_x], other[glitter_y], systems[glitter],
                                  irandom(1) + 1);
    }
    if (self[touching_rock] && !self[in_the_water]) self[speed] = 0;
    self[spd] = self[speed];
    self[speed] = self[spd] * k;
    if (self[y] < -1000)
    {
        self[y] = -1000;
        self[vspeed] = max(self[vspeed], 0);
    }
    self[sinker_offset] = clamp(2 * (self[xprevious] - self[x]), -90, 90);
    if (self[hookedFishSize] != 0)
        self[image_angle] = Read(self[fish_on_hook], image_angle) + 90;
    else
        self[image_angle] = point_direction(self[tether_x], self[tether_y], self[x], self[y]) + 90;
}
