// The tier spawners: each populates the node that made it, with a school marker or a single fish at the node and a
// node-path fish halfway to a node before it in the band, which gets the route of nodes it patrols. They run once, at
// world start, under the layout's fixed seed; the seventh tier has no spawner code and places nothing.
#include "fish/FishObject.h"

namespace game::world
{
namespace
{
using namespace game::fish::record;

pwl::Object CuddlefishSwarm{"CuddlefishSwarm", 463}, ScatterfishSwarm{"ScatterfishSwarm", 464},
    SnugglefishSwarm{"SnugglefishSwarm", 466}, Mustardfish{"Mustardfish", 20}, NodeGrumper{"NodeGrumper", 22},
    Queenfish{"Queenfish", 23}, NodeGawker{"NodeGawker", 24}, NodeSeraph{"NodeSeraph", 34},
    NodeGeorgian{"NodeGeorgian", 37};
pwl::Var node{"node"}, c1{"c1"}, c2{"c2"}, column{"column"}, f{"f"}, nodes{"nodes"};

// The spawner's node and what it reads of it: position, links and column.
struct NodeView
{
    pwl::Value id, x, y, c1, c2, column;
};
NodeView ReadNode(const pwl::Instance& self)
{
    NodeView n;
    n.id = self[node];
    for (pwl::Instance& it : pwl::with(n.id))
    {
        n.x = it[game::fish::x];
        n.y = it[game::fish::y];
        n.c1 = it[c1];
        n.c2 = it[c2];
        n.column = it[column];
    }
    return n;
}

// Places the object halfway from the node to one of its predecessors.
pwl::Value Halfway(const NodeView& n, const pwl::Value& to, const pwl::Object& object)
{
    const Place p = ReadPlace(to);
    const pwl::Value px = n.x + (p.x - n.x) * 0.5;
    const pwl::Value py = n.y + (p.y - n.y) * 0.5;
    return instance_create(px, py, object.index());
}

// Hands the fish its route: elements 0, 1, ... of its `nodes`, in order.
void Route(pwl::Instance& self, const pwl::Value& fish, std::initializer_list<pwl::Value> route)
{
    self[f] = fish;
    for (pwl::Instance& it : pwl::with(fish))
    {
        int32_t k = 0;
        for (const pwl::Value& n : route)
            it[nodes][k++] = n;
    }
}
} // namespace
} // namespace game::world

PWL_EVENT(TierOneSpawner, User, 0)
{
    using namespace game::world;
    const NodeView n = ReadNode(self);
    instance_create(self[x], self[y], CuddlefishSwarm.index());
    if (n.c1 > 0) Halfway(n, n.c1, Mustardfish);
}

PWL_EVENT(TierTwoSpawner, User, 0)
{
    using namespace game::world;
    const NodeView n = ReadNode(self);
    instance_create(self[x], self[y], ScatterfishSwarm.index());
    // A draw whose value is never used: it keeps the layout's sequence as it always was.
    if (n.c1 > 0) random(0.3);
    if (n.c2 > 0) Route(self, Halfway(n, n.c2, NodeGrumper), {n.id, n.c2});
}

PWL_EVENT(TierThreeSpawner, User, 0) {}

PWL_EVENT(TierFourSpawner, User, 0)
{
    using namespace game::world;
    const NodeView n = ReadNode(self);
    instance_create(self[x], self[y], n.column < 5 ? SnugglefishSwarm.index() : ScatterfishSwarm.index());
    if (n.c2 > 0) Route(self, Halfway(n, n.c2, NodeSeraph), {n.id, n.c1, n.c2});
}

PWL_EVENT(TierFiveSpawner, User, 0)
{
    using namespace game::world;
    const NodeView n = ReadNode(self);
    instance_create(self[x], self[y], n.column == 1 ? Queenfish.index() : Mustardfish.index());
}

PWL_EVENT(TierSixSpawner, User, 0)
{
    using namespace game::world;
    const NodeView n = ReadNode(self);
    if (n.c2 > 0) Route(self, Halfway(n, n.c1, NodeGawker), {n.id, n.c1, n.c2, n.c1});
}

PWL_EVENT(TierEightSpawner, User, 0)
{
    using namespace game::world;
    const NodeView n = ReadNode(self);
    if (n.c2 > 0) Route(self, Halfway(n, n.c1, NodeGeorgian), {n.c1, n.c2, n.id});
}
