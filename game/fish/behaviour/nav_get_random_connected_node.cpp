// nav_get_random_connected_node: a random neighbour of a navigation node through its edges, never the node the
// caller has just come from.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
pwl::Var edges{"edges"}, startNode{"startNode"}, endNode{"endNode"};
pwl::Object NavNode{"NavNode", 665};
} // namespace
} // namespace game::fish::behaviour

// (node, previous node) -> a neighbouring node (one joined by two edges is twice as likely), or -1 when there is
// none; the previous node may be left out. A node that is not a live NavNode has no neighbours.
PWL_SCRIPT(nav_get_random_connected_node)
{
    using namespace game::fish::behaviour;
    const pwl::Value node = args[0], previous = args[1];
    const pwl::Instance here = node >= 0 ? Resolve(node) : pwl::Instance{};
    if (!here || here[object_index] != NavNode.index()) return -1;
    const pwl::Value list = here[edges];
    const pwl::Value candidates = ds_list_create();
    for (pwl::Value n = 0; n < ds_list_size(list); n += 1)
    {
        const pwl::Instance edge = Resolve(ds_list_find_value(list, n));
        if (!edge) continue;
        const pwl::Value ends[] = {edge[endNode], edge[startNode]};
        for (const pwl::Value& end : ends)
            if ((previous.undefined() || end != previous) && end != node) ds_list_add(candidates, end);
    }
    pwl::Value result = -1;
    if (ds_list_size(candidates) > 0)
        result = ds_list_find_value(candidates, irandom_range(0, ds_list_size(candidates) - 1));
    ds_list_destroy(candidates);
    return result;
}

PWL_GLOBAL_SCRIPT(nav_get_random_connected_node)
{
    game::fish::behaviour::BindScript("nav_get_random_connected_node", pwl_Script_nav_get_random_connected_node);
    return {};
}
