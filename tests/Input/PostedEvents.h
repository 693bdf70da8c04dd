// Test helper: the events the input layer posted, read from the real async queue and their real ds_maps.
#pragma once

#include "Support/Async.h"
#include "Support/DS_Map.h"
#include "Value/RValue.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace input_test
{

// A value of a map by key: its text, or its number printed as an integer; null when the map or key is missing.
inline std::optional<std::string> MapValue(int32_t map, const char* key)
{
    CDS_Map* m = DsMap_Get(map);
    if (!m) return std::nullopt;
    RValue k;
    k.SetString(key);
    const DsMapEntry* e = m->Find(k);
    k.Free();
    if (!e) return std::nullopt;
    if (const char* text = e->value.GetString()) return std::string(text);
    return std::to_string(int64_t(e->value.ToReal()));
}

// The events still pending in the async queue that Async_PostEvent posted, in posting order, each as the present
// keys of `keys` in that order: "key=value ..." (or the values alone).
inline std::vector<std::string> PostedEvents(std::initializer_list<const char*> keys, bool withKeys = true)
{
    std::vector<std::string> out;
    const int32_t count = Async_PendingCount();
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t map = -1, event = 0;
        if (!Async_PendingPosted(i, map, event)) continue;
        std::string text;
        for (const char* key : keys)
            if (std::optional<std::string> v = MapValue(map, key))
                text += (text.empty() ? "" : " ") + (withKeys ? std::string(key) + "=" : std::string()) + *v;
        out.push_back(text);
    }
    return out;
}

} // namespace input_test
