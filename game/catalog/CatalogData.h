// CatalogData, the species catalogue: its roster (written by its Create) and the texts it writes.
#pragma once

#include "catalog/Catalog.h"

#include <cstdint>
#include <iterator>

namespace game::catalog
{

inline constexpr int32_t kSizeClasses = 4, kOwnTextCount = 32;

// One species of a size class, in slot order.
struct RosterEntry
{
    const char* name;
    int32_t object;
    bool exotic;
};
// A size class: its entries in slot order and the slot listed at each catalogue position.
struct RosterClass
{
    const RosterEntry* entries;
    const int32_t* map;
    int32_t count;
};
// An entry with seen, caught or hidden texts of its own.
struct OwnTexts
{
    int32_t sizeClass, slot;
    bool seen, caught, hidden;
};

extern const RosterClass kRoster[kSizeClasses];
extern const OwnTexts kOwnTexts[kOwnTextCount];

} // namespace game::catalog
