// Stand-ins for the quest and world-layout code the road passes through: the quest engine, fish activation and the
// layout.
#include "standin/Standin.h"

namespace game::standin
{
namespace
{
pwl::Var follow_on{"follow_on"}, follow_species{"follow_species"}, follow_index{"follow_index"},
    follow_fish{"follow_fish"}, follow_count{"follow_count"}, plucked_fish{"plucked_fish"}, idle_frames{"idle_frames"},
    activated_nightfish{"activated_nightfish"}, plucked{"plucked"};
pwl::Object ControlObjectSpawner{"ControlObjectSpawner", 6};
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

PWL_EVENT(FishActivationController, Create, 0)
{
    using namespace game::standin;
    SayOnce("FishActivationController is a stand-in: every fish stays active.");
    // The record, with the developer view off.
    self[follow_species] = -1;
    self[follow_index] = 0;
    self[follow_fish] = -1;
    self[follow_count] = 0;
    self[follow_on] = false;
    self[plucked_fish] = -1;
    self[idle_frames] = 0;
    self[activated_nightfish] = false;
}

// The decoration editor's manager: nothing is held.
PWL_EVENT(EOHManager, Create, 0)
{
    using namespace game::standin;
    act_like_singleton();
    self[plucked] = -1;
}

// The world layout: only its last act, the controller spawner at (0, 0).
PWL_EVENT(ProceduralSpawner, Create, 0)
{
    using namespace game::standin;
    SayOnce("ProceduralSpawner is a stand-in: no nodes or schools are laid out.");
    instance_create(0, 0, ControlObjectSpawner.index());
}
