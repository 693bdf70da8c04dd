// The catch bookkeeping on one small world with the game's object table: the texts of money, names and durations, the
// catalogue records by species, the landing of a fish once per catch, its appraisal and the exotic test.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "catalog/Catalog.h"
#include "catch/Catch.h"
#include "fish/Fish.h"
#include "text/Text.h"

using namespace compat_test;

namespace
{

// Names of the two variables the TestB handler reads from its own instance; a landing has to have
// stored the species name and its life there by the time the quest's event runs.
pwl::Var caught{"caught"}, life{"life"};

// One list shared by the quest's handler, a lambda without captures, and by the tests. As a
// function static it outlives each fixture, so SetUp has to empty it or one test would see
// another's lines.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

// A value that is no string gives a marker instead of being read as text, so a missing name shows
// up as a failed comparison.
std::string Text(const pwl::Value& v)
{
    return v.is(ValueKind::String) ? std::string(v.text()) : "<not a text>";
}

// The world: a Keeper without a hat, a Rod at rest, the catalogue with a small row (Red Skitter, Roundfin) and a
// medium row (Cowfish, exotic Grumper), and a catch quest (TestB) that records what it hears.
class CatchTest : public Run
{
  protected:
    // TestB and its handler are registered before Start is given the world, and instances are made
    // only after it. A failed Start ends SetUp there, and gtest then skips the test body, so no
    // test runs on null instances.
    void SetUp() override
    {
        Run::SetUp();
        Trace().clear();
        // This declares the object only. A quest that listens exists just where a test makes an
        // instance of TestB.
        m_world.Object("TestB", m_world.Find("CatchQuestAbstract"), 0, {"pwl_Object_TestB_Other_10"});
        On("pwl_Object_TestB_Other_10", [](pwl::Instance& self)
           { Trace().push_back(Text(self[caught]) + " " + Text(Builtin("string", nullptr, {self[life]}))); });
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Obj("Keeper"));
        Set(m_keeper, "fishCaught", 0);
        Set(m_keeper, "experience", 0);
        // One counter for each index from 0 to 8; landing a fish with display_size 2 raises entry
        // 2.
        Set(m_keeper, "counter", Array({0, 0, 0, 0, 0, 0, 0, 0, 0}, m_keeper));
        // Only index 1, the slot of a medium fish, differs from 1: a base value of 100 becomes
        // 150, while a lookup in a wrong slot would leave 100.
        Set(m_keeper, "gear_value_scalar", Array({1, 1.5, 1, 1}, m_keeper));
        // -1 stands for no target species, so the target's scalar plays no part until a test names
        // one.
        Set(m_keeper, "gear_target_fish", -1);
        Set(m_keeper, "gear_target_value_scalar", 1);
        Set(m_keeper, "gear_bone_enchant", 0);
        Set(m_keeper, "RealismMode", false);
        m_rod = Make(Obj("Rod"));
        Set(m_rod, "state", 0);
        m_catalog = Make(Obj("CatalogData"));
        // The catalogue's tables run in parallel: the same row and column describe one species in
        // each. Cowfish is [1][0] and Grumper [1][1] throughout, so a species added to one table
        // needs its cell in all of them.
        Set(m_catalog, "name",
            Array({Array({"Red Skitter", "Roundfin"}, m_keeper), Array({"Cowfish", "Grumper"}, m_keeper)}, m_keeper));
        Set(m_catalog, "object",
            Array({Array({Obj("Red_Skitter"), Obj("Roundfin")}, m_keeper),
                   Array({Obj("Cowfish"), Obj("NodeGrumper")}, m_keeper)},
                  m_keeper));
        // -1 marks a hidden entry and 0 one that is shown but not yet caught. Roundfin alone
        // starts at 0, which lets the tests count from both states.
        Set(m_catalog, "count", Array({Array({-1, 0}, m_keeper), Array({-1, -1}, m_keeper)}, m_keeper));
        Set(m_catalog, "life", Array({Array({-1, -1}, m_keeper), Array({-1, -1}, m_keeper)}, m_keeper));
        Set(m_catalog, "exotic", Array({Array({false, false}, m_keeper), Array({false, true}, m_keeper)}, m_keeper));
    }

    int32_t Obj(const char* name) { return Object_Find(name); }

    // A hooked fish of the object at full life: medium, base value 100, 10 experience.
    CInstance* NewFish(int32_t object, double life = 3)
    {
        CInstance* f = Make(object, 500, 2000);
        const struct
        {
            const char* name;
            double v;
        } fields[] = {{"state", game::fish::fs_hooked},
                      {"life", life},
                      {"MAX_LIFE", 3},
                      {"display_size", 2},
                      {"BASE_VALUE", 100},
                      {"XP_VALUE", 10},
                      {"hasGivenExperience", 0},
                      {"stuck", 1},
                      {"exotic", 0},
                      {"catalog_index", -1}};
        // Written after Make, so these values replace whatever the object's creation put in the
        // same fields.
        for (const auto& field : fields)
            Set(f, field.name, field.v);
        Set(f, "object_id", double(object));
        return f;
    }

    // Reads the table from the catalogue anew on each call, so it sees what a script has just
    // written.
    double Cell(const char* table, int row, int column) { return Get(m_catalog, table)[row][column].real(); }

    World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_rod = nullptr;
    CInstance* m_catalog = nullptr;
};

TEST_F(CatchTest, MoneyNamesAndDurationsAsText)
{
    // Fractions are cut off, not rounded: 12.7 gives $12 and 9999 ms gives 0:09. 754000 ms is 754
    // s, or 12 * 60 + 34. In words a month is 30 days and a week 7, so 45 days are 30 + 14 + 1.
    // 100 * 365 days is exactly 3153600000000 ms and still reads as years; 25 ms more turns it
    // into a century.
    const struct
    {
        CompiledScriptFunction script;
        pwl::Value in;
        const char* out;
    } cases[] = {
        {pwl_Script_number_to_dollar_string, 0, "$0"},
        {pwl_Script_number_to_dollar_string, 12.7, "$12"},
        {pwl_Script_number_to_dollar_string, 999, "$999"},
        {pwl_Script_number_to_dollar_string, 1234567.89, "$1,234,567"},
        {pwl_Script_number_to_dollar_string, -1, "???"},
        {pwl_Script_millis_to_time_string, 0, "0:00"},
        {pwl_Script_millis_to_time_string, 9999, "0:09"},
        {pwl_Script_millis_to_time_string, 10000, "0:10"},
        {pwl_Script_millis_to_time_string, 754000, "12:34"},
        {pwl_Script_millis_to_time_string, 5999999, "99:59"},
        {pwl_Script_millis_to_string_time, 999, ""},
        {pwl_Script_millis_to_string_time, 1000, "1 second"},
        {pwl_Script_millis_to_string_time, 61000, "1 minute and 1 second"},
        {pwl_Script_millis_to_string_time, 3723000, "1 hour, 2 minutes, and 3 seconds"},
        {pwl_Script_millis_to_string_time, 90061000, "1 day, 1 hour, 1 minute, and 1 second"},
        {pwl_Script_millis_to_string_time, 172801000, "2 days and 1 second"},
        {pwl_Script_millis_to_string_time, 45.0 * 86400000, "1 month, 2 weeks, and 1 day"},
        {pwl_Script_millis_to_string_time, 3153600000000.0, "100 years"},
        {pwl_Script_millis_to_string_time, 3153600000025.0, "1 century"},
        {pwl_Script_fish_object_to_name, Obj("Red_Skitter"), "Red Skitter"},
        {pwl_Script_fish_object_to_name, Obj("NodeGrumper"), "Grumper"},
        {pwl_Script_fish_object_to_name, Obj("Cowfish"), "Cowfish"},
        {pwl_Script_fish_object_to_name, Obj("Catfin1"), "Catfin"},
        {pwl_Script_fish_object_to_name, Obj("Boat6"), "Boat6"},
        {pwl_Script_fish_object_to_name, Obj("Message_HowToBoat2"), "Message HowToBoat"},
        {pwl_Script_fish_object_to_safename, Obj("Message_HowToBoat2"), "Message_HowToBoat"},
    };
    // The input is printed with a failure because many rows share a script and would otherwise
    // look alike.
    for (const auto& c : cases)
        EXPECT_EQ(Text(Call(c.script, m_keeper, {c.in})), c.out) << Text(Builtin("string", nullptr, {c.in}));
}

TEST_F(CatchTest, CatalogueRecordsBySpecies)
{
    // Grumper and Roundfin lie in different rows, yet both give 1: the result is no unique key,
    // and a caller needs the row as well.
    EXPECT_EQ(Call(pwl_Script_get_index_for_name, m_keeper, {"Grumper"}).real(), 1);
    EXPECT_EQ(Call(pwl_Script_get_index_for_name, m_keeper, {"Roundfin"}).real(), 1) << "the column only";
    EXPECT_EQ(Call(pwl_Script_get_index_for_name, m_keeper, {"Nobody"}).real(), -1);
    EXPECT_EQ(Call(pwl_Script_get_index_for_object, m_keeper, {Obj("Cowfish")}).real(), 0);
    EXPECT_TRUE(Call(pwl_Script_get_exotic_for_name, m_keeper, {"Grumper"}).real());
    EXPECT_FALSE(Call(pwl_Script_get_exotic_for_name, m_keeper, {"Nobody"}).real());
    // An unknown name gives undefined here, not the -1 that a known species without a best life
    // holds.
    EXPECT_TRUE(Call(pwl_Script_get_life_for_name, m_keeper, {"Nobody"}).undefined());

    // The cell starts at -1, so merely adding one would leave 0.
    Call(pwl_Script_increment_count_for_name, m_keeper, {"Red Skitter"});
    EXPECT_EQ(Cell("count", 0, 0), 1) << "a hidden entry is shown, then counted";
    Call(pwl_Script_increment_count_for_name, m_keeper, {"Roundfin"});
    EXPECT_EQ(Cell("count", 0, 1), 1);

    // The better life comes first on purpose: the lower one and the undefined one after it must
    // both leave the 2 in place.
    Call(pwl_Script_set_best_life_for_name, m_keeper, {"Cowfish", 2});
    Call(pwl_Script_set_best_life_for_name, m_keeper, {"Cowfish", 1});
    Call(pwl_Script_set_best_life_for_name, m_keeper, {"Cowfish", pwl::Value()});
    EXPECT_EQ(Call(pwl_Script_get_life_for_name, m_keeper, {"Cowfish"}).real(), 2) << "only a better life is kept";

    // The arguments are row and column; -1 is the catalog_index a fish from NewFish carries until
    // it is appraised.
    Call(pwl_Script_unhide_entry_for_values, m_keeper, {1, -1});
    EXPECT_EQ(Cell("count", 1, 0), -1) << "a fish not yet appraised unhides nothing";
    Call(pwl_Script_unhide_entry_for_values, m_keeper, {1, 0});
    EXPECT_EQ(Cell("count", 1, 0), 0);
    // Relies on the catch counted above, which left this cell at 1; a reset to 0 would show.
    Call(pwl_Script_unhide_entry_for_name, m_keeper, {"Red Skitter"});
    EXPECT_EQ(Cell("count", 0, 0), 1) << "unhiding never lowers a count";
}

TEST_F(CatchTest, ALandedFishIsCountedOnceAndAppraised)
{
    Make(Obj("TestB"));
    CInstance* fish = NewFish(Obj("Cowfish"));
    Set(m_rod, "state", 1);
    Call(pwl_Script_fish_check_caught, fish);
    EXPECT_FALSE(Get(fish, "hasGivenExperience").real()) << "not landed while the line is out";

    // With the Rod back in state 0 the same call lands the fish.
    Set(m_rod, "state", 0);
    Call(pwl_Script_fish_check_caught, fish);
    Call(pwl_Script_fish_was_caught, fish); // carried to the boat afterwards: counted once
    EXPECT_EQ(Get(m_keeper, "fishCaught").real(), 1);
    EXPECT_EQ(Get(m_keeper, "experience").real(), 10);
    EXPECT_EQ(Get(m_keeper, "counter")[2].real(), 1);
    EXPECT_NEAR(Get(fish, "depth").real(), -1.6, 1e-6);
    EXPECT_FALSE(Get(fish, "stuck").real());
    EXPECT_EQ(Text(Get(fish, "name")), "Cowfish");
    EXPECT_EQ(Cell("count", 1, 0), 1);
    EXPECT_EQ(Cell("life", 1, 0), 3);
    // 100 * 1.5 at full life.
    EXPECT_EQ(Get(fish, "value").real(), 150) << "the hat's medium factor";
    EXPECT_EQ(Get(fish, "catalog_index").real(), 0);
    EXPECT_EQ(Trace(), std::vector<std::string>{"Cowfish 3"}) << "the catch quest hears it once";

    // 0.000005 below MAX_LIFE, and it still earns its 10 experience.
    CInstance* nearly = NewFish(Obj("Cowfish"), 3 - 0.000005);
    Call(pwl_Script_fish_was_caught, nearly);
    EXPECT_EQ(Get(m_keeper, "experience").real(), 20) << "within the tolerance counts as undamaged";
    CInstance* hurt = NewFish(Obj("Cowfish"), 2);
    Call(pwl_Script_fish_was_caught, hurt);
    EXPECT_EQ(Get(m_keeper, "experience").real(), 20) << "a damaged fish gives no experience";
    // Damage withholds the experience only; the fish still counts in the Keeper's total and in the
    // catalogue.
    EXPECT_EQ(Get(m_keeper, "fishCaught").real(), 3);
    EXPECT_EQ(Cell("count", 1, 0), 3);
}

TEST_F(CatchTest, AppraisalFollowsLifeHatAndBones)
{
    // Each point of life lost halves the 150: 75 at 2, 37.5 at 1, and 150 times the root of one
    // half at 2.5. Life 0 gives 0 instead of a further half. With a bone factor of 2 a fish at
    // life 0 is worth 100 * 2, without the hat's 1.5, and a matching target multiplies on top: 200
    // * 3 = 600, or 75 * 2 = 150.
    const struct
    {
        // The target column is a switch, not an object: above 0 the loop names Cowfish as the
        // target, otherwise none.
        double life, bone, target, scalar;
        double value;
    } cases[] = {
        {3, 0, -1, 1, 150}, {2, 0, -1, 1, 75},  {1, 0, -1, 1, 37.5}, {2.5, 0, -1, 1, 150 * 0.7071067811865476},
        {0, 0, -1, 1, 0},   {0, 2, -1, 1, 200}, {0, 2, 1, 3, 600},   {2, 0, 1, 2, 150},
    };
    for (const auto& c : cases)
    {
        CInstance* fish = NewFish(Obj("Cowfish"), c.life);
        // All three settings are written for every row, so nothing carries over from the row
        // before.
        Set(m_keeper, "gear_bone_enchant", c.bone);
        Set(m_keeper, "gear_target_fish", c.target > 0 ? pwl::Value(Obj("Cowfish")) : pwl::Value(-1));
        Set(m_keeper, "gear_target_value_scalar", c.scalar);
        Call(pwl_Script_fish_appraise, fish);
        EXPECT_NEAR(Get(fish, "value").real(), c.value, 1e-9) << "life " << c.life << " bone " << c.bone;
    }
}

TEST_F(CatchTest, OnlyTheFirstOfAnExoticSpeciesOnTheBoatIsExotic)
{
    CInstance* boat = Make(Obj("Boat1")); // the player's boats derive from Boat
    CInstance* first = NewFish(Obj("NodeGrumper"));
    Call(pwl_Script_fish_appraise, first);
    EXPECT_TRUE(Get(first, "exotic").real());
    // The state is what makes it count as lying on the boat; while hooked it did not stand in the
    // way of its own appraisal.
    Set(first, "state", game::fish::fs_caught);

    CInstance* second = NewFish(Obj("NodeGrumper"));
    Call(pwl_Script_fish_appraise, second);
    EXPECT_FALSE(Get(second, "exotic").real()) << "one of its species already lies on the boat";

    CInstance* other = NewFish(Obj("Cowfish"));
    Call(pwl_Script_fish_appraise, other);
    EXPECT_FALSE(Get(other, "exotic").real()) << "the catalogue does not call it exotic";

    // Taken off the boat again, so that the low life is the only reason left for the next fish to
    // be refused.
    Set(first, "state", game::fish::fs_hooked);
    CInstance* hurt = NewFish(Obj("NodeGrumper"), 2.5);
    Call(pwl_Script_fish_appraise, hurt);
    EXPECT_FALSE(Get(hurt, "exotic").real()) << "below 3 life";

    // The flag is forced on, and a caught fish of the species is put back, so each call below
    // could clear it; only the one given the Boat1 instance does.
    Set(second, "exotic", true);
    Set(first, "state", game::fish::fs_caught);
    Call(pwl_Script_fish_check_exotic, second, {12345});
    EXPECT_TRUE(Get(second, "exotic").real()) << "an argument that is no boat counts nothing against it";
    CInstance* plain = Make(Obj("Boat"));
    Call(pwl_Script_fish_check_exotic, second, {Get(plain, "id")});
    EXPECT_TRUE(Get(second, "exotic").real()) << "a plain Boat instance is no boat of the player";
    Call(pwl_Script_fish_check_exotic, second, {Get(boat, "id")});
    EXPECT_FALSE(Get(second, "exotic").real());
}

} // namespace
