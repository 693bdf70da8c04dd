// The fish of the calendar on a small fixture room (Keeper, Rod, Lure in the water, Camera, the missile silo, the
// trail's path 60), stepped by hand on the fake clocks: the Magnalav's schedule, announcement and time travel (the
// instants worked out with Python's datetime in UTC), its hunger and trail fight; the Shaku's days, waking, lunge,
// fight; the Forebearer's hours and the Powerfin's bite; the Halloween set and the Mossy.
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "Object/Object_Main.h"
#include "fish/FishObject.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace compat_test;

namespace calendar_fish
{

constexpr double fs_onpath = game::fish::fs_onpath, fs_lunging = game::fish::fs_lunging,
                 fs_returning = game::fish::fs_returning, fs_hooked = game::fish::fs_hooked,
                 fs_nothungry = game::fish::fs_nothungry, fs_dead = game::fish::fs_dead,
                 fs_bombed = game::fish::fs_bombed, fs_deadfloat = game::fish::fs_deadfloat;

double Real(CInstance* instance, const char* name)
{
    return Get(instance, name).real();
}
bool Bool(CInstance* instance, const char* name)
{
    const pwl::Value v = Get(instance, name);
    return !v.undefined() && static_cast<bool>(v);
}
std::string Text(const pwl::Value& v)
{
    const char* t = v.text();
    return t ? std::string(t) : std::string("<not a text>");
}

class CalendarFishTest : public fish_room::Room
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers(std::vector<std::string>{
            "Fish",  "FishSmall", "FishMedium",        "FishLarge",     "FishHuge",   "Pather",   "Magnalav",
            "Shaku", "Powerfin",  "Forebearer",        "Trick",         "Treat",      "Ember",    "Kernel",
            "Mossy", "MossHome",  "Elder_Mustardfish", "AbstractLight", "TrickLight", "RoboLight"});
        // The trail: the manifest's line of path 60.
        gamedata::PathDesc line{.name = "pth_trail", .kind = 0, .closed = false};
        line.points = {{0, 0, 100}, {1200, 300, 100}};
        m_world.Path(60, line);
        gamedata::PathDesc loop{.name = "pth", .kind = 0, .closed = true};
        for (auto [px, py] : {std::pair{3000, 3000}, {3400, 3000}, {3400, 3200}, {3000, 3200}})
            loop.points.push_back({float(px), float(py), 100});
        for (int32_t p : {8, 85, 101, 111, 112})
            m_world.Path(p, loop);
        // The Kernels overlap by a solid block of their own.
        gamedata::SpriteDesc block{.name = "spr_test_block", .width = 40, .height = 20};
        block.bboxRight = 39;
        block.bboxBottom = 19;
        block.xOrigin = 20;
        block.yOrigin = 10;
        block.frames = {-1, -1};
        block.masks = {gamedata::MakeMask(40, 20, [](int32_t, int32_t) { return true; })};
        m_world.ObjectSprite(m_world.Find("Kernel"), m_world.Sprite(block));
        ASSERT_TRUE(Start(m_world));
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        PlaceCamera();
        Set(m_keeper, "sold_shaku", false);
        Set(m_keeper, "fedpowr", false);
        m_silo = Make(Obj("MissileSilo"), 2000, 9000);
    }

    // The catalogue's caught texts of the huge class, as its Create lays them out (only the table the Magnalav writes).
    void MakeCatalog()
    {
        m_catalog = Make(Obj("CatalogData"), 0, 0);
        Set(m_catalog, "desc_caught",
            Array({Array({""}, m_catalog), Array({""}, m_catalog), Array({""}, m_catalog),
                   Array({"", "", "", "", "", "", "", "", "", "", "Though once thought to be a myth", ""}, m_catalog)},
                  m_catalog));
    }
    void Step(CInstance* f) { Builtin("event_perform", f, {3, 0}); }
    void Draw(CInstance* f) { Builtin("event_perform", f, {8, 0}); }
    void Advance(int64_t ms) { Driver().Clock().Advance(ms * 1000); }
    pwl::Value Cell(const char* table, int32_t s, int32_t k)
    {
        const pwl::Value rows = Get(m_catalog, table);
        return Builtin("array_get", m_catalog, {Builtin("array_get", m_catalog, {rows, s}), k});
    }
    CInstance* TrailOf(CInstance* f) { return Instance_Find(Get(f, "trail").int32()); }
    // A fish of the species on the hook after its bite.
    CInstance* Bitten(const char* species, double x, double y)
    {
        CInstance* f = Fish(species, x, y);
        Set(m_lure, "size", 3);
        Set(f, "state", fs_lunging);
        UserEvent(f, 7);
        return f;
    }

    CInstance* m_silo = nullptr;
    CInstance* m_catalog = nullptr;
};

// ---- The Magnalav ----

TEST_F(CalendarFishTest, TheMagnalavAnnouncesTheFirstAppearanceAfterItsCreation)
{
    // The instants worked out in UTC (Python's datetime): the start time, then the entry named (-1: none is left).
    const struct
    {
        int64_t start;
        int32_t entry;
        const char* hours;
    } rows[] = {
        {1659009600, 0, "5"},   // 2022-07-28 12:00:00, before the first
        {1659056400, 1, "2"},   // 2022-07-29 01:00:00, the first itself: the next is named
        {1660705942, 2, "4"},   // 2022-08-17 03:12:22, the second (given as 02:71:82)
        {1660953600, 2, "4"},   // 2022-08-20, between the second and the third
        {1662289870, 2, "4"},   // 2022-09-04 11:11:10, a second before the third
        {1678759165, 13, "53"}, // 2023-03-14 01:59:25, a second before the last
        {1678759166, -1, ""},   // 2023-03-14 01:59:26, the last itself
        {1773144000, -1, ""},   // 2026-03-10
    };
    const int32_t instants[][6] = {{2022, 7, 29, 1, 0, 0}, {2022, 8, 17, 3, 12, 22}, {2022, 9, 4, 11, 11, 11},
                                   {0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0},
                                   {0, 0, 0, 0, 0, 0},     {2023, 3, 14, 1, 59, 26}};
    // The computer's own zone changes nothing.
    for (const char* zone : {"UTC", "Asia/Kolkata"})
        for (const auto& r : rows)
        {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(r.start));
            setenv("TZ", zone, 1);
            tzset();
            SetCalendar(r.start);
            CInstance* maga = Fish("Magnalav", 3000, 2500);
            Step(maga);
            const std::string message = Text(Get(maga, "date_message"));
            if (r.entry < 0)
            {
                EXPECT_EQ(message, "The Magnalav will not appear above the silo again.");
                continue;
            }
            const int32_t* at = instants[r.entry];
            Builtin("date_set_timezone", m_keeper, {1});
            const pwl::Value when =
                Builtin("date_create_datetime", m_keeper, {at[0], at[1], at[2], at[3], at[4], at[5]});
            EXPECT_EQ(message, "The Magnalav will appear above the Silo for " + std::string(r.hours) + " hours on " +
                                   Text(Builtin("date_date_string", m_keeper, {when})) + " at " +
                                   Text(Builtin("date_time_string", m_keeper, {when})) + " UTC!");
            // The instant itself, in UTC whatever the zone: whole seconds since 1970 plus the 1899 epoch.
            const double days = Builtin("array_get", m_keeper, {Get(maga, "date"), r.entry}).real();
            const int64_t seconds = std::llround((days - 25569) * 86400 - 0.5);
            struct tm utc = {};
            utc.tm_year = at[0] - 1900, utc.tm_mon = at[1] - 1, utc.tm_mday = at[2];
            utc.tm_hour = at[3], utc.tm_min = at[4], utc.tm_sec = at[5];
            EXPECT_EQ(seconds, int64_t(timegm(&utc)));
            Builtin("instance_destroy", m_keeper, {Id(maga)});
        }
    unsetenv("TZ");
    tzset();
}

TEST_F(CalendarFishTest, AClockSetBackASecondGivesTheTimeTravelTextFromTheNextStep)
{
    MakeCatalog();
    SetCalendar(1773144000);
    CInstance* maga = Fish("Magnalav", 3000, 2500);
    Step(maga);
    EXPECT_FALSE(Bool(maga, "has_time_traveled"));
    // Less than a second back is no time travel.
    SetCalendar(1773144000);
    Step(maga);
    EXPECT_FALSE(Bool(maga, "has_time_traveled"));
    SetCalendar(1773143999);
    Step(maga);
    EXPECT_TRUE(Bool(maga, "has_time_traveled"));
    EXPECT_NE(Text(Cell("desc_caught", 3, 10)).rfind("For a moment", 0), 0u) << "only from the next step";
    // Forward again: it stays.
    SetCalendar(1773150000);
    Step(maga);
    EXPECT_EQ(Text(Cell("desc_caught", 3, 10)),
              "For a moment, Cat stopped and pondered the implications of time travel. The Magnalav will not appear "
              "above the silo again.");

    // Before 2022 a fresh Magnalav writes the past text; time travel wins over it.
    SetCalendar(1622505600);
    CInstance* old = Fish("Magnalav", 3000, 2500);
    Set(maga, "has_time_traveled", false);
    Builtin("instance_destroy", m_keeper, {Id(maga)});
    Step(old);
    EXPECT_EQ(Text(Cell("desc_caught", 3, 10)),
              "For a moment, Cat stopped and pondered the implications of time travel, but she decided it was best not "
              "to dwell on the past.");
    EXPECT_EQ(Real(old, "rehunger_charges"), 10);
    SetCalendar(1622505000);
    Step(old);
    Step(old);
    EXPECT_EQ(Text(Cell("desc_caught", 3, 10))
                  .rfind("For a moment, Cat stopped and pondered the implications of "
                         "time travel. The Magnalav will appear above the Silo for 5 hours",
                         0),
              0u);
}

TEST_F(CalendarFishTest, TheMagnalavsHomeIsUnderTheStillBoatOrRightOfTheSilo)
{
    CInstance* maga = Fish("Magnalav", 3000, 2500);
    // No boat: nothing moves.
    Step(maga);
    EXPECT_EQ(Real(maga, "start_x"), 3000);
    EXPECT_EQ(Real(maga, "deep_home_x"), 52000);
    EXPECT_EQ(Real(maga, "deep_home_y"), 8000);
    CInstance* boat = Make(Obj("Boat"), 2000, 1290);
    Set(boat, "wasJustMoving", false);
    Set(m_lure, "state", 0);
    Step(maga);
    EXPECT_TRUE(Bool(maga, "go_to_boat"));
    EXPECT_EQ(Real(maga, "start_y"), 1244 + 2800);
    EXPECT_NEAR(Real(maga, "start_x"), 0 + 1000, 1000.0001);
    // The line out: the deep home, the steering point walking right by 100.
    Set(m_lure, "state", 2);
    Set(maga, "target_x", 3000);
    Step(maga);
    EXPECT_FALSE(Bool(maga, "go_to_boat"));
    EXPECT_EQ(Real(maga, "start_x"), 52000);
    EXPECT_EQ(Real(maga, "target_x"), 3100);
    EXPECT_EQ(Real(maga, "target_y"), 8000);
    Set(maga, "target_x", 60000);
    Step(maga);
    EXPECT_EQ(Real(maga, "target_x"), 52000);
}

TEST_F(CalendarFishTest, TheMagnalavShrugsOffStunsWithItsChargesAndNeverStaysNotHungry)
{
    CInstance* maga = Fish("Magnalav", 3000, 2500);
    Set(maga, "state", fs_nothungry);
    Step(maga);
    EXPECT_EQ(Real(maga, "state"), fs_returning);
    // The first stun ends at once: a charge spent, the countdown at -600.
    Set(maga, "state", fs_bombed);
    Step(maga);
    EXPECT_EQ(Real(maga, "state"), fs_returning);
    EXPECT_EQ(Real(maga, "rehunger_charges"), 9);
    EXPECT_EQ(Real(maga, "hungry_timer"), -600);
    // The next stun turns it to 600 and counts down by delta_fixed; only at 0 may a charge be spent.
    Set(maga, "state", fs_bombed);
    Set(m_keeper, "delta_fixed", 7);
    Step(maga);
    EXPECT_EQ(Real(maga, "state"), fs_bombed);
    EXPECT_EQ(Real(maga, "hungry_timer"), 593);
    Set(maga, "hungry_timer", -3);
    Step(maga);
    EXPECT_EQ(Real(maga, "hungry_timer"), -4);
    Step(maga);
    EXPECT_EQ(Real(maga, "hungry_timer"), -3);
    Set(m_keeper, "delta_fixed", 1);
    Set(maga, "hungry_timer", 0);
    Set(maga, "rehunger_charges", 0);
    Step(maga);
    EXPECT_EQ(Real(maga, "state"), fs_bombed);
    // A bite with none left gives the ten back; with some left keeps them.
    Set(m_lure, "size", 3);
    Set(maga, "state", fs_lunging);
    UserEvent(maga, 7);
    EXPECT_EQ(Real(maga, "rehunger_charges"), 10);
    Set(maga, "rehunger_charges", 4);
    UserEvent(maga, 7);
    EXPECT_EQ(Real(maga, "rehunger_charges"), 4);
}

TEST_F(CalendarFishTest, TheMagnalavHomesOnABigBaitInItsBandWhileTheCatIsFarOut)
{
    CInstance* maga = Fish("Magnalav", 3000, 2000);
    const struct
    {
        const char* what;
        double catX; // -1: no swimming cat
        double bait, lureY;
        bool approach;
    } rows[] = {
        {"no cat", -1, 3, 2000, false},
        {"cat near", 20000, 3, 2000, false},
        {"cat far out", 26000, 3, 2000, true},
        {"small bait", 26000, 1, 2000, false},
        {"lure too high", 26000, 2, 1300, false},
        {"lure too deep", 26000, 2, 2400, false},
        {"top of the band", 26000, 2, 1394, true},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        Builtin("instance_destroy", m_keeper, {Obj("CatSwim")});
        if (r.catX >= 0)
        {
            CInstance* cat = Make(Obj("CatSwim"), r.catX, 1500);
            Set(cat, "holding", -1);
        }
        Set(m_lure, "size", r.bait);
        Set(m_lure, "y", r.lureY);
        Set(maga, "state", fs_onpath);
        Set(maga, "lungeCooldown", 100);
        UserEvent(maga, 0);
        EXPECT_EQ(Bool(maga, "approach"), r.approach);
        if (r.approach)
        {
            EXPECT_EQ(Real(maga, "target_x"), 1000);
        }
    }
}

TEST_F(CalendarFishTest, TheMagnalavGivesItsLungeUpWhenTheLureMovesCloseBy)
{
    CInstance* maga = Fish("Magnalav", 1300, 2000);
    Set(m_lure, "x", 1000);
    Set(m_lure, "y", 2000);
    // 300 from the lure: a lure that moved 11 since the last step ends it; one that moved 10 does not.
    for (double moved : {10.0, 11.0})
    {
        SCOPED_TRACE(moved);
        Set(maga, "x", 1300);
        Set(maga, "y", 2000);
        Set(maga, "state", fs_lunging);
        Set(m_lure, "xprevious", 1000 - moved);
        Set(m_lure, "yprevious", 2000);
        UserEvent(maga, 1);
        EXPECT_EQ(Real(maga, "state"), moved > 10 ? fs_nothungry : fs_lunging);
        // No cat: 0.05 + 0.75 x 300 / 800 - 0.05.
        EXPECT_NEAR(Real(maga, "LUNGE_SPEED"), 0.75 * 300 / 800, 1e-9);
    }
}

// ---- The trail fight of the Magnalav and the Shaku ----

TEST_F(CalendarFishTest, TwoBitesLeaveOneTrailAtTheStartOfPath60)
{
    for (const char* species : {"Magnalav", "Shaku"})
    {
        SCOPED_TRACE(species);
        Builtin("instance_destroy", m_keeper, {Obj("Pather")});
        CInstance* f = Bitten(species, 1500, 2000);
        Set(f, "state", fs_lunging);
        UserEvent(f, 7);
        EXPECT_EQ(Count("Pather"), 1);
        CInstance* trail = TrailOf(f);
        ASSERT_TRUE(trail);
        EXPECT_EQ(Real(trail, "x"), 0);
        EXPECT_EQ(Real(trail, "y"), 0);
        EXPECT_EQ(Real(trail, "path_speed"), 0);
        EXPECT_EQ(Real(f, "stamina"), 600);
        EXPECT_EQ(Real(f, "stamina_recharge_uses"), 4);
        Builtin("instance_destroy", m_keeper, {Id(f)});
    }
}

TEST_F(CalendarFishTest, RechargesLeaveMinus400Minus900Minus2400ThenTheFishStaysSpent)
{
    for (const char* species : {"Magnalav", "Shaku"})
    {
        SCOPED_TRACE(species);
        CInstance* f = Bitten(species, 1000, 2000);
        Set(f, "y", 2000);
        for (double after : {-400.0, -900.0, -2400.0, 0.0})
        {
            SCOPED_TRACE(after);
            Set(f, "stamina", 40);
            for (int32_t step = 1; step <= 120; ++step)
                UserEvent(f, 3);
            EXPECT_EQ(Real(f, "stamina"), 40);
            UserEvent(f, 3);
            EXPECT_FALSE(Bool(f, "isDragging"));
            if (after < 0)
            {
                EXPECT_EQ(Real(f, "stamina"), after);
            }
            else
            {
                // The last: no division by zero, a finite stamina that no recovery of the hook-up lifts above 50.
                const double spent = Real(f, "stamina");
                EXPECT_TRUE(std::isfinite(spent));
                EXPECT_LT(spent + 0.222 * 60 * 60 * 24 * 30, 50);
            }
        }
        EXPECT_EQ(Real(f, "stamina_recharge_uses"), 0);
        // No use left: the count runs on, no recharge.
        const double spent = Real(f, "stamina");
        for (int32_t step = 0; step < 200; ++step)
            UserEvent(f, 3);
        EXPECT_EQ(Real(f, "stamina"), spent);
        EXPECT_EQ(Real(f, "stamina_recharge"), 200);
        Builtin("instance_destroy", m_keeper, {Id(f)});
    }
}

TEST_F(CalendarFishTest, TheTrailFleesFasterAsTheFishClosesInAndStandsWhileReeling)
{
    CInstance* shaku = Bitten("Shaku", 1000, 2000);
    CInstance* trail = TrailOf(shaku);
    ASSERT_TRUE(trail);
    CInstance* cat = Make(Obj("CatSwim"), 0, 0);
    const struct
    {
        double gap;
        bool held;
        double pace;
    } rows[] = {{300, false, 5}, {100, false, 10}, {30, false, 15}, {30, true, 25}, {5, false, 15}, {5, true, 45}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.gap) + (r.held ? " held" : ""));
        Set(cat, "holding", r.held ? Id(shaku) : -1);
        Set(shaku, "stamina", 600);
        Set(shaku, "x", r.gap);
        Set(shaku, "y", 0);
        Set(m_lure, "x", r.gap);
        Set(m_lure, "y", -16); // the hook point, where the fight holds the fish, 16 below
        UserEvent(shaku, 3);
        EXPECT_EQ(Real(trail, "path_speed"), r.pace);
    }
    // Reeling: the trail stands, the pull is 5, the tension drops by 2 % and the fish comes 5 nearer the rod tip.
    Set(cat, "holding", -1);
    Set(m_lure, "wasJustReeling", true);
    Set(m_lure, "tether_x", 1000);
    Set(m_lure, "tether_y", 0);
    Set(m_lure, "tether_tension", 50);
    Set(shaku, "stamina", 600);
    Set(shaku, "x", 300);
    Set(m_lure, "x", 300);
    UserEvent(shaku, 3);
    EXPECT_EQ(Real(trail, "path_speed"), 0);
    EXPECT_EQ(Real(shaku, "thrall_force"), 5);
    EXPECT_DOUBLE_EQ(Real(m_lure, "tether_tension"), 49);
    EXPECT_NEAR(Real(shaku, "x"), 305, 1e-4);
    // Snagged, or resting, it stands too.
    Set(m_lure, "wasJustReeling", false);
    Set(m_lure, "fowled", true);
    UserEvent(shaku, 3);
    EXPECT_EQ(Real(trail, "path_speed"), 0);
}

TEST_F(CalendarFishTest, AHeldMagnalavPastTheTrailsMiddleIsExhaustedAndASpentOneFarOutRefills)
{
    CInstance* maga = Bitten("Magnalav", 1000, 2000);
    CInstance* trail = TrailOf(maga);
    ASSERT_TRUE(trail);
    CInstance* cat = Make(Obj("CatSwim"), 0, 0);
    Set(cat, "holding", Id(maga));
    Set(trail, "path_position", 0.53);
    Set(maga, "stamina", 600);
    UserEvent(maga, 3);
    EXPECT_FALSE(Bool(maga, "isDragging"));
    EXPECT_EQ(Real(maga, "stamina_recharge"), 1);
    // Not held, spent, right of 25000 (though shallow): full again at once.
    Set(cat, "holding", -1);
    Set(maga, "stamina_recharge_uses", 0);
    Set(maga, "stamina", -5);
    Set(m_lure, "x", 26000);
    Set(m_lure, "y", 2000);
    UserEvent(maga, 3);
    EXPECT_TRUE(Bool(maga, "isDragging"));
    EXPECT_EQ(Real(maga, "stamina"), 600);
}

// ---- The Shaku ----

TEST_F(CalendarFishTest, TheShakuIsHomeOnlyOnItsDays)
{
    // UTC instants (Python's datetime) and whether the Shaku is home.
    const struct
    {
        int64_t when;
        const char* what;
        bool home;
    } days[] = {
        {1777377600, "Tue 28 Apr", false},       {1777464000, "Wed 29 Apr", true},
        {1778068800, "Wed 6 May", true},         {1778155200, "Thu 7 May", false},
        {1773489600, "Sat 14 Mar", true},        {1773403200, "Fri 13 Mar", false},
        {1795867200, "Sat 28 Nov", true},        {1796472000, "Sat 5 Dec", false},
        {1817812800, "Mon 9 Aug", true},         {1817899200, "Tue 10 Aug", false},
        {1798203600, "Fri 25 Dec 13:00", true},  {1797840000, "Mon 21 Dec 08:00", true},
        {1797843600, "Mon 21 Dec 09:00", false}, {1797753600, "Sun 20 Dec 08:00", false},
        {1798747200, "Thu 31 Dec 20:00", true},
    };
    CInstance* shaku = Fish("Shaku", 1000, 2500);
    Set(m_lure, "x", 1000);
    Set(m_lure, "y", 2000);
    for (const auto& d : days)
    {
        SCOPED_TRACE(d.what);
        SetCalendar(d.when);
        Set(shaku, "x", 1000);
        Set(shaku, "y", 2500);
        Set(shaku, "lungeCooldown", 0);
        UserEvent(shaku, 0);
        EXPECT_EQ(Real(shaku, "start_x"), d.home ? 1000 : 100000);
        EXPECT_EQ(Real(shaku, "start_y"), d.home ? 2500 : 100000);
    }
    // Away and far from the lure it jumps half way at every swimming step.
    SetCalendar(1777377600);
    Set(m_lure, "x", 90000);
    Set(shaku, "x", 1000);
    Set(shaku, "y", 2500);
    UserEvent(shaku, 0);
    EXPECT_EQ(Real(shaku, "x"), 1000 + (100000 - 1000) * 0.5);
    EXPECT_EQ(Real(shaku, "y"), 2500 + (100000 - 2500) * 0.5);
}

TEST_F(CalendarFishTest, TheShakuWakesOnlyAfterAThirdOfASecondWithAPawOnItsEye)
{
    CInstance* shaku = Fish("Shaku", 1000, 2000);
    CInstance* collider = Make(Obj("CatSwimCollider"), 0, 0);
    CInstance* cat = Make(Obj("CatSwim"), 0, 0);
    Set(cat, "collider", Id(collider));
    Set(cat, "holding", Id(shaku));
    Set(cat, "image_index", 0);
    // The poke point, 15 from the Shaku towards its eye; the cat pointing down puts the paw of its frame 0 there.
    const double eyeDir = 180 + Real(shaku, "image_angle") - 30 * (Real(shaku, "image_yscale") < 0 ? -1 : 1);
    const double pokeX = 1000 + 15 * std::cos(eyeDir * M_PI / 180), pokeY = 2000 - 15 * std::sin(eyeDir * M_PI / 180);
    auto lineUp = [&](bool on)
    {
        const double d = (270 + 22) * M_PI / 180, off = on ? 0 : 100;
        Set(cat, "x", pokeX - 55 * std::cos(d));
        Set(cat, "y", pokeY + 55 * std::sin(d) + off);
        Set(cat, "direction_pointing", 270);
        Set(cat, "image_index", 0);
        Builtin("event_perform", shaku, {4, Obj("CatSwimCollider")});
    };
    lineUp(true);
    EXPECT_FALSE(Bool(shaku, "awake"));
    EXPECT_TRUE(Bool(shaku, "lined_up"));
    EXPECT_EQ(Real(cat, "sprite_index"), 469) << "the cat's own downward pose";
    EXPECT_EQ(Real(collider, "sprite_index"), 472);
    Advance(200);
    lineUp(true);
    EXPECT_FALSE(Bool(shaku, "awake"));
    lineUp(false);
    EXPECT_FALSE(Bool(shaku, "lined_up"));
    EXPECT_EQ(Real(cat, "image_index"), 1) << "neither frame lines up: frame 1 stays";
    Advance(10000);
    lineUp(true);
    EXPECT_TRUE(Bool(shaku, "awake"));
    EXPECT_EQ(Real(shaku, "wake_time"), -1);
    EXPECT_EQ(Real(cat, "image_index"), 1);

    // Pointing at 100 degrees the cat keeps its pose; at 90 and at 185 it is forced.
    for (double pointing : {100.0, 90.0, 185.0})
    {
        SCOPED_TRACE(pointing);
        Set(cat, "sprite_index", 0);
        Set(cat, "direction_pointing", pointing);
        Builtin("event_perform", shaku, {4, Obj("CatSwimCollider")});
        EXPECT_EQ(Real(cat, "sprite_index"), pointing == 100 ? 0 : 469);
    }

    // Awake on its path, it falls asleep the first step the lure is out of the water.
    Set(shaku, "state", fs_onpath);
    Set(m_lure, "state", 1);
    Step(shaku);
    EXPECT_FALSE(Bool(shaku, "awake"));
}

TEST_F(CalendarFishTest, TheShakusStepKeepsItAliveUnsoldAndGoneOnceSold)
{
    CInstance* shaku = Fish("Shaku", 1000, 2000);
    Set(shaku, "state", fs_dead);
    Step(shaku);
    EXPECT_EQ(Real(shaku, "state"), fs_onpath);
    // A bomb next to it asleep: put back, stopped, half awake; a second blast asleep again; either way swimming
    // again after the step with a cooldown of 60.
    Set(shaku, "state", fs_bombed);
    Set(shaku, "xprevious", 990);
    Step(shaku);
    EXPECT_EQ(Real(shaku, "x"), 990);
    EXPECT_EQ(Real(shaku, "speed"), 0);
    EXPECT_TRUE(Bool(shaku, "half_awake"));
    EXPECT_EQ(Real(shaku, "state"), fs_onpath);
    EXPECT_EQ(Real(shaku, "lungeCooldown"), 60);
    Set(shaku, "state", fs_bombed);
    Step(shaku);
    EXPECT_FALSE(Bool(shaku, "half_awake"));
    // Sold (its death while the cat does not hold it): dead at the room's bottom far left, every step.
    Builtin("script_execute", shaku, {Builtin("asset_get_index", shaku, {"fish_die"})});
    EXPECT_TRUE(Bool(m_keeper, "sold_shaku"));
    for (int32_t step = 0; step < 3; ++step)
    {
        Set(shaku, "state", fs_onpath);
        Step(shaku);
        EXPECT_EQ(Real(shaku, "state"), fs_dead);
        EXPECT_EQ(Real(shaku, "x"), -10000);
        EXPECT_GT(Real(shaku, "y"), 0) << "the room's bottom";
    }
}

TEST_F(CalendarFishTest, TheShakuLungesAt100OrALittleFasterThanTheReelWithABomb)
{
    CInstance* shaku = Fish("Shaku", 1400, 2000);
    Set(m_lure, "modified_reel_speed", 6);
    for (bool bomb : {false, true})
    {
        SCOPED_TRACE(bomb);
        if (bomb) Make(Obj("Bomb"), 0, 0);
        Set(shaku, "state", fs_lunging);
        UserEvent(shaku, 1);
        EXPECT_EQ(Real(shaku, "LUNGE_SPEED"), bomb ? 16 : 100);
    }
    // Asleep it never lunges, awake only while the player reels.
    Set(shaku, "state", fs_onpath);
    Set(shaku, "x", 1050);
    Set(shaku, "awake", false);
    Set(m_lure, "wasJustReeling", true);
    UserEvent(shaku, 0);
    EXPECT_EQ(Real(shaku, "state"), fs_onpath);
    Set(shaku, "awake", true);
    Set(shaku, "lungeCooldown", 0);
    UserEvent(shaku, 0);
    EXPECT_EQ(Real(shaku, "state"), fs_lunging);
}

// ---- The Powerfin and the Forebearer ----

TEST_F(CalendarFishTest, TheForebearerShowsOnlyInItsHoursWhileTheLineIsIn)
{
    CInstance* fore = Fish("Forebearer", 3000, 3000);
    EXPECT_GT(Real(fore, "light"), 0);
    const struct
    {
        int64_t when;
        const char* what;
        bool shown;
    } hours[] = {
        {1735811940, "Thu 2 Jan 2025 09:59", false},
        {1735812000, "10:00", true},
        {1735815540, "10:59", true},
        {1735815600, "11:00", false},
        {1735855200, "22:00", true},
        {1780212600, "Sun 31 May 2026 07:30", true},
        {1735725600, "Wed 1 Jan 2025 10:00", false},
    };
    Set(m_lure, "state", 0);
    for (const auto& h : hours)
    {
        SCOPED_TRACE(h.what);
        SetCalendar(h.when);
        Step(fore);
        EXPECT_EQ(Bool(fore, "visible"), h.shown);
    }
    // A good hour while the line is out waits for the line; hidden, it never lunges.
    SetCalendar(1735811940);
    Step(fore);
    Set(m_lure, "state", 2);
    SetCalendar(1735812000);
    Step(fore);
    EXPECT_FALSE(Bool(fore, "visible"));
    Set(fore, "x", 1000);
    Set(fore, "y", 2000);
    Set(fore, "lungeCooldown", 0);
    UserEvent(fore, 0);
    EXPECT_EQ(Real(fore, "state"), fs_onpath);
}

TEST_F(CalendarFishTest, AFedPowerfinTurnsGreenAndFadesTo243AndAConpasWakesIt)
{
    CInstance* fore = Fish("Forebearer", 3000, 3000);
    CInstance* power = Fish("Powerfin", 1000, 2000);
    EXPECT_EQ(Real(power, "forebearer"), Id(fore));
    EXPECT_TRUE(Bool(power, "thin_protected_forever"));
    Set(m_keeper, "fedpowr", false);
    // Nothing or another species on the hook: no change.
    CInstance* snack = Fish("Swooper", 1000, 2000);
    Set(m_lure, "fish", Id(snack));
    Set(m_lure, "hookedFishSize", 1);
    Set(power, "state", fs_lunging);
    UserEvent(power, 7);
    EXPECT_EQ(Real(power, "image_blend"), 16777215);
    EXPECT_FALSE(Bool(power, "awake"));
    // A Chaw: green and fed.
    CInstance* chaw = Fish("Chaw", 1000, 2000);
    Set(m_lure, "fish", Id(chaw));
    Set(power, "state", fs_lunging);
    UserEvent(power, 7);
    EXPECT_EQ(Real(power, "image_blend"), 65280);
    EXPECT_TRUE(Bool(m_keeper, "fedpowr"));
    for (int32_t step = 0; step < 44; ++step)
        Step(power);
    const double tint = Real(power, "image_blend");
    EXPECT_EQ(tint, 243 + 256 * 255 + 65536 * 243);
    Step(power);
    EXPECT_EQ(Real(power, "image_blend"), tint);

    // A Conpas wakes it; awake and hooked it drags to its Forebearer, tirelessly, and shows it.
    CInstance* conpas = Fish("Conpas", 1000, 2000);
    Set(m_lure, "fish", Id(conpas));
    Set(power, "state", fs_lunging);
    UserEvent(power, 7);
    EXPECT_TRUE(Bool(power, "awake"));
    Set(fore, "visible", false);
    Set(power, "state", fs_hooked);
    Set(power, "stamina", 3);
    UserEvent(power, 3);
    EXPECT_TRUE(Bool(fore, "visible"));
    EXPECT_TRUE(Bool(fore, "power_is_awake"));
    EXPECT_EQ(Real(power, "thrall_force"), 50);
    EXPECT_EQ(Real(power, "stamina"), 50);
    EXPECT_NEAR(Real(power, "target_angle"),
                Builtin("point_direction", m_keeper, {Real(power, "x"), Real(power, "y"), 3000, 3000}).real(), 1e-9);
    // Woken, the Forebearer shows at every hour.
    Set(m_lure, "state", 0);
    SetCalendar(1735725600);
    Step(fore);
    EXPECT_TRUE(Bool(fore, "visible"));

    // A Powerfin made with no Forebearer has none and skips the awake steps.
    Builtin("instance_destroy", m_keeper, {Obj("Forebearer")});
    CInstance* lone = Fish("Powerfin", 1000, 2000);
    EXPECT_EQ(Real(lone, "forebearer"), -1);
    Set(lone, "awake", true);
    Set(lone, "state", fs_hooked);
    UserEvent(lone, 3);
    EXPECT_NE(Real(lone, "thrall_force"), 50);
}

TEST_F(CalendarFishTest, APowerfinCoastsNearItsPatherAndIsPulledFarFromIt)
{
    Fish("Forebearer", 3000, 3000);
    CInstance* power = Fish("Powerfin", 1000, 2000);
    CInstance* pather = Instance_Find(Get(power, "pather").int32());
    ASSERT_TRUE(pather);
    for (double gap : {150.0, 250.0})
    {
        SCOPED_TRACE(gap);
        Set(power, "x", Real(pather, "x") - gap);
        Set(power, "y", Real(pather, "y"));
        Set(power, "hspeed", 0);
        Set(power, "vspeed", 0);
        Set(power, "lungeCooldown", 100);
        UserEvent(power, 0);
        EXPECT_EQ(Real(power, "hspeed") > 0, gap > 200);
    }
}

// ---- The Halloween set ----

TEST_F(CalendarFishTest, TheTrickFadesInOnlyOnHalloweenNightsAndItsLanternFollowsItsTreat)
{
    CInstance* treat = Fish("Treat", 3000, 3000);
    CInstance* trick = Fish("Trick", 3000, 3000);
    EXPECT_EQ(Real(trick, "treat"), Id(treat));
    CInstance* lamp = Instance_Find(Get(trick, "light").int32());
    ASSERT_TRUE(lamp);
    // Halloween night: fades in by 0.01 a step, visible at once.
    SetCalendar(1793404500);
    Set(m_keeper, "night", true);
    Step(trick);
    EXPECT_NEAR(Real(trick, "alpha_override"), 0.01, 1e-9);
    EXPECT_TRUE(Bool(trick, "visible"));
    // At its Treat the lantern eases towards 1.
    EXPECT_EQ(Real(trick, "closeness_coef"), 1);
    EXPECT_EQ(Real(trick, "alpha"), 1);
    // Any other time (a Halloween day, a spring night): invisible within 100 steps, with no lunge decision.
    for (int64_t when : {int64_t(1793448000), int64_t(1773186900)})
    {
        SCOPED_TRACE(when);
        SetCalendar(when);
        Set(m_keeper, "night", when == 1773186900);
        Set(trick, "alpha_override", 1);
        for (int32_t step = 0; step < 100; ++step)
            Step(trick);
        EXPECT_FALSE(Bool(trick, "visible"));
        Set(trick, "lungeCooldown", 0);
        UserEvent(trick, 0);
        EXPECT_EQ(Real(trick, "lungeCooldown"), 1);
    }
    // Lunging 50 closer to its Treat in a step pushes the lantern by 0.1 at most; the lantern stays in 0 to 1.
    Set(trick, "x", 3600);
    Set(trick, "xprev", 3650);
    Set(trick, "state", fs_lunging);
    Set(lamp, "image_alpha", 0.5);
    Step(trick);
    EXPECT_NEAR(Real(trick, "diff"), 50, 1e-3);
    const double eased = 0.5 + (Real(trick, "alpha") - 0.5) * 0.1;
    EXPECT_NEAR(Real(lamp, "image_alpha"), eased + 0.1, 1e-6);
    Set(lamp, "image_alpha", 0.99);
    Set(trick, "xprev", 3650);
    Step(trick);
    EXPECT_LE(Real(lamp, "image_alpha"), 1);

    // A Trick made with no Treat stays hidden whatever the night.
    Builtin("instance_destroy", m_keeper, {Obj("Treat")});
    CInstance* lone = Fish("Trick", 3000, 3000);
    SetCalendar(1793404500);
    Set(m_keeper, "night", true);
    for (int32_t step = 0; step < 5; ++step)
        Step(lone);
    EXPECT_FALSE(Bool(lone, "visible"));
}

TEST_F(CalendarFishTest, ATrickLungingWithin199RevealsItsTreatAt200ItDoesNot)
{
    for (double gap : {199.0, 200.0})
    {
        SCOPED_TRACE(gap);
        Builtin("instance_destroy", m_keeper, {Obj("Trick")});
        Builtin("instance_destroy", m_keeper, {Obj("Treat")});
        CInstance* treat = Fish("Treat", 3000, 3000);
        CInstance* trick = Fish("Trick", 3000 + gap, 3000);
        Set(trick, "state", fs_lunging);
        for (int32_t step = 0; step < 81; ++step)
            Step(treat);
        EXPECT_EQ(Bool(treat, "revealed"), gap < 200);
        // Revealed, it lunges like any fish; hidden it makes no decision.
        Set(treat, "lungeCooldown", 0);
        UserEvent(treat, 0);
        EXPECT_EQ(Real(treat, "lungeCooldown") == 1, gap >= 200);
    }
    // A dead-floating Trick reveals as a lunging one; a hooked Treat is revealed at once.
    CInstance* treat = Fish("Treat", 5000, 3000);
    Set(Fish("Trick", 5050, 3000), "state", fs_deadfloat);
    Step(treat);
    EXPECT_NEAR(Real(treat, "alpha_override"), 0.01, 1e-9);
    CInstance* hooked = Fish("Treat", 8000, 3000);
    Set(hooked, "state", fs_hooked);
    Step(hooked);
    EXPECT_TRUE(Bool(hooked, "revealed"));
}

TEST_F(CalendarFishTest, OverlappingKernelsSpreadByIdAndTheEmberPulsesAlongItsPath)
{
    CInstance* low = Fish("Kernel", 3000, 3000);
    CInstance* high = Fish("Kernel", 3000, 3000);
    // Held on the same spot of the path (no swimming step moves them), one frame of overlap.
    for (CInstance* k : {low, high})
    {
        Set(k, "state", game::fish::fs_nullstate);
        Set(k, "path_position", 0.5);
        Set(k, "path_speed", 0);
    }
    Frames(1);
    EXPECT_NEAR(Real(low, "path_position"), 0.5, 1e-12);
    EXPECT_NEAR(Real(high, "path_position"), 0.5001, 1e-6);
    // The hooked Kernel never keeps an earlier step's drag.
    Set(high, "state", fs_hooked);
    Set(high, "isDragging", true);
    UserEvent(high, 3);
    EXPECT_FALSE(Bool(high, "isDragging"));

    CInstance* ember = Fish("Ember", 3000, 3000);
    EXPECT_EQ(Real(ember, "size"), 1);
    EXPECT_EQ(Real(ember, "RESPAWN_DELAY"), 7200000);
    EXPECT_EQ(Real(ember, "PATH"), 111);
}

// ---- The Mossy, its homes and the Elder Mustardfish ----

TEST_F(CalendarFishTest, TheMossyRestsAtItsHomeAndChecksItsFirstLungeOnThe301stStep)
{
    CInstance* home = Make(Obj("MossHome"), 1000, 1800);
    EXPECT_EQ(Real(home, "y"), 2000);
    CInstance* mossy = Fish("Mossy", 1000, 2000);
    Set(m_lure, "x", 1000);
    Set(m_lure, "y", 2000);
    int32_t firstLunge = 0;
    for (int32_t step = 1; step <= 400 && !firstLunge; ++step)
    {
        Set(mossy, "state", fs_onpath);
        Set(mossy, "speed", 0);
        Set(mossy, "x", 1000);
        Set(mossy, "y", 2000);
        UserEvent(mossy, 0);
        if (Real(mossy, "state") == fs_lunging) firstLunge = step;
    }
    EXPECT_EQ(Get(mossy, "home").int32(), Id(home));
    EXPECT_EQ(firstLunge, 301);
    // A lure far away leaves the patience alone; the home moves every 3601 steps.
    Set(m_lure, "x", 9000);
    Set(mossy, "lungeDelay", 300);
    Set(mossy, "moveHomeTimer", 0);
    Set(mossy, "state", fs_onpath);
    UserEvent(mossy, 0);
    EXPECT_EQ(Real(mossy, "lungeDelay"), 300);
    EXPECT_EQ(Real(mossy, "home"), -1);
    EXPECT_EQ(Real(mossy, "moveHomeTimer"), 3600);

    // With no home in the sea it waits at its start.
    Builtin("instance_destroy", m_keeper, {Obj("MossHome")});
    CInstance* lone = Fish("Mossy", 4000, 3000);
    UserEvent(lone, 0);
    EXPECT_EQ(Real(lone, "target_x"), 4000);
    EXPECT_EQ(Real(lone, "target_y"), 3000);
}

TEST_F(CalendarFishTest, TheSeasonalLooksAreChosenOnceAtCreation)
{
    const struct
    {
        int64_t when;
        bool halloween;
    } days[] = {{1793448000, true}, {1793275200, false}}; // 31 and 29 October 2026, noon UTC
    for (const auto& d : days)
    {
        SCOPED_TRACE(d.when);
        SetCalendar(d.when);
        CInstance* elder = Fish("Elder_Mustardfish", 3000, 2500);
        CInstance* mossy = Fish("Mossy", 3000, 2500);
        EXPECT_EQ(Real(elder, "sprite_index") == 345, d.halloween);
        EXPECT_EQ(Real(mossy, "sprite_index") == 339, d.halloween);
        EXPECT_EQ(Real(elder, "size"), 3);
        EXPECT_EQ(Real(elder, "RESPAWN_DELAY"), 210000);
    }
}

} // namespace calendar_fish
