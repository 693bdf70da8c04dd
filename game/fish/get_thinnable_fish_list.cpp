// get_thinnable_fish_list: the fish the frame-rate culling may take out of play.
#include "fish/FishObject.h"

namespace game::fish::record
{
namespace
{
pwl::Object Cusper{"Cusper", 169}, FishActivationController{"FishActivationController", 423};
pwl::Var thin_protected_timer{"thin_protected_timer"}, thin_protected_forever{"thin_protected_forever"},
    follow_species{"follow_species"};
pwl::Global debug{"debug"};
pwl::Function ds_list_create{"ds_list_create"}, ds_list_add{"ds_list_add"};
} // namespace
} // namespace game::fish::record

// () -> a new list, the caller's, of the active fish on their path that the sonar does not show, unprotected, of
// display size 3 or less and not of the Cusper family; while debugging, not of the followed species either.
PWL_SCRIPT(get_thinnable_fish_list)
{
    using namespace game::fish::record;
    const pwl::Value list = ds_list_create();
    const bool debugging = static_cast<bool>(debug);
    const pwl::Value followed = debugging ? Read(FishActivationController.index(), follow_species) : pwl::Value(-1);
    for (pwl::Instance& fish : pwl::with(Fish))
    {
        if (fish[on_sonar] || fish[thin_protected_timer] > 0 || fish[state] != fs_onpath) continue;
        if (fish[display_size] > 3 || fish[thin_protected_forever]) continue;
        const pwl::Value object = fish[object_index];
        if (object == Cusper.index() || object_is_ancestor(object, Cusper.index())) continue;
        if (debugging && object == followed) continue;
        ds_list_add(list, fish[id]);
    }
    return list;
}

PWL_GLOBAL_SCRIPT(get_thinnable_fish_list)
{
    return {};
}
