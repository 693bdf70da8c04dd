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
    FleeWithinReach(self, threat);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_fleehuge)
{
    game::fish::behaviour::BindScript("fish_fleehuge", pwl_Script_fish_fleehuge);
    return {};
}
