// What each species' Create leaves on a fish, read back from the game's own Creates on a small fixture room (the fish
// classes with their Creates, the data objects) against a table of each species' own numbers, and the draws a Create
// makes within their ranges.
#include "Road/FishRoom.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace compat_test;

namespace species_rows
{

// A field's expected value: a number, or the index of the named object.
struct Expect
{
    const char* field;
    double value = 0;
    const char* object = nullptr;
};
struct Row
{
    const char* species;
    std::vector<Expect> fields;
};

// The tuning of the small schooling fish: their lunge, value, data object, fight and the fields of their own.
const std::vector<Row>& SchoolRows()
{
    static const std::vector<Row> rows = {
        {"Cuddlefish",
         {{"LUNGE_RANGE_START", 60},
          {"LUNGE_RANGE_STOP", 65},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 50},
          {"XP_VALUE", 50},
          {"dataobject", 0, "CuddlefishData"},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 30}}},
        {"Skitter",
         {{"LUNGE_RANGE_START", 30},
          {"LUNGE_RANGE_STOP", 35},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 1400},
          {"XP_VALUE", 100},
          {"dataobject", 0, "CardinoData"},
          {"parent", -4},
          {"RESPAWN_DELAY", 900000},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 9}}},
        {"Red_Skitter",
         {{"LUNGE_RANGE_START", 30},
          {"LUNGE_RANGE_STOP", 35},
          {"LUNGE_SPEED", 7.75},
          {"hasPath", 0},
          {"BASE_VALUE", 12000},
          {"XP_VALUE", 4000},
          {"dataobject", 0, "CardinaData"},
          {"RESPAWN_DELAY", 900000},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 90}}},
        {"Clownfish",
         {{"LUNGE_RANGE_START", 50},
          {"LUNGE_RANGE_STOP", 55},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 40000},
          {"XP_VALUE", 300},
          {"dataobject", 0, "CardinaData"},
          {"limp_frames", 20},
          {"thrall_frames", 45},
          {"thrall_force", 20},
          {"MAX_STAMINA", 60},
          {"home_move_speed", 5},
          {"home_half_width", 2000},
          {"RESPAWN_DELAY", 31536000000.0},
          {"stayOutAtNight", 1}}},
        {"Trillow",
         {{"LUNGE_RANGE_START", 45},
          {"LUNGE_RANGE_STOP", 55},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 3200},
          {"XP_VALUE", 50},
          {"dataobject", 0, "CuddlefishData"},
          {"loop_time", 12000},
          {"loop_radius", 1200},
          {"limp_frames", 60},
          {"thrall_frames", -1},
          {"thrall_force", 20},
          {"MAX_STAMINA", 200},
          {"RESPAWN_DELAY", 86400000}}},
        {"Tetra",
         {{"LUNGE_RANGE_START", 30},
          {"LUNGE_RANGE_STOP", 35},
          {"LUNGE_SPEED", 5},
          {"hasPath", 0},
          {"BASE_VALUE", 4800},
          {"XP_VALUE", 120},
          {"dataobject", 0, "CuddlefishData"},
          {"loop_time", 80000},
          {"loop_radius", 4000},
          {"limp_frames", 60},
          {"thrall_frames", 60},
          {"thrall_force", 6},
          {"MAX_STAMINA", 100},
          {"RESPAWN_DELAY", 86400000},
          {"sleepUnderChasm", 0}}},
        {"Bullfish",
         {{"LUNGE_RANGE_START", 60},
          {"LUNGE_RANGE_STOP", 65},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 1600},
          {"XP_VALUE", 250},
          {"dataobject", 0, "CuddlefishData"},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 7},
          {"MAX_STAMINA", 90},
          {"stayOutAtNight", 0},
          {"size", 2},
          {"display_size", 2},
          {"following", 0},
          {"hspeed_sign", 1},
          {"questFail", 0},
          {"sleepUnderChasm", 0}}},
        {"Tappy",
         {{"LUNGE_RANGE_START", 60},
          {"LUNGE_RANGE_STOP", 65},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 2800},
          {"XP_VALUE", 150},
          {"dataobject", 0, "CuddlefishData"},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 9},
          {"MAX_STAMINA", 40},
          {"stayOutAtNight", 0},
          {"following", 0},
          {"hspeed_sign", 1}}},
    };
    return rows;
}

// The Cusper family's members: the large ones over their base's Create, the medium ones over the medium base's.
const std::vector<Row>& CusperRows()
{
    auto large = [](double value, double xp)
    {
        return std::vector<Expect>{{"LUNGE_RANGE_START", 100},
                                   {"LUNGE_RANGE_STOP", 110},
                                   {"LUNGE_SPEED", 10},
                                   {"hasPath", 0},
                                   {"BASE_VALUE", value},
                                   {"XP_VALUE", xp},
                                   {"limp_frames", -1},
                                   {"thrall_frames", 1},
                                   {"thrall_force", 2.5},
                                   {"RESPAWN_DELAY", 14400000},
                                   {"image_xscale", 0.4},
                                   {"MAX_STAMINA", 200},
                                   {"stayOutAtNight", 1},
                                   {"always_zoned", 1},
                                   {"deepfish", 1}};
    };
    auto medium = [](double value, double xp, double limp, double thrall, double xscale, double most)
    {
        return std::vector<Expect>{{"LUNGE_RANGE_START", 100},
                                   {"LUNGE_RANGE_STOP", 110},
                                   {"LUNGE_SPEED", 20},
                                   {"hasPath", 0},
                                   {"BASE_VALUE", value},
                                   {"XP_VALUE", xp},
                                   {"RESPAWN_DELAY", 43200000},
                                   {"limp_frames", limp},
                                   {"thrall_frames", thrall},
                                   {"stayOutAtNight", 1},
                                   {"clumsiness_coefficient", 0.992},
                                   {"image_xscale", xscale},
                                   {"MAX_STAMINA", most},
                                   {"stamina", most},
                                   {"always_zoned", 1}};
    };
    auto with = [](std::vector<Expect> fields, std::vector<Expect> more)
    {
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    };
    static const std::vector<Row> rows = {
        {"Old_Cusper", large(38000, 4000)},
        {"Blue_Cusper", large(12000, 3000)},
        {"Blooper", with(medium(5000, 150, 30, 5, 0.4, 50), {{"thin_protected_forever", 1}})},
        {"Blossip", with(medium(5000, 150, 30, 5, 0.35, 50), {{"target", -1}})},
        {"Akuma",
         with(medium(130000, 5000, 5, 300, 0.4, 100),
              {{"target", -1}, {"avoid_self_force", 0.01}, {"avoid_self_range", 50}, {"thin_protected_timer", 300}})},
    };
    return rows;
}

class SpeciesRowsTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        std::vector<std::string> handlers = {"Fish",           "FishSmall",   "FishMedium",  "FishLarge",
                                             "CuddlefishData", "CardinoData", "CardinaData", "KingfishData"};
        for (const Row& row : SchoolRows())
            handlers.push_back(row.species == std::string("Cuddlefish") ? "CuddlefishAbstract" : row.species);
        for (const char* base : {"Cusper", "MidCusper", "MidLowrider"})
            handlers.push_back(base);
        for (const Row& row : CusperRows())
            handlers.push_back(row.species);
        m_world.GameHandlers(handlers);
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        PlaceCamera();
    }

    static void ExpectRow(const Row& row)
    {
        SCOPED_TRACE(row.species);
        CInstance* f = Fish(row.species, 3000, 2480);
        for (const Expect& e : row.fields)
        {
            const pwl::Value got = Get(f, e.field);
            const double want = e.object ? Obj(e.object) : e.value;
            // Scales are kept in single precision.
            EXPECT_NEAR(got.real(), want, std::abs(want) * 1e-7) << e.field;
        }
    }
};

TEST_F(SpeciesRowsTest, EachSchoolSpeciesLeavesItsCreateWithItsNumbers)
{
    for (const Row& row : SchoolRows())
        ExpectRow(row);
}

TEST_F(SpeciesRowsTest, EachCusperLeavesItsCreateWithItsNumbers)
{
    for (const Row& row : CusperRows())
        ExpectRow(row);
}

// The draws: the drift, the Trillow's and Tetra's loop phase, the Clownfish's home on its band and its slide either
// way, the patrollers' speed floor and their home depth on a row of 80 (placed at 2500: 2480) jittered by 40 at most;
// the skitter lies just in front of its depth.
TEST_F(SpeciesRowsTest, TheDrawsOfTheSchoolCreatesStayInTheirRanges)
{
    for (int n = 0; n < 20; ++n)
    {
        for (const char* s :
             {"Cuddlefish", "Skitter", "Red_Skitter", "Clownfish", "Trillow", "Tetra", "Bullfish", "Tappy"})
        {
            CInstance* f = Fish(s, 3000, 2480);
            EXPECT_LE(std::abs(Get(f, "hspeed").real()), 1.5) << s;
            EXPECT_LE(std::abs(Get(f, "vspeed").real()), 1.5) << s;
        }
        const double trillow = Get(Fish("Trillow", 3000, 2480), "loop_offset").real();
        EXPECT_TRUE(trillow >= 0 && trillow < 0.5) << trillow;
        const double tetra = Get(Fish("Tetra", 3000, 2480), "loop_offset").real();
        EXPECT_TRUE(tetra >= 0 && tetra < 0.1) << tetra;
        CInstance* clown = Fish("Clownfish", 3000, 2480);
        const double home = Get(clown, "start_x").real();
        EXPECT_TRUE(home >= 1000 && home < 5000) << home;
        EXPECT_EQ(std::abs(Get(clown, "home_hspeed").real()), 5);
        for (const char* s : {"Bullfish", "Tappy"})
        {
            CInstance* f = Fish(s, 3000, 2500);
            const double floor = Get(f, "min_speed").real();
            EXPECT_TRUE(floor >= 4 && floor <= 13 && floor == std::floor(floor)) << s << " " << floor;
            const double y = Get(f, "start_y").real();
            EXPECT_TRUE(y >= 2480 - 40 && y <= 2480 + 40 && y == std::floor(y)) << s << " " << y;
        }
    }
    CInstance* plain = Fish("Cuddlefish", 3000, 2480);
    CInstance* skitter = Fish("Skitter", 3000, 2480);
    // Depths are kept in single precision.
    EXPECT_NEAR(Get(skitter, "depth").real(), Get(plain, "depth").real() - 0.001, 1e-5);
}

} // namespace species_rows
