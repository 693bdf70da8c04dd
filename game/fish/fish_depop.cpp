// fish_depop: a fish leaves the living population of its species.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Var object{"object"};
} // namespace
} // namespace game::fish

// Run as a fish that leaves play. While the catalogue's population is loaded (CatalogData's pop_loaded), lowers by 1
// the `pop` of the catalogue entry of the fish's species in its size class: row display_size - 1, the column of the
// entry whose `object` is the fish's object_id (looked up as the catalogue does: rows from the last, columns from the
// last, first match). Nothing when the population is not loaded or the catalogue does not list the object.
PWL_SCRIPT(fish_depop)
{
    using namespace game::fish;
    if (!CatalogData[pop_loaded]) return {};
    const pwl::Value species = self[object_id];
    const pwl::Value row = self[display_size] - 1;
    for (pwl::Instance& catalogue : pwl::with(CatalogData))
    {
        const pwl::Value table = catalogue[object];
        if (!table.is(ValueKind::Array)) continue;
        pwl::Value column = -1;
        for (int32_t i = array_length(table).int32() - 1; i >= 0 && column < 0; --i)
        {
            const pwl::Value entries = table[i];
            if (!entries.is(ValueKind::Array)) continue;
            for (int32_t j = array_length(entries).int32() - 1; j >= 0; --j)
                if (entries[j] == species)
                {
                    column = j;
                    break;
                }
        }
        if (column < 0) continue;
        catalogue[pop][row][column] -= 1;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_depop)
{
    return {};
}
