// state_to_string: the name of a fish state.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
const char* const kStateNames[] = {"fs_onpath",   "fs_lunging",   "fs_returning", "fs_hooked",
                                   "fs_caught",   "fs_nothungry", "fs_dead",      "fs_special",
                                   "fs_bombed",   "fs_fleeing",   "fs_nighthide", "fs_nullstate",
                                   "fs_disabled", "fs_following", "fs_deadfloat", "fs_netted"};
}
} // namespace game::fish

// (state): "fs_onpath" for 0 up to "fs_netted" for 15; "unknown" for any other value (16, the pluck, included), a
// fraction or a value that is no number.
PWL_SCRIPT(state_to_string)
{
    using namespace game::fish;
    const pwl::Value s = args[0];
    if (!s.is(ValueKind::Real) && !s.is(ValueKind::Int32) && !s.is(ValueKind::Int64)) return "unknown";
    for (int32_t i = 0; i < int32_t(std::size(kStateNames)); ++i)
        if (s == i) return pwl::Value::Literal(kStateNames[i]);
    return "unknown";
}

PWL_GLOBAL_SCRIPT(state_to_string)
{
    return {};
}
