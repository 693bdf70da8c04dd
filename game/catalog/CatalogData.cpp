// CatalogData: the singleton species catalogue. Its Create writes the tables (one row per size class, one element per
// species: roster, texts, counts, best lives, weights, values, populations and reveal levels); its Step keeps a few
// texts in line with the world, captures the live counts and holds every population at its maximum; its alarm 5,
// ten steps after creation, fixes the maximum populations.
#include "catalog/CatalogData.h"

#include "fish/FishObject.h"

PWL_DECLARE_SCRIPT(MagaTime)

namespace game::catalog
{
namespace
{
using namespace game::fish::record;

pwl::Object Maw{"Maw", 46};
pwl::Var map{"map"}, name{"name"}, object{"object"}, exotic{"exotic"}, desc{"desc"}, desc_n{"desc_n"}, desc_e{"desc_e"},
    desc_seen{"desc_seen"}, desc_caught{"desc_caught"}, desc_hidden{"desc_hidden"}, count{"count"}, weight{"weight"},
    hide{"hide"}, base_value{"base_value"}, max_pop{"max_pop"}, live{"live"}, reveal_level{"reveal_level"},
    PopLocked{"PopLocked"}, showMagnalav{"showMagnalav"}, all_quests_complete{"all_quests_complete"},
    level_revealed{"level_revealed"}, revealed_one{"revealed_one"}, catalog_id_updated{"catalog_id_updated"},
    cursor_i{"i"}, cursor_j{"j"}, minimum_count{"minimum_count"}, o_boom{"o_boom"};
pwl::Function instance_number{"instance_number"}, array_height_2d{"array_height_2d"},
    array_length_2d{"array_length_2d"};

// The alarm that sets up the populations, and when.
constexpr int32_t kPopulationAlarm = 5, kPopulationDelay = 10;
// The last slot of each size class's first and second reveal group.
constexpr int32_t kFirstGroupEnd[kSizeClasses] = {41, 40, 37, 9}, kSecondGroupEnd[kSizeClasses] = {62, 65, 57, 15};

// Entries the rules address by size class and slot.
struct Cell
{
    int32_t s, k;
};
constexpr Cell kBulbfish{0, 6}, kPuff{0, 21}, kOrwellian{0, 53}, kBoomPuff{0, 54}, kAkuma{1, 39}, kMagnalav{3, 10};

// Visits every entry the catalogue's way: size classes from the last down to 0, slots from the last down to 0, with
// the cursors i and j set as it goes.
template <class F> void EachEntry(pwl::Instance& self, F&& visit)
{
    for (int32_t s = array_height_2d(self[object]).int32() - 1; s >= 0; --s)
    {
        self[cursor_i] = s;
        for (int32_t k = array_length_2d(self[object], s).int32() - 1; k >= 0; --k)
        {
            self[cursor_j] = k;
            visit(s, k);
        }
    }
}

void WriteRoster(pwl::Instance& self)
{
    for (int32_t s = 0; s < kSizeClasses; ++s)
        for (int32_t k = 0; k < kRoster[s].count; ++k)
            self[map][s][k] = kRoster[s].map[k];
    for (int32_t s = 0; s < kSizeClasses; ++s)
        for (int32_t k = 0; k < kRoster[s].count; ++k)
            self[name][s][k] = pwl::Value::Literal(kRoster[s].entries[k].name);
    for (int32_t s = 0; s < kSizeClasses; ++s)
        for (int32_t k = 0; k < kRoster[s].count; ++k)
            self[object][s][k] = kRoster[s].entries[k].object;
    for (int32_t s = 0; s < kSizeClasses; ++s)
        for (int32_t k = 0; k < kRoster[s].count; ++k)
            self[exotic][s][k] = pwl::Value::Bool(kRoster[s].entries[k].exotic);
    for (int32_t s = 0; s < kSizeClasses; ++s)
        for (int32_t k = 0; k < kRoster[s].count; ++k)
        {
            const EntryTexts& t = kTexts[s][k];
            self[desc][s][k] = pwl::Value::Literal(t.normal);
            self[desc_n][s][k] = t.endangered ? pwl::Value::Literal(t.endangered) : pwl::Value(self[desc][s][k]);
            self[desc_e][s][k] = pwl::Value::Literal(t.extinct);
        }
}

// The seen, caught and hidden texts of the entries that have their own.
void WriteOwnTexts(pwl::Instance& self)
{
    for (const OwnTexts& own : kOwnTexts)
    {
        if (own.seen) self[desc_seen][own.sizeClass][own.slot] = pwl::Value::Literal(own.seen);
        if (own.caught) self[desc_caught][own.sizeClass][own.slot] = pwl::Value::Literal(own.caught);
        if (own.hidden) self[desc_hidden][own.sizeClass][own.slot] = pwl::Value::Literal(own.hidden);
    }
}

pwl::Slot At(pwl::Instance& self, const pwl::Var& table, const Cell& c)
{
    return self[table][c.s][c.k];
}
} // namespace
} // namespace game::catalog

PWL_EVENT(CatalogData, Create, 0)
{
    using namespace game::catalog;
    self[depth] = -21;
    act_like_singleton();
    CatalogData[PopLocked] = true;
    CatalogData[showMagnalav] = false;
    self[pop_loaded] = false;
    self[max_pop_loaded] = false;
    self[alarm][kPopulationAlarm] = kPopulationDelay;
    self[all_quests_complete] = false;
    self[level_revealed] = 0;
    self[revealed_one] = false;

    WriteRoster(self);
    EachEntry(self,
              [&](int32_t s, int32_t k)
              {
                  self[weight][s][k] = 1;
                  self[life][s][k] = -1;
                  self[count][s][k] = -1;
                  self[hide][s][k] = false;
                  self[base_value][s][k] = -1;
                  self[desc_seen][s][k] = self[desc][s][k];
                  self[desc_hidden][s][k] = pwl::Value::Literal(kDefaultHidden);
                  self[desc_caught][s][k] = self[desc][s][k];
                  self[max_pop][s][k] = instance_number(self[object][s][k]);
              });
    WriteOwnTexts(self);
    // The Magnalav's caught text until the clock says otherwise (the Magnalav writes its time-travel texts here).
    At(self, desc_caught, kMagnalav) =
        "Though once thought to be a myth, it seems its eventual discovery was only a matter of time.";
    self[catalog_id_updated] = false;

    EachEntry(self,
              [&](int32_t s, int32_t k) {
                  self[reveal_level][s][k] = k <= kFirstGroupEnd[s] ? 50 : k <= kSecondGroupEnd[s] ? 65 : 100;
              });
    self[reveal_level][1][64] = 101;
    self[reveal_level][1][65] = 101;
}

// Texts in line with the world, the live-count capture until the set-up, and the population lock.
PWL_EVENT(CatalogData, Step, 0)
{
    using namespace game::catalog;
    for (const Cell& c : {kPuff, kBoomPuff})
        if (At(self, count, c) > 0 && At(self, life, c) < 0) At(self, life, c) = 0;

    pwl::Value orwell;
    if (Keeper[o_boom])
        orwell = "It rose from the deep and became something else entirely.";
    else
    {
        const pwl::Value rank = Keeper[orwell_rank];
        if (rank >= 12)
            orwell = "Its gaze follows you everywhere now. The sea belongs to it.";
        else if (rank >= 8)
            orwell = "Others of its kind have gathered. They are watching the boat.";
        else if (rank >= 4)
            orwell = "It seems to remember every catch you have made.";
        else if (rank >= 2)
            orwell = "It stares back at you, longer than a fish should.";
    }
    if (!orwell.undefined()) At(self, desc_caught, kOrwellian) = orwell;

    // Written every step: the texts are made once and shared by every write.
    static const pwl::Value hiddenMaga = "A glow in the deep that seems to be waiting for something.",
                            hidden = "A glow in the deep, older than the clock.",
                            seenMaga = "It drifts along its trail as if it has somewhere to be.",
                            seen = "It drifts along its trail, in no hurry at all.";
    At(self, desc_hidden, kMagnalav) = MagaTime() ? hiddenMaga : hidden;
    At(self, desc_seen, kMagnalav) = MagaTime() ? seenMaga : seen;

    if (instance_exists(Maw.index()))
    {
        const pwl::Value mawState = Maw[state];
        if (mawState != fs_caught && mawState != fs_dead)
        {
            static const pwl::Value eaten = "The Maw has been eating them; few are left.";
            At(self, desc_n, kBulbfish) = eaten;
        }
    }

    if (!self[max_pop_loaded])
        EachEntry(self, [&](int32_t s, int32_t k)
                  { self[max_pop][s][k] = max(self[max_pop][s][k], instance_number(self[object][s][k])); });
    EachEntry(self, [&](int32_t s, int32_t k) { self[pop][s][k] = self[max_pop][s][k]; });
}

// The population set-up: twice the captured count, at least 5 (3 for the huge), the Bulbfish 1000 and the Akuma 5;
// the populations themselves when no saved game gave them, all within 0 to their maximum.
PWL_EVENT(CatalogData, Alarm, 5)
{
    using namespace game::catalog;
    EachEntry(self,
              [&](int32_t s, int32_t k)
              {
                  self[minimum_count] = s == 3 ? 3 : 5;
                  self[max_pop][s][k] = max(2 * self[max_pop][s][k], self[minimum_count]);
                  self[live][s][k] = instance_number(self[object][s][k]);
              });
    At(self, max_pop, kBulbfish) = 1000;
    self[max_pop_loaded] = true;
    At(self, max_pop, kAkuma) = 5;
    if (!self[pop_loaded])
    {
        self[pop_loaded] = true;
        EachEntry(self, [&](int32_t s, int32_t k) { self[pop][s][k] = self[max_pop][s][k]; });
    }
    EachEntry(self, [&](int32_t s, int32_t k) { self[pop][s][k] = clamp(self[pop][s][k], 0, self[max_pop][s][k]); });
}
