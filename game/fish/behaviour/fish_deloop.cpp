// fish_deloop: breaks the pair of two late large fish that chase each other; only the caller lets go.
#include "fish/behaviour/Behaviour.h"

// (): target = -1 when the target's object descends from FishLargeLate and the target chases the caller.
PWL_SCRIPT(fish_deloop)
{
    using namespace game::fish::behaviour;
    if (!(self[target] > 0)) return {};
    const pwl::Instance chased = Resolve(self[target]);
    if (!chased || !object_is_ancestor(chased[object_index], FishLargeLate.index())) return {};
    const pwl::Value back = chased[target];
    if (!(back > 0)) return {};
    const pwl::Instance backTarget = Resolve(back);
    if (backTarget && backTarget.object == self.object) self[target] = -1;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_deloop)
{
    game::fish::behaviour::BindScript("fish_deloop", pwl_Script_fish_deloop);
    return {};
}
