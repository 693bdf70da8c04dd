// Stand-ins for the fish behaviour the road passes through but whose own code comes later: the chase of the
// swimming cat, the trawler net, the developer follow camera and the caught state. Each gives only what the road
// needs, says once in the debug output what it leaves out, and is replaced whole by the code that builds it.
#include "fish/FishObject.h"
#include "standin/Standin.h"

namespace game::fish_standin
{
namespace
{
using namespace game::fish::record;

pwl::Var stick_target{"stick_target"}, stick_dist{"stick_dist"}, stick_angle{"stick_angle"},
    stick_x_offset{"stick_x_offset"}, stick_y_offset{"stick_y_offset"};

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

// The caught state: the fish keeps its place on its stick target (the boat it lies on), turning with it; the swimming
// cat's settling onto the boat's floor is not built.
PWL_EVENT(Fish, User, 4)
{
    using namespace game::fish_standin;
    SayOnce("Fish user event 4 is a stand-in: a caught fish stays on its stick target, nothing settles.");
    if (abs(self[image_yscale]) != self[image_xscale])
        self[image_yscale] = sign(self[image_yscale]) * abs(self[image_xscale]);
    const pwl::Value target = self[stick_target];
    if (target.undefined() || !instance_exists(target)) return;
    const pwl::Value heading = self[stick_angle] + Read(target, image_angle);
    self[x] = Read(target, x) + lengthdir_x(self[stick_dist], heading) + self[stick_x_offset];
    self[y] = Read(target, y) + lengthdir_y(self[stick_dist], heading) + self[stick_y_offset];
    self[depth] = 0;
}
