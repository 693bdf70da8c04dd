// fish_not_hungry: the step of a fish in fs_nothungry.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Object Chompy{"Chompy", 109};
pwl::Var nothungry_x{"nothungry_x"}, nothungry_y{"nothungry_y"}, bumped{"bumped"}, jaw_offset{"jaw_offset"};
} // namespace
} // namespace game::fish

// Run every step while a fish is not hungry: ends its path and swims it towards its not-hungry point (nothungry_x,
// nothungry_y) at its cruising speed `spd`, never past the point, so that it stays by the point; clears `bumped`; a
// Chompy closes its jaw (jaw_offset 0). It never changes the state: the fish's alarm 0 ends the spell.
PWL_SCRIPT(fish_not_hungry)
{
    using namespace game::fish;
    path_end();
    const pwl::Value tx = self[nothungry_x], ty = self[nothungry_y];
    const pwl::Value distance = point_distance(self[x], self[y], tx, ty);
    self[direction] = point_direction(self[x], self[y], tx, ty);
    self[speed] = min(self[spd], distance);
    self[bumped] = false;
    if (self[object_index] == Chompy.index()) self[jaw_offset] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_not_hungry)
{
    return {};
}
