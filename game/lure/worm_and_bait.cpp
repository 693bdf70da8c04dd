// What hangs on the hook: the worm test, and a small catch cast out again turned into bait one size larger.
#include "lure/Lure.h"

namespace game::lure
{
namespace
{
constexpr int32_t kBaitSound = 20;
} // namespace
} // namespace game::lure

// () -> whether the Lure holds a Worm (the object itself, not a descendant).
PWL_SCRIPT(is_worm_hooked)
{
    using namespace game::lure;
    const pwl::Value f = Lure[fish_on_hook];
    if (f < 0) return false;
    return Read(f, object_index) == Worm.index();
}

PWL_GLOBAL_SCRIPT(is_worm_hooked)
{
    return {};
}

// Run on the Lure: the catch on the hook dies and becomes bait one size larger (4 for a bird).
PWL_SCRIPT(lure_fish_to_bait)
{
    using namespace game::lure;
    audio_play_sound(kBaitSound, 0, false);
    const pwl::Value f = Lure[fish_on_hook];
    const pwl::Value kind = f > 0 ? Read(f, object_index) : pwl::Value(-1);
    const bool bird = kind == Bird.index() || static_cast<bool>(object_is_ancestor(kind, Bird.index()));
    Lure[size] = bird ? pwl::Value(4) : Lure[hookedFishSize] + 1;
    Lure[hookedFishSize] = 0;
    if (f > 0) pwl::with(f, [&] { fish_die(); });
    Lure[fish_on_hook] = -1;
    return {};
}

PWL_GLOBAL_SCRIPT(lure_fish_to_bait)
{
    return {};
}
