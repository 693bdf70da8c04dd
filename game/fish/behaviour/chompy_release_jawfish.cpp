// chompy_release_jawfish: a Chompy lets go of the fish in its jaws.
#include "fish/behaviour/Behaviour.h"

namespace game::fish::behaviour
{
namespace
{
pwl::Var jaw_fish{"jaw_fish"}, worry_timer{"worry_timer"};
} // namespace
} // namespace game::fish::behaviour

// (): the worry timer is zeroed; a held fish gets its drawing depth back and the jaws are empty (jaw_fish -1), also
// when the held fish no longer exists, so that the Chompy never goes on reading a missing instance.
PWL_SCRIPT(chompy_release_jawfish)
{
    using namespace game::fish::behaviour;
    self[worry_timer] = 0;
    if (self[jaw_fish] >= 0)
    {
        if (instance_exists(self[jaw_fish])) pwl::with(self[jaw_fish].get(), [] { fish_reset_depth(); });
        self[jaw_fish] = -1;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(chompy_release_jawfish)
{
    game::fish::behaviour::BindScript("chompy_release_jawfish", pwl_Script_chompy_release_jawfish);
    return {};
}
