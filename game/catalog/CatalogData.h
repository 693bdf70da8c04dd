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
// An entry's normal, endangered and extinct texts; a null endangered text is a copy of the normal one.
struct EntryTexts
{
    const char *normal, *endangered, *extinct;
};
// An entry with seen, caught or hidden texts of its own; a null text is a kind the entry does not write.
struct OwnTexts
{
    int32_t sizeClass, slot;
    const char *seen, *caught, *hidden;
};

// The hidden text of every entry without one of its own.
inline constexpr const char* kDefaultHidden = "An unknown shape on the sonar. Catch it to learn what it is.";

extern const RosterClass kRoster[kSizeClasses];
// Per size class, one element per slot.
extern const EntryTexts* const kTexts[kSizeClasses];
extern const OwnTexts kOwnTexts[kOwnTextCount];

} // namespace game::catalog
