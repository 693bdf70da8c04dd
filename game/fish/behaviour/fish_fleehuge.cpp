// fish_fleehuge: the threat check of the large class; the fish starts fleeing the nearest huge fish when it comes
// within 100 pixels per display size above 2 (10 pixels more while it is already fleeing). It checks on every call.
#include "fish/behaviour/Behaviour.h"

PWL_SCRIPT(fish_fleehuge)
{
    using namespace game::fish::behaviour;
    self[nearest_big] = instance_nearest(self[x], self[y], FishHuge.index());
    if (!(self[nearest_big] > 0)) return {};
    const pwl::Instance threat = Resolve(self[nearest_big]);
    if (!threat) return {};
    self[distance_to_big] = point_distance(self[x], self[y], threat[x], threat[y]);
    const pwl::Value reach = 100 * (threat[display_size] - 2);
    if (self[distance_to_big] < reach || (self[state] == fs_fleeing && self[distance_to_big] < reach + 10))
        fish_started_fleeing();
    return {};
}

PWL_GLOBAL_SCRIPT(fish_fleehuge)
{
    return {};
}
