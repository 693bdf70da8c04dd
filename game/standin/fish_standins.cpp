// Stand-ins for the fish behaviour the road passes through but whose own code comes later: the chase of the
// swimming cat and the caught state. Each gives only what the road
// needs, says once in the debug output what it leaves out, and is replaced whole by the code that builds it.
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

{
    return {};
}
