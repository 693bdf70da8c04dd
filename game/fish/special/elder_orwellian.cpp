// The Elder Orwellian: the single boss instance an Orwellian ascends into. Dormant (fs_nullstate, parked far outside
// the map) most of the time; while active it sinks to the sea floor, rests there in a pose fitted to the rock beside
// it, dives for the bottom when hooked, shakes off a bomb after 16 frames and breaks cracked cave rock it lands on.
// `orwellian_descend` puts its cached Orwellian back in its place and parks it again.
#include "fish/special/Special.h"
#include "species/Rows.h"

#include <cmath>

namespace game::fish::special
{
namespace
{
constexpr double kParkX = -100000000, kParkY = -100000000, kDescentPark = -1000000000;
// The bombed Begin Steps after which the Elder sinks again.
constexpr int32_t kBombedFrames = 15;
// The rest frame drawn over the resting Elder.
constexpr int32_t kRestFrame = 1;
constexpr int32_t kSonarView = 3;

// Rock 100 pixels away in direction a (degrees)?
pwl::Value Probe(pwl::Instance& self, const pwl::Value& a)
{
    return collision_point(self[x] + lengthdir_x(100, a), self[y] + lengthdir_y(100, a), CaveRock.index(), true, false);
}

// The resting angle: from straight up, counter-clockwise to the first boundary between water and rock (at most 37
// probes), folded into [180, 540).
void FitRestingAngle(pwl::Instance& self)
{
    double a = 90;
    self[hit] = Probe(self, a);
    self[want_hit] = self[hit] <= 0;
    do
    {
        a += 10;
        self[hit] = Probe(self, a);
    } while ((self[hit] > 0) != static_cast<bool>(self[want_hit]) && a <= 450);
    self[home_angle] = std::fmod(a + 180, 360) + 180;
}

// What the cached Orwellian takes over from the Elder.
struct Handover
{
    pwl::Value id, x, y, hspeed, vspeed, state, stickTarget, stickAngle, stickDist, stuck, onBoat, depth, value;
};

Handover Take(pwl::Instance& elder)
{
    return {elder[game::fish::id], elder[x],           elder[y],          elder[hspeed], elder[vspeed], elder[state],
            elder[stick_target],   elder[stick_angle], elder[stick_dist], elder[stuck],  elder[onBoat], elder[depth],
            elder[value]};
}

// The cached Orwellian takes the Elder's place, motion, state and attachments. (One `with` at a time: they do not
// nest.)
void Restore(const Handover& elder, const pwl::Value& o)
{
    bool traded = false;
    for (pwl::Instance& orw : pwl::with(o))
    {
        orw[x] = elder.x;
        orw[y] = elder.y;
        orw[start_x] = orw[x];
        orw[start_y] = orw[y];
        orw[settled] = false;
        orw[hspeed] = elder.hspeed;
        orw[vspeed] = elder.vspeed;
        orw[state] = elder.state;
        if (elder.stickTarget > 0)
        {
            orw[stick_target] = elder.stickTarget;
            orw[stick_angle] = elder.stickAngle;
            orw[stick_dist] = elder.stickDist;
            orw[stuck] = elder.stuck;
            orw[onBoat] = elder.onBoat;
            orw[depth] = elder.depth;
            traded = Flag(orw[onBoat]);
        }
    }
    if (traded)
    {
        // The boat's running total trades the Elder's value for the Orwellian's.
        const pwl::Value target = elder.stickTarget;
        pwl::at(target, fish_value) = pwl::at(target, fish_value) - elder.value;
        pwl::with(o, [&] { fish_appraise(); });
        pwl::at(target, fish_value) = pwl::at(target, fish_value) + pwl::at(o, value);
    }
    for (pwl::Instance& orw : pwl::with(o))
        if (orw[state] == fs_hooked) orw[name] = fish_object_to_name(orw[object_index]);
}

// Dormant: parked outside the map, at rest there, with no descent or cached Orwellian.
const rows::Row kElder{"Elder_Orwellian", rows::Start::Still,
                       rows::PathlessLunge(150, 165, 40) + rows::Worth(1000000, 50000),
                       rows::Steps{{display_size, 4},
                                   {limp_frames, -1},
                                   {thrall_frames, -1},
                                   {thrall_force, 40},
                                   {RESPAWN_DELAY, 86400000},
                                   {MAX_STAMINA, 300},
                                   {stayOutAtNight, true},
                                   {descend_time, -1},
                                   {state, fs_nullstate},
                                   {x, kParkX},
                                   {y, kParkY},
                                   rows::Copy(home_x, x),
                                   rows::Copy(home_y, y),
                                   {home_angle, 0},
                                   rows::Copy(home_yscale, image_yscale),
                                   {has_exited_map, false},
                                   {cached_orwell, -1},
                                   {deepfish, true},
                                   {stick_target, -1},
                                   {bombed_frames, 0}}};
} // namespace
} // namespace game::fish::special

SPECIES_ROW_CREATE(Elder_Orwellian, game::fish::special::kElder)

PWL_EVENT(Elder_Orwellian, Step, Begin)
{
    using namespace game::fish::special;
    pwl::inherited();
    if (self[state] != fs_nullstate && self[descend_time] > 0 && date_current_datetime() > self[descend_time])
        orwellian_descend(true, true);
    const bool resting = self[state] == fs_onpath;
    self[set_angle] = !resting;
    self[autoflip] = !resting;
    if (self[state] == fs_bombed)
    {
        self[bombed_frames] += 1;
        if (self[bombed_frames] > kBombedFrames) self[state] = fs_returning;
    }
    else
        self[bombed_frames] = 0;
}

// At rest: held in its resting pose.
PWL_EVENT(Elder_Orwellian, User, 0)
{
    using namespace game::fish::special;
    self[x] = self[home_x];
    self[y] = self[home_y];
    self[image_angle] = self[home_angle];
    self[image_yscale] = self[home_yscale];
}

// Sinking: it may lunge on the way; it rests on the first wall it touches, breaking cracked cave rock on the way down.
// Below the room in calm weather it reverts and its Orwellian dies.
PWL_EVENT(Elder_Orwellian, User, 2)
{
    using namespace game::fish::special;
    fish_lunge();
    self[target_x] = self[x];
    self[target_y] = self[y] + 1000;
    fish_elast_towards_target(0.002, 0.99);
    const pwl::Value c = collision_point(self[x], self[y], Wall.index(), true, true);
    if (Names(c))
    {
        if (Read(c, object_index) != CaveRockBigCracked.index())
        {
            self[state] = fs_onpath;
            self[home_x] = self[x];
            self[home_y] = self[y];
            FitRestingAngle(self);
        }
        else
            pwl::with(c, [&] { event_user(4); });
    }
    if (self[y] > pwl::builtin(room_height) && how_storming_is_it() < 0.01)
    {
        orwellian_descend(false, false);
        const pwl::Value cached = self[cached_orwell];
        if (Names(cached)) pwl::with(cached, [&] { fish_die(); });
    }
}

// Hooked: it dives straight down until it has been far below the room, turning slowly while the line is fouled;
// cracked cave rock just below it breaks and frees the line.
PWL_EVENT(Elder_Orwellian, User, 3)
{
    using namespace game::fish::special;
    self[isDragging] = true;
    self[target_angle] = -90;
    if (self[y] > pwl::builtin(room_height) + 1000) self[has_exited_map] = true;
    if (Flag(self[has_exited_map])) self[isDragging] = false;
    const bool fouled = Flag(Read(Lure.index(), fowled));
    self[thrall_ang_force] = fouled ? 0.01 : 0.05;
    self[thrall_friction] = fouled ? 0.5 : 0.8;
    const pwl::Value c = collision_point(self[x], self[y] + 20, Wall.index(), true, true);
    if (Names(c) && Read(c, object_index) == CaveRockBigCracked.index())
    {
        pwl::with(c, [&] { event_user(4); });
        Write(Lure.index(), fowled, false);
    }
    pwl::inherited();
}

// It never flees: it sinks to a new resting place.
PWL_EVENT(Elder_Orwellian, User, 13)
{
    using namespace game::fish::special;
    self[home_angle] = 0;
    self[home_yscale] = self[image_yscale];
    self[state] = fs_returning;
}

// Nothing on the sonar; at rest and floating dead the rest frame goes over the usual drawing.
PWL_EVENT(Elder_Orwellian, User, 14)
{
    using namespace game::fish::special;
    if (pwl::builtin(view_current) == kSonarView) return;
    pwl::inherited();
    if (self[state] == fs_onpath || self[state] == fs_deadfloat)
        draw_sprite_ext(self[sprite_index], kRestFrame, self[x], self[y], self[image_xscale], self[image_yscale],
                        self[image_angle], self[image_blend], self[image_alpha]);
}

// (lightning, brighten) -> true when the Elder reverted, false when none was active. Either flag may be absent. The
// cached Orwellian (or a new one, when none is cached) takes the Elder's place, and the Elder is parked dormant.
PWL_SCRIPT(orwellian_descend)
{
    using namespace game::fish::special;
    const bool lightning = Flag(args[0]), brighten = Flag(args[1]);
    if (lightning) call_lightning(1, false);
    if (brighten && !static_cast<bool>(is_it_night()))
    {
        show_debug_message("Make the sky bright!");
        Write(LightingSystem.index(), overcast_coefficient, 1);
        Write(AmbianceController.index(), maximumOvercast, 1);
    }
    bool active = false;
    Handover elder;
    for (pwl::Instance& e : pwl::with(Elder_Orwellian))
    {
        active = e[state] != fs_nullstate;
        elder = Take(e);
        break;
    }
    if (active)
    {
        pwl::Value o = Read(Elder_Orwellian.index(), cached_orwell);
        if (!Names(o))
        {
            show_debug_message("No cached Orwellian when orwellian_descend() was called. We have to make one.");
            o = instance_create(elder.x, elder.y, Orwellian.index());
        }
        instance_activate_object(o);
        if (Flag(debug) && Read(FishActivationController.index(), follow_fish) == elder.id)
            pwl::with(o, [&] { fish_register_follow(pwl::Value()); });
        Restore(elder, o);
        for (pwl::Instance& e : pwl::with(Elder_Orwellian))
        {
            e[state] = fs_nullstate;
            e[x] = kDescentPark;
            e[y] = kDescentPark;
        }
        return true;
    }
    show_message("Trying to descend an Elder Orwellian when there is none.");
    return false;
}

PWL_GLOBAL_SCRIPT(orwellian_descend)
{
    game::fish::behaviour::BindScript("orwellian_descend", pwl_Script_orwellian_descend);
    return {};
}
