// The developer follow view's registration: the calling fish becomes the one the fish activation controller follows,
// with its place among the instances of its object (activated first, so the culled ones count).
#include "fish/FishObject.h"

namespace game::fish::follow
{
namespace
{
using namespace game::fish;

pwl::Object FishActivationController{"FishActivationController", 423};
pwl::Var follow_fish{"follow_fish"}, follow_species{"follow_species"}, follow_index{"follow_index"},
    follow_count{"follow_count"};
pwl::Global debug{"debug"};
pwl::Function instance_activate_object{"instance_activate_object"}, instance_number{"instance_number"},
    audio_play_sound{"audio_play_sound"}, instance_find{"instance_find"};
constexpr int32_t kChosenSound = 4;
} // namespace
} // namespace game::fish::follow

// (scan = true): with the species scan the index and count are the fish's place among its object's instances; without
// it, 0 of 1. Nothing at all while `debug` is off.
PWL_SCRIPT(fish_register_follow)
{
    using namespace game::fish::follow;
    const bool scan = args[0].undefined() || static_cast<bool>(args[0]);
    if (!debug) return {};
    audio_play_sound(kChosenSound, 0, false);
    FishActivationController[follow_fish] = pwl::Value(self[id]);
    FishActivationController[follow_species] = pwl::Value(self[object_index]);
    if (scan)
    {
        instance_activate_object(self[object_index]);
        const pwl::Value n = instance_number(self[object_index]);
        for (int32_t i = 0; i < n; ++i)
            if (instance_find(self[object_index], i) == self[id])
            {
                FishActivationController[follow_index] = i;
                FishActivationController[follow_count] = n;
                break;
            }
    }
    else
    {
        FishActivationController[follow_index] = 0;
        FishActivationController[follow_count] = 1;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_register_follow)
{
    return {};
}
