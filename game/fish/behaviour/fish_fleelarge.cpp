// fish_fleelarge: the threat check of the medium class; a fish starts fleeing the nearest large fish when it comes
// within 100 pixels per display size above 2 (10 pixels more while it is already fleeing).
#include "fish/behaviour/Behaviour.h"

// (): a fish that is neither hooked nor fearless checks on every call, any other one (while visible) on about one call
// in six.
PWL_SCRIPT(fish_fleelarge)
{
    using namespace game::fish::behaviour;
    if (!((self[state] != fs_hooked && !self[fearless]) || (self[isVisible] && random(1) > 0.84))) return {};
    self[nearest_big] = instance_nearest(self[x], self[y], FishLarge.index());
    const pwl::Instance threat = self[nearest_big] < 0 ? pwl::Instance{} : Resolve(self[nearest_big]);
    if (!threat) return {};
    FleeWithinReach(self, threat);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_fleelarge)
{
    game::fish::behaviour::BindScript("fish_fleelarge", pwl_Script_fish_fleelarge);
    return {};
}
