// fish_nodepath: back and forth along a short cycle of node instances without an engine path; a spring towards the
// current node, a floor on the speed, friction, and the next node once the fish is close enough.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
pwl::Var nodes{"nodes"}, nodecount{"nodecount"}, acceleration{"acceleration"}, min_speed{"min_speed"},
    friction_coefficient{"friction_coefficient"}, node_distance_before_flip{"node_distance_before_flip"};
} // namespace
} // namespace game::fish::behaviour

// (): `target` is the index into `nodes` of the node being approached. Nothing at all happens while nodes[0] is
// below 0 (no nodes set up).
PWL_SCRIPT(fish_nodepath)
{
    using namespace game::fish::behaviour;
    if (self[nodes][0] < 0) return {};
    const Place node = ReadPlace(self[nodes][self[target]]);
    self[target_x] = node.x;
    self[target_y] = node.y;
    if (point_distance(self[x], self[y], self[target_x], self[target_y]) < self[node_distance_before_flip])
    {
        self[target] += 1;
        if (self[target] > self[nodecount] - 1) self[target] = 0;
    }
    self[hspeed] += (self[target_x] - self[x]) * self[acceleration];
    self[vspeed] += (self[target_y] - self[y]) * self[acceleration];
    if (self[speed] < self[min_speed]) self[speed] = self[min_speed];
    self[speed] = self[speed] * self[friction_coefficient];
    return {};
}

PWL_GLOBAL_SCRIPT(fish_nodepath)
{
    game::fish::behaviour::BindScript("fish_nodepath", pwl_Script_fish_nodepath);
    return {};
}
