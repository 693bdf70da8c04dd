// The scrambled store's entry and section tests and deletes. They look at map keys only, never at values, and trace
// nothing. A closed store gives false to the tests, undefined to the section delete and nothing to the key delete.
#include "devtools/Store.h"

#include <string>
#include <vector>

namespace game::devtools::store
{
namespace
{
// The map keys that begin with "<section>:", in the map's order.
std::vector<pwl::Value> SectionKeys(const pwl::Value& section, bool firstOnly)
{
    const std::string prefix = TextOf(string(section)) + ":";
    std::vector<pwl::Value> found;
    const pwl::Value n = ds_map_size(vkt_sini_map);
    pwl::Value key = ds_map_find_first(vkt_sini_map);
    for (pwl::Value i = 0; i < n; ++i)
    {
        if (i > 0) key = ds_map_find_next(vkt_sini_map, key);
        if (TextOf(string(key)).rfind(prefix, 0) != 0) continue;
        found.push_back(key);
        if (firstOnly) break;
    }
    return found;
}
} // namespace
} // namespace game::devtools::store

// (section, key): 1 when the entry exists, else 0.
PWL_SCRIPT(vkt_sini_key_exists)
{
    using namespace game::devtools::store;
    if (!Open()) return pwl::Value::Bool(false);
    if (Refused(args[0], args[1])) return 0;
    return ds_map_exists(vkt_sini_map, MapKey(args[0], args[1])) ? 1 : 0;
}

// (section, key): removes the entry when it exists.
PWL_SCRIPT(vkt_sini_key_delete)
{
    using namespace game::devtools::store;
    if (!Open() || Refused(args[0], args[1])) return {};
    const pwl::Value m = MapKey(args[0], args[1]);
    if (ds_map_exists(vkt_sini_map, m)) ds_map_delete(vkt_sini_map, m);
    return {};
}

// (section): 1 when some entry of the section exists, else 0.
PWL_SCRIPT(vkt_sini_section_exists)
{
    using namespace game::devtools::store;
    if (!Open()) return pwl::Value::Bool(false);
    if (RefusedSection(args[0])) return 0;
    return SectionKeys(args[0], true).empty() ? 0 : 1;
}

// (section): removes every entry of the section (collected first, then deleted through a list); 0.
PWL_SCRIPT(vkt_sini_section_delete)
{
    using namespace game::devtools;
    using namespace game::devtools::store;
    if (!Open()) return {};
    if (RefusedSection(args[0])) return 0;
    const pwl::Value list = ds_list_create();
    for (const pwl::Value& key : SectionKeys(args[0], false))
        ds_list_add(list, key);
    for (pwl::Value i = 0; i < ds_list_size(list); ++i)
        ds_map_delete(vkt_sini_map, ds_list_find_value(list, i));
    ds_list_destroy(list);
    return 0;
}

#define PW_STORE_KEYS_ASSET(fn)                                                                                        \
    PWL_GLOBAL_SCRIPT(fn)                                                                                              \
    {                                                                                                                  \
        game::devtools::store::Closed();                                                                               \
        game::devtools::BindGlobal(#fn, pwl_Script_##fn);                                                              \
        return {};                                                                                                     \
    }
PW_STORE_KEYS_ASSET(vkt_sini_key_exists)
PW_STORE_KEYS_ASSET(vkt_sini_key_delete)
PW_STORE_KEYS_ASSET(vkt_sini_section_exists)
PW_STORE_KEYS_ASSET(vkt_sini_section_delete)
