// What hangs on the hook: the worm and bird tests, a small catch cast out again turned into bait one size larger, and
// the repair of a Bombat dragged far below the lure.
#include "lure/Lure.h"

PWL_DECLARE_SCRIPT(bait_burst_at_xy)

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

// () -> whether the Lure holds a Bird (the object itself, not a descendant).
PWL_SCRIPT(is_bird_hooked)
{
    using namespace game::lure;
    const pwl::Value f = Lure[fish_on_hook];
    if (f < 0) return false;
    return Read(f, object_index) == Bird.index();
}

PWL_GLOBAL_SCRIPT(is_bird_hooked)
{
    return {};
}

// The catch on the hook bursts into bait particles at the lure, dies and becomes bait one size larger (4 for a bird).
PWL_SCRIPT(lure_fish_to_bait)
{
    using namespace game::lure;
    audio_play_sound(kBaitSound, 0, false);
    const game::fish::Place lure = game::fish::ReadPlace(Lure.index());
    bait_burst_at_xy(lure.x, lure.y);
    Lure[size] = is_bird_hooked() ? pwl::Value(4) : Lure[hookedFishSize] + 1;
    Lure[hookedFishSize] = 0;
    const pwl::Value f = Lure[fish_on_hook];
    if (f >= 0) pwl::with(f, [&] { fish_die(); });
    Lure[fish_on_hook] = -1;
    return {};
}

PWL_GLOBAL_SCRIPT(lure_fish_to_bait)
{
    return {};
}

// Run on the Lure: a hooked Bombat dragged more than 1000 px below the lure dies and leaves the hook without bait.
PWL_SCRIPT(lure_fix_bombat)
{
    using namespace game::lure;
    const pwl::Value f = self[fish_on_hook];
    if (f < 0 || !instance_exists(f)) return {};
    if (!(Read(f, object_index) == Bombat.index() && Read(f, y) - self[y] > 1000)) return {};
    Lure[baitTarget] = -1;
    Lure[size] = 0;
    Lure[hookedFishSize] = 0;
    pwl::with(f, [&] { fish_die(); });
    Lure[fish_on_hook] = -1;
    return {};
}

PWL_GLOBAL_SCRIPT(lure_fix_bombat)
{
    return {};
}

// The lure's touch of the cliff is used up; with nothing on the hook and no bomb on the line a worm comes up with it,
// hooked from its first step.
PWL_SCRIPT(dig_up_worm)
{
    using namespace game::lure;
    Lure[touched_cliff] = false;
    if (!(Lure[hookedFishSize] == 0) || instance_exists(Bomb.index())) return {};
    const Place lure = ReadPlace(Lure.index());
    const pwl::Value worm = instance_create(lure.x, lure.y, Worm.index());
    Write(worm, state, fs_hooked);
    return {};
}

PWL_GLOBAL_SCRIPT(dig_up_worm)
{
    return {};
}
