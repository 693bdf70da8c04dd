// fish_remove_from_deactivated_list: a fish leaves the list of fish the culling has deactivated.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Global deactivated_fish{"deactivated_fish"};
pwl::Function ds_list_find_index{"ds_list_find_index"}, ds_list_delete{"ds_list_delete"};
} // namespace
} // namespace game::fish

// (fish): an instance id, or undefined or a value below 0 for the calling fish. Removes the first entry with that id
// from the global list deactivated_fish when there is one; no result.
PWL_SCRIPT(fish_remove_from_deactivated_list)
{
    using namespace game::fish;
    pwl::Value fish = args[0];
    if (fish.undefined() || fish < 0) fish = self[id];
    const pwl::Value at = ds_list_find_index(deactivated_fish, fish);
    if (at >= 0) ds_list_delete(deactivated_fish, at);
    return {};
}

PWL_GLOBAL_SCRIPT(fish_remove_from_deactivated_list)
{
    return {};
}
