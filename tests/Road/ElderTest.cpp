// The Elder Orwellian and its ascent and descent in the game's own data file, on the fake wall clock: the strike over
// a table of distances and kinds, the Orwell rank, two ascents in a row, the timed descent with the boat's value, the
// calm and the stormy deep, the resting pose against a probe loop of the test's own, the bomb count and the fouled
// line; the hollow placeholder.
#include "Compat/CompatWorld.h"

#include "Host/Clock/Clock.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Run/Run_TestClock.h"
#include "Road/RealGame.h"

// The scripts under test, called directly.
RValue* pwl_Script_orwellian_ascend(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
RValue* pwl_Script_orwellian_descend(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
RValue* pwl_Script_dragon_endstep(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
RValue* pwl_Script_late_fish_hooked_event(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc,
                                          RValue** args);
RValue* pwl_Script_fish_king_init(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
RValue* pwl_Script_fish_king_hide(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
RValue* pwl_Script_fish_king_special(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
RValue* pwl_Script_stalker_pick_target(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc,
                                       RValue** args);

#include <cmath>
#include <string>
#include <vector>

using namespace compat_test;

namespace elder_test
{

constexpr int32_t kStep = 3, kBeginStep = 1, kOther = 7;
constexpr double kPi = 3.14159265358979323846;
constexpr double fs_onpath = 0, fs_returning = 2, fs_hooked = 3, fs_caught = 4, fs_dead = 6, fs_special = 7,
                 fs_bombed = 8, fs_nullstate = 11, fs_deadfloat = 14;

int64_t g_utc = 0;

class ElderTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        Utc("2026-03-10T12:00:00Z");
        ASSERT_TRUE(Start(road_game::ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        for (const char* other : {"Icons"})
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        Frames(1);
        m_keeper = Nth("Keeper");
        m_lure = Nth("Lure");
        ASSERT_TRUE(m_keeper && m_lure);
        Clear();
    }
    void TearDown() override
    {
        Run::TearDown();
        Host::SetWallClock(nullptr);
    }

    static void Utc(const char* text)
    {
        g_utc = Run_ParseUtcInstant(text).value_or(0);
        Host::SetWallClock([] { return g_utc; });
    }
    // Every fish gone, a fresh dormant Elder, the rank at 0.
    void Clear()
    {
        Builtin("instance_activate_all", nullptr);
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        Instance_ProcessPending();
        m_elder = At("Elder_Orwellian", 0, 0);
        Set(m_keeper, "orwell_rank", 0);
        Set(m_keeper, "o_boom", false);
        Set(m_lure, "x", 60000);
        Set(m_lure, "y", 15000);
        Set(m_lure, "fowled", false);
    }

    static CInstance* Nth(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static CInstance* At(const char* object, double x, double y) { return Make(Object_Find(object), x, y); }
    // An instance of `object` without its events run: an eventless marker turned into it.
    static CInstance* Bare(const char* object, double x, double y)
    {
        CInstance* f = Make(Object_Find("ConpasFallback"), x, y);
        Builtin("instance_change", f, {Object_Find(object), false});
        Instance_ProcessPending();
        return f;
    }
    // A fish of the kind: the species whose Creates the strike needs are made whole, the rest bare, on no path.
    static CInstance* Fish(const char* object, double x, double y)
    {
        const std::string kind = object;
        if (kind == "Swooper" || kind == "Orwellian" || kind == "Pellow") return At(object, x, y);
        CInstance* f = Bare(object, x, y);
        Set(f, "hasPath", false);
        Set(f, "state", fs_onpath);
        return f;
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static double Id(CInstance* i) { return Real(i, "id"); }
    static void User(CInstance* i, int32_t n) { Builtin("event_perform", i, {kOther, 10 + n}); }
    static void BeginStep(CInstance* i) { Builtin("event_perform", i, {kStep, kBeginStep}); }
    void Ascend(CInstance* orwellian, pwl::Value lightning = pwl::Value(), pwl::Value darken = pwl::Value())
    {
        Call(pwl_Script_orwellian_ascend, m_keeper, {Id(orwellian), lightning, darken});
    }
    double Plus(double minutes) const
    {
        return Builtin("date_inc_minute", nullptr, {Get(m_keeper, "datetime"), minutes}).real();
    }

    CInstance* m_keeper = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_elder = nullptr;
};

TEST_F(ElderTest, AscentStrikesByDistanceAndKindAndSparesTheBusy)
{
    const double ox = 10000, oy = 6000;
    const struct
    {
        const char* object;
        double dx, dy;
        double state; // -1: the state it had
        bool struck;
    } rows[] = {
        {"Swooper", 2500, 0, -1, true},
        {"Swooper", -2500.1, 0, -1, false},
        {"Orwellian", 0, 2000, -1, true},
        {"Orwellian", 0, -2000.1, -1, false},
        {"Pellow", 832.5, 0, -1, true},
        {"Pellow", -833, 0, -1, false},
        {"Airy", 100, 0, -1, false},
        {"Swooper", 0, 100, fs_hooked, false},
        {"Swooper", 0, -100, fs_caught, false},
        {"Bulbfish", 50, 50, -1, true},
    };
    CInstance* orwellian = At("Orwellian", ox, oy);
    Set(orwellian, "state", fs_returning);
    std::vector<CInstance*> fish;
    for (const auto& r : rows)
    {
        CInstance* f =
            std::string(r.object) == "Airy" ? Bare(r.object, ox + r.dx, oy + r.dy) : At(r.object, ox + r.dx, oy + r.dy);
        Set(f, "state", r.state >= 0 ? r.state : fs_onpath);
        Set(f, "respawn_datetime", 12345);
        fish.push_back(f);
    }
    // A Ghost just at a quarter of the radius stays; one inside it turns, and the Torby takes its place.
    CInstance* farGhost = Fish("Ghost", ox - 625, oy);
    CInstance* torby = Fish("Torby", 50000, 2000);
    Set(m_keeper, "torby_are_extinct", true);
    Ascend(orwellian);
    for (size_t k = 0; k < fish.size(); ++k)
    {
        const auto& r = rows[k];
        const double expected = r.struck ? fs_deadfloat : (r.state >= 0 ? r.state : fs_onpath);
        EXPECT_EQ(Real(fish[k], "state"), expected) << r.object << " " << r.dx << "," << r.dy;
        if (!r.struck) continue;
        EXPECT_TRUE(Get(fish[k], "superstunned").real() > 0.5) << r.object;
        const double respawn = std::string(r.object) == "Bulbfish" ? 12345 : Plus(10);
        EXPECT_NEAR(Real(fish[k], "respawn_datetime"), respawn, 1e-9) << r.object;
    }
    EXPECT_EQ(Real(farGhost, "state"), fs_onpath);
    EXPECT_TRUE(Get(m_keeper, "torby_are_extinct").real() > 0.5);
    // The ascending Orwellian itself is never struck: it waits off the map in the Elder's cache.
    EXPECT_EQ(Real(orwellian, "state"), fs_special);
    EXPECT_NEAR(Real(orwellian, "x"), -10000000001.0, 1e4);
    EXPECT_NEAR(Real(orwellian, "y"), -10000000003.0, 1e4);
    EXPECT_EQ(Real(m_elder, "cached_orwell"), Id(orwellian));
    EXPECT_EQ(Real(m_elder, "state"), fs_returning);
    EXPECT_EQ(Real(m_elder, "x"), ox);
    EXPECT_EQ(Real(m_elder, "y"), oy);

    // The next ascent, by a Ghost at 624.9.
    CInstance* second = At("Orwellian", 30000, 6000);
    CInstance* ghost = Fish("Ghost", 30000 + 624.9, 6000);
    Set(ghost, "image_angle", 33);
    Ascend(second);
    EXPECT_EQ(Real(ghost, "state"), fs_dead);
    EXPECT_NEAR(Real(torby, "x"), 30000 + 624.9, 1e-2);
    EXPECT_EQ(Real(torby, "image_angle"), 33);
    EXPECT_EQ(Real(torby, "state"), fs_deadfloat);
    EXPECT_FALSE(Get(m_keeper, "torby_are_extinct").real() > 0.5);
    // Two in a row: the first is back in the world where the Elder was, the cache names the second.
    EXPECT_EQ(Real(m_elder, "cached_orwell"), Id(second));
    EXPECT_EQ(Real(orwellian, "x"), ox);
    EXPECT_EQ(Real(orwellian, "y"), oy);
    EXPECT_EQ(Real(orwellian, "state"), fs_returning);
    g_utc += 60;
    Ascend(second = At("Orwellian", 31000, 6000));
    EXPECT_NEAR(Real(m_elder, "descend_time"),
                Builtin("date_inc_minute", nullptr, {Builtin("date_current_datetime", nullptr), 15}).real(), 1e-9);
}

TEST_F(ElderTest, AscentRaisesTheOrwellRank)
{
    const struct
    {
        double rank, struck, x, expected;
        bool boom;
    } rows[] = {{0, 0, 10000, 2, true},      {30, 200, 10000, 192, true}, {0, 100, 20000, 2, false},
                {0, 101, 20000, 7.05, true}, {0, 0, 19999, 2, true},      {0, 0, 40000, 0, false}};
    for (const auto& r : rows)
    {
        Clear();
        Set(m_keeper, "orwell_rank", r.rank);
        CInstance* orwellian = At("Orwellian", r.x, 6000);
        for (int32_t k = 0; k < r.struck; ++k)
            Set(At("Swooper", r.x + 10 * (k % 40), 6000 + 10 * (k / 40)), "state", fs_onpath);
        Ascend(orwellian, false, false);
        EXPECT_NEAR(Real(m_keeper, "orwell_rank"), r.expected, 1e-9) << r.rank << " " << r.struck << " " << r.x;
        EXPECT_EQ(Get(m_keeper, "o_boom").real() > 0.5, r.boom) << r.rank << " " << r.struck << " " << r.x;
    }
}

TEST_F(ElderTest, DescentAfterFifteenMinutesPutsTheOrwellianBackAndTradesItsValue)
{
    CInstance* orwellian = At("Orwellian", 12000, 5000);
    Set(orwellian, "state", fs_returning);
    Ascend(orwellian);
    // Still up at 14:59, even with a sky overcast.
    Set(Nth("LightingSystem"), "overcast_coefficient", 0.5);
    g_utc += 15 * 60 - 1;
    BeginStep(m_elder);
    EXPECT_EQ(Real(m_elder, "state"), fs_returning);
    // It lies on the boat when the time runs out.
    CInstance* boat = At("ConpasFallback", 3000, 1250);
    Set(m_elder, "x", 3000);
    Set(m_elder, "y", 1200);
    Set(m_elder, "hspeed", 1.5);
    Set(m_elder, "state", fs_caught);
    Set(m_elder, "stick_target", Id(boat));
    Set(m_elder, "onBoat", true);
    Set(m_elder, "value", 1000000);
    Set(boat, "fish_value", 1000000 + 700);
    g_utc += 2;
    BeginStep(m_elder);
    EXPECT_EQ(Real(m_elder, "state"), fs_nullstate);
    EXPECT_NEAR(Real(m_elder, "x"), -1000000000.0, 1e3);
    EXPECT_EQ(Real(orwellian, "x"), 3000);
    EXPECT_EQ(Real(orwellian, "y"), 1200);
    EXPECT_EQ(Real(orwellian, "start_x"), 3000);
    EXPECT_EQ(Real(orwellian, "hspeed"), 1.5);
    EXPECT_EQ(Real(orwellian, "state"), fs_caught);
    EXPECT_FALSE(Get(orwellian, "settled").real() > 0.5);
    EXPECT_EQ(Real(orwellian, "stick_target"), Id(boat));
    EXPECT_NE(Real(orwellian, "value"), 1000000);
    EXPECT_NEAR(Real(boat, "fish_value"), 700 + Real(orwellian, "value"), 1e-6);
    EXPECT_EQ(Real(Nth("LightingSystem"), "overcast_coefficient"), 1);
    // A descent with nothing up: false, nothing moves.
    EXPECT_FALSE(Call(pwl_Script_orwellian_descend, m_keeper, {}).real() > 0.5);
    EXPECT_EQ(Real(orwellian, "x"), 3000);
}

TEST_F(ElderTest, BelowTheRoomItRevertsInCalmWeatherAndSinksOnInAStorm)
{
    const struct
    {
        const char* utc;
        bool reverts;
    } rows[] = {{"2026-03-10T12:00:00Z", true}, {"2026-10-31T03:05:00Z", false}};
    for (const auto& r : rows)
    {
        Clear();
        Utc(r.utc);
        CInstance* orwellian = At("Orwellian", 12000, 5000);
        Set(orwellian, "state", fs_returning);
        Ascend(orwellian, false, false);
        Set(m_elder, "y", 16000 + 10);
        User(m_elder, 2);
        EXPECT_EQ(Real(m_elder, "state"), r.reverts ? fs_nullstate : fs_returning) << r.utc;
        EXPECT_EQ(Real(orwellian, "state"), r.reverts ? fs_dead : fs_special) << r.utc;
    }
}

TEST_F(ElderTest, RestingAngleFollowsTheRockBoundary)
{
    // A rock, and the Elder landing on a wall at points around it.
    CInstance* rock = At("CaveRock", 20000, 8000);
    ASSERT_TRUE(rock);
    const double points[][2] = {{20000, 7900}, {19850, 8000}, {20150, 8000}, {20000, 8000}, {25000, 8000}};
    for (const auto& p : points)
    {
        CInstance* wall = At("Wall", p[0] - 8, p[1] - 8);
        Set(wall, "image_xscale", 0.25);
        Set(wall, "image_yscale", 0.25);
        Set(m_elder, "x", p[0]);
        Set(m_elder, "y", p[1]);
        Set(m_elder, "state", fs_returning);
        User(m_elder, 2);
        // The test's own probe loop.
        auto probe = [&](double a)
        {
            const double px = p[0] + 100 * std::cos(a * kPi / 180), py = p[1] - 100 * std::sin(a * kPi / 180);
            return Builtin("collision_point", m_elder, {px, py, Object_Find("CaveRock"), true, false}).real() > 0;
        };
        const bool wantHit = !probe(90);
        double a = 90;
        do
            a += 10;
        while (probe(a) != wantHit && a <= 450);
        EXPECT_EQ(Real(m_elder, "state"), fs_onpath) << p[0] << "," << p[1];
        EXPECT_EQ(Real(m_elder, "home_angle"), std::fmod(a + 180, 360) + 180) << p[0] << "," << p[1];
        Builtin("instance_destroy", wall);
        Instance_ProcessPending();
    }
    // Far from any rock no probe changes its finding.
    EXPECT_EQ(Real(m_elder, "home_angle"), 460);
    // A cracked rock under it breaks, and it sinks on.
    CInstance* cracked = At("CaveRockBigCracked", 30000, 8000);
    Set(m_elder, "x", 30000);
    Set(m_elder, "y", 8000);
    Set(m_elder, "state", fs_returning);
    User(m_elder, 2);
    EXPECT_TRUE(Get(cracked, "destroyed").real() > 0.5);
    EXPECT_EQ(Real(m_elder, "state"), fs_returning);
}

TEST_F(ElderTest, BombedSixteenBeginStepsAndTheFouledLine)
{
    CInstance* orwellian = At("Orwellian", 12000, 5000);
    Set(orwellian, "state", fs_returning);
    Ascend(orwellian, false, false);
    Set(m_elder, "state", fs_bombed);
    for (int32_t n = 0; n < 10; ++n)
        BeginStep(m_elder);
    Set(m_elder, "state", fs_returning);
    BeginStep(m_elder); // one frame out starts the count again
    Set(m_elder, "state", fs_bombed);
    for (int32_t n = 1; n <= 15; ++n)
    {
        BeginStep(m_elder);
        ASSERT_EQ(Real(m_elder, "state"), fs_bombed) << n;
    }
    BeginStep(m_elder);
    EXPECT_EQ(Real(m_elder, "state"), fs_returning);
    // At rest the pose flags are off; elsewhere on.
    Set(m_elder, "state", fs_onpath);
    BeginStep(m_elder);
    EXPECT_FALSE(Get(m_elder, "set_angle").real() > 0.5);
    EXPECT_FALSE(Get(m_elder, "autoflip").real() > 0.5);

    // Hooked: the turn gains by the line's state; a cracked rock 20 pixels below breaks and frees the line.
    const struct
    {
        bool fouled;
        double force, friction;
    } rows[] = {{true, 0.01, 0.5}, {false, 0.05, 0.8}};
    Set(m_lure, "tether_x", 3000);
    Set(m_lure, "tether_y", 1200);
    Set(m_lure, "fowl_angle", 0);
    Set(m_lure, "wasJustReeling", false);
    for (const auto& r : rows)
    {
        Set(m_elder, "state", fs_hooked);
        Set(m_lure, "fowled", r.fouled);
        User(m_elder, 3);
        EXPECT_EQ(Real(m_elder, "thrall_ang_force"), r.force) << r.fouled;
        EXPECT_EQ(Real(m_elder, "thrall_friction"), r.friction) << r.fouled;
    }
    CInstance* cracked = At("CaveRockBigCracked", 40000, 8020);
    Set(m_elder, "x", 40000);
    Set(m_elder, "y", 8000);
    Set(m_lure, "fowled", true);
    Set(m_elder, "state", fs_hooked);
    User(m_elder, 3);
    EXPECT_TRUE(Get(cracked, "destroyed").real() > 0.5);
    EXPECT_FALSE(Get(m_lure, "fowled").real() > 0.5);
    // Far below the room it stops dragging for good.
    Set(m_elder, "y", 16000 + 1001);
    User(m_elder, 3);
    Set(m_elder, "y", 9000);
    User(m_elder, 3);
    EXPECT_TRUE(Get(m_elder, "has_exited_map").real() > 0.5);
    EXPECT_FALSE(Get(m_elder, "isDragging").real() > 0.5);
}

TEST_F(ElderTest, HollowOrwellianSettlesOnRockAndStaysOutOnceSpecial)
{
    CInstance* rock = At("CaveRock", 20000, 8000);
    ASSERT_TRUE(rock);
    // A home point whose pixel below is rock settles on the first frame.
    double y = 7800;
    while (Builtin("collision_point", rock, {20000, y + 1, Object_Find("CaveRock"), true, false}).real() <= 0)
        y += 1;
    CInstance* hollow = At("Hollow_Orwellian", 20000, y);
    EXPECT_TRUE(Real(hollow, "pather") > 0);
    Set(hollow, "state", fs_onpath);
    User(hollow, 0);
    EXPECT_TRUE(Get(hollow, "hollow").real() > 0.5);
    EXPECT_TRUE(Get(hollow, "netherFish").real() > 0.5);
    EXPECT_TRUE(Get(hollow, "settled").real() > 0.5);
    EXPECT_EQ(Real(hollow, "start_y"), y + 1);
    // Special: off the map, a message every frame.
    DebugOutput out;
    User(hollow, 8);
    User(hollow, 8);
    EXPECT_NEAR(Real(hollow, "x"), -100000000000.0, 1e5);
    size_t count = 0;
    for (size_t at = out.text.find("Hollow Orwellian special state."); at != std::string::npos;
         at = out.text.find("Hollow Orwellian special state.", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

// The Stalker's pick: the weekday of the Keeper's clock plus its depth, modulo the huge fish, in the engine's order.
TEST_F(ElderTest, StalkerPicksItsHugeFishByWeekdayAndDepth)
{
    CInstance* stalker = Bare("ConpasFallback", 5000, 700.5);
    Set(stalker, "state", fs_onpath);
    DebugOutput out;
    Call(pwl_Script_stalker_pick_target, stalker, {});
    EXPECT_EQ(Real(stalker, "target"), -1);
    EXPECT_EQ(Real(stalker, "state"), fs_special);
    EXPECT_NE(out.text.find("Stalker found invalid target."), std::string::npos);

    for (int32_t k = 0; k < 3; ++k)
        Bare("FishHugeEarly", 10000 + 100 * k, 9000);
    const struct
    {
        int32_t day; // of March 2026: the 10th is a Tuesday (weekday 2)
        double y;
        int32_t index;
    } rows[] = {{10, 700.5, 0}, {11, 700.5, 1}, {13, 700.5, 0}, {14, 700.5, 1}, {15, 700.5, 1}, {10, 701, 1}};
    for (const auto& r : rows)
    {
        Set(m_keeper, "datetime", Builtin("date_create_datetime", nullptr, {2026, 3, r.day, 23, 59, 0}));
        Set(stalker, "y", r.y);
        Set(stalker, "state", fs_onpath);
        Call(pwl_Script_stalker_pick_target, stalker, {});
        EXPECT_EQ(Real(stalker, "target"),
                  Builtin("instance_find", nullptr, {Object_Find("FishHugeEarly"), r.index}).real())
            << r.day << " " << r.y;
        EXPECT_EQ(Real(stalker, "state"), fs_onpath) << r.day;
    }
    EXPECT_NE(out.text.find("Stalker targetted: FishHugeEarly"), std::string::npos);
}

// The Dragon's body: a neck, ten segments and a tail, stepped head to tail.
TEST_F(ElderTest, DragonChainFlipsAlternatelyCarriesItsArmsAndTurnsItsLinks)
{
    const double numbers[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<CInstance*> chain;
    for (size_t k = 0; k < 11; ++k)
        chain.push_back(Bare(k == 0 ? "DragonNeck" : "DragonSegment", 20000, 9000));
    chain.push_back(Bare("DragonTail", 20000, 9000));
    for (size_t k = 0; k < chain.size(); ++k)
    {
        CInstance* link = chain[k];
        for (const char* scale : {"image_xscale", "image_yscale"})
            Set(link, scale, 0.2);
        Set(link, "image_angle_speed", 0);
        Set(link, "image_angle", 30);
        if (k == 11) break;
        Set(link, "n", numbers[k]);
        Set(link, "next", Id(chain[k + 1]));
        Set(link, "prev", k > 0 ? Id(chain[k - 1]) : -1);
        Set(link, "next_offset", k == 0 ? 100 : k == 10 ? 1200 : 500);
        Set(link, "turn_rate", 0.02);
        Set(link, "push_yscale_timer", 1);
        Set(link, "arm_l", -1);
        Set(link, "arm_r", -1);
    }
    const int32_t small = Builtin("instance_number", nullptr, {Object_Find("DragonArmSmall")}).int32(),
                  big = Builtin("instance_number", nullptr, {Object_Find("DragonArmBig")}).int32();
    for (size_t k = 0; k < 11; ++k)
        Call(pwl_Script_dragon_endstep, chain[k], {});
    // The first run flips every next part to the opposite sign of its link.
    for (size_t k = 1; k < chain.size(); ++k)
        EXPECT_NEAR(Real(chain[k], "image_yscale"), k % 2 ? -0.2 : 0.2, 1e-6) << k;
    // At scale 0.2 the first segment is 20 pixels from the neck along the neck's angle.
    EXPECT_NEAR(Real(chain[1], "x"), 20000 + 20 * std::cos(30 * kPi / 180), 1e-3);
    EXPECT_NEAR(Real(chain[1], "y"), 9000 - 20 * std::sin(30 * kPi / 180), 1e-3);
    // Arms on links 3 (segment 4) and 9 (segment 10), once.
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("DragonArmSmall")}).int32(), small + 2);
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("DragonArmBig")}).int32(), big + 2);
    EXPECT_GT(Real(chain[4], "arm_l"), 0);
    EXPECT_GT(Real(chain[10], "arm_r"), 0);
    for (size_t k = 0; k < 11; ++k)
        Call(pwl_Script_dragon_endstep, chain[k], {});
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("DragonArmSmall")}).int32(), small + 2);
    // The right arm is the left one mirrored.
    CInstance* left = Instance_Find(int32_t(Real(chain[4], "arm_l")));
    CInstance* right = Instance_Find(int32_t(Real(chain[4], "arm_r")));
    ASSERT_TRUE(left && right);
    EXPECT_NEAR(Real(left, "image_yscale"), -Real(right, "image_yscale"), 1e-6);
    EXPECT_NEAR(Real(left, "image_angle"), Real(chain[2], "image_angle"), 1e-4);

    // A next part 90 degrees off the link's angle gets a kick of 1.8 degrees (turn_rate 0.02), then damped.
    Set(chain[5], "image_angle", 30);
    Set(chain[6], "image_angle", 120);
    Set(chain[6], "image_angle_speed", 0);
    Call(pwl_Script_dragon_endstep, chain[5], {});
    EXPECT_NEAR(Real(chain[6], "image_angle"), 118.2, 1e-4);
    EXPECT_NEAR(Real(chain[6], "image_angle_speed"), -1.44, 1e-5);
}

// The king's court: into the cave while the king is gone, out along the route once it is back; a king the Keeper no
// longer names counts as dead: the court goes into hiding where it is and is never told to leave.
TEST_F(ElderTest, TheCourtWaitsInTheCaveAndLeavesByTheRouteOnceTheKingIsBack)
{
    CInstance* king = Bare("Ancient_Kingfish", 52000, 11500);
    Set(king, "start_x", 52000);
    Set(king, "start_y", 11500);
    Set(king, "state", fs_dead);
    Set(king, "hidden_by_rock", false);
    Set(m_keeper, "obj_king", Id(king));
    // The court species' own Creates and swimming come with them; here the scripts their events call run alone.
    CInstance* fumer = Bare("Fumer", 40000, 9000);
    CInstance* bishop = Bare("Bishop", 41000, 9000);
    const auto hide = [](CInstance* f) { Call(pwl_Script_fish_king_hide, f, {}); };
    const auto special = [](CInstance* f) { Call(pwl_Script_fish_king_special, f, {}); };
    for (CInstance* f : {fumer, bishop})
    {
        Call(pwl_Script_fish_king_init, f, {});
        EXPECT_FALSE(bool(Get(f, "in_king_cave")));
        EXPECT_FALSE(bool(Get(f, "should_leave")));
        Set(f, "state", fs_onpath);
        hide(f);
        EXPECT_EQ(Real(f, "x"), 52000);
        EXPECT_EQ(Real(f, "y"), 11500);
        EXPECT_EQ(Real(f, "state"), fs_special);
        EXPECT_TRUE(bool(Get(f, "in_king_cave")));
    }
    // Still hidden behind its rock: the court stays; out: it leaves.
    Set(king, "state", fs_onpath);
    Set(king, "hidden_by_rock", true);
    special(fumer);
    EXPECT_EQ(Real(fumer, "state"), fs_special);
    Set(king, "hidden_by_rock", false);
    special(fumer);
    EXPECT_EQ(Real(fumer, "state"), fs_returning);
    EXPECT_TRUE(bool(Get(fumer, "should_leave")));
    EXPECT_EQ(Real(fumer, "return_state"), 0);
    // The route: a waypoint 99.9 pixels off is reached, one 100 off is not.
    const double route[][2] = {{52880, 11300}, {53820, 11300}, {54063, 11090}, {54110, 10200}, {54156, 9800}};
    for (int32_t leg = 0; leg < 5; ++leg)
    {
        for (const double off : {100.0, 99.9})
        {
            Set(fumer, "return_state", leg);
            Set(fumer, "x", route[leg][0] - off);
            Set(fumer, "y", route[leg][1]);
            Set(fumer, "speed", 0);
            Set(m_keeper, "DELTA_INSTANT", 0);
            User(fumer, 2);
            EXPECT_EQ(Real(fumer, "target_x"), route[leg][0]) << leg;
            EXPECT_EQ(Real(fumer, "target_y"), route[leg][1]) << leg;
            EXPECT_EQ(Real(fumer, "return_state"), off < 100 ? leg + 1 : leg) << leg << " " << off;
            Set(m_keeper, "DELTA_INSTANT", 1);
        }
    }
    // At 5 it is out of the cave; the next return sends it back to its path.
    User(fumer, 2);
    EXPECT_FALSE(bool(Get(fumer, "in_king_cave")));
    EXPECT_EQ(Real(fumer, "state"), fs_returning);
    User(fumer, 2);
    EXPECT_EQ(Real(fumer, "state"), fs_onpath);
    // A court fish that returns for another reason goes back to where it belongs.
    Set(bishop, "state", fs_returning);
    User(bishop, 2);
    EXPECT_EQ(Real(bishop, "state"), fs_special) << "in the cave, not told to leave";
    // The Bishop, told to leave, steps out at once, steering on at the target it had.
    Set(bishop, "target_x", 52000);
    Set(bishop, "target_y", 11000);
    special(bishop);
    EXPECT_EQ(Real(bishop, "state"), fs_returning);
    User(bishop, 2);
    EXPECT_FALSE(bool(Get(bishop, "in_king_cave")));
    User(bishop, 2);
    EXPECT_EQ(Real(bishop, "state"), fs_onpath);
    // No king named: the court hides where it is, and waits.
    Set(m_keeper, "obj_king", -4);
    Set(bishop, "x", 30000);
    hide(bishop);
    EXPECT_EQ(Real(bishop, "x"), 30000);
    EXPECT_EQ(Real(bishop, "state"), fs_special);
    EXPECT_TRUE(bool(Get(bishop, "in_king_cave")));
    special(bishop);
    EXPECT_EQ(Real(bishop, "state"), fs_special);
}

// The late fight: a bite gives the fish its trail; dragging on course grows the pull to its ceiling, off course it
// relaxes towards the reel force; a rested fish recharges; the trail runs by the fish's distance and stops at rest.
TEST_F(ElderTest, ALateFishDragsTowardsItsTrailAndRechargesAtRest)
{
    CInstance* santu = At("Santu", 30000, 9000);
    Builtin("path_end", santu, {});
    Set(santu, "start_x", 30000);
    Set(santu, "start_y", 9000);
    User(santu, 7);
    CInstance* trail = Instance_Find(int32_t(Real(santu, "trail")));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(Real(trail, "object_index"), Object_Find("Pather"));
    EXPECT_EQ(Real(trail, "path_index"), 38);
    EXPECT_EQ(Real(santu, "stamina_recharge_uses"), 1);
    EXPECT_EQ(Real(santu, "recharge_length"), 150);
    const auto hooked = [&] { Call(pwl_Script_late_fish_hooked_event, santu, {}); };
    Set(m_lure, "wasJustReeling", false);
    // The trail straight to the right; the fish pulls away from its facing (image_angle + 180): 0, on course.
    Set(trail, "x", 30150);
    Set(trail, "y", 9000);
    Set(santu, "image_angle", 180);
    Set(santu, "MAX_STAMINA", 500);
    Set(santu, "stamina", 500);
    Set(santu, "thrall_force", 10);
    std::vector<double> forces;
    for (int32_t k = 0; k < 13; ++k)
    {
        hooked();
        forces.push_back(Real(santu, "thrall_force"));
    }
    EXPECT_EQ(Real(santu, "target_angle"), 0);
    EXPECT_TRUE(bool(Get(santu, "isDragging")));
    EXPECT_NEAR(Real(santu, "thrall_ang_force"), 0.004, 1e-9);
    EXPECT_NEAR(Real(santu, "thrall_friction"), 0.2, 1e-9);
    const std::vector<double> want = {10.5, 11, 11.5, 12, 12.5, 13, 13.5, 14, 14.5, 15, 15.5, 15, 15.5};
    EXPECT_EQ(forces, want);
    EXPECT_EQ(Real(trail, "path_speed"), 25) << "within 200 pixels";
    // 45 degrees off is on course, 46 is off: from 10, 13.4 then 14.488.
    for (const auto& [angle, off] : {std::pair{45.0, false}, {46.0, true}})
    {
        Set(santu, "image_angle", 180 + angle);
        Set(santu, "thrall_force", 10);
        hooked();
        EXPECT_NEAR(Real(santu, "thrall_force"), off ? 13.4 : 10.5, 1e-9) << angle;
        if (off)
        {
            hooked();
            EXPECT_NEAR(Real(santu, "thrall_force"), 14.488, 1e-9);
            EXPECT_NEAR(Real(santu, "thrall_ang_force"), 0.03, 1e-9);
        }
    }
    // Reeling snaps the pull to the reel force; far behind, the trail slows; a fouled line stops it.
    Set(m_lure, "wasJustReeling", true);
    Set(trail, "x", 30300);
    hooked();
    EXPECT_EQ(Real(santu, "thrall_force"), 15);
    EXPECT_EQ(Real(trail, "path_speed"), 5);
    Set(m_lure, "wasJustReeling", false);
    Set(m_lure, "fowled", true);
    hooked();
    EXPECT_EQ(Real(trail, "path_speed"), 0);
    EXPECT_FALSE(bool(Get(trail, "stopped")));
    Set(m_lure, "fowled", false);
    // Stamina exactly 100 rests: the trail stops; the 151st rest step recharges, once.
    Set(santu, "stamina", 100);
    Set(santu, "stamina_recharge", 0);
    for (int32_t k = 0; k < 150; ++k)
        hooked();
    EXPECT_FALSE(bool(Get(santu, "isDragging")));
    EXPECT_TRUE(bool(Get(trail, "stopped")));
    EXPECT_EQ(Real(trail, "path_index"), -1);
    EXPECT_NEAR(Real(santu, "thrall_ang_force"), 0.017, 1e-9);
    EXPECT_EQ(Real(santu, "stamina"), 100);
    hooked();
    EXPECT_EQ(Real(santu, "stamina"), 500);
    EXPECT_EQ(Real(santu, "stamina_recharge_uses"), 0);
    EXPECT_EQ(Real(santu, "stamina_recharge"), 0);
    Set(santu, "stamina", 100);
    for (int32_t k = 0; k < 200; ++k)
        hooked();
    EXPECT_EQ(Real(santu, "stamina"), 100) << "no recharge left";
    // Dragging again sends the resume, which leaves the trail stopped: its ended path starts nothing.
    Set(santu, "stamina", 300);
    hooked();
    EXPECT_TRUE(bool(Get(trail, "stopped")));
    EXPECT_EQ(Real(trail, "path_index"), -1);
    EXPECT_FALSE(bool(Get(santu, "full_reset")));
    EXPECT_EQ(Real(santu, "fatigue"), 0);
}

} // namespace elder_test
