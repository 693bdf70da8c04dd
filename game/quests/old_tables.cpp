// The two earlier species quest tables, kept though nothing calls them: each picks a row from the player's rod and
// boat (or, in the later one, from the sequence counter while early on) and makes the oldest catch quest, which leaves
// in its own Create.
#include "quests/Quests.h"

#include "quests/species_rows.h"

#include <cstring>

namespace game::quests
{
namespace
{
pwl::Var quest_index{"quest_index"};
constexpr int32_t kOldRowCount = 48;

// The progress step of the rod and the boat, 0 to 5.
pwl::Value ProgressStep()
{
    using pwl::Library;
    pwl::Value step = Library::min(5, Library::min(4, Keeper[bestRod]) + Library::min(1, Keeper[bestBoat]));
    if (Keeper[bestRod] == 5) step = 5;
    return step;
}

// The row drawn for a progress step; the earlier table draws its upper steps from further up.
pwl::Value DrawRow(const pwl::Value& step, bool older)
{
    if (step == 0) return 1;
    if (step == 1) return irandom_range(2, 7);
    if (step == 2) return irandom_range(2, 15);
    if (step == 3) return irandom_range(8, 27);
    if (step == 4) return older ? irandom_range(16, 44) : irandom_range(9, 44);
    if (step == 5) return older ? irandom_range(19, 48) : irandom_range(25, 48);
    return irandom_range(1, kOldRowCount);
}

// The whole row a value names, 0 for none.
int32_t RowOf(const pwl::Value& v)
{
    for (int32_t row = 1; row <= kOldRowCount; ++row)
        if (v == row) return row;
    return 0;
}

void ApplyOld(const pwl::Value& quest, const OldRow& row, bool withObjects)
{
    pwl::at(quest, fish_name) = row.fish;
    if (withObjects)
        for (const SpeciesObjects& o : kOldSpeciesObjects)
            if (std::strcmp(o.fish, row.fish) == 0)
            {
                pwl::at(quest, fish_object_1) = o.object1;
                if (o.object2 != kNoone) pwl::at(quest, fish_object_2) = o.object2;
            }
    pwl::at(quest, goal) = row.goal;
    pwl::at(quest, cash) = row.cash;
    if (&row == &kOldRows[0] || &row == &kOlderRows[0]) pwl::at(quest, cast_hint) = 2;
    if (row.hint) pwl::at(quest, hint) = row.hint;
}

// Both tables: the row (given, or chosen), the quest, its identity and its set-up. A row outside 1 to 48 makes none.
pwl::Value StartOld(pwl::Instance& self, const pwl::Value& arg, bool older)
{
    self[qindex] = arg;
    if (ChooseAfresh(self[qindex]))
    {
        self[quest_index] = ProgressStep();
        if (!older && Keeper[counter][8] < 7 && self[quest_index] <= 2)
            self[qindex] = Keeper[counter][8] + 1;
        else
            self[qindex] = DrawRow(self[quest_index], older);
    }
    const int32_t row = RowOf(self[qindex]);
    if (row == 0) return kNoone;
    self[q] = instance_create(0, 0, CatchQuest.index());
    const pwl::Value quest = self[q];
    // The oldest catch quest is gone by now: what the table would write reaches no instance.
    if (!game::fish::instance_exists(quest)) return quest;
    if (!older)
    {
        pwl::at(quest, fish_object_1) = kNoone;
        pwl::at(quest, fish_object_2) = kNoone;
    }
    ApplyOld(quest, older ? kOlderRows[row - 1] : kOldRows[row - 1], !older);
    pwl::at(quest, type) = 0;
    pwl::at(quest, qindex) = row;
    UserEvent(quest, 1);
    return quest;
}
} // namespace
} // namespace game::quests

PWL_SCRIPT(start_quest_fish)
{
    return game::quests::StartOld(self, args[0], false);
}

PWL_GLOBAL_SCRIPT(start_quest_fish)
{
    return {};
}

PWL_SCRIPT(start_quest_fish_old)
{
    return game::quests::StartOld(self, args[0], true);
}

PWL_GLOBAL_SCRIPT(start_quest_fish_old)
{
    return {};
}
