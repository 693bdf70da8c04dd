// The late large fish and the deep schools: the fields their handlers share and the shared steps each member runs
// with a row of its own (the escape-trail bite, the trailing fight in its late and early forms, the three return
// shapes, the deep schooling step).
#pragma once

#include "environment/Environment.h"
#include "player/Player.h"
#include "species/Rows.h"

PWL_DECLARE_SCRIPT(fish_update_target_coords)
PWL_DECLARE_SCRIPT(fish_deloop)
PWL_DECLARE_SCRIPT(fish_target_random_fish)
PWL_DECLARE_SCRIPT(fish_target_random_living_fish)
PWL_DECLARE_SCRIPT(fish_init_target_time)
PWL_DECLARE_SCRIPT(chompy_release_jawfish)

namespace game::species::late
{

using namespace game::species;
using game::fish::behaviour::FishLarge;
using game::fish::behaviour::target;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;
using game::fish::behaviour::Wall;

inline pwl::Object FishLargeLate{"FishLargeLate", 97}, Pather{"Pather", 645}, Crayfin{"Crayfin", 91},
    Chompy{"Chompy", 109}, Snobfish{"Snobfish", 66}, Bulbfish{"Bulbfish", 38}, Luifin{"Luifin", 107},
    Mizifin{"Mizifin", 108}, SellHut{"SellHut", 654}, Goldbeard{"Goldbeard", 144}, Snuggler{"Snuggler", 136},
    Conga{"Conga", 99}, Bonefish{"Bonefish", 63}, ParticleSystems{"ParticleSystems", 512};

inline pwl::Var trail{"trail"}, stamina_recharge{"stamina_recharge"}, stamina_recharge_uses{"stamina_recharge_uses"},
    recharge_length{"recharge_length"}, max_thrall_force{"max_thrall_force"}, thrall_accel{"thrall_accel"},
    thrall_force_after_reel{"thrall_force_after_reel"}, path_range{"path_range"}, path_speed_in{"path_speed_in"},
    path_speed_out{"path_speed_out"}, stopped{"stopped"}, reachedEnd{"reachedEnd"}, path_index{"path_index"},
    jaw_offset{"jaw_offset"}, tether_tension{"tether_tension"}, target_angle{"target_angle"}, safe_x{"safe_x"},
    safe_y{"safe_y"}, scrape{"scrape"}, isVisible{"isVisible"}, translucent{"translucent"}, cheeky{"cheeky"},
    hasGivenExperience{"hasGivenExperience"}, experience{"experience"}, clock_{"clock"},
    MAX_LUNGE_SPEED{"MAX_LUNGE_SPEED"};
// The class's steering fields.
inline pwl::Var avoid_large_range{"avoid_large_range"}, avoid_large_force{"avoid_large_force"},
    relax_speed{"relax_speed"}, max_speed{"max_speed"}, min_speed{"min_speed"}, drag_coefficient{"drag_coefficient"},
    target_index{"target_index"}, min_y{"min_y"}, max_y{"max_y"}, min_x{"min_x"}, max_x{"max_x"},
    v_correct{"v_correct"}, h_correct{"h_correct"}, allowCircling{"allowCircling"}, TARGET_TIMER{"TARGET_TIMER"},
    target_timer{"target_timer"}, long_safe_x{"long_safe_x"}, long_safe_y{"long_safe_y"}, record_safe{"record_safe"},
    safe_direction{"safe_direction"}, chase_rate{"chase_rate"}, chase_drag{"chase_drag"};

inline pwl::Function path_shift{"path_shift"}, instance_nearest{"instance_nearest"},
    audio_play_sound{"audio_play_sound"}, collision_circle{"collision_circle"};

using pwl::Flag;

// The instance an id names when it is in play (not destroyed, not set aside), else none.
inline pwl::Instance Live(const pwl::Value& id)
{
    if (id.undefined() || !(id >= 0)) return {};
    return game::fish::behaviour::Resolve(id);
}

// The class's wall avoidance sees the walls only: a late fish chasing its target across the sea that swims into one of
// the rocks that are no walls (the seabed's and the reef's rocks, the breakable rocks, the cave's rocks above the deep
// floor, the night chasm's walls) turns back from it where it came from. Whether it did.
inline bool TurnBackFromTheRocks(pwl::Instance& self)
{
    using namespace game::fish::behaviour;
    if (self[bbox_bottom] < kDeepFloorTop)
        return BackOutOfRocks(self, {&SeabedRock, &ReefRock, &BreakableRock, &CaveRock, &CaveRockBig, &ChasmWall});
    return BackOutOfRocks(self, {&SeabedRock, &ReefRock, &BreakableRock, &CaveRock, &ChasmWall});
}

// ---- The late species' Creates ----

// What every late species' Create sets before its parent's (the lunge, no path, the value) and after it (the fight,
// the respawn, the stamina, no target and no trail yet, not stunned, the deep flag).
struct LateCreate
{
    double lungeStart, lungeStop, lungeSpeed, baseValue, xp;
    double limpFrames, thrallFrames, thrallForce, respawn, maxStamina;
    bool deep;
};
constexpr rows::Steps LateBeforeSteps(const LateCreate& c)
{
    return rows::PathlessLunge(c.lungeStart, c.lungeStop, c.lungeSpeed) + rows::Worth(c.baseValue, c.xp);
}
constexpr rows::Steps LateAfterSteps(const LateCreate& c)
{
    return {{limp_frames, c.limpFrames},
            {thrall_frames, c.thrallFrames},
            {thrall_force, c.thrallForce},
            {RESPAWN_DELAY, c.respawn},
            {MAX_STAMINA, c.maxStamina},
            rows::Copy(stamina, MAX_STAMINA),
            {target, -1},
            {trail, -1},
            {stunned, false},
            {deepfish, c.deep}};
}
inline void LateBefore(pwl::Instance& self, const LateCreate& c)
{
    rows::Assign(self, LateBeforeSteps(c));
}
inline void LateAfter(pwl::Instance& self, const LateCreate& c)
{
    rows::Assign(self, LateAfterSteps(c));
}

// ---- The escape-trail bite ----

// How a member's bite lays its trail and loads its fight: whether the inherited bite runs first or last, where the
// trail is laid (the start point or here), the path, its end action and whether it runs in room coordinates, whether
// the bite loads the late fight's pull values (the early members' fights use fixed ones), the refills, whether the
// stamina is topped up, whether the fish stops hiding under the chasm.
struct Pull
{
    double maxForce, accel, afterReel, range, speedOut, speedIn;
};
struct BiteRow
{
    bool inheritedFirst, atStart;
    int32_t path, endAction;
    bool absolute;
    const Pull* pull;
    double uses, length;
    bool topUp, staysOut;
};
inline constexpr Pull kCongaPull{20, 1.5, 10, 200, 20, 25}, kLatePull{15, 0.5, 15, 200, 5, 25};
inline constexpr int32_t kContinue = 2, kReverse = 3;

// The members' rows.
inline constexpr BiteRow kCongaBite{true, true, 37, kContinue, false, &kCongaPull, 100, 96, false, false},
    kGupperBite{true, true, 38, kContinue, false, &kLatePull, 3, 120, false, false},
    kSwallerBite{true, true, 38, kContinue, false, &kLatePull, 10, 120, false, false},
    kLemonbackBite{true, true, 38, kContinue, false, &kLatePull, 10, 120, false, false},
    kSantuBite{true, true, 38, kContinue, false, &kLatePull, 1, 150, false, false},
    kGorbonBite{true, true, 38, kContinue, false, &kLatePull, 2, 120, false, false},
    kPellowBite{true, true, 38, kContinue, false, &kLatePull, 1, 120, false, false},
    kLuifinBite{true, true, 38, kContinue, false, &kLatePull, 10, 120, false, true},
    kMizifinBite{true, true, 38, kContinue, false, &kLatePull, 10, 120, false, true},
    kChompyBite{true, true, 38, kContinue, false, &kLatePull, 10, 120, false, false},
    kCarverBite{true, false, 43, kReverse, false, nullptr, 4, 300, true, false},
    kThresherBite{false, false, 48, kReverse, true, nullptr, 1, 200, true, false},
    kKoinBite{false, false, 39, kContinue, false, nullptr, 10, 200, true, false},
    kTikTikBite{false, true, 42, kContinue, false, nullptr, 2, 30, true, false};

void TrailBite(pwl::Instance& self, const BiteRow& row);

// ---- The trailing fight ----

// The late form: steps towards the trail with the bite's values; Gupper relaxes towards 10 off course and keeps its
// fatigue. Does not run the inherited fight.
void LateFight(pwl::Instance& self, bool gupper = false);

// The early form's member: the pull's growth and cap while on course, the deep refill line (0 for none), whether a
// trail at its end is held, Carver's growing refills, and its rest step.
enum class Rest
{
    None,
    ShiftPath,
    MoveTrailBy,
    TrailToFish
};
struct EarlyRow
{
    double accel, cap, deepRefill;
    bool holdAtEnd, growingRefills;
    Rest rest;
    bool keepsFatigue;
};
inline constexpr EarlyRow kThresherFight{1, 30, 7000, true, false, Rest::None, false},
    kCarverFight{0.25, 15, 0, true, true, Rest::ShiftPath, true},
    kKoinFight{0.5, 15, 0, false, false, Rest::MoveTrailBy, false},
    kTikTikFight{0.5, 15, 0, false, false, Rest::TrailToFish, false};
// The early form, the inherited fight not included.
void EarlyFight(pwl::Instance& self, const EarlyRow& row);

// ---- The returns ----

// The one-test return is the species' own (`OneTestReturn`, Species.h).
// Back along the trail: Thresher and Koin (full reset once the trail is near its start), Tik_Tik (scaled by the
// frame factor, the same hand-over).
void TrailReturn(pwl::Instance& self, bool scaled);

// ---- The deep schooling step ----

struct SchoolRow
{
    bool fleeLargeFirst;
    double flockRange, flockStrength, pullDistance, pullX, pullY, probe, stun;
};
inline constexpr SchoolRow kCarver{true, 100, 0.01, 5000, 0.0001, 0.001, 100, 30},
    kCavefish{false, 230, 0.02, 5000, 0.0001, 0.001, 200, 60},
    kNightfishSire{false, 300, 0.01, 850, 0.01, 0.01, 200, 30};
// Runs the row's step; `hunt` (may be null) runs between the checks and the schooling.
void DeepSchool(pwl::Instance& self, const SchoolRow& row, void (*hunt)(pwl::Instance&) = nullptr);

// The fight of the Koin, the Thresher and the Tik_Tik after their parent's Create: at depth -18.4, never limping nor
// tiring of a drag, a pull of 25, back after a day, 250 stamina, the target point at home.
constexpr rows::Steps TrailerFight()
{
    return {{depth, -18.4},
            {limp_frames, -1},
            {thrall_frames, -1},
            {thrall_force, 25},
            {RESPAWN_DELAY, 86400000},
            {MAX_STAMINA, 250},
            rows::Copy(target_x, start_x),
            rows::Copy(target_y, start_y)};
}

} // namespace game::species::late

// The hooked step and the bite of a late species that fights through late_fish_hooked_event.
#define LATE_TRAILER(Species, bite)                                                                                    \
    PWL_EVENT(Species, User, 3)                                                                                        \
    {                                                                                                                  \
        late_fish_hooked_event();                                                                                      \
        pwl::inherited();                                                                                              \
    }                                                                                                                  \
    PWL_EVENT(Species, User, 7)                                                                                        \
    {                                                                                                                  \
        game::species::late::TrailBite(self, game::species::late::bite);                                               \
    }
