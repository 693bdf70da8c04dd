// Stand-ins for the quest code the road passes through: the quest engine and the decoration manager.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var plucked{"plucked"};
} // namespace
} // namespace game::standin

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

// The decoration editor's manager: nothing is held.
PWL_EVENT(EOHManager, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    self[plucked] = -1;
}
