// What the scrambled store's files share: the map global, the open test, the map key of a section and key, and the
// refusal of a ":" inside a section or key.
#pragma once

#include "devtools/Devtools.h"

namespace game::devtools::store
{

inline pwl::Global vkt_sini_map{"vkt_sini_map"};
inline pwl::Function ds_map_exists{"ds_map_exists"}, ds_map_delete{"ds_map_delete"}, ds_map_size{"ds_map_size"},
    ds_map_find_first{"ds_map_find_first"}, ds_map_find_next{"ds_map_find_next"};

// Whether `vkt_sini_map` names a map.
bool Open();
// "<section>:<key>" of the texts of both.
pwl::Value MapKey(const pwl::Value& section, const pwl::Value& key);
// Whether the section or key holds ":"; says so in one debug line when it does.
bool Refused(const pwl::Value& section, const pwl::Value& key);
bool RefusedSection(const pwl::Value& section);
// The closed state: `vkt_sini_map` -1, no unreadable file held.
void Closed();

} // namespace game::devtools::store
