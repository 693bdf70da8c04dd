// Zones: a zone object marks the strip of the room from its own x to the next zone object on its right (or the room's
// right edge) and records, once, the fish inside it. The deactivating zone is a zone whose own events do nothing.
#include "fish/FishObject.h"

#include <vector>

namespace game::world
{
namespace
{
pwl::Object Zoner{"Zoner", 605}, FishHuge{"FishHuge", 43};
pwl::Var room_width{"room_width"}, zone_start{"zone_start"}, zone_end{"zone_end"}, fish{"fish"}, index{"index"},
    n_fish{"n_fish"};
} // namespace
} // namespace game::world

PWL_EVENT(Zoner, Create, 0)
{
    using namespace game::world;
    using namespace game::fish;
    self[zone_start] = self[x];
    self[zone_end] = pwl::builtin(room_width);
    const pwl::Value from = self[zone_start];
    pwl::Value to = self[zone_end];
    for (pwl::Instance& w : pwl::with(Zoner))
        if (w[x] > from && w[x] < to) to = w[x];
    self[zone_end] = to;
    std::vector<pwl::Value> inside;
    for (pwl::Instance& f : pwl::with(Fish))
    {
        if (f[x] < from || f[x] >= to) continue;
        const pwl::Value object = f[object_index];
        if (object == FishHuge.index() || object_is_ancestor(object, FishHuge.index())) continue;
        inside.push_back(f[id]);
    }
    self[game::world::index] = 0;
    for (const pwl::Value& f : inside)
    {
        self[fish][self[game::world::index]] = f;
        self[game::world::index] += 1;
    }
    self[n_fish] = self[game::world::index];
}

PWL_EVENT(ZonerDeactivator, Create, 0)
{
    pwl::inherited();
}

PWL_EVENT(ZonerDeactivator, Step, Normal) {}

PWL_EVENT(ZonerDeactivator, User, 0) {}

PWL_EVENT(ZonerDeactivator, User, 1) {}
