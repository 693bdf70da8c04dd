// The medium and large fish of the first run: the fields their Creates, routes and fights share, the node route they
// swim instead of a path, and the searches their fights make.
#pragma once

#include "compat/Compat.h"
#include "environment/Environment.h"
#include "species/Rows.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(fish_nodepath)

namespace game::species::runone
{

using namespace game::species;
using game::fish::behaviour::FishHuge;
using game::fish::behaviour::FishLarge;
using game::fish::behaviour::instance_nearest;
using game::fish::behaviour::target;
using game::fish::behaviour::target_x;
using game::fish::behaviour::target_y;

inline pwl::Object FishMedium{"FishMedium", 19}, Grumper{"Grumper", 21}, Queenfish{"Queenfish", 23},
    Kingfish{"Kingfish", 11}, Turgeon{"Turgeon", 35}, LuminaLight{"LuminaLight", 531}, Chompy{"Chompy", 109};

inline pwl::Var target_angle{"target_angle"}, angle_velocity{"angle_velocity"}, thrall_target{"thrall_target"},
    nodes{"nodes"}, nodecount{"nodecount"}, acceleration{"acceleration"}, friction_coefficient{"friction_coefficient"},
    node_distance_before_flip{"node_distance_before_flip"}, min_speed{"min_speed"}, parent{"parent"},
    blink_offset{"blink_offset"}, hasFelish{"hasFelish"}, LUNGE_SPEED_{"LUNGE_SPEED_"},
    LUNGE_RANGE_START_CONST{"LUNGE_RANGE_START_CONST"}, LUNGE_RANGE_STOP_CONST{"LUNGE_RANGE_STOP_CONST"},
    LUNGE_RANGE_START_MAX{"LUNGE_RANGE_START_MAX"}, LUNGE_RANGE_STOP_MAX{"LUNGE_RANGE_STOP_MAX"}, bombed_x{"bombed_x"},
    bombed_y{"bombed_y"}, bombed_angle{"bombed_angle"}, bombed_settled{"bombed_settled"},
    unbombed_datetime{"unbombed_datetime"}, current_time{"current_time"};

inline pwl::Function distance_to_object{"distance_to_object"}, instance_activate_object{"instance_activate_object"},
    draw_sprite_ext{"draw_sprite_ext"};

using pwl::Flag;

// The start of a sluggish lunge: in the realism mode the fish first leaps at the lure by the given share of the
// distance to it; then it takes its lunge's clumsiness and its class's start of the lunge.
inline void LeapThenLunge(pwl::Instance& self, double leap, double clumsiness)
{
    const LurePlace lure = ReadLure();
    if (Flag(Read(Keeper.index(), RealismMode)) && lure.exists)
    {
        const pwl::Value d = point_distance(self[x], self[y], lure.x, lure.y) * leap;
        const pwl::Value a = point_direction(self[x], self[y], lure.x, lure.y);
        self[hspeed] += lengthdir_x(d, a);
        self[vspeed] += lengthdir_y(d, a);
    }
    self[clumsiness_coefficient] = clumsiness;
    pwl::inherited();
}

// Whether the route holds a first node: a fish whose `nodes` no spawner filled (not an array, or -1 first) has none.
inline bool HasRoute(const pwl::Instance& self)
{
    const pwl::Value route = self[nodes];
    if (route.undefined() || !route.is(ValueKind::Array) || array_length(route) < 1) return false;
    return route[0] >= 0;
}

// The route's constants, in the order the node fish's Creates assign them (`target` first, at random 0 or 1).
struct RouteConstants
{
    double acceleration, friction, flipDistance, nodeCount, minSpeed;
};
constexpr rows::Steps Route(const RouteConstants& r)
{
    return {rows::Whole(target, 1),
            {acceleration, r.acceleration},
            {friction_coefficient, r.friction},
            {node_distance_before_flip, r.flipDistance},
            {nodecount, r.nodeCount},
            {min_speed, r.minSpeed}};
}

// One step of the route: above y 1204 the fish is only pushed down; below it, the two checks in the given order
// (lunge or flight first) and then one step toward the current node, when it has a route.
enum class RouteChecks
{
    LungeThenFleeLarge, // the medium node fish
    FleeHugeThenLunge   // the large node fish
};
inline void SwimRoute(pwl::Instance& self, RouteChecks checks)
{
    if (self[y] < 1204)
    {
        self[vspeed] += 1;
        return;
    }
    if (checks == RouteChecks::LungeThenFleeLarge)
    {
        fish_lunge(0, 0, 0, 0, 0);
        fish_fleelarge(0, 0, 0, 0, 0);
    }
    else
    {
        fish_fleehuge(0, 0, 0, 0, 0);
        fish_lunge(0, 0, 0, 0, 0);
    }
    if (HasRoute(self)) fish_nodepath(0, 0, 0, 0, 0);
}

// The returning step of a node fish: the base's return only on a full reset, else straight back to the route; a fish
// on frame 4 is parked.
inline void ReturnToRoute(pwl::Instance& self)
{
    OneTestReturn(self);
    if (self[image_index] == 4) self[state] = fs_nullstate;
}

} // namespace game::species::runone
