// The navigation graph: NavNode points placed by the room, joined at room start by the NavBrain with a NavEdge for
// every two nodes whose connecting line touches no cave rock.
#include "compat/Compat.h"

#include <vector>

namespace game::world::nav
{
namespace
{
pwl::Object NavNode{"NavNode", 665}, NavEdge{"NavEdge", 666}, CaveRock{"CaveRock", 572};
pwl::Var x{"x"}, y{"y"}, id{"id"}, edges{"edges"}, startNode{"startNode"}, endNode{"endNode"};
pwl::Function ds_list_create{"ds_list_create"}, ds_list_add{"ds_list_add"}, ds_map_create{"ds_map_create"},
    ds_map_destroy{"ds_map_destroy"}, ds_map_exists{"ds_map_exists"}, ds_map_add{"ds_map_add"},
    collision_line{"collision_line"}, draw_line{"draw_line"};

// The key of the pair of nodes a and b, in this order.
pwl::Value PairKey(const pwl::Value& a, const pwl::Value& b)
{
    return pwl::Library::string(a) + "_" + pwl::Library::string(b);
}

struct Node
{
    pwl::Value id, x, y;
};
} // namespace
} // namespace game::world::nav

PWL_EVENT(NavBrain, Create, 0)
{
    act_like_singleton();
}

// Every pair of active nodes in sight of each other (the line between them crosses no CaveRock) gets one edge, from
// the node met first to the other, listed in both nodes' `edges`.
PWL_EVENT(NavBrain, Other, RoomStart)
{
    using namespace game::world::nav;
    std::vector<Node> nodes;
    for (pwl::Instance& node : pwl::with(NavNode))
        nodes.push_back({node[id], node[x], node[y]});
    const pwl::Value made = ds_map_create();
    for (const Node& a : nodes)
        for (const Node& b : nodes)
        {
            if (a.id == b.id) continue;
            if (collision_line(a.x, a.y, b.x, b.y, CaveRock.index(), true, false) >= 0) continue;
            if (ds_map_exists(made, PairKey(a.id, b.id)) || ds_map_exists(made, PairKey(b.id, a.id))) continue;
            const pwl::Value edge = instance_create(a.x, a.y, NavEdge.index());
            for (pwl::Instance& e : pwl::with(edge))
            {
                e[startNode] = a.id;
                e[endNode] = b.id;
            }
            for (const pwl::Value& end : {a.id, b.id})
                for (pwl::Instance& node : pwl::with(end))
                    ds_list_add(node[edges], edge);
            ds_map_add(made, PairKey(a.id, b.id), true);
        }
    ds_map_destroy(made);
}

PWL_EVENT(NavNode, Create, 0)
{
    using namespace game::world::nav;
    self[edges] = ds_list_create();
}

// The edge as a line between its two nodes, in the drawing colour.
PWL_EVENT(NavEdge, Draw, 0)
{
    using namespace game::world::nav;
    Node ends[2];
    int n = 0;
    for (const pwl::Value& end : {pwl::Value(self[startNode]), pwl::Value(self[endNode])})
    {
        for (pwl::Instance& node : pwl::with(end))
            ends[n] = {node[id], node[x], node[y]};
        ++n;
    }
    if (ends[0].x.undefined() || ends[1].x.undefined()) return;
    draw_line(ends[0].x, ends[0].y, ends[1].x, ends[1].y);
}
