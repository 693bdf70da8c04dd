// The particle built-ins and the built-in effects over a whole run of the runner: registered by the real start-up,
// systems on room layers across depth changes and room changes, and the effects' speed factor.
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Base/Pacing.h"
#include "Run/Run_TestDriver.h"
#include "lib/GameDataWriter.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

// Fixture that boots the real runner on a small generated game. Each test calls Start itself,
// drives the built-ins by name through Num and Call, and then reads the particle and room state
// directly.
class ParticleRun : public ::testing::Test, public ReportCapture, public KeptBuiltinCalls
{
  protected:
    void SetUp() override
    {
        // Process id and test name together keep the folder distinct when several test processes
        // run side by side.
        m_dir =
            std::filesystem::temp_directory_path() / ("pw-particle-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // Set before Start, so that user data the runner places under this variable lands in the
        // folder TearDown removes. The 1 replaces a value already in the environment.
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        // Runs after a failed assertion too. The speed-factor test has by then stopped the capture
        // and finished the driver in its last pass, so both calls have to tolerate being repeated.
        StopCapture();
        ClearKept();
        m_driver.Finish();
        std::filesystem::remove_all(m_dir);
    }

    // Two rooms with layers: "rm_sea" holds "Sky" (depth 100) and "Cave" (depth 300), "rm_dock" holds "sky" (depth
    // 700) only.
    bool Start(int32_t gameSpeed = 30)
    {
        gamedata::GameDataWriter w;
        w.header.runtimeMajor = 2;
        w.header.gameSpeed = gameSpeed;
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc sea{.name = "rm_sea"};
        // Layer ids 1, 2 and 3 are unique across both rooms, which lets the tests tell from an id
        // alone which room's layer a system is on.
        sea.layers = {gamedata::LayerDesc{.name = "Sky", .id = 1, .depth = 100},
                      gamedata::LayerDesc{.name = "Cave", .id = 2, .depth = 300}};
        gamedata::RoomDesc dock{.name = "rm_dock"};
        dock.layers = {gamedata::LayerDesc{.name = "sky", .id = 3, .depth = 700}};
        w.AddRoom(sea);
        w.AddRoom(dock);
        // The run begins in room 0, rm_sea; index 1 is what the room change test passes to
        // room_goto.
        w.header.roomOrder = {0, 1};
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        std::string error;
        const bool ok = m_driver.Start(w.Build(), o, error);
        // An EXPECT because the ASSERT macros need a void function. Callers wrap Start in
        // ASSERT_TRUE to stop the test when the runner did not come up.
        EXPECT_TRUE(ok) << error;
        StartCapture();
        return ok;
    }

    // Goes from the system's stored element id to the layer holding it in the current room. The
    // answer is null when the handle has no system or the system has no element, so tests check
    // for null first and ask again after every depth or room change.
    static CLayer* LayerOf(int32_t system)
    {
        CLayer* layer = nullptr;
        const ParticleSystem* s = ParticleSystem_Get(system);
        if (s && s->layerElement >= 0) Layer_FindElement(Room_Current, s->layerElement, &layer);
        return layer;
    }

    std::filesystem::path m_dir;
    RunTestDriver m_driver;
};

TEST_F(ParticleRun, SystemsLiveOnLayersAndFollowDepthChangesAtThePendingPoint)
{
    ASSERT_TRUE(Start());
    const int32_t type = int32_t(Num("part_type_create"));
    EXPECT_EQ(Num("part_type_exists", {type}), 1);
    const int32_t plain = int32_t(Num("part_system_create"));
    ASSERT_NE(LayerOf(plain), nullptr);
    EXPECT_TRUE(LayerOf(plain)->dynamic && LayerOf(plain)->depth == 0) << "the dynamic layer at depth 0";

    const int32_t onSky = int32_t(Num("part_system_create_layer", {"Sky", true}));
    ASSERT_GE(onSky, 0);
    EXPECT_EQ(ParticleSystem_Get(onSky)->depth, 100.0f);
    EXPECT_EQ(Num("part_system_get_layer", {onSky}), 1);
    EXPECT_EQ(Num("part_system_create_layer", {"Nowhere"}), -1);
    EXPECT_EQ(Num("part_system_layer", {plain, "Cave"}), -1) << "answers -1 even when the move happened";
    EXPECT_EQ(LayerOf(plain)->id, 2);
    EXPECT_EQ(Num("part_system_layer", {plain, "Nowhere"}), -1);

    Call("part_system_depth", {plain, -40});
    // The maximum comes from the systems' own depths, -40 and 100, so the new depth counts at once
    // although the layer element has not moved yet.
    EXPECT_EQ(ParticleSystem_GetMaxDepth(), 100.0f);
    EXPECT_EQ(LayerOf(plain)->id, 2) << "the element moves at the next pending-work point";
    m_driver.RunFrames(1);
    EXPECT_TRUE(LayerOf(plain)->dynamic && LayerOf(plain)->depth == -40);

    Call("part_particles_create", {plain, 10, 20, type, 3});
    EXPECT_EQ(Num("part_particles_count", {plain}), 3);
    // No system has this handle: the call creates nothing, the count reads 0, and the check at the
    // end of the test shows that no error was raised.
    Call("part_particles_create", {plain + 50, 10, 20, type, 3});
    EXPECT_EQ(Num("part_particles_count", {plain + 50}), 0);
    const int32_t emitter = int32_t(Num("part_emitter_create", {plain}));
    Call("part_emitter_region", {plain, emitter, 0, 10, 0, 10, 0, 0});
    // The burst adds 4 to the 3 particles created directly, giving 7.
    Call("part_emitter_burst", {plain, emitter, type, 4});
    EXPECT_EQ(Num("part_particles_count", {plain}), 7);
    EXPECT_EQ(Num("part_emitter_exists", {plain, emitter}), 1);
    // Clearing removes the emitters along with the particles but keeps the system itself, which
    // exists until the destroy call below.
    Call("part_system_clear", {plain});
    EXPECT_EQ(Num("part_particles_count", {plain}), 0);
    EXPECT_EQ(Num("part_emitter_exists", {plain, emitter}), 0);
    EXPECT_TRUE(LayerOf(plain)->depth == 0) << "a clear puts the system back on the dynamic layer at depth 0";
    Call("part_system_destroy", {plain});
    EXPECT_EQ(Num("part_system_exists", {plain}), 0);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ParticleRun, PersistentSystemsRejoinTheirLayersInTheNextRoom)
{
    ASSERT_TRUE(Start());
    const int32_t sky = int32_t(Num("part_system_create_layer", {"Sky", true}));
    const int32_t cave = int32_t(Num("part_system_create_layer", {"Cave", true}));
    // Created without a persistence argument, yet it outlives the room change below, unlike the
    // layer system made without the flag.
    const int32_t loose = int32_t(Num("part_system_create"));
    Call("part_system_depth", {loose, 55});
    const int32_t roomOnly = int32_t(Num("part_system_create_layer", {"Sky"}));
    Call("room_goto", {1});
    // room_goto only asks for the change; the frames let it happen.
    m_driver.RunFrames(2);
    // Id 3 exists in rm_dock alone, so this stops the test before the checks below could pass or
    // fail against the old room.
    ASSERT_NE(Layer_FindById(Room_Current, 3), nullptr) << "rm_dock is the current room";

    EXPECT_FALSE(ParticleSystem_Exists(roomOnly)) << "not persistent: destroyed at room end";
    ASSERT_NE(LayerOf(sky), nullptr);
    EXPECT_EQ(LayerOf(sky)->id, 3) << "the layer of the same name, without regard to case";
    ASSERT_NE(LayerOf(cave), nullptr);
    EXPECT_STREQ(LayerOf(cave)->name, "Cave");
    EXPECT_EQ(LayerOf(cave)->depth, 300) << "a new layer of that name at the system's depth";
    ASSERT_NE(LayerOf(loose), nullptr);
    EXPECT_TRUE(LayerOf(loose)->dynamic && LayerOf(loose)->depth == 55);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ParticleRun, EffectsKeepTheirPaceThroughTheSpeedFactor)
{
    struct Case
    {
        int32_t speed;
        double fps;
        float factor;
    };
    // The factor is 1 at 30 frames per second and halves when the rate doubles, so an effect
    // covers the same distance in the same time at either speed.
    for (const Case c : {Case{30, 30, 1.0f}, Case{60, 60, 0.5f}})
    {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(Start(c.speed));
        // Set by hand so that the expected factor does not hang on the rate the test machine
        // reaches.
        g_FrameLoop.fps = c.fps;
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.factor);
        const float f = c.factor;

        Call("effect_create_above", {int32_t(EffectKind::Explosion), 50, 60, 0, 0x00FF00});
        const int32_t above = Effect_AboveSystem();
        // 20 spray particles followed by one centre particle. Creation order makes the centre
        // index 20, which the reads below rely on.
        ASSERT_EQ(Num("part_particles_count", {above}), 21);
        for (int i = 0; i < 20; ++i)
        {
            const Particle p = ParticleSystem_Get(above)->particles.Get(size_t(i));
            // Speed shrinks with the factor while lifetime grows by its inverse: 2 per step for 10
            // to 15 steps at 30, 1 per step for 20 to 30 steps at 60.
            EXPECT_FLOAT_EQ(p.speed, 2 * f);
            EXPECT_EQ(p.colour, 0x00FF00);
            EXPECT_GE(p.lifetime, int32_t(std::nearbyint(10 / f)));
            EXPECT_LE(p.lifetime, int32_t(std::nearbyint(15 / f)));
        }
        const ParticleType* spray = ParticleType_Get(Effect_Type(0));
        EXPECT_FLOAT_EQ(spray->speedIncrement, -0.1f * f);
        EXPECT_FLOAT_EQ(spray->sizeIncrement, 0.05f * f);
        // The centre ignores the requested green and stays black, with a fixed lifetime of 15
        // steps at 30 and 30 steps at 60.
        const Particle centre = ParticleSystem_Get(above)->particles.Get(20);
        EXPECT_EQ(centre.colour, 0);
        EXPECT_EQ(centre.lifetime, int32_t(std::nearbyint(15 / f)));

        Call("effect_create_below", {int32_t(EffectKind::Ring), 0, 0, 0, 0xFFFFFF});
        const Particle ring = ParticleSystem_Get(Effect_BelowSystem())->particles.Get(0);
        EXPECT_GE(ring.lifetime, int32_t(std::nearbyint(10 / f)));
        EXPECT_LE(ring.lifetime, int32_t(std::nearbyint(12 / f)));
        // The ring starts at size 0 and becomes visible through the type's size increment, which
        // is scaled like the speeds.
        EXPECT_EQ(ring.size, 0.0f);
        EXPECT_FLOAT_EQ(ParticleType_Get(Effect_Type(6))->sizeIncrement, 0.15f * f);

        Call("effect_create_below", {99, 0, 0, 0, 0});
        EXPECT_EQ(Num("part_particles_count", {Effect_BelowSystem()}), 1) << "an unknown kind makes nothing";
        Call("effect_clear");
        EXPECT_EQ(Num("part_particles_count", {above}), 0);
        EXPECT_EQ(TakeError(), "");
        // The next pass calls Start again, so this run has to be closed first.
        StopCapture();
        m_driver.Finish();
    }
}

} // namespace
