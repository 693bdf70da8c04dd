// The environment: the clock rules for night, storms and calendar dates on a chosen wall clock (in zones away from
// UTC, so that only a UTC reading passes), the waves, the colour by depth, the thunder scheduler on a seeded generator
// and a room without the boss or the camera running for ten seconds.
//
// The instants and weekdays below were worked out with Python's datetime (UTC), e.g.
//   datetime.date(2026, 12, 21).isoweekday() % 7  -> 1 (Monday; the engine counts Sunday as 0)
//   int(datetime.datetime(2026, 10, 31, 10, 50, tzinfo=timezone.utc).timestamp())  -> 1793443800
#include "Compat/CompatWorld.h"

#include "Function/Function_Date.h"
#include "Host/Clock/Clock.h"
#include "Object/Object_Main.h"
#include "Run/Run_TestClock.h"
#include "environment/Environment.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

// These declarations let the tests call the compiled functions directly, the script through Call
// and the Step event as a plain function without running a frame.
PWL_DECLARE_SCRIPT(light_anchor)
PWL_DECLARE_EVENT(LightingSystem, Create, 0);
PWL_DECLARE_EVENT(LightingSystem, Step, 0);

using namespace compat_test;

namespace
{

// Seconds since 1970 in UTC. It is a global because the installed clock is a plain function
// without captures; At moves it.
int64_t g_wallClock = 0;

int64_t Utc(const char* text)
{
    // Text that cannot be parsed fails the test and stands for second 0, so the test goes on at 1
    // January 1970.
    const std::optional<int64_t> at = Run_ParseUtcInstant(text);
    EXPECT_TRUE(at.has_value()) << text;
    return at.value_or(0);
}

// The main view and the hidden minimap view, as the world room has them.
void Views(World& world)
{
    gamedata::RoomDesc& room = world.Room();
    room.viewsEnabled = true;
    // Only the first two of the eight views are set up; the other six keep their defaults.
    room.views.resize(8);
    room.views[0] = gamedata::RoomViewDesc{.visible = true, .xview = 0, .yview = 0, .wview = 640, .hview = 360};
    room.views[1] = gamedata::RoomViewDesc{.visible = false, .xview = 0, .yview = 0, .wview = 2000, .hview = 500};
}

// Starts a game on a clock that the tests move by hand, with a Keeper and an AmbianceController to
// call the scripts on. These two get no handlers, so no Create of the game fills their variables,
// and SetUp sets the ones the rules read.
class EnvironmentTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        g_wallClock = Utc("2026-03-10T12:00:00Z");
        // This has to follow Run::SetUp, which installs its own clock, and come before Start, so
        // that the game sees the chosen time from its first reading.
        Host::SetWallClock([] { return g_wallClock; });
        m_world.GameHandlers({"LightingSystem"});
        Views(m_world);
        // The assertion leaves SetUp when the game does not start, since the instances below need
        // a running game.
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        m_ambiance = Make(Object_Find("AmbianceController"));
        Set(m_keeper, "level", 30);
        Set(m_keeper, "night", false);
        Set(m_ambiance, "lockDay", false);
    }
    void TearDown() override
    {
        Run::TearDown();
        // is_it_halloween switches the calendar to UTC for the whole process, so local time is put
        // back here. Without it the next test would begin in UTC, and a test of the time before
        // the switch would fail.
        Date_SetLocal(true);
        Host::SetWallClock(nullptr);
    }

    void At(const char* instant) { g_wallClock = Utc(instant); }
    // The step's night: the clock rules store the minute and hour, then the Begin Step's recomputation.
    bool Night()
    {
        // The result is not used: the call is made for the minute and hour it stores.
        Call(pwl_Script_is_it_storming_old, m_keeper);
        Call(pwl_Script_set_night, m_keeper);
        return Call(pwl_Script_is_it_night, m_keeper).real() != 0;
    }
    bool StormOld() { return Call(pwl_Script_is_it_storming_old, m_keeper).real() != 0; }
    bool Flag(CInstance* i, const char* name) { return Get(i, name).real() != 0; }

    World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_ambiance = nullptr;
};

TEST_F(EnvironmentTest, NightComesAtMinute51AndTheLockSkipsTheRestOfTheHourInUtc)
{
    for (const char* zone : {"Europe/Berlin", "Asia/Kolkata"})
    {
        // Berlin shifts only the hour, but Kolkata is 5:30 ahead: 14:51 UTC is 20:21 there, so a
        // local reading would miss the minute rule.
        ZoneScope z(zone);
        Call(pwl_Script_is_it_halloween, m_keeper); // selects UTC for good
        const struct
        {
            // Each row sets its own lock before the check. At 14:53 a lock holds the night off and
            // stays set; at 15:00, in the new hour, it is released.
            const char* instant;
            bool lockBefore, night, lockAfter;
        } rows[] = {
            {"2026-03-10T14:50:59Z", false, false, false}, {"2026-03-10T14:51:00Z", false, true, false},
            {"2026-03-10T14:59:59Z", false, true, false},  {"2026-03-10T15:00:00Z", false, false, false},
            {"2026-03-10T14:53:00Z", true, false, true},   {"2026-03-10T14:59:00Z", true, false, true},
            {"2026-03-10T15:00:00Z", true, false, false},  {"2026-03-10T15:51:00Z", false, true, false},
        };
        for (const auto& row : rows)
        {
            At(row.instant);
            // The lock is written before Night runs, so a row does not depend on the lock the
            // previous row left.
            Set(m_ambiance, "lockDay", row.lockBefore);
            EXPECT_EQ(Night(), row.night) << zone << " " << row.instant;
            EXPECT_EQ(Flag(m_ambiance, "lockDay"), row.lockAfter) << zone << " " << row.instant;
        }
        // set_night_safe: the minute alone, no lock.
        At("2026-03-10T23:51:00Z");
        Set(m_ambiance, "lockDay", true);
        Call(pwl_Script_set_night_safe, m_keeper);
        EXPECT_TRUE(Flag(m_keeper, "night")) << zone;
    }
}

TEST_F(EnvironmentTest, AWornNightfallHatForcesNightAboveY2000)
{
    Call(pwl_Script_is_it_halloween, m_keeper);
    CInstance* hat = Make(Object_Find("Sunhat"));
    Set(hat, "nightfall", true);
    Set(hat, "state", 2);
    // Minute 10 with the day lock set rules out night by the clock, so a night seen below can only
    // come from the hat.
    At("2026-03-10T14:10:00Z");
    Set(m_ambiance, "lockDay", true);
    const struct
    {
        double y, state;
        bool night;
    } rows[] = {{1999, 2, true}, {2000, 2, false}, {1999, 1, false}};
    // State 2 is the worn hat. A y of 1999 still forces night and 2000 no longer does; state 1
    // does not count even at 1999.
    for (const auto& row : rows)
    {
        Set(hat, "y", row.y);
        Set(hat, "state", row.state);
        EXPECT_EQ(Night(), row.night) << row.y << " " << row.state;
    }
}

TEST_F(EnvironmentTest, StormsByHourLevelNightfallAndTheHalloweenBands)
{
    // 02:55 UTC is 08:25 in Kolkata, so a local reading would change the minute that the rules
    // look at.
    ZoneScope z("Asia/Kolkata");
    Call(pwl_Script_is_it_halloween, m_keeper);
    const struct
    {
        const char* instant;
        double level;
        bool night, nightfall, storm;
    } rows[] = {
        {"2026-03-10T02:55:00Z", 21, true, false, true},   // even hour at night beyond level 20
        {"2026-03-10T02:55:00Z", 20, true, false, false},  // level 20 is not enough
        {"2026-03-10T03:55:00Z", 30, true, false, false},  // odd hour
        {"2026-03-10T02:30:00Z", 30, false, false, false}, // even hour by day
        {"2026-03-10T05:45:00Z", 1, false, true, false},   // a worn Nightfall: minute 45 calm
        {"2026-03-10T05:46:00Z", 1, false, true, true},    // minute 46 storms, whatever the hour or level
        {"2026-10-31T02:55:00Z", 30, true, true, true},    // the hat's rule comes first
        {"2026-10-31T03:10:00Z", 1, false, false, true},   // Halloween: minutes 0-19
        {"2026-10-31T03:25:00Z", 1, false, false, false},  // 20-29 calm
        {"2026-10-31T03:35:00Z", 1, false, false, true},   // 30-49
        {"2026-10-31T03:55:00Z", 1, false, false, false},  // 50-59 calm
        {"2026-10-31T04:55:00Z", 21, true, false, true},   // an earlier rule holds
    };
    // One hat serves consecutive rows that need it and is destroyed at the first row that does
    // not, so no worn hat is left to make a later storm.
    CInstance* hat = nullptr;
    for (const auto& row : rows)
    {
        At(row.instant);
        Set(m_keeper, "level", row.level);
        // The night is given by the row instead of computed from the minute, which tests the hour
        // and level rules separately from the night rule.
        Set(m_keeper, "night", row.night);
        if (row.nightfall && !hat)
        {
            hat = Make(Object_Find("Nightfall"));
            Set(hat, "state", 2);
        }
        if (!row.nightfall && hat)
        {
            // The hat is self here, so the call destroys it. Clearing the pointer makes a later
            // row create a new one.
            Builtin("instance_destroy", hat);
            hat = nullptr;
        }
        EXPECT_EQ(StormOld(), row.storm) << row.instant << " level " << row.level;
        // The two storm scripts must agree on every row.
        EXPECT_EQ(Call(pwl_Script_is_it_storming, m_keeper).real() != 0, row.storm) << row.instant;
    }
}

TEST_F(EnvironmentTest, TheHalloweenWindowIsExclusiveAndReadInUtc)
{
    // In Kolkata 23:00 UTC on 29 October is already 04:30 on the 30th, so a local reading would
    // put the last row inside the window. No earlier call has selected UTC here: the script must
    // do so itself before its first comparison.
    ZoneScope z("Asia/Kolkata");
    const struct
    {
        const char* instant;
        bool inside;
    } rows[] = {
        {"2026-10-30T00:00:00Z", false}, {"2026-10-30T00:00:01Z", true},  {"2026-10-31T23:59:58Z", true},
        {"2026-10-31T23:59:59Z", false}, {"2026-11-01T00:00:00Z", false}, {"2026-10-29T23:00:00Z", false},
    };
    for (const auto& row : rows)
    {
        At(row.instant);
        EXPECT_EQ(Call(pwl_Script_is_it_halloween, m_keeper).real() != 0, row.inside) << row.instant;
    }
    EXPECT_TRUE(Get(m_keeper, "halloween_start").real() > 0) << "the working values stay on the caller";
    // The window runs from 00:00:00 on the 30th to 23:59:59 on the 31st, one second short of two
    // days, or about 1.99999 days.
    EXPECT_EQ(Get(m_keeper, "halloween_end").real() - Get(m_keeper, "halloween_start").real() > 1.99, true);
}

TEST_F(EnvironmentTest, ShakuIsHomeOnItsDaysAndTheYearGate)
{
    {
        // Before the first Halloween test the calendar is local: 28 April 21:00 UTC is already 29 April in Kolkata.
        ZoneScope z("Asia/Kolkata");
        At("2026-04-28T21:00:00Z");
        EXPECT_TRUE(Call(pwl_Script_ShakuIsHere, m_keeper).real() != 0) << "local before the switch";
        // The instant stays the same and only the calendar changes: 02:30 on Wednesday the 29th in
        // Kolkata is 21:00 on Tuesday the 28th in UTC. The switch cannot be undone by a script
        // call, so the local check has to come first.
        Call(pwl_Script_is_it_halloween, m_keeper);
        EXPECT_FALSE(Call(pwl_Script_ShakuIsHere, m_keeper).real() != 0) << "UTC after it";
    }
    const struct
    {
        const char* instant; // weekday in the comment, Sunday 0
        bool home;
    } rows[] = {
        {"2026-04-28T12:00:00Z", false},                                 // Tuesday 2
        {"2026-04-29T12:00:00Z", true},                                  // Wednesday 3
        {"2026-05-06T12:00:00Z", true},                                  // Wednesday 3
        {"2026-05-07T12:00:00Z", false},                                 // Thursday 4
        {"2026-11-07T12:00:00Z", true},                                  // Saturday 6
        {"2026-12-05T12:00:00Z", false},                                 // Saturday 6, December
        {"2026-12-21T04:00:00Z", true},                                  // Monday 1, a fourth hour
        {"2026-12-21T05:00:00Z", false}, {"2026-12-25T05:00:00Z", true}, // Friday 5
        {"2027-08-09T12:00:00Z", true},                                  // Monday 1
        {"2027-08-10T12:00:00Z", false},
    };
    for (const auto& row : rows)
    {
        At(row.instant);
        EXPECT_EQ(Call(pwl_Script_ShakuIsHere, m_keeper).real() != 0, row.home) << row.instant;
    }
    // The two instants are one second apart, on either side of the year's end, and pin the gate
    // exactly.
    At("2021-12-31T23:59:59Z");
    EXPECT_EQ(Call(pwl_Script_MagaTime, m_keeper).real(), 1);
    At("2022-01-01T00:00:00Z");
    EXPECT_EQ(Call(pwl_Script_MagaTime, m_keeper).real(), 0) << "closed since 2022";
    // The clock still stands at 1 January 2022 here, so May is false; the last hour of 31 May
    // below must be true.
    EXPECT_FALSE(Call(pwl_Script_IsItMay, m_keeper).real() != 0);
    At("2026-05-31T23:00:00Z");
    EXPECT_TRUE(Call(pwl_Script_IsItMay, m_keeper).real() != 0);
    EXPECT_TRUE(Call(pwl_Script_light_anchor, m_keeper).undefined()) << "kept, and does nothing";
}

TEST_F(EnvironmentTest, TheStormStrengthFallsWithTheBossDepthAndDistance)
{
    Call(pwl_Script_is_it_halloween, m_keeper);
    // An odd hour, minute 10, no night and no Halloween: the clock gives no storm, so the strength
    // below comes from the boss alone.
    At("2026-03-10T03:10:00Z");
    Set(m_keeper, "night", false);
    CInstance* camera = Make(Object_Find("Camera"), 10000, 0);
    CInstance* boss = Make(Object_Find("Elder_Orwellian"));
    // This must match the room height set in the World constructor, because the expected strengths
    // depend on it.
    const double h = 3000; // the fixture room's height
    const struct
    {
        // The camera is at x 10000, so the first two rows put the boss 7000 and 2000 pixels to its
        // side. At the room's top the second gives 1.5, and at the bottom the strength is 0. State
        // 11 gives 0 even with the boss at the camera.
        double state, x, y, strength;
    } rows[] = {{0, 17000, h * 0.75, 0.375}, {0, 12000, 0, 1.5}, {0, 10000, h, 0}, {11, 10000, 0, 0}};
    for (const auto& row : rows)
    {
        Set(boss, "state", row.state);
        Set(boss, "x", row.x);
        Set(boss, "y", row.y);
        EXPECT_NEAR(Call(pwl_Script_how_storming_is_it, m_keeper).real(), row.strength, 1e-9) << row.x << " " << row.y;
    }
    Builtin("instance_destroy", camera);
    // The last row left the boss in state 11, which gives 0 by itself. Back in state 0, the
    // missing camera is the only reason for the result.
    Set(boss, "state", 0);
    EXPECT_EQ(Call(pwl_Script_how_storming_is_it, m_keeper).real(), 0) << "no camera: no storm, no error";
}

TEST_F(EnvironmentTest, WavesStayWithinTwentyPixelsAndRepeatEvery600PiPixels)
{
    // About 1885 pixels.
    const double period = 600 * M_PI;
    double low = 0, high = 0;
    // The range covers more than five periods and includes negative positions, with about 50
    // samples per period, so the lowest and highest values found come close to the true extremes.
    for (double x = -5000; x < 5000; x += 37.5)
    {
        const double a = Call(pwl_Script_x_pos_to_y_off, m_keeper, {x}).real();
        const double b = Call(pwl_Script_x_pos_to_y_off, m_keeper, {x + period}).real();
        EXPECT_NEAR(a, b, 1e-6) << x;
        low = std::min(low, a);
        high = std::max(high, a);
    }
    EXPECT_GE(low, -20);
    EXPECT_LE(high, 20);
    // Without these two lower bounds on the movement, a script that returned 0 everywhere would
    // pass the checks above.
    EXPECT_LT(low, -5) << "the waves move at all";
    EXPECT_GT(high, 5);
}

TEST_F(EnvironmentTest, DarknessByDepthAtItsFixedPoints)
{
    CInstance* lighting = Make(Object_Find("LightingSystem"));
    // The colour is one number with red in the lowest byte, then green, then blue: 15794175
    // becomes "255,255,240".
    auto rgb = [](double c)
    {
        const int32_t v = int32_t(c);
        return std::to_string(v & 255) + "," + std::to_string((v >> 8) & 255) + "," + std::to_string((v >> 16) & 255);
    };
    const struct
    {
        // With overcast 1 the colour is black down to 2294 and full at 3800. Depth 3047 is
        // halfway, where red is 191, three quarters of 255 with the fraction cut off.
        double overcast, depth;
        const char* colour;
    } rows[] = {
        {1, 0, "0,0,0"},          {1, 2294, "0,0,0"},         {1, 3047, "191,191,135"},  {1, 3800, "255,255,240"},
        {1, 9000, "255,255,240"}, {0.7, 0, "89,89,29"},       {0.7, 2294, "135,135,67"}, {0.7, 3047, "254,254,239"},
        {0.3, 0, "179,179,118"},  {0.3, 2294, "255,255,240"}, {0, 0, "223,223,184"},     {0, 1400, "255,255,240"},
    };
    for (const auto& row : rows)
    {
        Set(lighting, "overcast_coefficient", row.overcast);
        EXPECT_EQ(rgb(Call(pwl_Script_color_from_depth, lighting, {row.depth}).real()), row.colour)
            << row.overcast << " at " << row.depth;
    }
    EXPECT_NEAR(Get(lighting, "light_width").real(), 306, 1e-9) << "the working values stay on the caller";
    Set(lighting, "overcast_coefficient", 1);
    // Red follows 1 - (1 - t) squared, with t running from 0 at 2294 to 1 at 3800. This t leaves
    // exactly one half, so red is 127.5, and the check expects 127 where rounding would give 128.
    const double half = Call(pwl_Script_color_from_depth, lighting, {2294 + (1 - std::sqrt(0.5)) * 1506}).real();
    EXPECT_EQ(int32_t(half) & 255, 127) << "0.5 is truncated";
    Set(lighting, "overcast_coefficient", 1);
    // The second colour script also depends on the day coefficient: at depth 0 it gives 60,74,97
    // with 1 and the darker 44,46,50 with 0.
    Set(lighting, "day_coefficient", 1);
    EXPECT_EQ(rgb(Call(pwl_Script_color_from_depth2, lighting, {0}).real()), "60,74,97");
    EXPECT_EQ(rgb(Call(pwl_Script_color_from_depth2, lighting, {8047}).real()), "15,18,6");
    EXPECT_EQ(rgb(Call(pwl_Script_color_from_depth2, lighting, {13800}).real()), "0,0,0");
    Set(lighting, "day_coefficient", 0);
    EXPECT_EQ(rgb(Call(pwl_Script_color_from_depth2, lighting, {0}).real()), "44,46,50");
}

TEST_F(EnvironmentTest, ThunderKindsDelaysAndAFlashNeverAboveOne)
{
    Call(pwl_Script_is_it_halloween, m_keeper);
    At("2026-10-31T10:50:00Z"); // Halloween, a worn Nightfall after minute 45: a storm of strength 1
    CInstance* hat = Make(Object_Find("Nightfall"));
    Set(hat, "state", 2);
    CInstance* lighting = Make(Object_Find("LightingSystem"));
    // A fixed seed makes the sequence of strikes repeatable, so the statistical check at the end
    // does not pass or fail by chance from run to run.
    Builtin("random_set_seed", nullptr, {12345});
    // Both tables are indexed by the kind of thunder: kinds 0 and 1 wait 15 steps and start at
    // 1.95, kinds 2 and 3 wait 60 steps and start at 0.9.
    const double delays[] = {15, 15, 60, 60}, lightnings[] = {1.95, 1.95, 0.9, 0.9};
    int32_t kinds[4] = {}, strikes = 0, checked = 0;
    double maxFlash = -1e9;
    while (strikes < 10000)
    {
        // The Step handler is called directly, so no frame passes and only this instance advances.
        pwl_Object_LightingSystem_Step_0(lighting, lighting);
        maxFlash = std::max(maxFlash, Get(lighting, "lightning_flash").real());
        // A step without a strike leaves this at 0, so the loop goes on until a strike sets it.
        if (Get(lighting, "primed").real() == 0) continue;
        ++strikes;
        const int32_t kind = int32_t(Get(lighting, "thund_index").real());
        ASSERT_GE(kind, 0);
        ASSERT_LE(kind, 3);
        ++kinds[kind];
        // The strike's own step has already taken 0.04 off, so a start of 1.95 reads as 1.91 here.
        EXPECT_NEAR(Get(lighting, "lightning").real() + 0.04, lightnings[kind], 1e-9);
        // Only the first eight strikes are followed through their delay. Every second one of them
        // ends the storm first, by taking the hat off and moving the date past Halloween.
        if (checked < 8)
        {
            // The thunder plays exactly its delay after the strike's step, also once the storm is over.
            if (checked % 2) Set(hat, "state", 0), At("2026-11-05T10:50:00Z");
            // Counts the steps until the handler clears the flag by itself.
            int32_t steps = 0;
            while (Get(lighting, "primed").real() != 0)
            {
                pwl_Object_LightingSystem_Step_0(lighting, lighting);
                ++steps;
            }
            EXPECT_EQ(steps, delays[kind]) << "kind " << kind;
            // Storm conditions are put back, or the outer loop would wait for a strike that cannot
            // come.
            Set(hat, "state", 2), At("2026-10-31T10:50:00Z");
            ++checked;
        }
        // Clearing the flag by hand skips the delay, so the next step may strike again. Waiting
        // would cost about 46 steps per strike on average.
        Set(lighting, "primed", false);
    }
    EXPECT_LE(maxFlash, 1);
    EXPECT_GT(maxFlash, 0.5) << "strikes flash";
    // Chi-square against 15/15/30/40 %, three degrees of freedom: 16.27 is the 0.1 % bound.
    const double weights[] = {0.15, 0.15, 0.3, 0.4};
    // With 10000 strikes the expected counts are 1500, 1500, 3000 and 4000. A kind 0 seen 1550
    // times would add 50 squared over 1500, about 1.67.
    double chi = 0;
    for (int32_t k = 0; k < 4; ++k)
    {
        const double expected = weights[k] * strikes;
        chi += (kinds[k] - expected) * (kinds[k] - expected) / expected;
    }
    EXPECT_LT(chi, 16.27) << kinds[0] << " " << kinds[1] << " " << kinds[2] << " " << kinds[3];
}

TEST_F(EnvironmentTest, NoStormNoStrikeAndCallLightningStrikesAtOnce)
{
    Call(pwl_Script_is_it_halloween, m_keeper);
    // An odd hour outside Halloween with no hat and no boss: none of the storm rules applies.
    At("2026-03-10T03:10:00Z");
    CInstance* lighting = Make(Object_Find("LightingSystem"));
    for (int32_t i = 1; i <= 600; ++i)
    {
        pwl_Object_LightingSystem_Step_0(lighting, lighting);
        ASSERT_FALSE(Get(lighting, "primed").real() != 0);
        ASSERT_LE(Get(lighting, "lightning_flash").real(), 0);
    }
    // The value falls by 0.04 in each step, and 600 steps from 0 give -24. The tolerance allows
    // for the rounding of 600 subtractions.
    EXPECT_NEAR(Get(lighting, "lightning").real(), -24, 1e-6);
    // No Step runs between this call and the checks, so they read the values just as the script
    // sets them: 1 for the lightning and the argument for the flash.
    Call(pwl_Script_call_lightning, m_keeper, {0.5});
    EXPECT_EQ(Get(lighting, "lightning").real(), 1);
    EXPECT_EQ(Get(lighting, "lightning_flash").real(), 0.5);
}

// A fixture of its own, because EnvironmentTest already starts a game in its SetUp. The calendar
// stays at the calm noon that Run sets.
class EnvironmentRoomTest : public Run
{
};

// A room with the controllers, a crystal light (hidden: no lightbulb) and a sea but neither the boss nor the camera:
// ten seconds without an error.
TEST_F(EnvironmentRoomTest, ARoomWithoutTheBossOrTheCameraRunsWithoutErrors)
{
    World world;
    // Objects that are not named here keep no events, so a handler that one of these inherits runs
    // only if its owner is in the list too.
    world.GameHandlers({"LightingSystem", "ParticleSystems", "AbstractLight", "Light", "SubWindowLight", "Light2",
                        "CrystalfishLight", "Sea"});
    Views(world);
    world.Place(world.Find("LightingSystem"), 0, 0);
    world.Place(world.Find("ParticleSystems"), 0, 0);
    world.Place(world.Find("CrystalfishLight"), 200, 100);
    world.Place(world.Find("Sea"), 0, 1294);
    // The capture begins before the start-up, so errors from there count as well, and it ends with
    // the test body, before TearDown.
    ErrorOutput errors;
    ASSERT_TRUE(Start(world));
    // No Keeper is placed in this room, so the test has to set the global itself.
    Builtin("variable_global_set", nullptr, {"debug", false}); // as the Keeper's Create leaves it
    // Ten seconds at the room's speed of 60. A smaller count would mean that the game ended early.
    EXPECT_EQ(Frames(600), 600);
    EXPECT_EQ(errors.text, "");
}

} // namespace
