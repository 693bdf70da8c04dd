// QuestEngine: the quest controller. It counts the quests taken on the current day (the count starts again on the
// first finished cast of a new day of the year), holds the number of quests that may exist at once to the Keeper's
// cap, and counts the quest rows drawn in each frame so that the rows stack.
#include "quests/Quests.h"

PWL_EVENT(QuestEngine, Create, 0)
{
    using namespace game::quests;
    self[quests_accepted_today] = 0;
    self[max_quests] = 1000;
    self[date_anchor] = game::fish::date_current_datetime();
    self[damage_hint_shown] = false;
    self[lastCatchQuest] = -1;
    // The first controller stays; a later one leaves without a word.
    if (instance_number(QuestEngine.index()) > 1) game::fish::instance_destroy();
}

PWL_EVENT(QuestEngine, Step, Begin)
{
    using namespace game::quests;
    self[quest_counter] = 0;
}

// No more quests than the Keeper's cap (its own and the hat's, at most the hard ceiling): the first quests met go,
// unpaid, one at a time.
PWL_EVENT(QuestEngine, Step, End)
{
    using namespace game::quests;
    self[mq] = Keeper[quest_max] + Keeper[gear_quest_max];
    self[mq] = min(self[mq], Keeper[TRUE_MAX_QUESTS]);
    // The first quests a pass meets go, so counting once and walking once is the same as counting again after each.
    pwl::Value excess = instance_number(Quest.index()) - self[mq];
    for (pwl::Instance& quest : pwl::with(Quest))
    {
        if (!(excess > 0)) break;
        game::fish::instance_destroy();
        excess -= 1;
        (void)quest;
    }
}

// The day check after every cast: a new day of the year (the year is not compared) starts the count again.
PWL_EVENT(QuestEngine, User, 0)
{
    using namespace game::quests;
    self[date_current] = game::fish::date_current_datetime();
    if (date_get_day_of_year(self[date_current]) != date_get_day_of_year(self[date_anchor]))
    {
        self[date_anchor] = self[date_current];
        self[quests_accepted_today] = 0;
    }
}
