// The fishing core in the game's own data file on the fake clock: world start in NewWorld, the camera on the boat and
// the lure, the rod's swing and cast from the keys, and the line's tension, reeling, break and the end of the cast.
#include "Compat/CompatWorld.h"

#include "Input/IO_Input.h"
#include "Object/Object_Main.h"

#include <cmath>
#include <fstream>
#include <iterator>

using namespace compat_test;

PWL_DECLARE_EVENT(Camera, Step, Normal);

namespace
{

std::vector<uint8_t> ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

TEST_F(RodTest, CameraRestsByTheBoatAndFollowsItOut)
{
    const double anchorX = Real(m_camera, "RELATIVE_ANCHOR_X");
    const double restX = Real(m_camera, "x"), restY = Real(m_camera, "y");
    EXPECT_EQ(restX, 2000);
    EXPECT_EQ(restY, 1000);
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
    for (int32_t held : {10, 55})
    {
        SCOPED_TRACE(held);
        Set(m_lure, "state", 0);
        Set(m_rod, "state", 0);
        Frames(30);
        IO_OnKeyDown(32, false);
        Frames(held);
        const double h = Real(m_lure, "hspeed");
        IO_OnKeyUp(32);
        Frames(1);
        EXPECT_EQ(Real(m_lure, "state"), 1);
        EXPECT_EQ(held < 32, h <= 0) << "backwards in the backswing, out to sea in the forward swing";
        FramesUntilRod(3);
        EXPECT_EQ(Real(m_rod, "state"), 3);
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

} // namespace
