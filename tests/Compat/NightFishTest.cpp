// The fish of the night: the Nightfish's day route down to its Sire and its night route back, its drag on the line;
// the Snobfish's standard sinking with loneliness, its choice of companion, its push and pull by a companion's worth,
// and a companion search that never finds the Snobfish itself. Each runs in a small room (the Keeper, the fish, what
// the step reads) with the handlers called as the fish state dispatch calls them.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"

#include <cmath>
#include <string>

using namespace compat_test;

namespace night_fish_test
{

class NightFishTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_world.GameHandlers({"Nightfish", "Snobfish", "CuddlefishData"});
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        Set(m_keeper, "night", false);
        Set(m_keeper, "delta_fixed", 1);
        Builtin("random_set_seed", nullptr, {7});
    }

    // A Nightfish at rest after its own Create (its parents' handlers are not part of the room).
    CInstance* Nightfish(double x, double y)
    {
        CInstance* f = Make(Object_Find("Nightfish"), x, y);
        Set(f, "hspeed", 0);
        Set(f, "vspeed", 0);
        Set(f, "stunned", 0);
        Set(f, "scrape", 0);
        Set(f, "collided", false);
        Set(f, "state", 7);
        return f;
    }
    // One of the fish's user events, as the state dispatch performs it.
    static void User(CInstance* f, int event) { Builtin("event_user", f, {event}); }
    void Night(bool on) { Set(m_keeper, "night", on); }
    // The motion the engine applies after the step.
    static void Move(CInstance* f)
    {
        Set(f, "x", Get(f, "x").real() + Get(f, "hspeed").real());
        Set(f, "y", Get(f, "y").real() + Get(f, "vspeed").real());
    }
    static double Real(CInstance* i, const char* v) { return Get(i, v).real(); }

    World m_world;
    CInstance* m_keeper = nullptr;
};

TEST_F(NightFishTest, NightfishGoesDownItsDayRouteToTheNearestSireAndClimbsBackAtNightfall)
{
    CInstance* fish = Nightfish(5000, 3000);
    CInstance* sire = Make(Object_Find("Nightfish_Sire"), 2000, 9000);
    // By day, over frames: the three waypoints in turn, then the Sire, which it reaches and keeps with.
    double nearestToWaypoint[3] = {1e9, 1e9, 1e9};
    const double route[3][2] = {{5000, 4000}, {6200, 5000}, {3700, 7800}};
    for (int frame = 0; frame < 400; ++frame)
    {
        const int leg = static_cast<int>(Real(fish, "step"));
        if (leg < 3)
            nearestToWaypoint[leg] = std::min(
                nearestToWaypoint[leg], std::hypot(Real(fish, "x") - route[leg][0], Real(fish, "y") - route[leg][1]));
        User(fish, 8);
        Move(fish);
    }
    for (int leg = 0; leg < 3; ++leg)
        EXPECT_LT(nearestToWaypoint[leg], 100) << "waypoint " << leg << " passed within reach";
    EXPECT_EQ(Real(fish, "step"), 3);
    EXPECT_EQ(Real(fish, "target"), Real(sire, "id"));
    EXPECT_LT(std::hypot(Real(fish, "x") - 2000, Real(fish, "y") - 9000), 30) << "with the Sire";
    EXPECT_EQ(Real(fish, "state"), 7);

    // The Sire is looked up at every step: with this one gone far off, a nearer one takes over.
    CInstance* nearer = Make(Object_Find("Nightfish_Sire"), Real(fish, "x") + 300, Real(fish, "y"));
    Set(sire, "x", 40000);
    User(fish, 8);
    EXPECT_EQ(Real(fish, "target"), Real(nearer, "id"));
    EXPECT_EQ(Real(fish, "target_x"), Real(nearer, "x"));

    // Nightfall: the night route from its first waypoint.
    Night(true);
    User(fish, 8);
    EXPECT_EQ(Real(fish, "state"), 2);
    EXPECT_EQ(Real(fish, "step"), 0);
    for (int frame = 0; frame < 600 && Real(fish, "step") < 3; ++frame)
    {
        User(fish, 2);
        Move(fish);
        EXPECT_GE(Real(fish, "speed"), 3 - 1e-9);
    }
    EXPECT_EQ(Real(fish, "step"), 3);
    EXPECT_LT(Real(fish, "y"), 4000) << "above the last waypoint of the night route";
}

TEST_F(NightFishTest, NightfishDayAndNightStepsAtTheirEdges)
{
    const struct
    {
        const char* what;
        bool night, sire;
        double step, x, y, stunned;
        double wantStep, wantTargetX, wantTargetY, minSpeed;
    } cases[] = {
        {"a waypoint 99 px off is reached", false, false, 0, 5000, 4099, 0, 1, 5000, 4000, 5},
        {"one 100 px off is not", false, false, 0, 5000, 4100, 0, 0, 5000, 4000, 5},
        {"no Sire: it aims where it is, and only the floor moves it", false, false, 3, 800, 9000, 0, 3, 800, 9000, 5},
        {"a Sire is aimed at", false, true, 3, 800, 9000, 0, 3, 1500, 9500, 5},
        {"stunned, the day floor holds", false, false, 1, 9000, 9000, 50, 1, 6200, 5000, 5},
        {"above y 4000 at night: one waypoint a step", true, false, 0, 5000, 3000, 0, 1, 3850, 7200, 3},
        {"stunned, the night floor holds", true, false, 1, 6200, 9000, 50, 1, 6200, 5000, 3},
    };
    CInstance* sire = nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Night(c.night);
        if (c.sire && !sire) sire = Make(Object_Find("Nightfish_Sire"), 1500, 9500);
        if (!c.sire && sire)
        {
            Builtin("instance_destroy", sire, {});
            sire = nullptr;
        }
        CInstance* fish = Nightfish(c.x, c.y);
        Set(fish, "step", c.step);
        Set(fish, "stunned", c.stunned);
        Set(fish, "direction", 45);
        if (c.night)
            User(fish, 2);
        else
            User(fish, 8);
        EXPECT_EQ(Real(fish, "step"), c.wantStep);
        EXPECT_EQ(Real(fish, "target_x"), c.wantTargetX);
        EXPECT_EQ(Real(fish, "target_y"), c.wantTargetY);
        EXPECT_GE(Real(fish, "speed"), c.minSpeed - 1e-9);
        if (c.wantTargetX == c.x && c.wantTargetY == c.y)
        {
            EXPECT_NEAR(Real(fish, "speed"), c.minSpeed, 1e-9);
        }
        if (c.stunned > 0)
        {
            EXPECT_NEAR(Real(fish, "speed"), c.minSpeed, 1e-9) << "from rest, only the floor moves it";
            EXPECT_NEAR(Real(fish, "direction"), 45, 1e-6) << "no steering while stunned";
        }
        Builtin("instance_destroy", fish, {});
    }

    // Above y 4000 at night the three waypoints pass on three steps, and the fourth hands over.
    CInstance* high = Nightfish(5000, 3000);
    Set(high, "state", 2);
    Night(true);
    for (int n = 1; n <= 3; ++n)
    {
        Set(high, "x", 5000);
        Set(high, "y", 3000);
        User(high, 2);
        EXPECT_EQ(Real(high, "step"), n);
    }

    // On its lap by day it leaves for the deep; by night it stays on.
    CInstance* lap = Nightfish(5000, 3000);
    Set(lap, "state", 0);
    Set(lap, "step", 2);
    Set(lap, "lungeCooldown", 1e9);
    Night(true);
    User(lap, 0);
    EXPECT_EQ(Real(lap, "state"), 0);
    Night(false);
    User(lap, 0);
    EXPECT_EQ(Real(lap, "state"), 7);
    EXPECT_EQ(Real(lap, "step"), 0);
}

TEST_F(NightFishTest, AHookedNightfishDragsAwayFromTheTetherThenSwingsDownTo225)
{
    CInstance* lure = Make(Object_Find("Lure"), 0, 0);
    Set(lure, "tether_x", 1000);
    Set(lure, "tether_y", 2000);
    const struct
    {
        double stamina;
        bool dragging; // before the step
        double angle;  // before the step
        bool wantDragging;
        double wantAngle;
    } cases[] = {
        {20, false, 300, false, 300}, // exactly 20 starts no drag
        {21, false, 300, true, 295},  // 21 of 70 is under half: the swing, 5 a step
        {36, false, 300, true, 0},    // over half: straight away from the tether (it lies to the left)
        {35, true, 300, true, 295},   // exactly half already swings: 5 a step
        {10, true, 228, true, 225},   // never below 225
        {10, true, 90, true, 225},    // from below 225 at once
        {10, false, 90, false, 90},   // not dragging: left alone
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stamina) + " " + std::to_string(c.angle));
        CInstance* fish = Nightfish(1500, 2000);
        Set(fish, "state", 3);
        Set(fish, "stamina", c.stamina);
        Set(fish, "isDragging", c.dragging);
        Set(fish, "target_angle", c.angle);
        User(fish, 3);
        EXPECT_EQ(static_cast<bool>(Get(fish, "isDragging")), c.wantDragging);
        EXPECT_NEAR(Real(fish, "target_angle"), c.wantAngle, 1e-9);
        Builtin("instance_destroy", fish, {});
    }
}

// A Snobfish with the cuddlefish's data row (pushes 4000 and 8000 within 220 px, home pull 3e-6 beyond 10 px), away
// from the surface and the shore; nothing else small in the room unless a test puts it there.
class SnobfishTest : public NightFishTest
{
  protected:
    void SetUp() override
    {
        NightFishTest::SetUp();
        Make(Object_Find("CuddlefishData"));
        m_fish = Make(Object_Find("Snobfish"), 3000, 3000);
        Set(m_fish, "state", 0);
        Set(m_fish, "isVisible", true);
        Set(m_fish, "lungeCooldown", 1e9);
        for (const char* at : {"start_x", "TRUE_START_X"})
            Set(m_fish, at, 3000);
        for (const char* at : {"start_y", "TRUE_START_Y"})
            Set(m_fish, at, 3000);
    }
    // One swim step, the fish held at (x, y) from rest so that only the step's forces are seen.
    void Swim(double x = 3000, double y = 3000)
    {
        Set(m_fish, "x", x);
        Set(m_fish, "y", y);
        Set(m_fish, "hspeed", 0);
        Set(m_fish, "vspeed", 0);
        User(m_fish, 0);
    }
    // Swim steps until a company frame has run (the companion looked at): at most `most` steps.
    void SwimUntilCompany(int most = 300)
    {
        for (int n = 0; n < most; ++n)
        {
            Set(m_fish, "range", -1);
            Swim();
            if (Real(m_fish, "range") != -1) return;
        }
        ADD_FAILURE() << "no company frame in " << most << " steps";
    }

    CInstance* m_fish = nullptr;
};

TEST_F(SnobfishTest, AloneItsStandardSinksBy1000After331FramesAndEverMoreSlowly)
{
    for (int n = 0; n < 330; ++n)
        Swim();
    EXPECT_EQ(Real(m_fish, "ai_value_target"), 10000);
    Swim();
    EXPECT_EQ(Real(m_fish, "ai_value_target"), 9000);
    EXPECT_EQ(Real(m_fish, "bro"), -1);
    EXPECT_EQ(Real(m_fish, "range"), 500);
    // At 9000 the next drop comes once loneliness passes 30 + 30 x 100000 / 9000 = 363.3, on frame 364.
    for (int n = 0; n < 363; ++n)
        Swim();
    EXPECT_EQ(Real(m_fish, "ai_value_target"), 9000);
    Swim();
    EXPECT_EQ(Real(m_fish, "ai_value_target"), 8000);
    // The standard never falls below 1.
    Set(m_fish, "ai_value_target", 500);
    Set(m_fish, "loneliness", 1e9);
    Swim();
    EXPECT_EQ(Real(m_fish, "ai_value_target"), 1);
}

TEST_F(SnobfishTest, ANightfishWithin100PixelsBecomesItsCompanionAndDrawsItIn)
{
    const struct
    {
        double dx;
        bool taken;
    } cases[] = {{99, true}, {100, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dx);
        CInstance* night = Make(Object_Find("Nightfish"), 3000 + c.dx, 3000);
        Set(night, "BASE_VALUE", 1); // worth less than the standard, yet a Nightfish always draws it in
        Set(night, "state", 0);
        Set(m_fish, "bro", -1);
        Set(m_fish, "loneliness", 5);
        SwimUntilCompany();
        EXPECT_EQ(Real(m_fish, "bro") == Real(night, "id"), c.taken);
        if (c.taken)
        {
            EXPECT_EQ(Real(m_fish, "loneliness"), 1) << "the pull resets loneliness (then one frame counts)";
            EXPECT_GT(Real(m_fish, "hspeed"), 0) << "drawn towards it";
            // Hooked and reeled off, the companion is given up for the nearest other small fish: here none.
            Set(night, "state", 3);
            Set(night, "x", 3500);
            SwimUntilCompany();
            EXPECT_LT(Real(m_fish, "bro"), 0);
        }
        Builtin("instance_destroy", night, {});
    }
}

TEST_F(SnobfishTest, ACompanionPushesOrPullsByItsWorthAndTheSearchNeverFindsTheSnobfishItself)
{
    CInstance* mate = Make(Object_Find("Snobfish"), 3300, 3000);
    Set(mate, "state", 0);
    const struct
    {
        double worth;
        double wantSign; // of hspeed: the mate lies to the right
        bool lonelinessReset;
    } cases[] = {{10000, -1, false}, {10001, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.worth);
        Set(mate, "BASE_VALUE", c.worth);
        Set(m_fish, "ai_value_target", 10000);
        Set(m_fish, "bro", Get(mate, "id"));
        Set(m_fish, "loneliness", 5);
        SwimUntilCompany();
        // Not a Nightfish, so replaced by the nearest other small fish: the same mate, never the Snobfish itself.
        EXPECT_EQ(Real(m_fish, "bro"), Real(mate, "id"));
        EXPECT_NEAR(Real(m_fish, "range"), 300, 1e-9);
        EXPECT_GT(Real(m_fish, "hspeed") * c.wantSign, 0);
        EXPECT_LT(std::abs(Real(m_fish, "hspeed")), 50) << "no push of thousands";
        EXPECT_EQ(Real(m_fish, "loneliness") == 1, c.lonelinessReset);
        if (c.lonelinessReset)
        {
            const double standard = Real(m_fish, "ai_value_target");
            EXPECT_TRUE(standard == 20001 || standard == 10000) << standard;
        }
    }

    // The mate gone from the room: no companion, and nothing read through the old id.
    const double goneId = Real(mate, "id");
    Builtin("instance_destroy", mate, {});
    Set(m_fish, "bro", goneId);
    SwimUntilCompany();
    EXPECT_LT(Real(m_fish, "bro"), 0);
    EXPECT_EQ(Real(m_fish, "range"), 500);
    EXPECT_LT(std::abs(Real(m_fish, "hspeed")), 50);
}

} // namespace night_fish_test
