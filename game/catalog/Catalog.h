// The species catalogue's records by species: lookups and updates of an entry's catch count, best life and exotic
// flag by display name, by object, or by row and column. The tables belong to CatalogData; these scripts only scan and
// change them.
#pragma once

#include "compat/Compat.h"

PWL_DECLARE_SCRIPT(increment_count_for_name)
PWL_DECLARE_SCRIPT(set_best_life_for_name)
PWL_DECLARE_SCRIPT(unhide_entry_for_name)
PWL_DECLARE_SCRIPT(unhide_entry_for_values)
PWL_DECLARE_SCRIPT(get_life_for_name)
PWL_DECLARE_SCRIPT(get_index_for_name)
PWL_DECLARE_SCRIPT(get_index_for_object)
PWL_DECLARE_SCRIPT(get_exotic_for_name)
