// __objectNames: the legacy object numbering of old saves, filled when the game starts.
#include "compat/Compat.h"

namespace game
{
namespace
{
struct LegacyName
{
    int32_t index;
    const char* name;
};
// From game/data/legacy-names.tsv, compiled in at build time.
constexpr LegacyName kLegacyNames[] = {
#include "compat/LegacyNames.inc"
};
} // namespace
} // namespace game

// The asset body: __objectNames gets its 667 positions, each the name the legacy list holds there (the empty text,
// which names no object, where the table lists none). Position k is the object whose old index is k.
PWL_GLOBAL_SCRIPT(__objectNames)
{
    using namespace game;
    for (int32_t k = kLegacyObjectCount - 1; k >= 0; --k)
        __objectNames[k] = "";
    for (const LegacyName& row : kLegacyNames)
        __objectNames[row.index] = pwl::Value::Literal(row.name);
    return {};
}
