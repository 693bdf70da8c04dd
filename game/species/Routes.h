// The route followers: fish that swim no path of their own but trail a private `Pather` they start on a path of the
// game (the pather glides along it at its own speed; the fish's spring towards it is scaled by the frame time, the
// pather is not), the rows of their constants, and the turning rule of the hooked fight several large fish share.
#pragma once

#include "species/Species.h"

#include <string_view>

namespace game::species::routes
{

using namespace game::species;

inline pwl::Object Pather{"Pather", 645};
inline pwl::Var pather{"pather"}, translucent{"translucent"}, thin_protected_forever{"thin_protected_forever"},
    previous{"previous"}, leader{"leader"}, follower{"follower"};

// No steering distance: the fish is pulled at every step.
inline constexpr double kNoGate = -1;

// A route follower's constants: the lunge tuning, its pather's path, speed and start (a random point of the path,
// or its start), the value and experience, and its spring (pulled only beyond the gate, with pull k and keep d).
struct Row
{
    std::string_view name;
    double lungeStart, lungeStop, lungeSpeed;
    int32_t path;
    double pathSpeed;
    bool randomStart;
    double value, xp;
    double gate, k, d;
};

// The row of a species (every route follower has one).
const Row& RowOf(std::string_view species);

// The Create of a route follower: the lunge tuning, no path of its own, the pather started on the row's path (end
// action 1, in room coordinates), the value, the parent's Create, then the fight constants and the deep-fish flags.
void CreateFollower(pwl::Instance& self, const Row& row);
// Its two halves, for a species with more to set around the parent's Create.
void CreateBefore(pwl::Instance& self, const Row& row);
void CreateAfter(pwl::Instance& self);
inline void CreateFollower(pwl::Instance& self, std::string_view species)
{
    CreateFollower(self, RowOf(species));
}

// The fish's pather as an instance (none when it is gone or set aside).
pwl::Instance PatherOf(const pwl::Instance& self);
// Sets target_x, target_y to the pather's place; false (the target kept) when the pather is not in play.
bool TargetPather(pwl::Instance& self);
// The spring towards (target_x, target_y): pulled with k and d when farther than the gate (always without one).
void Pull(pwl::Instance& self, double gate, double k, double d);
// The swimming step of a plain follower: to its pather, pulled by the row's spring, then the lunge decision.
void FollowStep(pwl::Instance& self, const Row& row);
// The same step, then a shove off the schoolmates too close by.
void FollowAndShove(pwl::Instance& self, const Row& row);
// The pather goes with its fish.
void DestroyPather(pwl::Instance& self);
// The chain pass: every Centy, in the engine's order, follows the one met before it (the first leads); the creating
// instance's `previous` is the cursor, -1 before the first.
void ChainCenty(pwl::Instance& creator);

// The turning rule of the hooked fight the Cuddlecanth, Buffalofish, Twohead, Rodilav and Great_Carver share: no
// drag carried over, the turn gains by the heading (more than 10 degrees off: turn hard), then the parent's fight.
inline void HookedTurn(pwl::Instance& self)
{
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}

} // namespace game::species::routes

// A follower whose pather ends with it.
#define PW_PATHER_GOES_WITH(Species)                                                                                   \
    PWL_EVENT(Species, Destroy, 0)                                                                                     \
    {                                                                                                                  \
        game::species::routes::DestroyPather(self);                                                                    \
        pwl::inherited();                                                                                              \
    }
