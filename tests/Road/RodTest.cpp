// The fishing core in the game's own data file on the fake clock: world start in NewWorld, the camera on the boat and
// the lure, the rod's swing and cast from the keys, and the line's tension, reeling, break and the end of the cast.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"

#include "Input/IO_Input.h"
#include "rod/Rod.h"
#include "Object/Object_Main.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace compat_test;

PWL_DECLARE_EVENT(Camera, Step, Normal);

namespace
{

using road_game::ReadBytes;

class RodTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        // The fish and the HUD are their own tests' business: the road here is the rod's.
        for (const char* other : {"Fish", "Icons"})
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        // The mouse rests in the middle of the sea, away from the HUD's buttons.
        IO_OnMouseMove(320, 240);
        Frames(1);
        m_keeper = First("Keeper");
        m_rod = First("Rod");
        m_lure = First("Lure");
        m_camera = First("Camera");
        ASSERT_TRUE(m_keeper && m_rod && m_lure && m_camera);
    }

    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }

    // Runs frames until the rod reaches `state` (at most `limit`); the frames run.
    int32_t FramesUntilRod(double state, int32_t limit = 200)
    {
        int32_t n = 0;
        while (n < limit && Real(m_rod, "state") != state)
            n += Frames(1);
        return n;
    }

    CInstance* m_keeper = nullptr;
    CInstance* m_rod = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_camera = nullptr;
};

TEST_F(RodTest, WorldStartMakesEveryControllerOnceInOrder)
{
    const struct
    {
        const char* object;
        double x, y;
    } controllers[] = {{"QuestEngine", 0, 0},        {"ParticleSystems", 0, 0},
                       {"LightingSystem", 0, 0},     {"CatalogData", 0, 0},
                       {"UpgradeData", 0, 0},        {"LureData", 0, 0},
                       {"GearData", 0, 0},           {"BoatData", 0, 0},
                       {"SaveData", 0, 0},           {"BulbfishSpawner", 950, 3500},
                       {"ParallaxBackground", 0, 0}, {"AmbianceController", 0, 0},
                       {"CardinalSpawner", 0, 0},    {"FishActivationController", 0, 0},
                       {"EOHManager", 0, 0}};
    EXPECT_EQ(Count("ControlObjectSpawner"), 1);
    double lastId = 0;
    for (const auto& c : controllers)
    {
        EXPECT_EQ(Count(c.object), 1) << c.object;
        CInstance* i = First(c.object);
        ASSERT_NE(i, nullptr) << c.object;
        EXPECT_EQ(Real(i, "x"), c.x) << c.object;
        EXPECT_EQ(Real(i, "y"), c.y) << c.object;
        EXPECT_GT(Real(i, "id"), lastId) << c.object << " is made after the row above it";
        lastId = Real(i, "id");
    }
    // The data singletons carry their tables, the cracked rock its save key.
    EXPECT_EQ(Real(First("RodData"), "nItems"), 6);
    EXPECT_EQ(std::string(Get(First("CaveRockBigCracked"), "save_id").text()), "chasm");
    // A second spawner makes nothing and leaves silently; a lost activation controller is back at the end step.
    Make(Object_Find("ControlObjectSpawner"));
    Frames(1);
    EXPECT_EQ(Count("ControlObjectSpawner"), 1);
    EXPECT_EQ(Count("QuestEngine"), 1);
    Builtin("instance_destroy", nullptr, {Object_Find("FishActivationController")});
    Frames(1);
    EXPECT_EQ(Count("FishActivationController"), 1);
}

TEST_F(RodTest, KeeperTimesFramesAndCarriesTheRod)
{
    // 60 frames a second: a frame counts 16.667 / 16 units, k about 0.52.
    EXPECT_NEAR(Real(m_keeper, "delta_fixed"), 16666.0 / 16000, 0.01);
    EXPECT_NEAR(Real(m_keeper, "DELTA_INSTANT") * Real(m_keeper, "time_scalar"), 0.5 * Real(m_keeper, "delta_fixed"),
                1e-9);
    EXPECT_EQ(Get(m_keeper, "gear_bait_size").real(), 1);
    // The end step counts frames and gives selling back its three Orwell-rank increases.
    const double frames = Real(m_keeper, "frame_counter");
    Set(m_keeper, "orwell_sell_limit", 0);
    Frames(2);
    EXPECT_EQ(Real(m_keeper, "frame_counter"), frames + 2);
    EXPECT_EQ(Real(m_keeper, "orwell_sell_limit"), 3);
    EXPECT_EQ(Builtin("array_length", nullptr, {Get(m_keeper, "gear_lure_scalar")}).real(), 6);
    // The boat moves out to sea: the rod keeps its offset and the boat is no longer at home.
    const double dx = Real(m_rod, "x") - Real(m_keeper, "x"), dy = Real(m_rod, "y") - Real(m_keeper, "y");
    Set(m_keeper, "x", Real(m_keeper, "x") + 300);
    Frames(1);
    EXPECT_EQ(Real(m_rod, "x") - Real(m_keeper, "x"), dx);
    EXPECT_EQ(Real(m_rod, "y") - Real(m_keeper, "y"), dy);
    EXPECT_FALSE(Get(m_keeper, "atOrigin").real() > 0.5);
    Set(m_keeper, "x", Real(m_keeper, "ORIGIN_X"));
    Frames(1);
    EXPECT_TRUE(Get(m_keeper, "atOrigin").real() > 0.5);
}

// A long frame counts in 16 ms units up to 50; the dive cooldown runs down by them.
TEST_F(RodTest, LongFramesScaleTheTimingUpToFifty)
{
    const struct
    {
        int64_t extraMicroseconds;
        double deltaFixed;
    } rows[] = {
        {32000, 2}, {2000000, 50}, {0, 16666.0 / 16000}}; // a frame takes the longer of the pacing and the stall
    for (const auto& row : rows)
    {
        Set(m_keeper, "catswim_cooldown", 300);
        Driver().Clock().Advance(row.extraMicroseconds);
        Frames(1);
        EXPECT_NEAR(Real(m_keeper, "delta_fixed"), row.deltaFixed, 0.01) << row.extraMicroseconds;
        EXPECT_NEAR(Real(m_keeper, "time_scalar"), 0.00003 * Real(m_keeper, "delta_fixed"), 1e-12);
        EXPECT_NEAR(Real(m_keeper, "catswim_cooldown"), 300 - Real(m_keeper, "delta_fixed"), 1e-9);
    }
}

// The developer fast-forward: holding Tab, pressing F12 and letting Tab go toggles the target frame rate between 60
// and 1000; out of developer mode the chord does nothing.
TEST_F(RodTest, FastForwardChordTogglesTheFrameRateInDeveloperMode)
{
    auto chord = [this]()
    {
        IO_OnKeyDown(9, false);
        IO_OnKeyDown(123, false);
        Frames(1);
        IO_OnKeyUp(123);
        IO_OnKeyUp(9);
        Frames(1);
        return Builtin("game_get_speed", nullptr, {0}).real();
    };
    EXPECT_EQ(chord(), 60);
    Builtin("variable_global_set", nullptr, {"debug", true});
    EXPECT_EQ(chord(), 1000);
    EXPECT_EQ(chord(), 60);
}

TEST_F(RodTest, CameraRestsByTheBoatAndFollowsItOut)
{
    const double anchorX = Real(m_camera, "RELATIVE_ANCHOR_X");
    const double restX = Real(m_camera, "x"), restY = Real(m_camera, "y");
    EXPECT_EQ(restX, 1280); // where the room places it: 280 right of the cat, the texts it carries clear of it
    EXPECT_EQ(restY, 1250); // and 6 below its seat
    // The boat drifts out slowly: the locked camera stays on its anchor at the sea's height.
    for (int32_t step = 0; step < 30; ++step)
    {
        Set(m_keeper, "x", Real(m_keeper, "x") + 10);
        Frames(1);
        EXPECT_EQ(Real(m_camera, "x"), std::floor((Real(m_keeper, "x") + anchorX) * 2) / 2);
    }
    EXPECT_EQ(Real(m_camera, "y"), restY);
    // The boat under way (faster than 0.8 a step) unlocks the camera; a target more than 50 away is eased to by a
    // quarter of the gap per unit of k.
    Set(m_keeper, "hspeed", 80);
    const double k = Real(m_keeper, "DELTA_INSTANT") * Real(m_keeper, "time_scalar");
    for (int32_t step = 0; step < 20; ++step)
    {
        const double before = Real(m_camera, "x"), target = Real(m_keeper, "x") + anchorX;
        Frames(1);
        EXPECT_NEAR(Real(m_camera, "x"), before + (target - before) * 0.25 * k, 1e-3) << step; // positions are floats
    }
    EXPECT_LT(Real(m_camera, "x"), Real(m_keeper, "x") + anchorX - 50) << "the camera trails the moving boat";
    // The boat stops: the camera closes in and locks on the anchor.
    Set(m_keeper, "hspeed", 0);
    Frames(120);
    EXPECT_EQ(Real(m_camera, "x"), std::floor((Real(m_keeper, "x") + anchorX) * 2) / 2);
    EXPECT_TRUE(Get(m_camera, "atOrigin").real() > 0.5);
}

TEST_F(RodTest, CameraTargetsTheLureOutsideTheDeepBand)
{
    const struct
    {
        double lureY, targetY;
    } rows[] = {{2000, 2000}, {12900, 12760}, {13000, 13240}, {13500, 13500}, {12759, 12759}};
    for (const auto& row : rows)
    {
        Set(m_lure, "state", 2);
        Set(m_lure, "x", 5000);
        Set(m_lure, "y", row.lureY);
        pwl_Object_Camera_Step_Normal(m_camera, m_camera);
        EXPECT_EQ(Real(m_camera, "target_x"), 5000) << row.lureY;
        EXPECT_EQ(Real(m_camera, "target_y"), row.targetY) << row.lureY;
        EXPECT_FALSE(Get(m_camera, "atOrigin").real() > 0.5) << row.lureY;
    }
}

// The developer free camera: the wheel turns it on only in developer mode, then the mouse pans it by twice its
// movement from the window's centre.
TEST_F(RodTest, WheelTurnsOnTheFreeCameraInDeveloperMode)
{
    const int32_t camera = Object_Find("Camera");
    Builtin("event_perform_object", m_camera, {camera, 7, 25});
    EXPECT_FALSE(Get(m_camera, "free_cam").real() > 0.5) << "not without developer mode";
    Builtin("variable_global_set", nullptr, {"debug", true});
    Builtin("event_perform_object", m_camera, {camera, 7, 25});
    ASSERT_TRUE(Get(m_camera, "free_cam").real() > 0.5);
    const double x = Real(m_camera, "x");
    EXPECT_EQ(Real(m_camera, "free_x"), x);
    const double cx = Builtin("window_get_width", nullptr).real() / 2;
    const double cy = Builtin("window_get_height", nullptr).real() / 2;
    IO_OnMouseMove(int32_t(cx) + 10, int32_t(cy) - 5);
    Frames(1);
    EXPECT_EQ(Real(m_camera, "x"), x + 20);
    EXPECT_EQ(Real(m_camera, "y"), Real(m_camera, "free_y"));
}

// The swing from the space bar: held through, the rod swings back to 160 and forward to rest with the lure on it.
TEST_F(RodTest, HeldSwingReturnsToRestWithTheLureOnTheRod)
{
    IO_OnKeyDown(32, false);
    Frames(1);
    EXPECT_EQ(Real(m_rod, "state"), 1);
    const int32_t back = FramesUntilRod(2);
    EXPECT_EQ(back, 31) << "160 degrees at 10 per unit of k, the clamp on the step after";
    EXPECT_EQ(Real(m_rod, "angle"), 160);
    const int32_t forward = FramesUntilRod(0);
    EXPECT_EQ(forward, 40) << "160 degrees at the Basic Rod's 8 per unit of k, the clamp on the step after";
    EXPECT_EQ(Real(m_rod, "angle"), 0);
    EXPECT_EQ(Real(m_lure, "state"), 0);
    IO_OnKeyUp(32);
    Frames(1);
    EXPECT_EQ(Real(m_rod, "state"), 0);
}

// Releasing the space bar at different points of the swing: in the backswing the hanging lure moves back and is let
// go; in the forward swing it swings out to sea and is cast. Either way the rod ends its swing with the line out.
TEST_F(RodTest, ReleaseDuringTheSwingSendsTheLureOut)
{
    for (int32_t held : {10, 64})
    {
        SCOPED_TRACE(held);
        Set(m_lure, "state", 0);
        Set(m_rod, "state", 0);
        Set(m_rod, "angle", 0);
        Frames(60);
        IO_OnKeyDown(32, false);
        Frames(held);
        const double h = Real(m_lure, "hspeed");
        IO_OnKeyUp(32);
        Frames(1);
        EXPECT_EQ(Real(m_lure, "state"), 1);
        EXPECT_EQ(held < 32, h <= 0) << "backwards in the backswing, out to sea in the forward swing";
        // After the cast the rod runs its swing to the end with the line out. The lure let go behind the cat strikes
        // the shore's bank, bounces and comes to rest at the rod tip, which puts the rod at rest.
        int32_t n = 0;
        while (n < 200 && (Real(m_rod, "state") == 1 || Real(m_rod, "state") == 2))
            n += Frames(1);
        if (held > 32)
        {
            EXPECT_EQ(Real(m_rod, "angle"), 0);
            EXPECT_EQ(Real(m_rod, "state"), 3);
        }
        else
        {
            while (n < 400 && Real(m_lure, "state") != 0)
                n += Frames(1);
            EXPECT_EQ(Real(m_lure, "state"), 0);
            EXPECT_EQ(Real(m_rod, "state"), 0);
            EXPECT_NEAR(Real(m_lure, "x"), Real(m_lure, "tether_x"), 0.5) << "at the rod tip";
        }
    }
}

// The release itself, from the hanging lure's velocity: let go (not moving out to sea), cast with the rod's power and
// flat push, or refused (a big fish on the hook below level 9, any catch at level 0).
TEST_F(RodTest, ReleaseLaunchesFromTheHangingLuresVelocity)
{
    const struct
    {
        double h, v, spd, hooked, level;
        double state, hspeed, vspeed, newSpd;
        bool bigFishMessage;
    } rows[] = {
        // A cast: k = 0.5 x 1.15 x 5 = 2.875 along (3, -4) / 5, plus the Basic Rod's push of 4.
        {3, -4, 5, 0, 0, 1, 2.875 * 0.6 + 4, 2.875 * -0.8, std::hypot(2.875 * 0.6 + 4, 2.875 * 0.8), false},
        // Let go: moving back (or not at all), the lure leaves at speed 8 with its velocity as it is.
        {-2, 1, 3, 0, 0, 1, -2, 1, 8, false},
        {0, 2, 3, 0, 0, 1, 0, 2, 8, false},
        // Let go at the shore with a catch from level 1 (no new-quest button, no cliff): nothing more happens.
        {-2, 1, 3, 1, 1, 1, -2, 1, 8, false},
        // Refused: a large fish below level 9 (with the message), any catch at level 0 (silently).
        {3, -4, 5, 3, 2, 0, 3, -4, 5, true},
        {3, -4, 5, 1, 0, 0, 3, -4, 5, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.h << "," << row.v << " hooked " << row.hooked);
        Builtin("instance_destroy", nullptr, {Object_Find("Message_SellBigfish")});
        Set(m_keeper, "level", row.level);
        Set(m_lure, "state", 0);
        Set(m_lure, "hookedFishSize", row.hooked);
        Set(m_lure, "hspeed", row.h);
        Set(m_lure, "vspeed", row.v);
        Set(m_lure, "spd", row.spd);
        Set(m_rod, "state", 2);
        Builtin("event_perform_object", m_rod, {Object_Find("Rod"), 7, 16});
        EXPECT_EQ(Real(m_lure, "state"), row.state);
        EXPECT_NEAR(Real(m_lure, "hspeed"), row.hspeed, 1e-4);
        EXPECT_NEAR(Real(m_lure, "vspeed"), row.vspeed, 1e-4);
        EXPECT_NEAR(Real(m_lure, "spd"), row.newSpd, 1e-4);
        EXPECT_EQ(Count("Message_SellBigfish"), row.bigFishMessage ? 1 : 0);
        EXPECT_EQ(Real(m_rod, "state"), 2) << "the release leaves the swing to run on";
    }
}

// The lure out in the water, `out` pixels of line from the rod tip, with a tension; the mouse button reels.
class LineTest : public RodTest
{
  protected:
    void PutOut(double out, double tension, bool reel)
    {
        const double tipX = Real(m_lure, "tether_x"), tipY = Real(m_lure, "tether_y");
        Set(m_rod, "state", 3);
        Set(m_lure, "state", 2);
        Set(m_lure, "x", tipX + out * 0.6);
        Set(m_lure, "y", tipY + out * 0.8);
        Set(m_lure, "spd", 0);
        Set(m_lure, "tether_length", out);
        Set(m_lure, "tether_tension", tension);
        if (reel)
            IO_OnMouseDown(1, 320, 240);
        else
            IO_OnMouseUp(1, 320, 240);
    }
    double K() const { return Real(m_keeper, "DELTA_INSTANT") * Real(m_keeper, "time_scalar"); }
};

TEST_F(LineTest, TensionBreaksTheLineOnlyWhileReelingALongLine)
{
    // The Basic Rod's line holds 240 + 100 x 1.15 = 355.
    const struct
    {
        double out, tension;
        bool reel, breaks;
        double tensionAfter; // < 0: relaxed from 400 over one frame
    } rows[] = {
        {500, 400, true, true, 0},    // reeling a long line past the limit: it breaks
        {500, 350, true, false, 350}, // under the limit it holds
        {80, 400, true, false, 305},  // a short line is capped 50 under the limit and never breaks
        {500, 400, false, false, -1}, // slack: no break, the tension relaxes
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.out << " " << row.tension << (row.reel ? " reeling" : " slack"));
        Builtin("instance_destroy", nullptr, {Object_Find("Message_Linebreak")});
        Set(m_lure, "size", 1);
        PutOut(row.out, row.tension, row.reel);
        Frames(1);
        EXPECT_EQ(Real(m_lure, "MAX_TENSION"), 355);
        EXPECT_EQ(Real(m_lure, "size"), row.breaks ? -2 : 1);
        EXPECT_EQ(Count("Message_Linebreak"), row.breaks ? 1 : 0) << "level 0 is told why";
        const double k = K();
        EXPECT_NEAR(Real(m_lure, "tether_tension"),
                    row.tensionAfter >= 0 ? row.tensionAfter : (400 - 5 * k) * std::pow(0.95, k), 1e-6);
        if (row.reel)
        {
            EXPECT_NEAR(Real(m_lure, "tether_length"), row.out - 8 * k, 0.01) << "the Basic Rod reels 8 per unit of k";
        }
    }
}

// Two Rising Lures: an empty lure reeled in deep water climbs, and keeps climbing after the reel stops while its rising
// speed fades by 0.965 per 16 ms.
TEST_F(LineTest, RisingLureClimbsWhileReeledAndAfter)
{
    Builtin("array_set", nullptr, {Get(m_rod, "upgrades"), 17, 6});
    Set(m_lure, "size", 1);
    PutOut(800, 0, true);
    Frames(1);
    EXPECT_EQ(Real(m_lure, "rise_speed"), 0 + 6 + 5 + 0);
    IO_OnMouseUp(1, 320, 240);
    const double y = Real(m_lure, "y");
    Frames(1);
    EXPECT_NEAR(Real(m_lure, "rise_speed"), 11 * std::pow(0.965, Real(m_keeper, "delta_fixed")), 1e-9);
    EXPECT_LT(Real(m_lure, "y"), y) << "still rising with the reel released";
}

// A broken line reels in by itself; back at the rod tip the cast is booked and the hook baited again.
TEST_F(LineTest, BrokenLineReelsItselfInAndTheCastEnds)
{
    PutOut(500, 400, true);
    Frames(1);
    ASSERT_EQ(Real(m_lure, "size"), -2);
    IO_OnMouseUp(1, 320, 240);
    int32_t frames = 0;
    while (Real(m_lure, "state") != 0 && frames < 600)
        frames += Frames(1);
    EXPECT_EQ(Real(m_lure, "state"), 0);
    EXPECT_EQ(Real(m_rod, "state"), 0);
    EXPECT_EQ(Real(m_lure, "size"), 1);
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(m_keeper, "counter"), 0}).real(), 1);
    EXPECT_EQ(Real(m_keeper, "castsSinceLastLure"), 1);
    // About (500 - 32) / (8 k) frames: the line reels at no less than the rod's speed.
    EXPECT_NEAR(frames, (500 - 32) / (8 * K()), 3);
}

// The statistics of a rod model and the upgrades in its slots, rebuilt by the rod's user event 0.
TEST_F(RodTest, StatisticsFollowTheModelAndItsUpgrades)
{
    CInstance* upgrades = First("UpgradeData");
    ASSERT_NE(upgrades, nullptr);
    const int32_t worm = Object_Find("Worm"), bird = Object_Find("Bird");
    const struct
    {
        const char* what;
        int32_t model;
        std::vector<double> kinds;   // slots 0.. (the rest of the model's slots stay as they are)
        std::vector<double> species; // the species of the slots (attract, repel)
        double cast, power, nUpgrades, weights, sink, reel, attracts, wormAttracts, birdAttracts, gauge;
    } rows[] = {
        {"the Basic Rod, empty", 0, {-1, -1, -1}, {}, 8, 1.15, 0, 0, 0, 0, 0, 0, 0, 0},
        {"three Diving Lures on three slots", 0, {1, 1, 1}, {}, 8, 1.15, 3, 3, 3, -0.6, 0, 0, 0, 0},
        {"five Diving Lures and a crank", 4, {1, 1, 1, 1, 1, 3, -1}, {}, 13.75, 1.95, 6, 5, 5, 0.4, 0, 0, 0, 0},
        {"attracting worms, a bird and a gauge",
         2,
         {4, 4, 4, 8, -1},
         {double(worm), double(worm), double(bird)},
         12,
         1.75,
         4,
         0,
         0,
         0,
         3,
         2,
         1,
         3},
        {"a kind past the table counts, does nothing", 1, {25, -1, -1, -1}, {}, 10, 1.52, 1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        const pwl::Value upg = Builtin("array_get", nullptr, {Get(upgrades, "upg"), row.model});
        const pwl::Value obj = Builtin("array_get", nullptr, {Get(upgrades, "object"), row.model});
        for (size_t i = 0; i < row.kinds.size(); ++i)
        {
            Builtin("array_set", nullptr, {upg, int32_t(i), row.kinds[i]});
            Builtin("array_set", nullptr, {obj, int32_t(i), i < row.species.size() ? row.species[i] : -1.0});
        }
        Set(m_rod, "rod_id", row.model);
        Builtin("event_perform_object", m_rod, {Object_Find("Rod"), 7, 10});
        auto entry = [&](int32_t i) { return Builtin("array_get", nullptr, {Get(m_rod, "upgrades"), i}).real(); };
        EXPECT_EQ(Real(m_rod, "CAST_SPEED"), row.cast);
        EXPECT_EQ(Real(m_rod, "rod_power"), row.power);
        EXPECT_EQ(Real(m_rod, "image_index"), row.model);
        EXPECT_EQ(Real(m_rod, "n_upgrades"), row.nUpgrades);
        EXPECT_EQ(Real(m_rod, "weights"), row.weights);
        EXPECT_EQ(entry(0), row.sink);
        EXPECT_NEAR(entry(1), row.reel, 1e-9);
        EXPECT_EQ(Real(m_rod, "attracts"), row.attracts);
        EXPECT_EQ(Real(m_rod, "worm_attracts"), row.wormAttracts);
        EXPECT_EQ(Real(m_rod, "bird_attracts"), row.birdAttracts);
        EXPECT_EQ(entry(13), row.gauge);
        if (row.attracts > 0)
        {
            EXPECT_EQ(entry(5), worm) << "the attract species are copied into entries 5 to 7";
        }
    }
    // A worn hat that switches the upgrades off: nothing counts, every entry keeps its reset value.
    CInstance* hat = Make(Object_Find("Gear"));
    Set(hat, "state", 2);
    Set(hat, "no_upgrades", true);
    Builtin("event_perform_object", m_rod, {Object_Find("Rod"), 7, 10});
    EXPECT_EQ(Real(m_rod, "n_upgrades"), 0);
    EXPECT_EQ(Real(m_rod, "attracts"), 0);
    EXPECT_FALSE(Get(m_rod, "allowUpgrades").real() > 0.5);
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(m_rod, "upgrades"), 13}).real(), 0);
}

// Each of the 19 upgrade kinds alone in a slot: the one entry of the rod's upgrades it sets (the Diving Lure two) and
// the count it raises; every other entry keeps its reset value.
TEST_F(RodTest, EachUpgradeKindSetsItsEntry)
{
    const double species = Object_Find("Kingfish");
    const struct
    {
        std::vector<std::pair<int32_t, double>> entries;
        const char* count;
    } kinds[] = {
        {{{2, 1}}, "scouts"},         {{{0, 1}, {1, -0.2}}, "weights"},
        {{{17, 3}}, "feathers"},      {{{1, 1.4}}, "cranks"},
        {{{5, species}}, "attracts"}, {{{8, species}}, "repels"},
        {{{3, 1}}, nullptr},          {{{4, 1}}, nullptr},
        {{{13, 3}}, nullptr},         {{{11, 1}}, "sparks"},
        {{{12, 1}}, "weeds"},         {{{14, 1}}, nullptr},
        {{{15, 1}}, nullptr},         {{{16, 1}}, nullptr},
        {{{18, 1}}, nullptr},         {{{19, 1}}, nullptr},
        {{{20, 1}}, nullptr},         {{{21, 1}}, nullptr},
        {{{22, 1}}, nullptr},
    };
    CInstance* data = First("UpgradeData");
    const pwl::Value upg = Builtin("array_get", nullptr, {Get(data, "upg"), 0});
    const pwl::Value obj = Builtin("array_get", nullptr, {Get(data, "object"), 0});
    Builtin("array_set", nullptr, {obj, 0, species});
    for (int32_t slot = 1; slot < 3; ++slot)
        Builtin("array_set", nullptr, {upg, slot, -1});
    Set(m_rod, "rod_id", 0);
    for (int32_t kind = 0; kind < int32_t(std::size(kinds)); ++kind)
    {
        SCOPED_TRACE(kind);
        Builtin("array_set", nullptr, {upg, 0, kind});
        Builtin("event_perform_object", m_rod, {Object_Find("Rod"), 7, 10});
        for (int32_t i = 0; i < 23; ++i)
        {
            double expected = 0;
            for (const auto& [entry, value] : kinds[kind].entries)
                if (entry == i) expected = value;
            EXPECT_NEAR(Builtin("array_get", nullptr, {Get(m_rod, "upgrades"), i}).real(), expected, 1e-9) << i;
        }
        for (const char* count : {"scouts", "weights", "feathers", "cranks", "attracts", "repels", "sparks", "weeds"})
            EXPECT_EQ(Real(m_rod, count), kinds[kind].count && std::string(count) == kinds[kind].count ? 1 : 0)
                << count;
        EXPECT_EQ(Real(m_rod, "n_upgrades"), 1);
    }
}

// The statistics end with the lunge ranges of the fish: of every fish in all_fish, or, while ranges are computed as
// fish come back, of the active fish only.
TEST_F(RodTest, StatisticsRefreshTheLungeRangesOfTheFish)
{
    const pwl::Value upg = Builtin("array_get", nullptr, {Get(First("UpgradeData"), "upg"), 0});
    const pwl::Value obj = Builtin("array_get", nullptr, {Get(First("UpgradeData"), "object"), 0});
    Builtin("array_set", nullptr, {upg, 0, 4});
    Builtin("array_set", nullptr, {obj, 0, Object_Find("Kingfish")});
    Set(m_rod, "rod_id", 0);
    CInstance* active = Make(Object_Find("Kingfish"), 3000, 2000);
    CInstance* asleep = Make(Object_Find("Kingfish"), 3200, 2000);
    Builtin("instance_deactivate_object", nullptr, {Get(asleep, "id")});
    for (bool asNeeded : {true, false})
    {
        SCOPED_TRACE(asNeeded ? "as needed" : "every fish of the list");
        Builtin("variable_global_set", nullptr, {"calculate_lunge_mod_as_needed", asNeeded});
        Set(active, "base_lunge_offset", 0);
        Set(asleep, "base_lunge_offset", 0);
        Builtin("event_perform_object", m_rod, {Object_Find("Rod"), 7, 10});
        EXPECT_EQ(Real(active, "base_lunge_offset"), 100) << "the attracted species";
        EXPECT_EQ(Real(asleep, "base_lunge_offset"), asNeeded ? 0 : 100) << "a deactivated fish";
    }
}

// Glitterbait makes the bare bait sparkle: with five of them, one step in three, on the foreground system.
TEST_F(RodTest, GlitterbaitSparklesOnTheForegroundSystem)
{
    const pwl::Value upg = Builtin("array_get", nullptr, {Get(First("UpgradeData"), "upg"), 2});
    for (int32_t slot = 0; slot < 5; ++slot)
        Builtin("array_set", nullptr, {upg, slot, 9});
    Set(m_rod, "rod_id", 2);
    Builtin("event_perform_object", m_rod, {Object_Find("Rod"), 7, 10});
    ASSERT_EQ(Real(m_rod, "sparks"), 5);
    const pwl::Value system = Get(First("ParticleSystems"), "foreground");
    EXPECT_EQ(Builtin("part_particles_count", nullptr, {system}).real(), 0);
    // A sparkle lives 4 to 8 steps: some step of the 30 shows one, whatever the random stream draws.
    double most = 0;
    for (int32_t n = 0; n < 30; ++n)
    {
        Frames(1);
        most = std::max(most, Builtin("part_particles_count", nullptr, {system}).real());
    }
    EXPECT_GT(most, 0);
}

// The model keys: Z and X step to the next unlocked model below or above, never wrapping.
TEST_F(RodTest, ModelKeysSkipLockedRods)
{
    const pwl::Value unlocked = Get(First("RodData"), "unlocked");
    for (int32_t model : {2, 4})
        Builtin("array_set", nullptr, {unlocked, model, true});
    const struct
    {
        int32_t key;
        double from, to;
    } rows[] = {{'X', 0, 2}, {'X', 2, 4}, {'X', 4, 4}, {'Z', 4, 2}, {'Z', 2, 0}, {'Z', 0, 0}};
    for (const auto& row : rows)
    {
        Set(m_rod, "rod_id", row.from);
        IO_OnKeyDown(row.key, false);
        Frames(1);
        IO_OnKeyUp(row.key);
        Frames(1);
        EXPECT_EQ(Real(m_rod, "rod_id"), row.to) << char(row.key) << " from " << row.from;
        static constexpr double kCastSpeed[] = {8, 10, 12, 18, 13.75, 14};
        EXPECT_EQ(Real(m_rod, "CAST_SPEED"), kCastSpeed[int(row.to)]);
    }
}

// The line's colour at the lure follows the tension: grey without, white at a third of the limit, red at the limit.
TEST_F(RodTest, LineColourFollowsTheTension)
{
    const struct
    {
        double tension, saturation, value;
    } rows[] = {{0, 0, 192}, {126.0 * 355 / 380, 0, 255}, {355, 252, 255}};
    for (const auto& row : rows)
    {
        Set(m_lure, "MAX_TENSION", 355);
        Set(m_lure, "tether_tension", row.tension);
        Builtin("event_perform_object", m_lure, {Object_Find("Lure"), 7, 17});
        EXPECT_EQ(Real(m_lure, "end_color"), Builtin("make_color_hsv", nullptr, {0, row.saturation, row.value}).real())
            << row.tension;
    }
}

// The slack lure in the water swings down towards the vertical under the rod tip, never past it.
TEST_F(RodTest, SlackLureSinksTowardsTheVerticalUnderTheTip)
{
    for (double side : {300.0, -300.0, 0.0})
    {
        SCOPED_TRACE(side);
        const double tipX = Real(m_lure, "tether_x");
        Set(m_rod, "state", 3);
        Set(m_lure, "state", 2);
        Set(m_lure, "spd", 0);
        Set(m_lure, "x", tipX + side);
        Set(m_lure, "y", 1600);
        Set(m_lure, "tether_length", 1000);
        double last = side;
        for (int32_t step = 0; step < 400; ++step)
        {
            Frames(1);
            const double offset = Real(m_lure, "x") - Real(m_lure, "tether_x");
            EXPECT_LE(std::abs(offset), std::abs(last) + 1e-3);
            EXPECT_GE(offset * (side < 0 ? -1 : 1), -0.01) << "never past the vertical";
            last = offset;
        }
        if (side != 0)
        {
            EXPECT_LT(std::abs(last), std::abs(side) - 50);
        }
        EXPECT_NEAR(
            Real(m_lure, "tether_length"),
            std::hypot(Real(m_lure, "x") - Real(m_lure, "tether_x"), Real(m_lure, "y") - Real(m_lure, "tether_y")),
            0.01)
            << "the free line pays out to the lure";
    }
}

// The break: the catch goes back to its start (or stays put when hurt), the line is lost, a second break in the same
// step does nothing; a break on rock unlocks the Flick once.
TEST_F(RodTest, LineSnapLetsTheCatchGoOnce)
{
    CInstance* upgrades = First("UpgradeData");
    for (double life : {3.0, 2.0})
    {
        SCOPED_TRACE(life);
        CInstance* fish = Make(Object_Find("Kingfish"), 3000, 2000);
        Set(fish, "state", 3);
        Set(fish, "life", life);
        Set(fish, "size", 1);
        Set(fish, "speed", 2);
        Set(m_lure, "size", 1);
        Set(m_lure, "fish", Get(fish, "id"));
        Set(m_lure, "hookedFishSize", 1);
        Set(m_lure, "tether_tension", 300);
        Set(m_lure, "touching_rock", true);
        EXPECT_TRUE(Call(pwl_Script_line_snap, m_lure).undefined());
        EXPECT_EQ(Real(fish, "state"), life < 3 ? 11 : 2);
        EXPECT_EQ(Real(fish, "speed"), life < 3 ? 0 : 2);
        EXPECT_EQ(Real(m_lure, "fish"), -1);
        EXPECT_EQ(Real(m_lure, "size"), -2);
        EXPECT_EQ(Real(m_lure, "tether_tension"), 0);
        EXPECT_EQ(Builtin("array_get", nullptr, {Get(upgrades, "unlocks"), 17}).real(), 1);
        Set(m_lure, "tether_tension", 50);
        EXPECT_EQ(Call(pwl_Script_line_snap, m_lure).real(), -4);
        EXPECT_EQ(Real(m_lure, "tether_tension"), 50) << "a second break changes nothing";
    }
    EXPECT_EQ(Count("Message_Linebreak"), 2);
    // A size class left without an instance id lets no fish go: the lure itself (-1 as a target) keeps its state.
    Set(m_lure, "size", 1);
    Set(m_lure, "fish", -1);
    Set(m_lure, "hookedFishSize", 2);
    Set(m_lure, "state", 2);
    Call(pwl_Script_line_snap, m_lure);
    EXPECT_EQ(Real(m_lure, "state"), 2);
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0);
    EXPECT_EQ(Real(m_lure, "size"), -2);
    // The reset puts the lure on the rod tip, both at rest.
    Set(m_lure, "state", 2);
    Set(m_rod, "state", 3);
    Builtin("event_perform_object", m_lure, {Object_Find("Lure"), 2, 0});
    EXPECT_NEAR(Real(m_lure, "x"), Real(m_lure, "tether_x"), 0.01); // positions are floats
    EXPECT_EQ(Real(m_lure, "state"), 0);
    EXPECT_EQ(Real(m_rod, "state"), 0);
}

// A small or medium catch, or a bird, turned into bait: bait one size larger (4 for a bird), the hook emptied and a
// burst of bait particles at the lure.
TEST_F(RodTest, ACatchTurnedIntoBaitBurstsAtTheLure)
{
    const pwl::Value system = Get(First("ParticleSystems"), "foreground");
    struct Row
    {
        const char* object;
        double hooked, bait;
    };
    for (const Row row : {Row{"Kingfish", 1, 2}, Row{"Kingfish", 2, 3}, Row{"Bird", 1, 4}})
    {
        SCOPED_TRACE(testing::Message() << row.object << " " << row.hooked);
        Frames(60); // the last burst fades
        ASSERT_EQ(Builtin("part_particles_count", nullptr, {system}).real(), 0);
        // A bird stands in as a small fish changed into one (its own Create needs the bird spawner).
        CInstance* catchOnHook = Make(Object_Find("Kingfish"), 3000, 2000);
        if (std::string(row.object) != "Kingfish")
            Builtin("instance_change", catchOnHook, {Object_Find(row.object), false});
        Set(m_lure, "x", 3000);
        Set(m_lure, "y", 2000);
        Set(m_lure, "fish", Get(catchOnHook, "id"));
        Set(m_lure, "hookedFishSize", row.hooked);
        Set(m_lure, "size", 1);
        Call(pwl_Script_lure_fish_to_bait, m_lure);
        EXPECT_EQ(Real(m_lure, "size"), row.bait);
        EXPECT_EQ(Real(m_lure, "hookedFishSize"), 0);
        EXPECT_EQ(Real(m_lure, "fish"), -1);
        EXPECT_EQ(Builtin("part_particles_count", nullptr, {system}).real(), 30) << "the bait burst";
    }
}

// A break drops the bombs on the line as bomb rocks 10 pixels higher (with their stacks under Bomb Stack), lets go of
// the egg.
TEST_F(RodTest, LineSnapDropsTheBombsAndTheEggs)
{
    const pwl::Value upgrades = Get(m_rod, "upgrades");
    for (bool stack : {false, true})
    {
        SCOPED_TRACE(stack ? "Bomb Stack" : "no Bomb Stack");
        Builtin("array_set", nullptr, {upgrades, 18, stack});
        CInstance* bomb = Make(Object_Find("Bomb"), 2500, 1800);
        // Its Create puts it on the lure: here it hangs where the line breaks.
        Set(bomb, "x", 2500);
        Set(bomb, "y", 1800);
        Set(bomb, "pal", -1);
        Set(bomb, "image_index", 2);
        Set(bomb, "image_angle", 30);
        CInstance* egg = Make(Object_Find("Egg"), 2400, 1700);
        Set(egg, "state", 1);
        Set(m_lure, "size", 1);
        Set(m_lure, "fish", -1);
        Set(m_lure, "hookedFishSize", 0);
        Set(m_lure, "hasEgg", true);
        Call(pwl_Script_line_snap, m_lure);
        EXPECT_FALSE(Alive(Get(bomb, "id").int32()));
        CInstance* rock = First("BombRock", Count("BombRock") - 1);
        ASSERT_NE(rock, nullptr);
        EXPECT_EQ(Real(rock, "x"), 2500);
        EXPECT_EQ(Real(rock, "y"), 1790);
        EXPECT_EQ(Real(rock, "image_angle"), 30);
        EXPECT_TRUE(Get(rock, "is_bomb").real() > 0.5);
        if (stack)
        {
            EXPECT_EQ(Real(rock, "stacks"), 2);
        }
        EXPECT_EQ(Real(egg, "state"), 0);
        EXPECT_EQ(Real(egg, "pal"), -1);
        EXPECT_FALSE(Get(m_lure, "hasEgg").real() > 0.5);
    }
}

// The cast's end books the cast unless a hat came back on the hook; every quest counts it either way.
TEST_F(RodTest, CastCompletionCountsCastsAndQuests)
{
    CInstance* quest = Make(Object_Find("Quest"));
    Set(quest, "cast_count", 0);
    for (bool hat : {false, true})
    {
        Set(m_lure, "hasEquipment", hat);
        Set(m_lure, "hookedFishSize", 0);
        Call(pwl_Script_cast_complete, m_lure);
    }
    EXPECT_EQ(Builtin("array_get", nullptr, {Get(m_keeper, "counter"), 0}).real(), 1);
    EXPECT_EQ(Real(m_keeper, "castsSinceLastLure"), 1);
    EXPECT_EQ(Real(quest, "cast_count"), 2);
}

// An unhurt catalogued catch lowers its species' quest-pick weight to -5 (-10 for a huge one) from the weight before.
TEST_F(RodTest, AnUnhurtCatchLowersItsCatalogueWeight)
{
    CInstance* catalog = First("CatalogData");
    ASSERT_NE(catalog, nullptr);
    const struct
    {
        double life, displaySize, before, after;
    } rows[] = {{3, 2, 1, -5}, {3, 4, 1, -10}, {3, 3, -7, -7}, {3, 4, -7, -10}, {2, 2, 1, 1}};
    for (const auto& row : rows)
    {
        const pwl::Value sizeRow = Builtin("array_get", nullptr, {Get(catalog, "weight"), row.displaySize - 1});
        Builtin("array_set", nullptr, {sizeRow, 0, row.before});
        CInstance* fish = Make(Object_Find("Kingfish"), 3000, 2000);
        for (auto [name, value] :
             {std::pair{"life", row.life}, {"display_size", row.displaySize}, {"catalog_index", 0.0}, {"size", 1.0}})
            Set(fish, name, value);
        Set(fish, "questFail", false);
        Set(m_lure, "hasEquipment", false);
        Set(m_lure, "fish", Get(fish, "id"));
        Set(m_lure, "hookedFishSize", 1);
        Call(pwl_Script_cast_complete, m_lure);
        EXPECT_EQ(Builtin("array_get", nullptr, {sizeRow, 0}).real(), row.after)
            << "life " << row.life << ", size " << row.displaySize << ", weight " << row.before;
    }
}

// A hurt catch of a class that fails quests fails every quest asking for its size class and catalogue index, whether
// it comes back on the line or the line breaks under it.
TEST_F(RodTest, AHurtCatchFailsItsQuests)
{
    for (bool snaps : {false, true})
    {
        SCOPED_TRACE(snaps ? "the line breaks" : "the catch comes in");
        CInstance* asked = Make(Object_Find(snaps ? "CatchQuestNewNew" : "Quest"));
        CInstance* other = Make(Object_Find(snaps ? "CatchQuestNewNew" : "Quest"));
        for (auto [quest, questSize] : {std::pair{asked, 2.0}, {other, 1.0}})
        {
            Set(quest, "size", questSize);
            Set(quest, "fish_id", 1);
            Set(quest, "failed", false);
            Set(quest, "cast_count", 0);
        }
        CInstance* fish = Make(Object_Find("Kingfish"), 3000, 2000);
        for (auto [name, value] :
             {std::pair{"life", 2.0}, {"size", 2.0}, {"display_size", 2.0}, {"catalog_index", 1.0}, {"state", 3.0}})
            Set(fish, name, value);
        Set(fish, "questFail", true);
        Set(m_lure, "hasEquipment", false);
        Set(m_lure, "size", 1);
        Set(m_lure, "fish", Get(fish, "id"));
        Set(m_lure, "hookedFishSize", 2);
        Call(snaps ? pwl_Script_line_snap : pwl_Script_cast_complete, m_lure);
        EXPECT_TRUE(Get(asked, "failed").real() > 0.5);
        EXPECT_FALSE(Get(other, "failed").real() > 0.5);
    }
}

// The HUD hides with the player's toggle, a swimming cat, a huge fish fought in the water or a shark on the line, but
// never below level 4.
TEST_F(RodTest, HudHidesOnlyFromLevelFour)
{
    const struct
    {
        double level;
        bool lock;
        double lureState;
        bool hidden;
    } rows[] = {
        {3, true, 0, false}, {4, true, 0, true}, {4, false, 0, false}, {4, false, 3, true}, {2, false, 3, false}};
    for (const auto& row : rows)
    {
        Set(m_keeper, "level", row.level);
        Set(m_keeper, "hide_ui_lock", row.lock);
        Set(m_lure, "state", row.lureState);
        Builtin("event_perform_object", m_keeper, {Object_Find("Keeper"), 3, 0});
        EXPECT_EQ(Get(m_keeper, "hide_ui").real() > 0.5, row.hidden) << row.level << " " << row.lock;
    }
}

// What is on the hook, and a fish near a point around the camera.
TEST_F(RodTest, WormTestAndEdgeFish)
{
    CInstance* worm = Make(Object_Find("Worm"), 2500, 1500);
    CInstance* fish = Make(Object_Find("Kingfish"), 2600, 1500);
    for (auto [hooked, isWorm] : {std::pair{-1.0, false}, {Real(fish, "id"), false}, {Real(worm, "id"), true}})
    {
        Set(m_lure, "fish", hooked);
        EXPECT_EQ(Call(pwl_Script_is_worm_hooked, m_lure).real() > 0.5, isWorm) << hooked;
    }
    // The worm is of the Fish family too: out of the way, the Kingfish is the one found.
    Builtin("instance_destroy", worm);
    EXPECT_EQ(Call(pwl_Script_random_edge_fish, m_lure, {Object_Find("Fish"), 0}).real(), Real(fish, "id"));
    EXPECT_EQ(Call(pwl_Script_random_edge_fish, m_lure, {Object_Find("Bird"), 100}).real(), -4);
}

} // namespace
