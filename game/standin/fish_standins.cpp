// Stand-ins for the fish behaviour the road passes through but whose own code comes later: the trawler net, the
// developer follow camera and the caught state. Each gives only what the road needs, says once in the debug output what
// it leaves out, and is replaced whole by the code that builds it.
#include "fish/FishObject.h"
#include "standin/Standin.h"

namespace game::fish_standin
{
namespace
{
using namespace game::fish::record;

using game::standin::SayOnce;
} // namespace
} // namespace game::fish_standin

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
