// fish_depop: a fish leaves the living population of its species.
#include "catalog/Catalog.h"
#include "fish/Fish.h"

// Run as a fish that leaves play. While the catalogue's population is loaded (CatalogData's pop_loaded), lowers by 1
// the `pop` of the catalogue entry of the fish's species in its size class: row display_size - 1, the column the
// catalogue gives for the fish's object_id (get_index_for_object). Nothing when the population is not loaded or the
// catalogue does not list the object.
PWL_SCRIPT(fish_depop)
{
    using namespace game::fish;
    if (!CatalogData[pop_loaded]) return {};
    const pwl::Value column = get_index_for_object(self[object_id]);
    if (column < 0) return {};
    const pwl::Value row = self[display_size] - 1;
    for (pwl::Instance& catalogue : pwl::with(CatalogData))
        catalogue[pop][row][column] -= 1;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_depop)
{
    return {};
}
