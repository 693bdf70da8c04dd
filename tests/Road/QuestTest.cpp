// The quests on a small world with the game's object table and the quest handlers: the packed identity of a catch
// quest, the dispatch, completion and its reward, hints, the cap, the day's count, the catch test, the species table's
// walk and the catalogue's choice of a quest fish.
#include "Compat/CompatWorld.h"

#include "Base/GamePaths.h"
#include "Object/Object_Main.h"
#include "quests/Quests.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace compat_test;

namespace
{

class QuestTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"QuestEngine", "Quest", "CatchQuestAbstract", "CatchQuestNewNew", "CatchQuestNew",
                              "CatchQuest", "LureQuest", "RodQuest", "HatQuest", "UpgradeQuest", "DistQuest",
                              "DepthQuest", "CatalogData", "Message", "Message_Hint", "Message_DamagedFish",
                              "Message_NoMoreQuests", "Colors"});
        ASSERT_TRUE(Start(m_world));
        m_camera = Make(Obj("Camera"));
        m_keeper = Make(Obj("Keeper"), 2000, 1244);
        const struct
        {
            const char* name;
            double v;
        } keeper[] = {{"quest_max", 1},       {"gear_quest_max", 0},
                      {"TRUE_MAX_QUESTS", 5}, {"gear_quest_scalar", 1},
                      {"level", 5},           {"bestRod", 0},
                      {"bestBoat", 0},        {"dollars", 0},
                      {"experience", 0},      {"hide_ui", 0},
                      {"gear", -1},           {"torby_are_extinct", 0},
                      {"atOrigin", 1},        {"castsSinceLastLure", 0},
                      {"furthest_cast", 0},   {"o_boom", 0},
                      {"orwell_rank", 0}};
        for (const auto& field : keeper)
            Set(m_keeper, field.name, field.v);
        Set(m_keeper, "counter", Builtin("array_create", m_keeper, {9, 0}));
        Set(m_keeper, "datetime", Builtin("date_current_datetime", nullptr));
        m_catalog = Make(Obj("CatalogData"));
        Set(m_catalog, "revealed_one", true);
        Make(Obj("Colors"));
        m_rodData = Make(Obj("RodData"));
        Set(m_rodData, "cost", Array({0, 750, 10000, 35000, 180000, 320000}));
        m_lureData = Make(Obj("LureData"));
        Set(m_lureData, "name", Array({"Rocket", "Bomb"}));
        m_lure = Make(Obj("Lure"), 2100, 1100);
        m_engine = Make(Obj("QuestEngine"));
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name) { return Get(i, name).real(); }
    static CInstance* First(const char* object, int32_t n = 0)
    {
        return Instance_FindNth(nullptr, nullptr, Obj(object), n);
    }
    static int32_t Count(const char* object) { return Builtin("instance_number", nullptr, {Obj(object)}).int32(); }
    static CInstance* ById(const pwl::Value& id)
    {
        for (int32_t n = 0; CInstance* q = First("Quest", n); ++n)
            if (Get(q, "id").real() == id.real()) return q;
        return nullptr;
    }
    pwl::Value StartQuest(double type, double index) { return Call(pwl_Script_start_quest, m_engine, {type, index}); }
    void Counter(int32_t n, double v) { Builtin("array_set", m_keeper, {Get(m_keeper, "counter"), n, v}); }
    double CounterAt(int32_t n) { return Builtin("array_get", m_keeper, {Get(m_keeper, "counter"), n}).real(); }
    void Cell(const char* table, int32_t s, int32_t k, double v)
    {
        const pwl::Value row = Builtin("array_get", m_catalog, {Get(m_catalog, table), s});
        Builtin("array_set", m_catalog, {row, k, v});
    }
    // Every catalogue entry caught undamaged: nothing is left for a quest.
    void EverythingCaught()
    {
        for (int32_t s = 0; s < 4; ++s)
        {
            const int32_t n = Builtin("array_length_2d", m_catalog, {Get(m_catalog, "count"), s}).int32();
            for (int32_t k = 0; k < n; ++k)
            {
                Cell("count", s, k, 1);
                Cell("life", s, k, 3);
            }
        }
    }
    void DestroyQuests()
    {
        for (int32_t n = 0; CInstance* q = First("Quest", n); ++n)
            Builtin("instance_destroy", q);
        Frames(1);
    }

    World m_world;
    CInstance *m_camera = nullptr, *m_keeper = nullptr, *m_catalog = nullptr, *m_rodData = nullptr,
              *m_lureData = nullptr, *m_lure = nullptr, *m_engine = nullptr;
};

// Packing the catalogue's choices and rebuilding from the id gives the same quest, for every count and reward the
// catalogue makes; the ids the rules name unpack as stated.
TEST_F(QuestTest, PackedIdsRebuildTheirCatchQuest)
{
    const double rewards[] = {1000, 2000, 3000, 5000, 6000, 10000, 15000, 30000};
    for (double count = 1; count <= 3; ++count)
        for (double reward : rewards)
        {
            const double id = 1 * 10000000 + 12 * 100000 + count * 1000 + reward / 100;
            CInstance* q = ById(StartQuest(7, id));
            ASSERT_NE(q, nullptr) << id;
            EXPECT_EQ(Num(q, "size"), 1);
            EXPECT_EQ(Num(q, "fish_id"), 12);
            EXPECT_EQ(Num(q, "count"), count);
            EXPECT_EQ(Num(q, "value"), reward);
            EXPECT_EQ(Num(q, "goal"), count);
            EXPECT_EQ(Num(q, "cash"), reward);
            EXPECT_EQ(Num(q, "type"), 7);
            EXPECT_EQ(Num(q, "index"), id);
            Builtin("instance_destroy", q);
        }
    CInstance* q = ById(StartQuest(7, 11202030));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Num(q, "count"), 2);
    EXPECT_EQ(Num(q, "value"), 3000);
    q = ById(StartQuest(7, 1));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Num(q, "size"), 0);
    EXPECT_EQ(Num(q, "fish_id"), 0);
    EXPECT_EQ(Num(q, "count"), 0);
    EXPECT_EQ(Num(q, "value"), 100);
    DestroyQuests();

    DebugOutput debug;
    const pwl::Value big = StartQuest(7, 40000000);
    EXPECT_FALSE(Alive(big.int32())) << "size 4 is no size class";
    EXPECT_NE(debug.text.find("size out of bounds"), std::string::npos) << debug.text;
}

// The dispatch by type: each kind from its builder with its identity, goal and reward; type 0 never passes its index;
// an unknown type or an index a builder cannot build makes nothing and answers -4.
TEST_F(QuestTest, StartQuestDispatchesByType)
{
    Set(m_keeper, "bestRod", 1);
    const struct
    {
        double type, index;
        const char* object;
        double goal, cash, savedIndex;
    } rows[] = {
        {1, 1, "LureQuest", 2, 1000, 1}, {1, 2, "LureQuest", 1, 500, 2},     {2, 0, "RodQuest", 2, 1000, 2},
        {2, 1, "RodQuest", 1, 250, 1},   {3, 1, "DistQuest", 3.1, 600, 1},   {3, 2, "DepthQuest", 3, 600, 2},
        {4, 0, "HatQuest", 1, 1000, 1},  {5, 0, "UpgradeQuest", 1, 1000, 1},
    };
    for (const auto& row : rows)
    {
        CInstance* q = ById(StartQuest(row.type, row.index));
        ASSERT_NE(q, nullptr) << row.object;
        EXPECT_EQ(Object_GetName(Get(q, "object_index").int32()), std::string(row.object));
        EXPECT_EQ(Num(q, "type"), row.type) << row.object;
        EXPECT_EQ(Num(q, "index"), row.savedIndex) << row.object;
        EXPECT_NEAR(Num(q, "goal"), row.goal, 1e-9) << row.object;
        EXPECT_EQ(Num(q, "cash"), row.cash) << row.object;
        Builtin("instance_destroy", q);
    }
    EXPECT_EQ(CounterAt(6), 1) << "an upgrade quest is counted";
    EXPECT_EQ(CounterAt(7), 1) << "a hat quest is counted";
    Frames(1);

    for (const auto& bad : {std::pair{8.0, 1.0}, {1, 3}, {2, 6}, {3, 7}, {6, 9.5}, {-1, 4}})
    {
        EXPECT_EQ(StartQuest(bad.first, bad.second).real(), -4) << bad.first << " " << bad.second;
        EXPECT_EQ(Count("Quest"), 0) << bad.first << " " << bad.second;
    }
    const pwl::Value fresh = StartQuest(0, 12345);
    CInstance* q = ById(fresh);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(Num(q, "index"), 12345) << "type 0 chooses afresh";
    EXPECT_EQ(Num(q, "type"), 7);
}

// Completion pays once, scaled by the hat for money and not for experience, and the row leaves about 4 s later by the
// clock; a failed quest never pays.
TEST_F(QuestTest, CompletionPaysOnceAndLeavesByTheClock)
{
    Set(m_keeper, "gear_quest_scalar", 2);
    CInstance* q = ById(StartQuest(5, 1));
    ASSERT_NE(q, nullptr);
    Set(q, "progress", 1);
    Frames(1);
    EXPECT_TRUE(Get(q, "complete"));
    EXPECT_EQ(Num(m_keeper, "dollars"), 2000);
    EXPECT_EQ(Num(m_keeper, "experience"), 500);
    EXPECT_EQ(CounterAt(5), 1);
    const int32_t id = Get(q, "id").int32();
    Driver().Clock().Advance(3500000);
    Frames(2);
    EXPECT_TRUE(Alive(id)) << "still shown at 3.5 s";
    EXPECT_EQ(Num(m_keeper, "dollars"), 2000) << "paid once";
    Driver().Clock().Advance(1000000);
    Frames(3);
    EXPECT_FALSE(Alive(id)) << "gone after 4 s";

    CInstance* f = ById(StartQuest(5, 1));
    ASSERT_NE(f, nullptr);
    Set(f, "failed", true);
    Frames(1);
    Set(f, "progress", 1);
    Frames(5);
    EXPECT_FALSE(Get(f, "complete"));
    EXPECT_EQ(Num(m_keeper, "dollars"), 2000);
}

// The day's last quest done pays the bonus when every quest is done; the achievements need no test of their own here.
TEST_F(QuestTest, TheAllDoneBonusNeedsEveryQuestDone)
{
    Set(m_keeper, "quest_max", 2);
    Set(m_engine, "quests_accepted_today", 1000);
    CInstance* a = ById(StartQuest(5, 1));
    CInstance* b = ById(StartQuest(4, 1));
    ASSERT_TRUE(a && b);
    Set(a, "progress", 1);
    Frames(1);
    EXPECT_EQ(Num(m_keeper, "dollars"), 1000) << "another quest still runs";
    EXPECT_EQ(Count("Message_NoMoreQuests"), 0);
    Set(b, "progress", 1);
    Frames(1);
    EXPECT_EQ(Num(m_keeper, "dollars"), 1000 + 1000 + 10000);
    EXPECT_EQ(Count("Message_NoMoreQuests"), 1);
}

// A hint: the quest past its cast limit shows it and starts again; the others lose 3 casts.
TEST_F(QuestTest, HintsKeepApartAcrossQuests)
{
    Set(m_keeper, "quest_max", 3);
    CInstance* qs[3] = {ById(StartQuest(1, 1)), ById(StartQuest(4, 1)), ById(StartQuest(3, 1))};
    const double casts[] = {11, 9, 5}, after[] = {0, 6, 2};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(qs[i], nullptr);
        Set(qs[i], "cast_count", casts[i]);
    }
    Frames(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Num(qs[i], "cast_count"), after[i]) << i;
    ASSERT_EQ(Count("Message_Hint"), 1);
    EXPECT_EQ(Get(First("Message_Hint"), "text").text(),
              std::string("Quest Hint:#If you complete a lure quest, you will be reimbursed!"));
}

// The cap: the Keeper's own and the hat's, at most 5; excess quests go one at a time, a damaged negative cap ends.
TEST_F(QuestTest, TheCapRemovesExcessQuests)
{
    const struct
    {
        double own, hat;
        int32_t start, left;
    } rows[] = {{1, 2, 4, 3}, {1, 0, 3, 1}, {3, 2, 5, 5}, {3, 4, 5, 5}, {-2, 0, 2, 0}};
    for (const auto& row : rows)
    {
        Set(m_keeper, "quest_max", 5);
        Set(m_keeper, "gear_quest_max", 0);
        for (int32_t i = 0; i < row.start; ++i)
            StartQuest(4, 1);
        Frames(1);
        Set(m_keeper, "quest_max", row.own);
        Set(m_keeper, "gear_quest_max", row.hat);
        Frames(1);
        EXPECT_EQ(Count("Quest"), row.left) << row.own << " + " << row.hat;
        DestroyQuests();
    }
}

// The day's count starts again on the first cast of a new day of the year (31 December to 1 January too).
TEST_F(QuestTest, TheDaysCountTurnsOverAtMidnight)
{
    const int64_t dec31 = 1798761540; // 2026-12-31T23:59:00Z
    const struct
    {
        int64_t anchor, check;
        double left;
    } rows[] = {{dec31, dec31 + 50, 3}, {dec31, dec31 + 120, 0}, {dec31 - 86400 * 365, dec31, 3}};
    for (const auto& row : rows)
    {
        SetCalendar(row.anchor);
        Set(m_engine, "date_anchor", Builtin("date_current_datetime", nullptr));
        Set(m_engine, "quests_accepted_today", 3);
        SetCalendar(row.check);
        Builtin("event_perform_object", m_engine, {Obj("QuestEngine"), 7, 10});
        EXPECT_EQ(Num(m_engine, "quests_accepted_today"), row.left) << row.check;
    }
}

// The catch test: only the quest's species counts, undamaged; every quest's cast count drops by one and the catching
// quest's starts again; the damaged-fish notice comes once.
TEST_F(QuestTest, CatchesCountUndamagedFishOfTheSpecies)
{
    Set(m_keeper, "quest_max", 2);
    CInstance* a = ById(StartQuest(7, 11202030));
    CInstance* b = ById(StartQuest(7, 1 * 10000000 + 13 * 100000 + 2 * 1000 + 30));
    ASSERT_TRUE(a && b);
    const std::string species = Get(a, "fish").text();
    ASSERT_NE(species, Get(b, "fish").text());
    Set(a, "cast_count", 4);
    Set(b, "cast_count", 4);
    const auto catchFish = [&](const std::string& name, double life)
    {
        for (CInstance* q : {a, b})
        {
            Set(q, "caught", name.c_str());
            Set(q, "life", life);
            Builtin("event_perform_object", q, {Get(q, "object_index"), 7, 10});
        }
    };
    catchFish("Nobody", 3);
    EXPECT_EQ(Num(a, "cast_count"), 4) << "another species changes nothing";
    catchFish(species, 3);
    EXPECT_EQ(Num(a, "progress"), 1);
    EXPECT_EQ(Num(a, "cast_count"), 0);
    EXPECT_EQ(Num(b, "cast_count"), 3);
    catchFish(species, 2);
    catchFish(species, 1);
    EXPECT_EQ(Num(a, "progress"), 1) << "damaged fish do not count";
    EXPECT_EQ(Count("Message_DamagedFish"), 1);
    Frames(1);
    EXPECT_EQ(Get(a, "label").text(), "Catch 2 " + species + "! [1/2]");
}

// Two catch quests that never run: the oldest kind leaves in its own Create, and a quest for the Ghost (no longer
// caught) at its first step.
TEST_F(QuestTest, TheOldestCatchQuestAndAGhostsQuestLeave)
{
    Make(Obj("CatchQuest"));
    EXPECT_EQ(Count("CatchQuest"), 0);
    for (const char* species : {"Ghost", "Roundfin"})
    {
        CInstance* q = Make(Obj("CatchQuestNewNew"));
        Set(q, "fish", species);
        Set(q, "goal", 2);
        Frames(1);
        EXPECT_EQ(Count("CatchQuestNewNew"), std::string(species) == "Ghost" ? 0 : 1) << species;
        DestroyQuests();
    }
}

// The species table's walk by the sequence counter (counter 8) and its conditional rows; the quest is turned at once
// into a running catch quest of the same species, count and reward.
TEST_F(QuestTest, TheSpeciesTableWalksItsRows)
{
    const struct
    {
        double arg, counter;
        bool cowfishCaught;
        double counterAfter, row;
        const char* fish;
        double goal, cash;
    } rows[] = {
        {0, 0, false, 1, 1, "Mustardfish", 1, 300},    {0, 4, false, 6, 6, "Roundfin", 2, 1500},
        {0, 6, false, 7, 7, "Cowfish", 1, 2500},       {0, 6, true, 8, 8, "Mustardfish", 3, 1500},
        {0, 20, false, 21, 8, "Mustardfish", 3, 1500}, {0, 58, false, 58, 8, "Mustardfish", 3, 1500},
        {5, 0, false, 1, 6, "Roundfin", 2, 1500},      {53, 30, false, 30, 53, "Torby", 1, 5000},
        {30, 10, false, 10, 30, "Felish", 1, 5000},
    };
    for (const auto& row : rows)
    {
        Counter(8, row.counter);
        Cell("count", 2, 0, row.cowfishCaught ? 1 : -1);
        Call(pwl_Script_start_quest_fish_new, m_engine, {row.arg});
        EXPECT_EQ(CounterAt(8), row.counterAfter) << row.arg << " at " << row.counter;
        EXPECT_EQ(Num(m_engine, "index"), row.row) << row.arg << " at " << row.counter;
        EXPECT_EQ(Count("CatchQuestNew"), 0);
        CInstance* q = First("CatchQuestNewNew");
        ASSERT_NE(q, nullptr) << row.fish;
        EXPECT_EQ(Get(q, "fish").text(), std::string(row.fish));
        EXPECT_EQ(Num(q, "goal"), row.goal) << row.fish;
        EXPECT_EQ(Num(q, "cash"), row.cash) << row.fish;
        DestroyQuests();
    }

    // A rebuilt row from 9 on gives way once its species was caught undamaged; a row past the table draws one from 18
    // to 58, kept whatever the catalogue says.
    Counter(8, 10);
    Call(pwl_Script_set_best_life_for_name, m_engine, {"Felish", 3});
    Call(pwl_Script_start_quest_fish_new, m_engine, {30});
    EXPECT_EQ(CounterAt(8), 11);
    EXPECT_EQ(Num(m_engine, "index"), 11) << "the row after the counter";
    DestroyQuests();
    Set(m_keeper, "torby_are_extinct", true);
    Counter(8, 30);
    Call(pwl_Script_start_quest_fish_new, m_engine, {53});
    EXPECT_EQ(CounterAt(8), 31);
    EXPECT_EQ(Num(m_engine, "index"), 54);
    DestroyQuests();
    Call(pwl_Script_start_quest_fish_new, m_engine, {70});
    EXPECT_GE(Num(m_engine, "index"), 18);
    EXPECT_LE(Num(m_engine, "index"), 58);
}

// The catalogue's quest fish: seen and never caught first, then the worst landed; never a species a running quest
// asks for; nothing left marks every quest done.
TEST_F(QuestTest, TheCatalogueChoosesTheQuestFish)
{
    const auto choose = [&]
    {
        Builtin("event_perform_object", m_catalog, {Obj("CatalogData"), 7, 10});
        return Get(m_catalog, "quest_chosen").real() != 0;
    };
    EverythingCaught();
    EXPECT_FALSE(choose());
    EXPECT_TRUE(Get(m_catalog, "all_quests_complete"));

    // Seen, never caught, in the large class: found by either scan order; one fish for 2000, or 6000 when hard.
    Cell("count", 2, 5, 0);
    Cell("life", 2, 5, -1);
    Cell("exotic", 2, 5, 0);
    ASSERT_TRUE(choose());
    EXPECT_EQ(Num(m_catalog, "t_size"), 2);
    EXPECT_EQ(Num(m_catalog, "t_fish_id"), 5);
    EXPECT_EQ(Num(m_catalog, "t_count"), 1);
    EXPECT_EQ(Num(m_catalog, "t_value"), Get(m_catalog, "t_hard") ? 6000 : 2000);

    // A running quest for it takes it out of the choice; then the second pass finds the worst landed fish.
    Call(pwl_Script_start_quest_fish_new_new, m_engine, {2 * 10000000 + 5 * 100000 + 1000 + 20});
    Cell("life", 1, 3, 2);
    Cell("life", 3, 1, 1);
    ASSERT_TRUE(choose());
    EXPECT_EQ(Num(m_catalog, "t_size"), 3);
    EXPECT_EQ(Num(m_catalog, "t_fish_id"), 1) << "life 1 before life 2";

    // About one choice in five is hard (10,000 seeded runs, within five standard deviations).
    Builtin("random_set_seed", nullptr, {62});
    int hard = 0;
    const int runs = 10000;
    for (int i = 0; i < runs; ++i)
    {
        choose();
        if (Get(m_catalog, "t_hard")) ++hard;
    }
    EXPECT_NEAR(hard / double(runs), 0.2, 5 * std::sqrt(0.2 * 0.8 / runs));
}

// The offer's weights for fixed progress (level under 15, a better rod): the boundaries of the rod, lure and distance
// weights, then the frequencies of the kinds drawn against the weights (chi-square, 4 degrees of freedom).
TEST_F(QuestTest, TheOfferDrawsKindsByTheirWeights)
{
    CInstance* rod = Make(Obj("Rod"));
    Set(rod, "n_upgrades", 0);
    for (const char* icon : {"icon_Rods", "icon_Lures"})
        Set(Make(Obj(icon)), "unlocked", true);
    Set(m_keeper, "bestRod", 1);
    Counter(8, 8);
    Cell("count", 2, 0, 1);
    const auto offer = [&](double progressToRod, double casts, double furthest)
    {
        Set(m_keeper, "dollars", progressToRod * 10000);
        Set(m_keeper, "castsSinceLastLure", casts);
        Set(m_keeper, "furthest_cast", furthest);
        Call(pwl_Script_new_quest, m_engine, {0});
        std::vector<double> w;
        for (int t = 0; t < 8; ++t)
            w.push_back(Builtin("array_get", m_engine, {Get(m_engine, "questWeights"), t}).real());
        DestroyQuests();
        return w;
    };
    const struct
    {
        double progress, casts, furthest, rodWeight, lureWeight, distWeight;
    } rows[] = {{0.5, 12, 3, 0, 0, 1}, {1.5, 20, 3.5, 100, 8, 0}, {1, 0, 0, 12.5, 0, 1}};
    for (const auto& row : rows)
    {
        const std::vector<double> w = offer(row.progress, row.casts, row.furthest);
        EXPECT_NEAR(w[2], row.rodWeight, 1e-9) << row.progress;
        EXPECT_EQ(w[1], row.lureWeight) << row.casts;
        EXPECT_EQ(w[3], row.distWeight) << row.furthest;
        EXPECT_EQ(w[5], 200) << "no upgrade yet";
        EXPECT_EQ(w[6], 0);
        EXPECT_EQ(w[7], 10);
    }

    // 1.5 of the rod's price, 20 casts, 3 m: weights 8, 100, 1, 200 and 10 (of 319).
    Set(m_keeper, "dollars", 15000);
    Set(m_keeper, "castsSinceLastLure", 20);
    Set(m_keeper, "furthest_cast", 3);
    Builtin("random_set_seed", nullptr, {2026});
    const std::map<std::string, int> kind = {{"LureQuest", 0},  {"RodQuest", 1},     {"DistQuest", 2},
                                             {"DepthQuest", 2}, {"UpgradeQuest", 3}, {"CatchQuestNewNew", 4}};
    const double weights[] = {8, 100, 1, 200, 10};
    int seen[5] = {};
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
    {
        Call(pwl_Script_new_quest, m_engine, {0});
        for (int32_t n = 0; CInstance* q = First("Quest", n); ++n)
            if (Alive(Get(q, "id").int32()))
            {
                ++seen[kind.at(Object_GetName(Get(q, "object_index").int32()))];
                Builtin("instance_destroy", q);
            }
        Counter(6, 0);
    }
    double chi2 = 0;
    for (int k = 0; k < 5; ++k)
    {
        const double expected = draws * weights[k] / 319;
        chi2 += (seen[k] - expected) * (seen[k] - expected) / expected;
    }
    EXPECT_LT(chi2, 18.47) << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3] << " " << seen[4];
}

} // namespace

namespace
{

// The quests, unlocks and catalogue through the save manager: a save and the next start's load.
class QuestSaveTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"SaveManager", "Message", "Message_NewSave", "GameModeMenu", "Analytics", "CatalogData",
                              "QuestEngine", "Quest", "CatchQuestAbstract", "CatchQuestNewNew", "LureQuest", "RodQuest",
                              "HatQuest", "UpgradeQuest", "DistQuest", "DepthQuest", "RodData"});
        m_bytes = m_world.Build();
    }

    void StartGame()
    {
        ASSERT_TRUE(Start(m_bytes));
        m_area = Run_GetSavePrePend();
        Make(Obj("Camera"));
        m_keeper = Make(Obj("Keeper"), 2000, 1244);
        const struct
        {
            const char* name;
            double v;
        } keeper[] = {{"quest_max", 5},       {"gear_quest_max", 0},
                      {"TRUE_MAX_QUESTS", 5}, {"gear_quest_scalar", 1},
                      {"bestRod", 0},         {"bestBoat", 0},
                      {"dollars", 0},         {"level", 3},
                      {"experience", 0},      {"legacy", 0},
                      {"gear_id", -1},        {"gear", -1},
                      {"orwell_rank", 0},     {"o_boom", 0},
                      {"obj_king", -4},       {"torby_are_extinct", 0},
                      {"hide_ui", 0},         {"nightfallUnlocked", 0},
                      {"sold_shaku", 0},      {"n_screenshots", 0},
                      {"RealismMode", 0},     {"night", 0}};
        for (const auto& field : keeper)
            Set(m_keeper, field.name, field.v);
        Set(m_keeper, "counter", Builtin("array_create", m_keeper, {9, 0}));
        Set(m_keeper, "datetime", Builtin("date_current_datetime", nullptr));
        m_catalog = Make(Obj("CatalogData"));
        Set(m_catalog, "revealed_one", true);
        m_rodData = Make(Obj("RodData"));
        CInstance* lures = Make(Obj("LureData"));
        Set(lures, "name", Array({"Rocket", "Bomb"}));
        Set(lures, "unlocked", Array({1, -1}));
        Set(lures, "nItems", 2);
        m_lure = Make(Obj("Lure"), 2100, 1100);
        Set(m_lure, "state", 0);
        CInstance* rod = Make(Obj("Rod"));
        Set(rod, "rod_id", 0);
        Set(rod, "state", 0);
        m_engine = Make(Obj("QuestEngine"));
        m_manager = Make(Obj("SaveManager"));
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static double Num(CInstance* i, const char* name) { return Get(i, name).real(); }
    static CInstance* First(const char* object, int32_t n = 0)
    {
        return Instance_FindNth(nullptr, nullptr, Obj(object), n);
    }
    pwl::Value StartQuest(double type, double index) { return Call(pwl_Script_start_quest, m_engine, {type, index}); }
    void Save() { Builtin("event_perform", m_manager, {7, 11}); }
    // One section of the main file as written.
    std::string Section(const char* name) const
    {
        std::ifstream in(m_area + "sdata7n_beta.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str(), head = std::string("[") + name + "]";
        const size_t from = text.find(head);
        if (from == std::string::npos) return "";
        const size_t to = text.find("\n[", from + 1);
        return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }
    // The quests a [Quest2] section holds, as "type id progress" texts in order (the slots they sit in follow the order
    // in which the game walks its quests, which a load may change), and its day's count.
    static std::vector<std::string> SavedQuests(const std::string& section)
    {
        std::map<std::string, std::string> keys;
        std::istringstream in(section);
        for (std::string line; std::getline(in, line);)
        {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            std::erase(value, '"');
            std::erase(value, '\r');
            keys[line.substr(0, eq)] = value;
        }
        std::vector<std::string> quests;
        for (int32_t n = 1; keys.count("type" + std::to_string(n)); ++n)
        {
            const std::string k = std::to_string(n);
            quests.push_back(keys["type" + k] + " " + keys["id" + k] + " " + keys["progress" + k]);
        }
        std::sort(quests.begin(), quests.end());
        quests.push_back("accepted " + keys["accepted"]);
        return quests;
    }
    // The lines of a section in sorted order (the load writes the file back, which may order its keys anew).
    static std::vector<std::string> Lines(const std::string& section)
    {
        std::vector<std::string> lines;
        std::istringstream in(section);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Quests of the game by object name: their index and progress.
    std::map<std::string, std::pair<double, double>> Quests()
    {
        std::map<std::string, std::pair<double, double>> quests;
        for (int32_t n = 0; CInstance* q = First("Quest", n); ++n)
            if (Alive(Get(q, "id").int32()))
                quests[Object_GetName(Get(q, "object_index").int32())] = {Num(q, "index"), Num(q, "progress")};
        return quests;
    }

    World m_world;
    std::vector<uint8_t> m_bytes;
    std::string m_area;
    CInstance *m_keeper = nullptr, *m_catalog = nullptr, *m_rodData = nullptr, *m_lure = nullptr, *m_engine = nullptr,
              *m_manager = nullptr;
};

// Quests of every kind at mixed progress come back with their identity and progress (the completed one does not);
// the catalogue and the unlocks come back; writing again gives the same sections.
TEST_F(QuestSaveTest, QuestsUnlocksAndCatalogueSurviveARestart)
{
    StartGame();
    Frames(1);
    Set(m_engine, "quests_accepted_today", 4);
    Set(m_keeper, "quest_max", 5); // room for every quest below: the day's cap removes none of them
    const struct
    {
        double type, index, progress;
        const char* object;
    } quests[] = {{1, 1, 1, "LureQuest"},
                  {3, 1, 1.5, "DistQuest"},
                  {7, 11202030, 1, "CatchQuestNewNew"},
                  {4, 1, 0, "HatQuest"},
                  {5, 1, 1, "UpgradeQuest"}};
    for (const auto& q : quests)
    {
        const pwl::Value id = StartQuest(q.type, q.index);
        for (int32_t n = 0; CInstance* i = First("Quest", n); ++n)
            if (Get(i, "id").real() == id.real()) Set(i, "progress", q.progress);
    }
    Frames(1); // the upgrade quest completes
    Builtin("array_set", m_catalog, {Builtin("array_get", m_catalog, {Get(m_catalog, "count"), 1}), 12, 4});
    Builtin("array_set", m_rodData, {Get(m_rodData, "unlocked"), 2, 1});
    Save();
    const std::string quest2 = Section("Quest2"), catalog = Section("Catalog"), unlocks = Section("Unlocks");
    EXPECT_NE(quest2.find("=\"-1.000000\""), std::string::npos) << "the completed quest's slot is empty: " << quest2;
    EXPECT_NE(catalog.find("f112=\"4.000000\""), std::string::npos);
    EXPECT_NE(unlocks.find("rod2=\"1.000000\""), std::string::npos) << unlocks;

    Driver().Finish();
    StartGame();
    Frames(2);
    const auto back = Quests();
    EXPECT_EQ(back.size(), 4u);
    for (const auto& q : quests)
    {
        if (std::string(q.object) == "UpgradeQuest")
        {
            EXPECT_EQ(back.count(q.object), 0u) << "a completed quest is not restored";
            continue;
        }
        ASSERT_EQ(back.count(q.object), 1u) << q.object;
        EXPECT_EQ(back.at(q.object).first, q.index) << q.object;
        EXPECT_EQ(back.at(q.object).second, q.progress) << q.object;
    }
    EXPECT_EQ(Num(m_engine, "quests_accepted_today"), 4) << "saved today";
    EXPECT_EQ(Num(m_keeper, "bestRod"), 2);
    EXPECT_EQ(
        Builtin("array_get", m_catalog, {Builtin("array_get", m_catalog, {Get(m_catalog, "count"), 1}), 12}).real(), 4);
    Save();
    EXPECT_EQ(SavedQuests(Section("Quest2")), SavedQuests(quest2));
    EXPECT_EQ(Lines(Section("Catalog")), Lines(catalog));
    EXPECT_EQ(Lines(Section("Unlocks")), Lines(unlocks));
}

// A save written before these sections existed keeps the tables' own values: the basic rod owned, every species
// unseen, no quest; an unknown quest type in a slot is skipped.
TEST_F(QuestSaveTest, AnOlderSaveKeepsANewGamesTables)
{
    StartGame();
    std::filesystem::create_directories(m_area);
    std::ofstream(m_area + "sdata7n_beta.ini", std::ios::binary)
        << "[Main]\r\nsaveflag=7\r\nloadflag=7\r\nlevel=3\r\n[Quest2]\r\ntype1=9\r\nid1=4\r\nprogress1=1\r\n";
    Driver().Finish();
    StartGame();
    Frames(2);
    EXPECT_EQ(Builtin("array_get", m_rodData, {Get(m_rodData, "unlocked"), 0}).real(), 1) << "the basic rod is owned";
    EXPECT_EQ(
        Builtin("array_get", m_catalog, {Builtin("array_get", m_catalog, {Get(m_catalog, "count"), 0}), 0}).real(), -1);
    EXPECT_EQ(Builtin("instance_number", nullptr, {Obj("Quest")}).int32(), 0);
}

} // namespace
