// The catch-quest tables as data: the species table's 58 rows (with the variants of its conditional rows) and the two
// earlier 48-row tables, which nothing calls any more.
#pragma once

#include <cstdint>

namespace game::quests
{

// A field a row leaves as it is.
inline constexpr int32_t kNoRow = -100;

// One species quest as plain data. The initialisers below are positional, so moving a field or
// inserting one changes what the values after it mean in every row, and only a type mismatch would
// stop the build.
struct SpeciesRow
{
    // Display name of the species. It is null in row 5 alone, the row that passes on into row 6,
    // so code that reads a row by number has to test for null before using the name as text.
    const char* fish;
    // Object indexes of the species. kNoRow (-100) in object2 means the row names one object, and
    // row 5 has it in both. The earlier tables' object list marks a lacking second object with -4
    // instead, so a test written for one table does not fit the other.
    int32_t object1, object2;
    // Fish to catch and the reward. When a CatchQuestNew packs these, the goal gets two decimal
    // digits and the reward is floored to hundreds and capped at 100 of them. Ten Kingfish for
    // 5000 give 10 * 1000 + 50 = 10050, which unpacks to 10 and 5000. A goal of 100 would spill
    // into the species slot, and a reward of 750 comes back as 700.
    double goal, cash;
    // Non-zero in row 1 alone. The earlier tables have no such field: ApplyOld gives their first
    // rows a cast hint of 2 in code.
    int32_t castHint;
    // Null where the row brings no hint text of its own.
    const char* hint;
};

// Each # stands for a line break. This text is shared by row 1 of all three tables, so an edit
// here shows in each.
inline constexpr const char* kHintMustardfish = "Quest hint:#Trying to catch a Mustardfish?#Throw a small fish back.";
// Shared by row 7 of the species table and row 7 of kOldRows; kOlderRows has its own Cowfish text,
// which names a different bait.
inline constexpr const char* kHintCowfish =
    "Quest hint:#Trying to catch a Cowfish?#Throw a medium fish back in as bait.";

// Rows 1 to 58 of the species table (row n at n - 1). Row 3 and row 7 are given here in one of their variants (the
// Grumper caught, the Cowfish caught); the others follow.
inline constexpr SpeciesRow kSpeciesRows[] = {
    {"Mustardfish", 20, kNoRow, 1, 300, 5, kHintMustardfish},
    {"Cuddlefish", 491, kNoRow, 3, 500, 0, nullptr},
    {"Mustardfish", 20, kNoRow, 2, 1000, 0, nullptr},
    {"Swooper", 10, kNoRow, 2, 1000, 0, nullptr},
    {nullptr, kNoRow, kNoRow, 0, 0, 0, nullptr}, // passes on into row 6
    {"Roundfin", 12, kNoRow, 2, 1500, 0, nullptr},
    {"Cowfish", 33, kNoRow, 1, 2500, 0, kHintCowfish},
    {"Mustardfish", 20, kNoRow, 3, 1500, 0, nullptr},
    {"Mustardfish", 20, kNoRow, 3, 1500, 0, nullptr},
    {"Swooper", 10, kNoRow, 4, 2000, 0, nullptr},
    {"Queenfish", 23, kNoRow, 1, 5000, 0, nullptr},
    {"Kingfish", 11, kNoRow, 10, 5000, 0, nullptr},
    {"Mustardfish", 20, kNoRow, 3, 5000, 0, nullptr},
    {"Turgeon", 35, kNoRow, 1, 5000, 0, nullptr},
    {"Roundfin", 12, kNoRow, 4, 5000, 0, nullptr},
    {"Cowfish", 33, kNoRow, 1, 5000, 0, nullptr},
    {"Seraph", 34, kNoRow, 1, 5000, 0, nullptr},
    {"Brimble", 36, kNoRow, 1, 5000, 0, nullptr},
    {"Beakfish", 26, kNoRow, 3, 5000, 0, nullptr},
    {"Sibilfin", 25, kNoRow, 1, 5000, 0, nullptr},
    {"Gallina", 14, kNoRow, 4, 5000, 0, nullptr},
    {"Gawker", 24, kNoRow, 1, 5000, 0, nullptr},
    {"Grumper", 21, kNoRow, 2, 5000, 0, nullptr},
    {"Tangfin", 16, kNoRow, 3, 5000, 0, nullptr},
    {"Georgian", 37, kNoRow, 1, 5000, 0, nullptr},
    {"Cowfish", 33, kNoRow, 1, 5000, 0, nullptr},
    {"Shark", 45, kNoRow, 1, 10000, 0, nullptr},
    {"Seraph", 34, kNoRow, 1, 5000, 0, nullptr},
    {"Turgeon", 35, kNoRow, 1, 5000, 0, nullptr},
    {"Felish", 39, kNoRow, 1, 5000, 0, nullptr},
    {"Tiger Shark", 65, kNoRow, 1, 10000, 0, nullptr},
    {"Garump", 52, kNoRow, 2, 5000, 0, nullptr},
    {"Catfin", 55, kNoRow, 1, 5000, 0, nullptr},
    {"Trumble", 57, kNoRow, 1, 5000, 0, nullptr},
    {"Skitter", 48, kNoRow, 5, 5000, 0, nullptr},
    {"Lumina", 27, kNoRow, 1, 5000, 0, nullptr},
    {"Leofish", 53, kNoRow, 2, 5000, 0, nullptr},
    {"Bulbfish", 38, kNoRow, 1, 5000, 0, nullptr},
    {"Anglerfish", 40, kNoRow, 1, 5000, 0, nullptr},
    {"Shark", 45, kNoRow, 1, 10000, 0, nullptr},
    {"Tetra", 51, kNoRow, 1, 5000, 0, nullptr},
    {"Spallow", 54, kNoRow, 1, 5000, 0, nullptr},
    {"Red Skitter", 15, kNoRow, 1, 10000, 0, nullptr},
    {"Skitter", 48, kNoRow, 4, 5000, 0, nullptr},
    {"Curby", 62, kNoRow, 3, 5000, 0, nullptr},
    {"Tiger Shark", 65, kNoRow, 1, 10000, 0, nullptr},
    {"Bullfish", 61, kNoRow, 2, 5000, 0, nullptr},
    {"Garump", 52, kNoRow, 2, 5000, 0, nullptr},
    {"Trillow", 50, kNoRow, 2, 5000, 0, nullptr},
    {"Queenfish", 23, kNoRow, 2, 10000, 0, nullptr},
    {"Tetra", 51, kNoRow, 4, 5000, 0, nullptr},
    {"Bagu", 58, kNoRow, 1, 5000, 0, nullptr},
    {"Torby", 59, kNoRow, 1, 5000, 0, nullptr},
    {"Clownfish", 49, kNoRow, 1, 5000, 0, nullptr},
    {"Moga", 64, kNoRow, 1, 10000, 0, nullptr},
    {"Bonefish", 63, kNoRow, 1, 5000, 0, nullptr},
    {"Maw", 46, kNoRow, 1, 10000, 0, nullptr},
    {"Snoutfish", 60, kNoRow, 1, 5000, 0, nullptr},
};
// Catches a row added or dropped by accident, which would shift the number of each row after it.
// It can't notice two rows that changed places.
static_assert(sizeof kSpeciesRows / sizeof kSpeciesRows[0] == 58);

// Row 3: two Mustardfish once a Grumper was caught, else one Grumper (either of its two objects counts).
inline constexpr SpeciesRow kGrumperRowCaught = {"Mustardfish", 20, kNoRow, 2, 1000, 0, nullptr};
// The only species row with a second object. Its counterpart above repeats the values of row 3 in
// kSpeciesRows as a separate copy, so a change to one must be made in the other; the Cowfish
// variant below is copied from the array and follows it by itself.
inline constexpr SpeciesRow kGrumperRowNone = {"Grumper", 21, 22, 1, 750, 0, nullptr};
// Row 7 while no Cowfish was caught.
inline constexpr SpeciesRow kCowfishRowNone = kSpeciesRows[6];

// The earlier tables: species, goal, cash and hint of each row (row n at n - 1).
struct OldRow
{
    // Must not be null: ApplyOld passes it to strcmp when it looks up the objects of a kOldRows
    // entry.
    const char* fish;
    // ApplyOld writes both straight to the quest without packing them, so rewards of 20000 fit
    // here although a packed quest stops at 10000.
    double goal, cash;
    // When null, ApplyOld leaves the quest's hint as its Create event set it.
    const char* hint;
};

inline constexpr const char* kHintBrimble = "Quest hint:#Trying to catch a Brimble? Check the catalog for clues.";
inline constexpr const char* kHintSnobfish = "Quest hint:#Trying to find the Snobfish?#You'll need a good boat.";
inline constexpr const char* kHintCowfishBait =
    "Quest hint:#Trying to catch a Cowfish?#Toss a mustardfish back in as bait.";
// A hint belongs to a row, not to a species: rows 16 and 25 of kOlderRows carry this one, while
// the Kingfish rows of kOldRows have none.
inline constexpr const char* kHintKingfish = "Quest hint:#Trying to catch some Kingfish?#Try catching their queen!";
inline constexpr const char* kHintQueenfish =
    "Quest hint:#Trying to catch a Queenfish?#Avoid the swarm of Kingfish around her.";
inline constexpr const char* kHintTurgeon =
    "Quest hint:#Trying to catch a Turgeon?#You can catch his prey to stop him from moving.";
inline constexpr const char* kHintSibilfin =
    "Quest hint:#Trying to catch a Sibilfin?#You'll have to be quick to avoid the Turgeon.";

// Row order matters. While the sequence counter is below 7 and the progress step at most 2,
// StartOld takes row counter + 1, so a counter of 3 gives row 4, one Grumper for 500. Otherwise
// DrawRow draws from a range of row numbers, such as 8 to 27 for step 3, so moving a row changes
// when it can be offered. ApplyOld knows the first row by its address.
inline constexpr OldRow kOldRows[] = {
    {"Mustardfish", 1, 300, kHintMustardfish},
    {"Cuddlefish", 5, 500, nullptr},
    {"Swooper", 4, 500, nullptr},
    {"Grumper", 1, 500, nullptr},
    {"Mustardfish", 2, 500, nullptr},
    {"Roundfin", 2, 500, nullptr},
    {"Cowfish", 1, 500, kHintCowfish},
    {"Cuddlefish", 10, 1500, nullptr},
    {"Grumper", 2, 1500, nullptr},
    {"Mustardfish", 3, 900, nullptr},
    {"Swooper", 10, 2000, nullptr},
    {"Cowfish", 2, 2000, nullptr},
    {"Queenfish", 1, 1500, nullptr},
    {"Kingfish", 10, 1500, nullptr},
    {"Mustardfish", 3, 900, nullptr},
    {"Turgeon", 1, 2000, nullptr},
    {"Roundfin", 5, 1000, nullptr},
    {"Tangfin", 3, 2000, nullptr},
    {"Seraph", 1, 1500, nullptr},
    {"Gallina", 5, 500, nullptr},
    {"Gawker", 1, 2000, nullptr},
    {"Sibilfin", 1, 1000, nullptr},
    {"Swooper", 8, 1500, nullptr},
    {"Brimble", 1, 3000, kHintBrimble},
    {"Kingfish", 20, 1500, nullptr},
    {"Seraph", 2, 3000, nullptr},
    {"Sibilfin", 1, 2000, nullptr},
    {"Brimble", 1, 3000, nullptr},
    {"Brimble", 1, 3000, nullptr},
    {"Beakfish", 5, 5000, nullptr},
    {"Gallina", 15, 5000, nullptr},
    {"Tangfin", 10, 4000, nullptr},
    {"Grumper", 5, 4000, nullptr},
    {"Bulbfish", 3, 10000, nullptr},
    {"Lumina", 3, 5000, nullptr},
    {"Georgian", 2, 5000, nullptr},
    {"Gawker", 2, 8000, nullptr},
    {"Sibilfin", 2, 6000, nullptr},
    {"Turgeon", 2, 8000, nullptr},
    {"Shark", 1, 10000, nullptr},
    {"Brimble", 1, 3000, nullptr},
    {"Anglerfish", 1, 3000, nullptr},
    {"Felish", 2, 10000, nullptr},
    {"Cowfish", 5, 5000, nullptr},
    {"Cowfish", 10, 20000, nullptr},
    {"Maw", 1, 20000, nullptr},
    {"Anglerfish", 3, 20000, nullptr},
    {"Red Skitter", 5, 20000, kHintSnobfish},
};
// Has no opening sequence: step 0 gives row 1 and later steps draw from ranges. Row 48 lies in the
// range of step 5 (19 to 48) but not in that of step 4 (16 to 44). ApplyOld looks up no objects
// for this table, so its species need no entry in kOldSpeciesObjects.
inline constexpr OldRow kOlderRows[] = {
    {"Mustardfish", 1, 300, kHintMustardfish},
    {"Grumper", 1, 500, nullptr},
    {"Cowfish", 1, 500, kHintCowfishBait},
    {"Mustardfish", 2, 500, nullptr},
    {"Cuddlefish", 8, 500, nullptr},
    {"Swooper", 5, 500, nullptr},
    {"Roundfin", 3, 500, nullptr},
    {"Roundfin", 5, 1500, nullptr},
    {"Grumper", 2, 1500, nullptr},
    {"Cowfish", 2, 2000, nullptr},
    {"Mustardfish", 3, 900, nullptr},
    {"Cuddlefish", 10, 1500, nullptr},
    {"Swooper", 10, 2000, nullptr},
    {"Grumper", 1, 800, nullptr},
    {"Grumper", 1, 800, nullptr},
    {"Kingfish", 10, 1000, kHintKingfish},
    {"Sibilfin", 1, 2000, nullptr},
    {"Queenfish", 1, 500, kHintQueenfish},
    {"Roundfin", 10, 3000, nullptr},
    {"Turgeon", 1, 1500, kHintTurgeon},
    {"Cowfish", 5, 3000, nullptr},
    {"Grumper", 3, 1500, nullptr},
    {"Swooper", 10, 1500, nullptr},
    {"Queenfish", 2, 1500, nullptr},
    {"Kingfish", 20, 1500, kHintKingfish},
    {"Seraph", 1, 3000, nullptr},
    {"Sibilfin", 1, 2000, kHintSibilfin},
    {"Brimble", 1, 3000, kHintBrimble},
    {"Brimble", 1, 3000, kHintBrimble},
    {"Beakfish", 5, 5000, nullptr},
    {"Gallina", 15, 5000, nullptr},
    {"Tangfin", 10, 4000, nullptr},
    {"Grumper", 8, 6000, nullptr},
    {"Bulbfish", 3, 10000, nullptr},
    {"Lumina", 3, 5000, nullptr},
    {"Georgian", 2, 5000, nullptr},
    {"Gawker", 2, 8000, nullptr},
    {"Sibilfin", 2, 6000, nullptr},
    {"Turgeon", 2, 8000, nullptr},
    {"Shark", 1, 10000, nullptr},
    {"Brimble", 1, 3000, nullptr},
    {"Anglerfish", 1, 3000, nullptr},
    {"Felish", 2, 10000, nullptr},
    {"Cowfish", 8, 5000, nullptr},
    {"Cowfish", 10, 20000, nullptr},
    {"Maw", 1, 20000, nullptr},
    {"Anglerfish", 3, 20000, nullptr},
    {"Snobfish", 5, 20000, kHintSnobfish},
};
// RowOf accepts 1 to 48 and StartOld then indexes either table with row - 1 and no further check,
// so a shorter table would be read past its end. A new length also has to go into kOldRowCount and
// the upper bounds in DrawRow.
static_assert(sizeof kOldRows / sizeof kOldRows[0] == 48 && sizeof kOlderRows / sizeof kOlderRows[0] == 48);

// The objects that count for each species of the earlier table.
struct SpeciesObjects
{
    // Compared with the row's name by strcmp, so case and spaces must match exactly. The search
    // doesn't stop at a match: with a name listed twice, the later entry's object1 would win.
    const char* fish;
    // An object2 of -4 equals kNoone, and ApplyOld then skips the write, leaving the kNoone that
    // StartOld has already put there.
    int32_t object1, object2;
};
// Covers each species named in kOldRows, in no required order. A species added there without an
// entry here would keep kNoone as its first object. The indexes repeat those in kSpeciesRows, so a
// renumbered object has to be changed in both.
inline constexpr SpeciesObjects kOldSpeciesObjects[] = {
    {"Mustardfish", 20, -4}, {"Cuddlefish", 491, -4}, {"Swooper", 10, -4},   {"Grumper", 21, 22},
    {"Roundfin", 12, -4},    {"Cowfish", 33, -4},     {"Queenfish", 23, -4}, {"Kingfish", 11, -4},
    {"Turgeon", 35, -4},     {"Tangfin", 16, -4},     {"Seraph", 34, -4},    {"Gallina", 14, -4},
    {"Gawker", 24, -4},      {"Sibilfin", 25, -4},    {"Brimble", 36, -4},   {"Beakfish", 26, -4},
    {"Bulbfish", 38, -4},    {"Lumina", 27, -4},      {"Georgian", 37, -4},  {"Shark", 45, -4},
    {"Anglerfish", 40, -4},  {"Felish", 39, -4},      {"Maw", 46, -4},       {"Red Skitter", 15, -4},
};

} // namespace game::quests
