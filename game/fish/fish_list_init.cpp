// fish_list_init: the list of every fish in existence, active or deactivated.
#include "fish/FishObject.h"

namespace game::fish::record
{
namespace
{
pwl::Global all_fish{"all_fish"}, calculate_lunge_mod_as_needed{"calculate_lunge_mod_as_needed"};
pwl::Function ds_list_create{"ds_list_create"}, ds_list_size{"ds_list_size"};
} // namespace
} // namespace game::fish::record

// Run by the room's creation code once its instances exist: writes "Fish list size: <n>" to the debug output.
PWL_SCRIPT(fish_list_init)
{
    using namespace game::fish::record;
    show_debug_message("Fish list size: " + string(ds_list_size(all_fish)));
    return {};
}

// At start-up, before the first room: all_fish is a new empty list (kept for the whole game; every fish's Create adds
// itself, its Destroy removes it) and calculate_lunge_mod_as_needed is false (the Rod then walks all_fish).
PWL_GLOBAL_SCRIPT(fish_list_init)
{
    using namespace game::fish::record;
    all_fish = ds_list_create();
    calculate_lunge_mod_as_needed = false;
    return {};
}
