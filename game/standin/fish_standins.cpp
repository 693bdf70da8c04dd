// Stand-ins for the fish behaviour the road passes through but whose own code comes later: fleeing, wall avoidance,
// the chase of the swimming cat, the trawler net, the developer follow camera, the blood burst, the caught
// state, night hiding and the clock test of the catalogue. Each gives only what the road needs, says once in the
// debug output what it leaves out, and is replaced whole by the code that builds it.
#include "fish/FishObject.h"
#include "standin/Standin.h"

namespace game::fish_standin
{
namespace
{
using namespace game::fish::record;

pwl::Function date_get_year{"date_get_year"}, ds_list_create{"ds_list_create"};
pwl::Global deactivated_fish{"deactivated_fish"};
pwl::Var thin_ratio{"thin_ratio"};

using game::standin::SayOnce;
} // namespace
} // namespace game::fish_standin

// () -> whether the fish goes for the swimming cat's catch: never until the cat's carrying is built.
PWL_SCRIPT(check_lunge_catswim)
{
    using namespace game::fish_standin;
    SayOnce("check_lunge_catswim is a stand-in: no fish goes for the swimming cat.");
    return false;
}

PWL_GLOBAL_SCRIPT(check_lunge_catswim)
{
    return {};
}

// One frame of the chase of the swimming cat: the fish gives up and swims home.
PWL_SCRIPT(fish_default_follow)
{
    using namespace game::fish_standin;
    SayOnce("fish_default_follow is a stand-in: a fish following the swimming cat swims home.");
    self[state] = fs_returning;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_default_follow)
{
    return {};
}

// The fleeing step: the fish swims home at once.
PWL_SCRIPT(fish_standard_step13)
{
    using namespace game::fish_standin;
    SayOnce("fish_standard_step13 is a stand-in: a fleeing fish swims home.");
    self[state] = fs_returning;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_standard_step13)
{
    return {};
}

// The flee tests against large and huge fish: nothing flees.
PWL_SCRIPT(fish_fleelarge)
{
    using namespace game::fish_standin;
    SayOnce("fish_fleelarge is a stand-in: fish do not flee large fish.");
    return {};
}

PWL_GLOBAL_SCRIPT(fish_fleelarge)
{
    return {};
}

PWL_SCRIPT(fish_fleehuge)
{
    using namespace game::fish_standin;
    SayOnce("fish_fleehuge is a stand-in: fish do not flee huge fish.");
    return {};
}

PWL_GLOBAL_SCRIPT(fish_fleehuge)
{
    return {};
}

// (probe, stun) -> wall avoidance: none.
PWL_SCRIPT(fish_avoid_wall_stun)
{
    using namespace game::fish_standin;
    SayOnce("fish_avoid_wall_stun is a stand-in: fish do not steer around walls.");
    return {};
}

PWL_GLOBAL_SCRIPT(fish_avoid_wall_stun)
{
    return {};
}

// The trawler net: there is none, so no fish is netted; a netted fish swims home.
PWL_SCRIPT(fish_check_trawler)
{
    using namespace game::fish_standin;
    SayOnce("fish_check_trawler is a stand-in: there is no trawler net.");
    return {};
}

PWL_GLOBAL_SCRIPT(fish_check_trawler)
{
    return {};
}

PWL_SCRIPT(fish_in_net)
{
    using namespace game::fish_standin;
    SayOnce("fish_in_net is a stand-in: a netted fish swims home.");
    self[state] = fs_returning;
    return {};
}

PWL_GLOBAL_SCRIPT(fish_in_net)
{
    return {};
}

// (find_index) -> the developer follow camera: not built.
PWL_SCRIPT(fish_register_follow)
{
    using namespace game::fish_standin;
    SayOnce("fish_register_follow is a stand-in: the developer follow camera is not built.");
    return {};
}

PWL_GLOBAL_SCRIPT(fish_register_follow)
{
    return {};
}

// (x, y) -> the blood burst: no particles yet.
PWL_SCRIPT(blood_burst_at_xy)
{
    using namespace game::fish_standin;
    SayOnce("blood_burst_at_xy is a stand-in: no blood particles.");
    return {};
}

PWL_GLOBAL_SCRIPT(blood_burst_at_xy)
{
    return {};
}

// () -> whether the clock's year is before 2022.
PWL_SCRIPT(MagaTime)
{
    using namespace game::fish_standin;
    return date_get_year(date_current_datetime()) < 2022;
}

PWL_GLOBAL_SCRIPT(MagaTime)
{
    return {};
}

// Hiding at night: the fish rests where it is.
PWL_EVENT(Fish, User, 15)
{
    using namespace game::fish_standin;
    SayOnce("Fish user event 15 is a stand-in: a hiding fish rests where it is.");
    self[speed] = 0;
}

// The fish thinner: only the list of thinned fish (empty: nothing is thinned) and its share; no thinning.
PWL_EVENT(FishThinner, Create, 0)
{
    using namespace game::fish_standin;
    SayOnce("FishThinner is a stand-in: no fish is thinned.");
    deactivated_fish = ds_list_create();
    self[thin_ratio] = 0.25;
}
