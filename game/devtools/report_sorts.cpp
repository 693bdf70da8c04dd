// The sorts of the species list: repeated extraction of the first best record from a working copy, so that records
// with equal keys keep their order in both directions. Numbers within the comparison epsilon count as equal, and a
// comparison with an undefined key is neither less nor greater. The handle stays the same; the records are the same.
#include "devtools/Devtools.h"

namespace game::devtools
{
namespace
{
pwl::Var name{"name"}, base_value{"base_value"}, xp_value{"xp_value"}, respawn_delay{"respawn_delay"};

// Whether the candidate key takes the best key's place.
using Before = bool (*)(const pwl::Value& candidate, const pwl::Value& best, bool ascending);

bool NumberBefore(const pwl::Value& candidate, const pwl::Value& best, bool ascending)
{
    if (candidate.undefined() || best.undefined()) return false;
    return ascending ? candidate < best : candidate > best;
}

bool NameBefore(const pwl::Value& candidate, const pwl::Value& best, bool ascending)
{
    const pwl::Value d = string_compare(candidate, best);
    return ascending ? d < 0 : d > 0;
}

void Sort(const pwl::Value& list, const pwl::Value& ascendingArgument, const pwl::Var& key, Before before)
{
    const bool ascending = pwl::Flag(ascendingArgument);
    const pwl::Value work = ds_list_create();
    ds_list_copy(work, list);
    ds_list_clear(list);
    while (ds_list_size(work) >= 1)
    {
        pwl::Value bestIndex = 0;
        pwl::Value bestKey = ds_list_find_value(work, 0)[key];
        for (pwl::Value i = 1; i < ds_list_size(work); ++i)
        {
            const pwl::Value candidate = ds_list_find_value(work, i)[key];
            if (!before(candidate, bestKey, ascending)) continue;
            bestIndex = i;
            bestKey = candidate;
        }
        ds_list_add(list, ds_list_find_value(work, bestIndex));
        ds_list_delete(work, bestIndex);
    }
    ds_list_destroy(work);
}
} // namespace
} // namespace game::devtools

// (list, [ascending]): the list sorted by the field, descending unless the flag is true: by name in code-point order,
// by base value, by experience, by respawn delay.
#define SD_SORT_BY(script, field, before)                                                                              \
    PWL_SCRIPT(script)                                                                                                 \
    {                                                                                                                  \
        game::devtools::Sort(args[0], args[1], game::devtools::field, game::devtools::before);                         \
        return {};                                                                                                     \
    }
SD_SORT_BY(sd_sort_by_name, name, NameBefore)
SD_SORT_BY(sd_sort_by_value, base_value, NumberBefore)
SD_SORT_BY(sd_sort_by_xp, xp_value, NumberBefore)
SD_SORT_BY(sd_sort_by_respawn, respawn_delay, NumberBefore)
#undef SD_SORT_BY
