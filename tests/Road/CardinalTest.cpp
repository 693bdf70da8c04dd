// The cardinal and its spawner in the game's own data file: the hold and its lift and push by the rod's bird
// attraction, the snatch with a worm on the hook, and the spawner's charge and its first armed cast.
#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Road/RealGame.h"

#include <string>

using namespace compat_test;

namespace cardinal_test
{

constexpr int32_t kStep = 3, kEndStep = 2;

class CardinalTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(road_game::ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        Builtin("instance_destroy", nullptr, {Object_Find("Icons")});
        Frames(1);
        m_keeper = Nth("Keeper");
        m_lure = Nth("Lure");
        m_rod = Nth("Rod");
        m_camera = Nth("Camera");
        ASSERT_TRUE(m_keeper && m_lure && m_rod && m_camera);
        Builtin("instance_destroy", nullptr, {Object_Find("Cardinal")});
        Instance_ProcessPending();
    }
    static CInstance* Nth(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static void Step(CInstance* i) { Builtin("event_perform", i, {kStep, 0}); }
    static void EndStep(CInstance* i) { Builtin("event_perform", i, {kStep, kEndStep}); }
    // A lure in flight out to the right of the angler, and a cardinal just on it.
    CInstance* BirdOnTheLure(double attracts)
    {
        Set(m_rod, "bird_attracts", attracts);
        Set(m_lure, "fish", -1);
        Set(m_lure, "state", 1);
        Set(m_lure, "x", Real(m_keeper, "x") + 600);
        Set(m_lure, "y", 600);
        Set(m_lure, "hspeed", 20);
        Set(m_lure, "vspeed", -3);
        CInstance* bird = Make(Object_Find("Cardinal"), 0, 0);
        Set(bird, "x", Real(m_lure, "x") - 10);
        Set(bird, "y", 600);
        Set(bird, "hspeed", 20);
        Set(bird, "vspeed", 0);
        return bird;
    }

    CInstance* m_keeper = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_rod = nullptr;
    CInstance* m_camera = nullptr;
};

TEST_F(CardinalTest, HoldLiftAndPushGrowWithTheBirdAttraction)
{
    const struct
    {
        double attracts, hold, lift, push;
    } rows[] = {{0, 28, 0.5, 0.1}, {1, 28, 0.5, 0.1}, {3, 128, 0.5 / 3, 0.5}};
    for (const auto& r : rows)
    {
        CInstance* bird = BirdOnTheLure(r.attracts);
        EXPECT_NEAR(Real(bird, "image_xscale"), 0.4, 1e-6);
        Step(bird);
        ASSERT_TRUE(Get(bird, "grabbed").real() > 0.5) << r.attracts;
        EXPECT_EQ(Real(bird, "timer"), r.hold) << r.attracts;
        const double h = Real(bird, "hspeed"), v = Real(bird, "vspeed");
        Step(bird);
        EXPECT_NEAR(Real(bird, "hspeed"), h + r.push, 1e-5) << r.attracts;
        EXPECT_NEAR(Real(bird, "vspeed"), v - r.lift, 1e-5) << r.attracts;
        EXPECT_NEAR(Real(m_lure, "hspeed"), h + r.push, 1e-5) << r.attracts;
        EXPECT_NEAR(Real(bird, "image_angle"), Real(bird, "direction"), 1e-4);
        for (int32_t n = 2; n < r.hold; ++n)
            Step(bird);
        EXPECT_TRUE(Get(bird, "wantsToGrab").real() > 0.5) << r.attracts;
        Step(bird);
        EXPECT_FALSE(Get(bird, "wantsToGrab").real() > 0.5) << r.attracts;
        EXPECT_FALSE(Get(bird, "grabbed").real() > 0.5) << r.attracts;
        Builtin("instance_destroy", bird);
        Instance_ProcessPending();
    }
    // A second cardinal leaves one.
    Make(Object_Find("Cardinal"), 0, 0);
    Make(Object_Find("Cardinal"), 0, 0);
    Instance_ProcessPending();
    EXPECT_EQ(Count("Cardinal"), 1);
}

// The snatch finds the worm: the lure is never carried, and the same frame's End Step turns the cardinal into a hooked
// Bird at the lure, the worm dies, and from its first Step the Bird is the lure's catch. This is how a Bird comes on
// the line: the Birds flying over the sea never lunge.
TEST_F(CardinalTest, AWormOnTheHookTurnsTheCardinalIntoTheHookedBird)
{
    Builtin("instance_destroy", nullptr, {Object_Find("Bird")});
    Instance_ProcessPending();
    CInstance* bird = BirdOnTheLure(0);
    CInstance* worm = Make(Object_Find("Worm"), Real(m_lure, "x"), 600);
    Set(m_lure, "fish", Get(worm, "id"));
    const double lureX = Real(m_lure, "x"), lureY = Real(m_lure, "y");
    Step(bird);
    EXPECT_TRUE(Get(bird, "doTransformation").real() > 0.5);
    EXPECT_EQ(Real(m_lure, "x"), lureX);
    EndStep(bird);
    Instance_ProcessPending();
    EXPECT_EQ(Count("Cardinal"), 0);
    ASSERT_EQ(Count("Bird"), 1);
    CInstance* hooked = Nth("Bird");
    EXPECT_EQ(Real(hooked, "x"), lureX);
    EXPECT_EQ(Real(hooked, "y"), lureY);
    EXPECT_EQ(Real(hooked, "state"), 3) << "hooked";
    // The worm dies as a nether fish does: hidden and parked out of play.
    EXPECT_EQ(Real(worm, "state"), 11);
    EXPECT_FALSE(Get(worm, "visible").real() > 0.5);
    Step(hooked);
    EXPECT_EQ(Real(m_lure, "fish"), Real(hooked, "id"));
    EXPECT_EQ(Real(m_lure, "hookedFishSize"), 1);
    EXPECT_TRUE(Builtin("script_execute", nullptr, {Builtin("asset_get_index", nullptr, {"is_bird_hooked"})}).real() >
                0.5);
    Builtin("instance_destroy", hooked);
    Instance_ProcessPending();
    // Without a worm the same snatch carries the lure.
    Set(m_lure, "fish", -1);
    CInstance* other = BirdOnTheLure(0);
    Step(other);
    EXPECT_FALSE(Get(other, "doTransformation").real() > 0.5);
    Step(other);
    EXPECT_EQ(Real(m_lure, "x"), Real(other, "x"));
    EXPECT_EQ(Real(m_lure, "y"), Real(other, "y"));
}

TEST_F(CardinalTest, SpawnerChargesAtRestAndSendsABirdOnTheFirstArmedCast)
{
    CInstance* spawner = Nth("CardinalSpawner");
    ASSERT_TRUE(spawner);
    EXPECT_EQ(Real(spawner, "count"), 1.5);
    Set(m_keeper, "frame_counter", 10);
    Set(m_keeper, "gear", -1);
    Set(m_rod, "bird_attracts", 2);
    Set(m_lure, "state", 0);
    Step(spawner);
    EXPECT_NEAR(Real(spawner, "count"), 1.5 + 5.0 / 1800, 1e-12);
    // Too slow a cast neither spends nor charges.
    Set(m_lure, "state", 1);
    Set(m_lure, "hspeed", 2.2);
    Step(spawner);
    EXPECT_TRUE(Get(spawner, "spawnReady").real() > 0.5);
    EXPECT_EQ(Count("Cardinal"), 0);
    Set(m_lure, "hspeed", 6);
    Step(spawner);
    Instance_ProcessPending();
    EXPECT_EQ(Count("Cardinal"), 1);
    EXPECT_EQ(Real(spawner, "count"), 0);
    EXPECT_FALSE(Get(spawner, "spawnReady").real() > 0.5);
    // No attractor: the charge freezes.
    Set(m_rod, "bird_attracts", 0);
    Set(m_lure, "state", 0);
    Step(spawner);
    EXPECT_EQ(Real(spawner, "count"), 0);
}

} // namespace cardinal_test
