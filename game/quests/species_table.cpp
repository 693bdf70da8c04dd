// start_quest_fish_new: the catch quests of the species table, walked in order over the whole game by the Keeper's
// sequence counter (counter 8). A new quest takes the row after the counter, never beyond row 8; a rebuilt row from 9
// on gives way to the next row when the species has already been caught undamaged. The quest it makes turns itself
// into a running catch quest at once.
#include "quests/Quests.h"

#include "quests/species_rows.h"

namespace game::quests
{
namespace
{
pwl::Var quest_is_new{"quest_is_new"}, success{"success"}, allowDuplicates{"allowDuplicates"};
constexpr int32_t kLastRow = 58, kFirstRandomRow = 18, kLastNewRow = 8, kFirstTestedRow = 9;
constexpr int32_t kSequence = 8;
// The rows that depend on the catalogue or the Keeper.
constexpr int32_t kGrumperRow = 3, kPassRow = 5, kCowfishRow = 7, kTorbyRow = 53;

void Apply(const pwl::Value& quest, const SpeciesRow& row)
{
    pwl::at(quest, fish_name) = row.fish;
    pwl::at(quest, fish_object_1) = row.object1;
    if (row.object2 != kNoRow) pwl::at(quest, fish_object_2) = row.object2;
    pwl::at(quest, goal) = row.goal;
    pwl::at(quest, cash) = row.cash;
    if (row.castHint > 0) pwl::at(quest, cast_hint) = row.castHint;
    if (row.hint) pwl::at(quest, hint) = row.hint;
}

// Moves the walk on by one row: the counter and the row being built.
void PassOn(pwl::Instance& self)
{
    Keeper[counter][kSequence] += 1;
    self[qindex] += 1;
}

// Builds the row that `index` names (rows that pass on go into the next one); an index that names no row builds
// nothing.
void BuildRow(pwl::Instance& self, const pwl::Value& quest)
{
    if (self[qindex] == kGrumperRow)
    {
        Apply(quest, CatalogData[count][1][1] > 0 ? kGrumperRowCaught : kGrumperRowNone);
        return;
    }
    if (self[qindex] == kPassRow) PassOn(self);
    if (self[qindex] == kCowfishRow)
    {
        if (CatalogData[count][2][0] < 1)
        {
            Apply(quest, kCowfishRowNone);
            return;
        }
        PassOn(self);
    }
    if (self[qindex] == kTorbyRow && Keeper[torby_are_extinct])
    {
        if (Keeper[counter][kSequence] < kLastRow) PassOn(self);
        Apply(quest, kSpeciesRows[kTorbyRow - 1]);
        Apply(quest, kSpeciesRows[kTorbyRow]);
        return;
    }
    for (int32_t row = 1; row <= kLastRow; ++row)
        if (self[qindex] == row)
        {
            Apply(quest, kSpeciesRows[row - 1]);
            return;
        }
}
} // namespace
} // namespace game::quests

// (index) -> the CatchQuestNew made (already turned into a running catch quest). A row from 1 to 58 rebuilds that
// row; 0 or less makes the next quest of the walk. An index that names no row (a fraction) makes none: -4.
PWL_SCRIPT(start_quest_fish_new)
{
    using namespace game::quests;
    self[qindex] = args[0];
    if (ChooseAfresh(self[qindex]))
    {
        self[quest_is_new] = true;
        if (Keeper[counter][kSequence] < kLastRow)
        {
            Keeper[counter][kSequence] += 1;
            self[qindex] = Keeper[counter][kSequence];
        }
        else
            self[qindex] = irandom_range(kFirstRandomRow, kLastRow);
    }
    else
    {
        self[quest_is_new] = false;
        if (self[qindex] < kLastRow && self[qindex] != pwl::Library::floor(self[qindex])) return kNoone;
    }
    self[q] = instance_create(0, 0, CatchQuestNew.index());
    const pwl::Value quest = self[q];
    pwl::at(quest, fish_object_1) = kNoone;
    pwl::at(quest, fish_object_2) = kNoone;
    self[success] = false;
    if (self[quest_is_new]) self[qindex] = min(self[qindex], kLastNewRow);
    self[allowDuplicates] = self[qindex] < kFirstTestedRow;
    while (!self[success])
    {
        BuildRow(self, quest);
        if (self[allowDuplicates])
            self[success] = true;
        else if (self[qindex] < kLastRow)
        {
            if (get_life_for_name(pwl::at(quest, fish_name)) >= 3)
            {
                Keeper[counter][kSequence] += 1;
                self[qindex] = Keeper[counter][kSequence];
            }
            else
                self[success] = true;
        }
        else
        {
            self[qindex] = irandom_range(kFirstRandomRow, kLastRow);
            self[allowDuplicates] = true;
        }
    }
    pwl::at(quest, type) = 6;
    pwl::at(quest, qindex) = self[qindex];
    unhide_entry_for_name(pwl::at(quest, fish_name));
    UserEvent(quest, 1);
    return quest;
}

PWL_GLOBAL_SCRIPT(start_quest_fish_new)
{
    return {};
}
