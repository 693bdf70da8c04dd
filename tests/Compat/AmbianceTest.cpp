// Day and night in the sea: the ambiance controller on a chosen wall clock (UTC, read in a zone away from it), the
// backdrop's set-up and room colour, and the bulbfish: its push off a Felish, its home pull, its second light and the
// Lightbulb unlock.
//
// The expected coefficients come from a small Python model of the controller's step (rate 0.0002, catch-up over
// 1 / (0.0002 * 60) seconds, band easing 1 %):
//   1 - 40 / (1 / (0.0002 * 60))     -> 0.52      (minute 51, second 40)
//   30 / (1 / (0.0002 * 60))         -> 0.36      (minute 0, second 30)
//   0.3 * 0.99 ** 100                -> 0.10980   (the storm's floor after 100 steps)
//   0.7 + 0.3 * 0.99 ** 100          -> 0.80980   (its ceiling)
#include "Compat/CompatWorld.h"

#include "Function/Function_Date.h"
#include "Host/Clock/Clock.h"
#include "Object/Object_Main.h"
#include "Run/Run_TestClock.h"
#include "compat/Compat.h"
#include "environment/Environment.h"
#include "lib/SpriteAssets.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

PWL_DECLARE_EVENT(AmbianceController, Create, 0);
PWL_DECLARE_EVENT(AmbianceController, Step, 0);
PWL_DECLARE_EVENT(ParallaxBackground, Create, 0);
PWL_DECLARE_EVENT(ParallaxBackground, Step, 0);
PWL_DECLARE_EVENT(BulbfishAbstract, User, 0);
PWL_DECLARE_EVENT(BulbfishAbstract, User, 8);
PWL_DECLARE_EVENT(BulbfishAbstract, User, 9);
PWL_DECLARE_EVENT(BulbfishAbstract, Step, 0);
PWL_DECLARE_EVENT(BulbfishAbstract, Draw, Begin);

using namespace compat_test;

namespace ambiance_test
{

int64_t g_clock = 0;

int64_t Utc(const char* text)
{
    const std::optional<int64_t> at = Run_ParseUtcInstant(text);
    EXPECT_TRUE(at.has_value()) << text;
    return at.value_or(0);
}

class AmbianceTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        setenv("TZ", "Asia/Kolkata", 1); // half an hour off UTC: only a UTC reading gives the expected minutes
        tzset();
        g_clock = Utc("2026-03-10T12:00:00Z");
        Host::SetWallClock([] { return g_clock; });
        // A rock: a wall 200 x 200 solid all over, its origin at its centre.
        gamedata::SpriteDesc rock{.name = "spr_test_rock", .width = 200, .height = 200};
        rock.bboxRight = rock.bboxBottom = 199;
        rock.xOrigin = rock.yOrigin = 100;
        rock.frames = {-1};
        rock.masks = {gamedata::MakeMask(200, 200, [](int32_t, int32_t) { return true; })};
        m_world.ObjectSprite(m_world.Find("Wall"), m_world.Sprite(rock));
        ASSERT_TRUE(Start(m_world));
        m_keeper = Make(Object_Find("Keeper"));
        m_lighting = Make(Object_Find("LightingSystem"));
        Set(m_lighting, "day_coefficient", 1);
        Set(m_lighting, "overcast_coefficient", 1);
        Set(m_lighting, "lightning_flash", 0);
        Set(m_keeper, "level", 30);
        Set(m_keeper, "night", false);
        Set(m_keeper, "delta_fixed", 2);
        Set(m_keeper, "nightfallUnlocked", true);
    }
    void TearDown() override
    {
        Run::TearDown();
        unsetenv("TZ");
        tzset();
        Date_SetLocal(true);
        Host::SetWallClock(nullptr);
    }

    // The controller made anew at an instant (the Keeper's night computed first, as its begin step does).
    CInstance* Ambiance(const char* instant)
    {
        g_clock = Utc(instant);
        Call(pwl_Script_is_it_halloween, m_keeper);
        if (!m_ambiance) m_ambiance = Make(Object_Find("AmbianceController"));
        CInstance* a = m_ambiance;
        Set(a, "minute", Builtin("date_get_minute", nullptr, {Builtin("date_current_datetime", nullptr)}));
        Call(pwl_Script_set_night, m_keeper);
        pwl_Object_AmbianceController_Create_0(a, a);
        return a;
    }
    // One frame: the Keeper's begin step recomputes the night, then the controller steps.
    void Step(CInstance* a)
    {
        Call(pwl_Script_set_night, m_keeper);
        pwl_Object_AmbianceController_Step_0(a, a);
    }
    double D() { return Get(m_lighting, "day_coefficient").real(); }
    double O() { return Get(m_lighting, "overcast_coefficient").real(); }

    World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_lighting = nullptr;
    CInstance* m_ambiance = nullptr;
};

TEST_F(AmbianceTest, TheClockSetsTheLightAtOnceAndThenEasesIt)
{
    const struct
    {
        const char* instant;
        bool unlocked;
        double d3, o3; // after the three catch-up steps
        double d4, o4; // after the fourth step
    } cases[] = {
        // Dusk 40 s in: the catch-up, then the fall of 0.0002 x delta_fixed (2).
        {"2026-03-10T13:51:40Z", true, 0.52, 0.52, 0.5196, 0.5196},
        // Deep in the night: dark, the overcast held at the band's floor.
        {"2026-03-10T13:55:00Z", true, 0, 0.3, 0, 0.3},
        // Dawn 30 s in once night is unlocked; full day before.
        {"2026-03-10T14:00:30Z", true, 0.36, 0.36, 0.3602, 0.3602},
        {"2026-03-10T14:00:30Z", false, 1, 1, 1, 1},
        // Halloween by day, between its storm bands: the pull's targets.
        {"2026-10-31T10:25:00Z", true, 0.6, 0.7, 0.5992, 0.6992},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.instant);
        Set(m_lighting, "day_coefficient", 1);
        Set(m_lighting, "overcast_coefficient", 1);
        Set(m_keeper, "nightfallUnlocked", c.unlocked);
        CInstance* a = Ambiance(c.instant);
        for (int32_t k = 1; k <= 3; ++k)
        {
            Step(a);
            EXPECT_NEAR(D(), c.d3, 1e-9) << "step " << k;
            EXPECT_NEAR(O(), c.o3, 1e-9) << "step " << k;
        }
        EXPECT_TRUE(Get(a, "loaded").real() != 0);
        Step(a);
        EXPECT_NEAR(D(), c.d4, 1e-9);
        EXPECT_NEAR(O(), c.o4, 1e-9);
    }
}

TEST_F(AmbianceTest, HalloweenSettlesAtItsDuskAndAStormSinksTheBand)
{
    CInstance* a = Ambiance("2026-10-31T10:25:00Z");
    for (int32_t k = 0; k < 2000; ++k)
        Step(a);
    EXPECT_NEAR(D(), 0.6, 0.0011);
    EXPECT_NEAR(O(), 0.7, 0.0011);

    // A worn Nightfall storms after minute 45 at strength 1: the band slides toward [0, 0.7]; the sky follows its
    // ceiling down. The storm over, floor and ceiling climb back by 0.008 a step.
    CInstance* hat = Make(Object_Find("Nightfall"), 0, 3000);
    Set(hat, "state", 2);
    a = Ambiance("2026-03-10T12:47:00Z");
    for (int32_t k = 0; k < 100; ++k)
        Step(a);
    EXPECT_NEAR(Get(a, "minimumOvercast").real(), 0.3 * std::pow(0.99, 100), 1e-9);
    EXPECT_NEAR(Get(a, "maximumOvercast").real(), 0.7 + 0.3 * std::pow(0.99, 100), 1e-9);
    EXPECT_NEAR(O(), 0.7 + 0.3 * std::pow(0.99, 100), 1e-9);
    EXPECT_EQ(D(), 1);
    Set(hat, "state", 0);
    Step(a);
    EXPECT_NEAR(Get(a, "minimumOvercast").real(), 0.3 * std::pow(0.99, 100) + 0.008, 1e-9);
    EXPECT_NEAR(Get(a, "maximumOvercast").real(), 0.7 + 0.3 * std::pow(0.99, 100) + 0.008, 1e-9);
}

// (The fixture game has no sprites: the layer count read from the game's own sprite is checked by the night
// play-back.)
TEST_F(AmbianceTest, TheBackdropMakesItsColourAndColoursTheRoomByDaylight)
{
    CInstance* backdrop = Make(Object_Find("ParallaxBackground"));
    pwl_Object_ParallaxBackground_Create_0(backdrop, backdrop);
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("BackgroundColor")}).real(), 1);
    const struct
    {
        double d;
        int32_t r, g, b;
    } colours[] = {{1, 60, 74, 97}, {0, 44, 46, 50}, {0.25, 48, 53, 61}, {0.5, 52, 60, 73}};
    for (const auto& c : colours)
    {
        Set(m_lighting, "day_coefficient", c.d);
        pwl_Object_ParallaxBackground_Step_0(backdrop, backdrop);
        const pwl::Value colour = Call(pwl_Script___background_get_colour, backdrop);
        EXPECT_EQ(colour.real(), c.r + c.g * 256 + c.b * 65536) << "daylight " << c.d;
    }
}

// A bulbfish in a room with its data object, a Felish and the camera; its Create is left out, the fields its steps
// read are set here.
class BulbfishTest : public AmbianceTest
{
  protected:
    void SetUp() override
    {
        AmbianceTest::SetUp();
        m_data = Make(Object_Find("BulbfishData"));
        pwl::Value forces = Builtin("array_create", nullptr, {3, 0});
        Set(m_data, "forceScalar", forces);
        Builtin("array_set", nullptr, {Get(m_data, "forceScalar"), 1, 8000});
        Builtin("array_set", nullptr, {Get(m_data, "forceScalar"), 2, 0.000002});
        Set(m_data, "fish_distance_min", 50);
        Set(m_data, "fish_distance_cutoff", 150);
        Set(m_data, "home_distance_max", 1000);
        Set(m_data, "home_distance_cutoff", 120);
        Make(Object_Find("Camera"), 2000, 2000);
        m_fish = Make(Object_Find("Bulbfish"), 2000, 2000);
        for (const char* zero : {"hspeed", "vspeed", "night_y_offset"})
            Set(m_fish, zero, 0);
        Set(m_fish, "start_x", 2000);
        Set(m_fish, "start_y", 2000);
        Set(m_fish, "isVisible", true);
        Set(m_fish, "dataobject", Object_Find("BulbfishData"));
        Set(m_fish, "lungeCooldown", 1e9); // no lunge in these steps
        Set(m_fish, "light2", -1);
        Set(m_fish, "life", 3);
        Set(m_fish, "MAX_LIFE", 3);
        Set(m_fish, "state", 0);
    }
    // The fish's velocity after one swim step from rest at (x, y), before the minimum speed: read back through the
    // speed it leaves (the push and the pull act before the damping of 0.97).
    void Swim() { pwl_Object_BulbfishAbstract_User_0(m_fish, m_fish); }

    CInstance* m_data = nullptr;
    CInstance* m_fish = nullptr;
};

TEST_F(BulbfishTest, AFelishPushesItAwayUpTo150PixelsAndHomePullsFromBeyond120)
{
    const struct
    {
        double felishDx; // Felish this far left of the fish (0: none)
        double homeDy;   // home this far below the fish
        double hspeed, vspeed;
    } cases[] = {
        {-50, 0, 3.2 * 0.97, 0},               // the push of 8000 / 50^2
        {-30, 0, 3.2 * 0.97, 0},               // closer is capped at 50 px
        {-100, 0, 0.8 * 0.97, 0},              // 8000 / 100^2
        {-150, 0, 0, 0},                       // none from 150 px on (left at the minimum speed, 2)
        {0, 100, 0, 0},                        // no pull within 120 px
        {0, 500, 0, 0.000002 * 250000 * 0.97}, // 0.5 at 500 px (then raised to the minimum speed)
        {0, 2000, 0, 2 * 0.97},                // capped at 1000 px: 2
    };
    CInstance* felish = Make(Object_Find("Felish"), 0, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.felishDx) + " " + std::to_string(c.homeDy));
        Set(felish, "x", c.felishDx != 0 ? 2000 + c.felishDx : -100000); // far off when the case has none
        Set(felish, "y", 2000);
        Set(m_fish, "x", 2000);
        Set(m_fish, "y", 2000);
        Set(m_fish, "start_y", 2000 + c.homeDy);
        Set(m_fish, "hspeed", 0);
        Set(m_fish, "vspeed", 0);
        Swim();
        const double h = Get(m_fish, "hspeed").real(), v = Get(m_fish, "vspeed").real();
        const double want = std::hypot(c.hspeed, c.vspeed);
        if (want >= 2)
        {
            EXPECT_NEAR(h, c.hspeed, 1e-6);
            EXPECT_NEAR(v, c.vspeed, 1e-6);
        }
        else
        {
            EXPECT_NEAR(std::hypot(h, v), 2, 1e-6) << "never slower than 2";
        }
    }
}

TEST_F(BulbfishTest, TheNightRaisesItsHome)
{
    Set(m_fish, "night_y_offset", -1200);
    Set(m_fish, "start_y", 2000 + 600); // home 600 below by day
    // By day the home lies 600 px below and pulls straight down (0.72, raised to the minimum speed); at half light
    // it has risen level with the fish and does not pull; by night it lies 600 px above.
    const struct
    {
        double d, home, vspeed;
    } cases[] = {{1, 2600, 2}, {0.5, 2000, 0}, {0, 1400, -2}};
    for (const auto& c : cases)
    {
        Set(m_lighting, "day_coefficient", c.d);
        Set(m_fish, "x", 2000);
        Set(m_fish, "y", 2000);
        Set(m_fish, "hspeed", 0);
        Set(m_fish, "vspeed", 0);
        Swim();
        EXPECT_NEAR(Get(m_data, "calc_y").real(), c.home, 1e-9) << c.d;
        EXPECT_NEAR(Get(m_fish, "vspeed").real(), c.vspeed, 1e-6) << c.d;
    }
}

TEST_F(BulbfishTest, TheFirstUndamagedLandingUnlocksTheLightbulbOnceADamagedOneShowsTheHint)
{
    CInstance* lures = Make(Object_Find("LureData"));
    Set(lures, "unlocked", Builtin("array_create", nullptr, {4, -1}));
    auto count = [](const char* object) { return Builtin("instance_number", nullptr, {Object_Find(object)}).real(); };

    Set(m_fish, "life", 2);
    pwl_Object_BulbfishAbstract_User_9(m_fish, m_fish);
    EXPECT_EQ(pwl::Value(Get(lures, "unlocked")[2]).real(), -1);
    EXPECT_EQ(count("Message_BulbfishDamaged"), 1);
    EXPECT_EQ(count("Message_LightbulbUnlocked"), 0);

    Set(m_fish, "life", 3);
    pwl_Object_BulbfishAbstract_User_9(m_fish, m_fish);
    EXPECT_EQ(pwl::Value(Get(lures, "unlocked")[2]).real(), 1);
    EXPECT_EQ(count("Message_LightbulbUnlocked"), 1);

    pwl_Object_BulbfishAbstract_User_9(m_fish, m_fish);
    Set(m_fish, "life", 1);
    pwl_Object_BulbfishAbstract_User_9(m_fish, m_fish);
    EXPECT_EQ(count("Message_LightbulbUnlocked"), 1) << "nothing more once unlocked";
    EXPECT_EQ(count("Message_BulbfishDamaged"), 1);
}

TEST_F(BulbfishTest, TheSecondLightFollowsTheFishMirroredAndGoesWhenItIsHurt)
{
    CInstance* lamp = Make(Object_Find("Light"), 0, 0);
    Set(lamp, "image_scale", 2);
    Set(m_fish, "light2", Get(lamp, "id"));
    Set(m_fish, "image_xscale", -1);
    Set(m_fish, "image_yscale", 1);
    Set(m_fish, "image_angle", 30);
    Set(m_fish, "depth", -17);
    pwl_Object_BulbfishAbstract_Draw_Begin(m_fish, m_fish);
    EXPECT_EQ(Get(lamp, "x").real(), 2000);
    EXPECT_EQ(Get(lamp, "image_xscale").real(), -2);
    EXPECT_EQ(Get(lamp, "image_yscale").real(), 2);
    EXPECT_EQ(Get(lamp, "image_angle").real(), 30);
    EXPECT_NEAR(Get(lamp, "depth").real(), -17.01, 1e-5); // depths are single precision

    pwl_Object_BulbfishAbstract_Step_0(m_fish, m_fish);
    EXPECT_EQ(Builtin("instance_exists", nullptr, {Get(lamp, "id")}).real(), 1) << "kept at full life";
    Set(m_fish, "life", 2);
    pwl_Object_BulbfishAbstract_Step_0(m_fish, m_fish);
    EXPECT_EQ(Get(m_fish, "light2").real(), -1);
}

// Let go by the swimming cat, a bulbfish slides to rest as a lamp: in the deep the slide is damped by 1 % a step and
// the last point clear of rock is kept; inside the rock it goes halfway back to that point, and with that point in the
// rock too it takes a point clear of it nearby. An undamaged one lights its lamp.
TEST_F(BulbfishTest, ALetGoBulbfishSlidesToALampClearOfTheRock)
{
    Make(Object_Find("Wall"), 3000, 5000); // rock from x 2900 to 3099, y 4900 to 5099
    const auto inRock = [](double px, double py) {
        return Builtin("collision_point", nullptr, {px, py, Object_Find("Wall"), true, true}).real() >= 0;
    };
    const auto slide = [&](double x, double y, double lampX, double lampY)
    {
        Set(m_fish, "state", 7); // fs_special: lying as a lamp
        Set(m_fish, "x", x);
        Set(m_fish, "y", y);
        Set(m_fish, "lamp_x", lampX);
        Set(m_fish, "lamp_y", lampY);
        Set(m_fish, "slide_x", 2);
        Set(m_fish, "slide_y", -1);
        pwl_Object_BulbfishAbstract_User_8(m_fish, m_fish);
    };
    // Clear water: the place is kept as the lamp's, then the fish slides on.
    slide(3200, 5000, 0, 0);
    EXPECT_NEAR(Get(m_fish, "slide_x").real(), 1.98, 1e-9);
    EXPECT_NEAR(Get(m_fish, "slide_y").real(), -0.99, 1e-9);
    EXPECT_EQ(Get(m_fish, "lamp_x").real(), 3200);
    EXPECT_EQ(Get(m_fish, "lamp_y").real(), 5000);
    EXPECT_NEAR(Get(m_fish, "x").real(), 3201.98, 1e-4);
    EXPECT_GE(Get(m_fish, "light2").real(), 0) << "an undamaged one lights its lamp";
    // In the rock with a clear lamp point: halfway back to it.
    slide(3050, 5000, 3200, 5000);
    EXPECT_NEAR(Get(m_fish, "x").real(), 3125 + 1.98, 1e-4);
    EXPECT_EQ(Get(m_fish, "lamp_x").real(), 3200);
    // Both in the rock: a lamp point clear of it, within the twenty rings of ten pixels.
    slide(2990, 5000, 3000, 5000);
    const double lx = Get(m_fish, "lamp_x").real(), ly = Get(m_fish, "lamp_y").real();
    EXPECT_FALSE(inRock(lx, ly)) << lx << " " << ly;
    EXPECT_LE(std::hypot(lx - 2990, ly - 5000), 200 + 1e-6);
}

} // namespace ambiance_test
