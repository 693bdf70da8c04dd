// late_fish_hooked_event: one step of the late trailing fight (the steps before the common hooked step), which the
// late species run from their hooked handlers: steer at the trail, drag above 100 stamina and rest at or below it
// with its refills, grow the pull on course and relax it off course, snap it to the reel value while reeled, and run
// the trail by the fish's distance from it (held on a fouled line, stopped at a rest).
#include "species/Late.h"

PWL_SCRIPT(late_fish_hooked_event)
{
    game::species::late::LateFight(self);
    return {};
}

PWL_GLOBAL_SCRIPT(late_fish_hooked_event)
{
    game::fish::behaviour::BindScript("late_fish_hooked_event", pwl_Script_late_fish_hooked_event);
    return {};
}
