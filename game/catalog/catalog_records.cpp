// The catalogue records by species. Every script works on each CatalogData instance (there is one) and scans with
// the catalogue's own counters `i` (row: size class, last first) and `j` (column, last first), which a scan leaves
// where it stopped. Lookups return at the first match; updates by name act on every entry holding the name.
#include "catalog/Catalog.h"

#include <functional>

namespace game::catalog
{
namespace
{
inline pwl::Object CatalogData{"CatalogData", 276}, Keeper{"Keeper", 297};
inline pwl::Var name{"name"}, object{"object"}, count{"count"}, life{"life"}, exotic{"exotic"}, i{"i"}, j{"j"},
    RealismMode{"RealismMode"};
inline pwl::Function array_height_2d{"array_height_2d"}, array_length_2d{"array_length_2d"};
// The store's achievements (nothing happens when the store is not there).
inline pwl::Extension steam_set_achievement{"steam_set_achievement"};

// Scans the catalogue's `key` table for `wanted`; `action` runs on every match (row self[i], column self[j]) and
// returns true to stop the scan there. The counters are counted here and written to the catalogue where the action
// reads them and where the scan stops (a whole scan leaves both at -1), each row of the table read once.
void Scan(pwl::Instance& catalogue, const pwl::Var& key, const pwl::Value& wanted,
          const std::function<bool(pwl::Instance&)>& action)
{
    const pwl::Value table = catalogue[key];
    double row = (array_height_2d(table) - 1).real(), column = -1;
    const bool rows = row >= 0; // a table of no rows leaves the column counter as it was
    for (; row >= 0; row -= 1)
    {
        column = (array_length_2d(table, row) - 1).real();
        if (column < 0) continue;
        const pwl::Value line = table[row];
        for (; column >= 0; column -= 1)
            if (wanted == line[column])
            {
                catalogue[i] = row;
                catalogue[j] = column;
                if (action(catalogue)) return;
            }
    }
    catalogue[i] = row;
    if (rows) catalogue[j] = column;
}

// The first match's `field`, or `missing` when no entry holds the key.
pwl::Value Lookup(const pwl::Var& key, const pwl::Value& wanted, const std::function<pwl::Value(pwl::Instance&)>& read,
                  const pwl::Value& missing)
{
    pwl::Value found = missing;
    for (pwl::Instance& catalogue : pwl::with(CatalogData))
    {
        bool hit = false;
        Scan(catalogue, key, wanted,
             [&](pwl::Instance& c)
             {
                 found = read(c);
                 hit = true;
                 return true;
             });
        if (hit) return found;
    }
    return found;
}
} // namespace
} // namespace game::catalog

// (name): every entry of the species is caught once more: in realism mode a catch in the large or huge rows sets the
// achievement "rf_<row>_<column>" (each time); a hidden entry (count below 0) is shown first; the count rises by 1.
PWL_SCRIPT(increment_count_for_name)
{
    using namespace game::catalog;
    for (pwl::Instance& catalogue : pwl::with(CatalogData))
        Scan(catalogue, name, args[0],
             [](pwl::Instance& c)
             {
                 if (Keeper[RealismMode] && c[i] > 1)
                     steam_set_achievement(pwl::Value("rf_") + string(c[i]) + "_" + string(c[j]));
                 if (c[count][c[i]][c[j]] < 0) c[count][c[i]][c[j]] = 0;
                 c[count][c[i]][c[j]] += 1;
                 return false;
             });
    return {};
}

PWL_GLOBAL_SCRIPT(increment_count_for_name)
{
    return {};
}

// (name, life): every entry of the species whose best life is smaller takes the given life (an undefined life, on
// either side, never compares smaller).
PWL_SCRIPT(set_best_life_for_name)
{
    using namespace game::catalog;
    const pwl::Value best = args[1];
    for (pwl::Instance& catalogue : pwl::with(CatalogData))
        Scan(catalogue, name, args[0],
             [&](pwl::Instance& c)
             {
                 const pwl::Value stored = c[life][c[i]][c[j]];
                 if (!stored.undefined() && !best.undefined() && stored < best) c[life][c[i]][c[j]] = best;
                 return false;
             });
    return {};
}

PWL_GLOBAL_SCRIPT(set_best_life_for_name)
{
    return {};
}

// (name): every hidden entry of the species (count below 0) is shown (count 0).
PWL_SCRIPT(unhide_entry_for_name)
{
    using namespace game::catalog;
    for (pwl::Instance& catalogue : pwl::with(CatalogData))
        Scan(catalogue, name, args[0],
             [](pwl::Instance& c)
             {
                 if (c[count][c[i]][c[j]] < 0) c[count][c[i]][c[j]] = 0;
                 return false;
             });
    return {};
}

PWL_GLOBAL_SCRIPT(unhide_entry_for_name)
{
    return {};
}

// (row, column): the entry is shown when it is hidden; a column below 0 (or undefined: a fish not yet appraised)
// does nothing.
PWL_SCRIPT(unhide_entry_for_values)
{
    using namespace game::catalog;
    const pwl::Value row = args[0], column = args[1];
    if (column.undefined() || column < 0) return {};
    for (pwl::Instance& c : pwl::with(CatalogData))
        if (c[count][row][column] < 0) c[count][row][column] = 0;
    return {};
}

PWL_GLOBAL_SCRIPT(unhide_entry_for_values)
{
    return {};
}

// (name): the best life of the species; undefined when no entry holds the name.
PWL_SCRIPT(get_life_for_name)
{
    using namespace game::catalog;
    return Lookup(
        name, args[0], [](pwl::Instance& c) { return pwl::Value(c[life][c[i]][c[j]]); }, pwl::Value());
}

PWL_GLOBAL_SCRIPT(get_life_for_name)
{
    return {};
}

// (name): the species' column (the same number for two species at the same place in different size classes); -1
// when no entry holds the name.
PWL_SCRIPT(get_index_for_name)
{
    using namespace game::catalog;
    return Lookup(
        name, args[0], [](pwl::Instance& c) { return pwl::Value(c[j]); }, -1);
}

PWL_GLOBAL_SCRIPT(get_index_for_name)
{
    return {};
}

// (object): the column of the entry whose object is this one; -1 when none is.
PWL_SCRIPT(get_index_for_object)
{
    using namespace game::catalog;
    return Lookup(
        object, args[0], [](pwl::Instance& c) { return pwl::Value(c[j]); }, -1);
}

PWL_GLOBAL_SCRIPT(get_index_for_object)
{
    return {};
}

// (name): whether the species counts as exotic; false when no entry holds the name.
PWL_SCRIPT(get_exotic_for_name)
{
    using namespace game::catalog;
    return Lookup(
        name, args[0], [](pwl::Instance& c) { return pwl::Value(c[exotic][c[i]][c[j]]); }, false);
}

PWL_GLOBAL_SCRIPT(get_exotic_for_name)
{
    return {};
}
