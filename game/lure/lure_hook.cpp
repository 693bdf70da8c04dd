// The lure's hook slot: `fish` (the instance on the hook, -1 when empty), `hookedFishSize` (its size class, 0 when
// empty) and `size` (the bait offered: 1 to 3, 4 a bird as bait, 0 none, -1 taken by a huge fish). Every script leaves
// the slot empty; the ones that read the slot run on the lure itself.
#include "fish/Fish.h"
#include "lure/Hook.h"

namespace game::hook
{
namespace
{
pwl::Var fish{"fish"}, hookedFishSize{"hookedFishSize"}, stuck{"stuck"}, stick_target{"stick_target"},
    stick_angle{"stick_angle"}, stick_dist{"stick_dist"}, fish_value{"fish_value"}, fish_count{"fish_count"},
    onBoat{"onBoat"}, nFishToSell{"nFishToSell"}, gear_bane{"gear_bane"}, gear_bait_size{"gear_bait_size"};
pwl::Function sprite_get_bbox_top{"sprite_get_bbox_top"}, sprite_get_yoffset{"sprite_get_yoffset"};

// Empties the slot of every lure.
void EmptySlot()
{
    using namespace game::fish;
    Lure[hookedFishSize] = 0;
    Lure[fish] = -1;
}

// The fish leaves the hook stopped, in the given state.
void Stop(const pwl::Value& f, double state)
{
    using namespace game::fish;
    Write(f, speed, 0);
    Write(f, game::fish::state, state);
}
} // namespace
} // namespace game::hook

using namespace game::hook;
using namespace game::fish;

// (target): run on the lure; pins the fish on the hook to the boat or cliff it touched, at its horizontal place and
// the height of the top of the target's collision box, and books its value and count there (a small fish under the
// bane hat takes no room on the boat).
PWL_SCRIPT(fish_stick)
{
    const pwl::Value f = self[fish], target = args[0];
    const pwl::Value targetSprite = Read(target, sprite_index);
    Write(f, stuck, true);
    Write(f, stick_target, target);
    const pwl::Value dx = Read(f, x) - Read(target, x);
    const pwl::Value dy =
        (sprite_get_bbox_top(targetSprite) - sprite_get_yoffset(targetSprite)) * Read(target, image_yscale);
    Write(f, stick_angle, point_direction(0, 0, dx, dy) - Read(target, image_angle));
    Write(f, stick_dist, point_distance(0, 0, dx, dy));
    Write(target, fish_value, Read(target, fish_value) + Read(f, value));
    if (!(Keeper[gear_bane] && Read(f, size) == 1)) Write(target, fish_count, Read(target, fish_count) + 1);
    Write(f, onBoat, true);
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_stick);

// Run on the lure: the fish on the hook joins the catch (stopped, fs_caught), the slot empties with bait 1 and one
// more fish waits to be sold.
PWL_SCRIPT(fish_release)
{
    const pwl::Value f = self[fish];
    if (!(f > 0)) return {};
    Stop(f, fs_caught);
    EmptySlot();
    Lure[size] = 1;
    Keeper[nFishToSell] += 1;
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_release);

// Run on the lure: only the slot empties (bait 1), for a fish that has already left the hook.
PWL_SCRIPT(fish_release_safe)
{
    if (!(self[fish] > 0)) return {};
    EmptySlot();
    Lure[size] = 1;
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(fish_release_safe);

// Run on the lure: the fish is shaken off and swims back to its start, or dies when it lost life on the hook; the hook
// keeps bait of the fish's size class (1 to 3).
PWL_SCRIPT(lure_unhook)
{
    const pwl::Value f = self[fish];
    if (!(f > 0)) return {};
    Stop(f, fs_returning);
    if (Read(f, life) < Read(f, MAX_LIFE)) Write(f, state, fs_dead);
    Lure[size] = clamp(self[hookedFishSize], 1, 3);
    EmptySlot();
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(lure_unhook);

// A large fish still on the hook when the lure lands from flight drops off stunned (fs_bombed, alarm 0 in 60 steps);
// the hook is left without bait.
PWL_SCRIPT(lure_fish_go_free)
{
    Lure[size] = 0;
    Lure[hookedFishSize] = 0;
    const pwl::Value f = Read(Lure.index(), fish);
    if (f > 0)
        for (pwl::Instance& hooked : pwl::with(f))
        {
            hooked[pwl::Library::alarm][0] = 60;
            hooked[state] = fs_bombed;
        }
    Lure[fish] = -1;
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(lure_fish_go_free);

// The slot empties and takes a fresh bait of the worn hat's size.
PWL_SCRIPT(lure_clean)
{
    EmptySlot();
    Lure[size] = Keeper[gear_bait_size];
    return {};
}

PWL_EMPTY_GLOBAL_SCRIPT(lure_clean);
