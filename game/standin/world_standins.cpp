// Stand-ins for the environment, quest and world-layout code the road passes through: the night at start and the
// Halloween date, the shore cliff's catch tallies, the quest engine, the particle systems and the decoration
// manager.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var night{"night"}, fish_count{"fish_count"}, fish_value{"fish_value"}, plucked{"plucked"},
    foreground{"foreground"}, glitter{"glitter"};
pwl::Object Keeper{"Keeper", 297};
pwl::Function current_month_of{"date_get_month"}, current_day_of{"date_get_day"},
    date_current_datetime{"date_current_datetime"};
pwl::Function part_system_create{"part_system_create"}, part_type_create{"part_type_create"};
} // namespace
} // namespace game::standin

// () -> whether today is the 30th or 31st of October.
PWL_SCRIPT(is_it_halloween)
{
    using namespace game::standin;
    const pwl::Value now = date_current_datetime();
    return current_month_of(now) == 10 && current_day_of(now) >= 30;
}

PWL_GLOBAL_SCRIPT(is_it_halloween)
{
    return {};
}

// Sets the Keeper's night flag: always day until the day-night cycle exists.
PWL_SCRIPT(set_night_safe)
{
    using namespace game::standin;
    SayOnce("set_night_safe is a stand-in: it is always day.");
    Keeper[night] = false;
    return {};
}

PWL_GLOBAL_SCRIPT(set_night_safe)
{
    return {};
}

PWL_EVENT(Cliff, Create, 0)
{
    using namespace game::standin;
    self[fish_count] = 0;
    self[fish_value] = 0;
}

PWL_EVENT(QuestEngine, Create, 0)
{
    act_like_singleton();
}

// The new-day check of every finished cast.
PWL_EVENT(QuestEngine, User, 0)
{
    game::standin::SayOnce("QuestEngine is a stand-in: no quests are given yet.");
}

// () -> the new quest: none until quests exist.
PWL_SCRIPT(new_quest)
{
    game::standin::SayOnce("QuestEngine is a stand-in: no quests are given yet.");
    return pwl::noone;
}

PWL_GLOBAL_SCRIPT(new_quest)
{
    return {};
}

// The particle systems: the foreground system and the glitter type the lure's Glitterbait sparkles with.
PWL_EVENT(ParticleSystems, Create, 0)
{
    using namespace game::standin;
    SayOnce("ParticleSystems is a stand-in: only the foreground system and the glitter type exist.");
    act_like_singleton();
    self[foreground] = part_system_create();
    self[glitter] = part_type_create();
}

// The decoration editor's manager: nothing is held.
PWL_EVENT(EOHManager, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    self[plucked] = -1;
}
