// Frame-rate culling: the FishThinner measures how far the frame rate falls short of the room speed, step by step,
// and when the pressure passes its threshold deactivates a random share of the fish that may be spared. The thinned
// fish are listed in deactivated_fish until they run again; the activation controller brings them back in view.
// The frame rate is the frame loop's count of the last whole second of its clock: until the room has run for two
// seconds that count covers time before the room's first step (0 before the first second of the game is counted, a
// part of a second at the start, the frames before the room's own load), so it is not read before then.
#include "fish/FishObject.h"

PWL_DECLARE_SCRIPT(get_thinnable_fish_list)

namespace game::world
{
namespace
{
using namespace game::fish::record;

pwl::Var cull_trigger{"cull_trigger"}, thin_ratio{"thin_ratio"}, fish_list{"fish_list"},
    number_to_cull{"number_to_cull"}, deactivated{"deactivated"}, thin_protected_timer{"thin_protected_timer"},
    fps{"fps"}, room_speed{"room_speed"}, current_time{"current_time"}, measure_from{"measure_from"};
pwl::Global deactivated_fish{"deactivated_fish"};
pwl::Function ds_list_create{"ds_list_create"}, ds_list_size{"ds_list_size"}, ds_list_find_value{"ds_list_find_value"},
    ds_list_add{"ds_list_add"}, ds_list_shuffle{"ds_list_shuffle"}, ds_list_destroy{"ds_list_destroy"},
    instance_deactivate_object{"instance_deactivate_object"};

// Past this pressure a thinning fires.
constexpr double kThreshold = 120;
// Milliseconds from the room's first step after which the frame loop's count is of the room's own running: the last
// whole second it counted then began after that step.
constexpr double kCountedAfter = 2000;
// A thinned fish is left alone for 90 to 300 steps once it runs again.
constexpr double kProtectBase = 90, kProtectSpread = 210;
} // namespace
} // namespace game::world

PWL_EVENT(FishThinner, Create, 0)
{
    using namespace game::world;
    const bool alone = static_cast<bool>(act_like_singleton());
    self[cull_trigger] = 0;
    self[thin_ratio] = 0.25;
    self[measure_from] = -1; // set by the first step
    // A second thinner, destroyed by the check, leaves the first one's list alone: replacing it would lose every
    // culled fish listed so far.
    if (alone) deactivated_fish = ds_list_create();
}

// The pressure: +5, +1 or +0.5 for a shortfall of 10, 5 or 1 frames, cleared at full rate; past the threshold the
// thinning runs at once. Neither raised nor cleared before the count is of the room's own running.
PWL_EVENT(FishThinner, Step, Normal)
{
    using namespace game::world;
    const pwl::Value now = pwl::builtin(current_time);
    if (self[measure_from] < 0) self[measure_from] = now + kCountedAfter;
    if (!instance_exists(CatalogData.index()) || !CatalogData[max_pop_loaded]) return;
    if (now < self[measure_from]) return;
    const pwl::Value rate = pwl::builtin(fps), target = pwl::builtin(room_speed);
    if (rate <= target - 10)
        self[cull_trigger] += 5;
    else if (rate <= target - 5)
        self[cull_trigger] += 1;
    else if (rate <= target - 1)
        self[cull_trigger] += 0.5;
    else
        self[cull_trigger] = 0;
    if (self[cull_trigger] > kThreshold)
    {
        self[cull_trigger] = 0;
        event_user(0);
    }
}

// The thinning: a shuffled share of the eligible fish, rounded up, deactivated with their lights.
PWL_EVENT(FishThinner, User, 0)
{
    using namespace game::world;
    self[fish_list] = get_thinnable_fish_list();
    ds_list_shuffle(self[fish_list]);
    self[number_to_cull] = ds_list_size(self[fish_list]) * self[thin_ratio];
    show_debug_message("Thinning.");
    for (int32_t k = 0; k < self[number_to_cull]; ++k)
    {
        const pwl::Value fish = ds_list_find_value(self[fish_list], k);
        const pwl::Value lamp = pwl::at(fish, light);
        if (lamp > 0) instance_deactivate_object(lamp);
        instance_deactivate_object(fish);
        ds_list_add(deactivated_fish, fish);
        pwl::at(fish, deactivated) = true;
        pwl::at(fish, thin_protected_timer) = random(kProtectSpread) + kProtectBase;
    }
    ds_list_destroy(self[fish_list]);
}

// The W key is taken and does nothing.
PWL_EVENT(FishThinner, Keyboard, 87) {}

PWL_EVENT(FishThinner, KeyPress, 87) {}

PWL_EVENT(FishThinner, KeyRelease, 87) {}
