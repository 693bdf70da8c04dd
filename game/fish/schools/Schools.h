// The shared force models of the small fish that swim together: the cuddle school (members pulled to their own home
// point and pushed off big fish), the leader swarm (members pulled to a point ahead of the nearest fellow) and the
// home-bound school. Each model is one function over the member and the row of its species' data object, which holds
// the tuning and the step's working values.
#pragma once

#include "fish/FishObject.h"

namespace game::fish::schools
{

using namespace game::fish::record;

// The three classes of big fish the small fish shy away from.
inline pwl::Object FishMedium{"FishMedium", 19}, FishLargeThreat{"FishLargePather", 32}, FishHuge{"FishHuge", 43},
    FishLarge{"FishLarge", 31}, FishNotSmall{"FishNotSmall", 310}, Skitter{"Skitter", 48};

inline pwl::Var dataobject{"dataobject"}, data_object{"data_object"}, forceScalar{"forceScalar"},
    fish_distance_min{"fish_distance_min"}, fish_distance_cutoff{"fish_distance_cutoff"},
    home_distance_max{"home_distance_max"}, home_distance_cutoff{"home_distance_cutoff"}, nearest{"nearest"}, i{"i"},
    square_distance{"square_distance"}, mag{"mag"}, isVisible{"isVisible"}, minimum_depth{"minimum_depth"},
    max_speed{"max_speed"}, min_speed{"min_speed"}, charm{"charm"}, return_force{"return_force"},
    turn_force{"turn_force"}, turn_angle{"turn_angle"}, wander_range{"wander_range"},
    leader_distance{"leader_distance"}, leader_lead{"leader_lead"}, leader_dir_bias{"leader_dir_bias"},
    nearest_swarmer{"nearest_swarmer"}, home_force_multiplier{"home_force_multiplier"},
    distance_to_nearest{"distance_to_nearest"}, cc{"cc"}, parent{"parent"}, home_hspeed{"home_hspeed"},
    home_half_width{"home_half_width"}, home_move_speed{"home_move_speed"}, loop_time{"loop_time"},
    loop_radius{"loop_radius"}, loop_offset{"loop_offset"}, loop_angle{"loop_angle"}, target_angle{"target_angle"},
    angle_velocity{"angle_velocity"}, limp_frames{"limp_frames"}, thrall_frames{"thrall_frames"},
    thrall_force{"thrall_force"}, XP_VALUE{"XP_VALUE"}, sleepUnderChasm{"sleepUnderChasm"},
    respawn_target{"respawn_target"}, k{"k"}, following{"following"}, hspeed_sign{"hspeed_sign"};

inline pwl::Function instance_nearest{"instance_nearest"};
inline pwl::Var current_time{"current_time"};

// The heading of a hooked cuddle-school fish's drag: down and to the right.
constexpr double kDiveAngle = -45;

// The push of the nearest medium fish and of the nearer of the large and huge fish (the huge one takes the slot
// unless the large one is nearer by 200 pixels squared), each falling with the square of the distance, held at the
// row's minimum distance and nothing from its cut-off on. The slots and working values are the row's.
void ThreatPush(pwl::Instance& fish, pwl::Instance& row);

// Adds the pull towards (hx, hy): the square of the distance capped at the row's home maximum, times the row's pull
// scale and the multiplier, nothing within the row's home cut-off.
void HomePull(pwl::Instance& fish, pwl::Instance& row, const pwl::Value& hx, const pwl::Value& hy,
              const pwl::Value& multiplier);

// Adds the push of the neighbours in the row's `nearest` slots 0 and 1 (a slot of 0 or below is none), each with its
// own strength, falling with the square of the distance, held at the row's minimum distance and nothing from its
// cut-off on.
void PushFromSlots(pwl::Instance& fish, pwl::Instance& row);

// The cuddle school's step on the member (its `dataobject` row): lunge check, threat push while visible, pull to its
// own home point, damping 0.99, speed cap 10 and floor nudge (+0.1 below 1), pushes down above y 1294 and right of
// x 1000. The red skitter's variant takes the nearest medium and `FishLarge` fish as its threats (no huge fish) and
// is nudged +0.4 below speed 5.
enum class CuddleKind
{
    School,
    RedSkitter,
};
void CuddleStep(pwl::Instance& fish, CuddleKind kind = CuddleKind::School);

// The leader swarm's step on the member (its `data_object` row): see FishSmallSwarm.
void SwarmStep(pwl::Instance& fish);

// The members of the home-bound school: whom they keep off, their speed floor, and how their home point moves.
enum class HomeBound
{
    Skitter,   // the nearest fish that is not small and its nearest schoolmate; home on its leader, random kicks
    Clownfish, // the nearest medium and large fish, visible or not; home slides to and fro along a band
    Trillow,   // the nearest medium and large fish; home circles the spawn point
    Tetra,     // as Trillow; home swings along the lower half of an ellipse
    Patrol,    // as Trillow, with no home motion of its own (the Bullfish moves its home itself)
};

// The home-bound school's step on the member (its `dataobject` row): lunge check, the neighbour pushes, the pull home,
// damping 0.99, speed cap 10 and the member's floor nudge, pushes down above y 1294 and right of x 1000, and the
// member's home motion.
void HomeBoundStep(pwl::Instance& fish, HomeBound member);

// The school fish's own steps on the line, each ending with the parent's: lunging it arms the fight, hooked at the
// end of the lunge it starts dragging (heading 0); on the line a dragging fish dives down and to the right; returning
// it goes all the way home only on a full reset (otherwise the swim step's pull home does the returning), and a
// stunned one (`stunnedFrame`, frame 4) is out of play.
void ArmDrag(pwl::Instance& fish);
void DiveWhileDragging(pwl::Instance& fish);
void ReturnHome(pwl::Instance& fish, bool stunnedFrame = false);

// The Bullfish's patrol after its school step (Bullfish.cpp); the Tappy's (`deepLureOnly`) follows only a lure below
// y 1500 and gives up more than 3000 px to the side of the Keeper.
void Patrol(pwl::Instance& fish, bool deepLureOnly = false);
// The patrollers on the line (Bullfish.cpp): a dragging fish pulls straight along the way it was swimming; the bite
// starts the drag on its current heading.
void PatrolHookedHeading(pwl::Instance& fish);
void PatrolStartDrag(pwl::Instance& fish);

} // namespace game::fish::schools
