// The particle built-ins called by name over a whole run of the runner, a table per family: every type setter read
// back from the type's record, the system settings, updates and drawing, particles created with a colour and cleared,
// and emitters cleared and destroyed.
#include "Graphics/VertexBuilder.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Run/Run_TestDriver.h"
#include "lib/GameDataWriter.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace
{

// Runs a minimal generated game, one room with one layer, and calls the particle functions through
// their script names. The calls go in by name, and the results are read from the engine's own
// records of types, systems and emitters, or from the recorded GPU calls. Inside a test the steps
// build on each other: later checks rely on values that earlier rows left behind, so the order of
// rows and calls matters.
class ParticlesByName : public ::testing::Test, public KeptBuiltinCalls
{
  protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        m_dir = std::filesystem::temp_directory_path() / ("pw-particle-byname-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // Set before the runner starts, so that a data folder looked up from this variable lies
        // inside the temporary one.
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        gamedata::GameDataWriter w;
        w.header.runtimeMajor = 2;
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc sea{.name = "rm_sea"};
        sea.layers = {gamedata::LayerDesc{.name = "Sky", .id = 1, .depth = 100}};
        w.AddRoom(sea);
        // The order refers to rooms by index, so 0 is the room just added and the one the game has
        // to run.
        w.header.roomOrder = {0};
        RunTestDriver::Options o;
        o.folder = m_dir.string();
        std::string error;
        ASSERT_TRUE(m_driver.Start(w.Build(), o, error)) << error;
    }
    void TearDown() override
    {
        // The kept values are released while the runner still exists, and the folder is removed
        // last, once the runner has finished with it.
        ClearKept();
        m_driver.Finish();
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    RunTestDriver m_driver;
};

TEST_F(ParticlesByName, EveryTypeSetterWritesItsFields)
{
    const double t = Num("part_type_create");
    // A second type gives the step and death setters a real target, and later shows that
    // destroying the first type leaves others alone.
    const double other = Num("part_type_create");
    using Check = std::function<void(const ParticleType&)>;
    struct Row
    {
        const char* name;
        std::vector<ScopedValue> args; // after the type
        Check check;
    };
    // The rows run in order on one type. Numbers such as 0.125 and 3.5 are exact in binary, so the
    // float fields can be compared for equality. Setting a shape is expected to leave the sprite
    // at -1, a negative step count is stored as it is, and the short alpha forms fill all three
    // stages: one value goes to each, and for 1.0 and 0.0 the middle is 0.5. The blend row leaves
    // additive at 1 for the check after the clear.
    const Row rows[] = {
        {"part_type_shape",
         {3},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.shape, 3);
             EXPECT_EQ(p.sprite, -1);
         }},
        {"part_type_sprite",
         {5, 0, 1, 1},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.sprite, 5);
             EXPECT_EQ(p.animate, 0);
             EXPECT_EQ(p.stretch, 1);
             EXPECT_EQ(p.randomImage, 1);
         }},
        {"part_type_size",
         {0.5, 2.0, 0.125, 0.25},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.sizeMin, 0.5f);
             EXPECT_EQ(p.sizeMax, 2.0f);
             EXPECT_EQ(p.sizeIncrement, 0.125f);
             EXPECT_EQ(p.sizeWiggle, 0.25f);
         }},
        {"part_type_scale",
         {2.0, 3.5},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.xscale, 2.0f);
             EXPECT_EQ(p.yscale, 3.5f);
         }},
        {"part_type_life",
         {30, 60},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.lifeMin, 30);
             EXPECT_EQ(p.lifeMax, 60);
         }},
        {"part_type_step",
         {-5, other},
         [&](const ParticleType& p)
         {
             EXPECT_EQ(p.stepNumber, -5);
             EXPECT_EQ(p.stepType, int32_t(other));
         }},
        {"part_type_death",
         {2, other},
         [&](const ParticleType& p)
         {
             EXPECT_EQ(p.deathNumber, 2);
             EXPECT_EQ(p.deathType, int32_t(other));
         }},
        {"part_type_speed",
         {1.0, 2.0, 0.5, 0.25},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.speedMin, 1.0f);
             EXPECT_EQ(p.speedMax, 2.0f);
             EXPECT_EQ(p.speedIncrement, 0.5f);
             EXPECT_EQ(p.speedWiggle, 0.25f);
         }},
        {"part_type_direction",
         {10.0, 350.0, 1.5, 2.5},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.directionMin, 10.0f);
             EXPECT_EQ(p.directionMax, 350.0f);
             EXPECT_EQ(p.directionIncrement, 1.5f);
             EXPECT_EQ(p.directionWiggle, 2.5f);
         }},
        {"part_type_orientation",
         {15.0, 45.0, 1.0, 3.0, 1},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.angleMin, 15.0f);
             EXPECT_EQ(p.angleMax, 45.0f);
             EXPECT_EQ(p.angleIncrement, 1.0f);
             EXPECT_EQ(p.angleWiggle, 3.0f);
             EXPECT_EQ(p.angleRelative, 1);
         }},
        {"part_type_gravity",
         {0.25, 180.0},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.gravityAmount, 0.25f);
             EXPECT_EQ(p.gravityDirection, 180.0f);
         }},
        {"part_type_alpha1",
         {0.5},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.alphaStart, 0.5f);
             EXPECT_EQ(p.alphaMiddle, 0.5f);
             EXPECT_EQ(p.alphaEnd, 0.5f);
         }},
        {"part_type_alpha2",
         {1.0, 0.0},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.alphaStart, 1.0f);
             EXPECT_EQ(p.alphaMiddle, 0.5f);
             EXPECT_EQ(p.alphaEnd, 0.0f);
         }},
        {"part_type_alpha3",
         {1.0, 0.75, 0.25},
         [](const ParticleType& p)
         {
             EXPECT_EQ(p.alphaStart, 1.0f);
             EXPECT_EQ(p.alphaMiddle, 0.75f);
             EXPECT_EQ(p.alphaEnd, 0.25f);
         }},
        {"part_type_blend", {1}, [](const ParticleType& p) { EXPECT_EQ(p.additive, 1); }},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        // The type id goes in front of the row's own arguments, which is why the table leaves it
        // out.
        std::vector<ScopedValue> args{t};
        args.insert(args.end(), r.args.begin(), r.args.end());
        EXPECT_TRUE(Call(r.name, args).Is(ValueKind::Undefined));
        // The record is looked up again after each call, so the check reads what is stored now and
        // not through a pointer from an earlier row.
        const ParticleType* p = ParticleType_Get(int32_t(t));
        ASSERT_NE(p, nullptr);
        r.check(*p);
    }

    // The colour setters and their other spelling: the mode and the colour words.
    const struct
    {
        const char* name;
        std::vector<double> args;
        int32_t mode;
        std::vector<int32_t> colours;
    } colours[] = {
        {"part_type_colour1", {0x0000FF}, 0, {0x0000FF}},
        {"part_type_color1", {0x00FF00}, 0, {0x00FF00}},
        {"part_type_colour2", {0x0000FF, 0xFF0000}, 1, {0x0000FF, 0xFF0000}},
        {"part_type_color2", {1, 2}, 1, {1, 2}},
        {"part_type_colour3", {1, 2, 3}, 2, {1, 2, 3}},
        {"part_type_color3", {4, 5, 6}, 2, {4, 5, 6}},
        {"part_type_colour_mix", {0x0000FF, 0x00FF00}, 5, {0x0000FF, 0x00FF00}},
        {"part_type_color_mix", {7, 8}, 5, {7, 8}},
        {"part_type_colour_rgb", {10, 20, 30, 40, 50, 60}, 3, {10, 20, 30, 40, 50, 60}},
        {"part_type_color_rgb", {1, 2, 3, 4, 5, 6}, 3, {1, 2, 3, 4, 5, 6}},
        {"part_type_colour_hsv", {0, 255, 100, 200, 50, 60}, 4, {0, 255, 100, 200, 50, 60}},
        {"part_type_color_hsv", {6, 5, 4, 3, 2, 1}, 4, {6, 5, 4, 3, 2, 1}},
    };
    for (const auto& c : colours)
    {
        SCOPED_TRACE(c.name);
        std::vector<ScopedValue> args{t};
        for (double a : c.args)
            args.emplace_back(a);
        Call(c.name, args);
        const ParticleType* p = ParticleType_Get(int32_t(t));
        EXPECT_EQ(p->colourMode, c.mode);
        // Compares only as many words as the row sets, since a setter with fewer colours may leave
        // older values in the rest. The rgb and hsv forms fill six words in the order of their
        // arguments, for example 10, 20, 30, 40, 50, 60.
        for (size_t k = 0; k < c.colours.size(); ++k)
            EXPECT_EQ(p->colour[k], c.colours[k]) << k;
    }

    // A clear keeps the blend; destroying ends the type and later setters do nothing.
    Call("part_type_clear", {t});
    EXPECT_EQ(ParticleType_Get(int32_t(t))->additive, 1);
    // The life row had set the minimum to 30, so 100 shows that the clear restored the default and
    // did not just skip the blend.
    EXPECT_EQ(ParticleType_Get(int32_t(t))->lifeMin, 100);
    Call("part_type_destroy", {t});
    EXPECT_EQ(Num("part_type_exists", {t}), 0);
    // The setter still gets the old id. It must neither fail nor bring the type back, which the
    // null record below confirms.
    Call("part_type_life", {t, 5, 5});
    EXPECT_EQ(ParticleType_Get(int32_t(t)), nullptr);
    EXPECT_EQ(Num("part_type_exists", {other}), 1);
}

TEST_F(ParticlesByName, SystemSettingsUpdatesAndDrawing)
{
    const double s = Num("part_system_create");
    const double t = Num("part_type_create");
    // Equal minimum and maximum take the chance out of the life span, so each particle lasts
    // exactly two steps and the counts below are fixed.
    Call("part_type_life", {t, 2, 2});
    // The pointer is used through the whole test. It is still read after the system is cleared,
    // because a clear empties the system but does not end it.
    ParticleSystem* system = ParticleSystem_Get(int32_t(s));
    ASSERT_NE(system, nullptr);

    using Check = std::function<void(const ParticleSystem&)>;
    const struct
    {
        const char* name;
        std::vector<double> args; // after the system
        Check check;
    } settings[] = {
        {"part_system_position",
         {12.5, -4},
         [](const ParticleSystem& p)
         {
             EXPECT_EQ(p.xoffset, 12.5f);
             EXPECT_EQ(p.yoffset, -4.0f);
         }},
        {"part_system_draw_order", {0}, [](const ParticleSystem& p) { EXPECT_EQ(p.oldToNew, 0); }},
        {"part_system_draw_order", {1}, [](const ParticleSystem& p) { EXPECT_EQ(p.oldToNew, 1); }},
        {"part_system_automatic_draw", {0}, [](const ParticleSystem& p) { EXPECT_EQ(p.automaticDraw, 0); }},
        {"part_system_automatic_update", {0}, [](const ParticleSystem& p) { EXPECT_EQ(p.automaticUpdate, 0); }},
    };
    for (const auto& r : settings)
    {
        SCOPED_TRACE(r.name);
        std::vector<ScopedValue> args{s};
        for (double a : r.args)
            args.emplace_back(a);
        EXPECT_TRUE(Call(r.name, args).Is(ValueKind::Undefined));
        r.check(*system);
    }

    // Without automatic updates the frames leave the particles alone; each part_system_update is one step.
    Call("part_particles_create_colour", {s, 10, 20, t, 0x123456, 2});
    Call("part_particles_create_color", {s, 30, 40, t, 0x654321, 1});
    ASSERT_EQ(system->liveCount, 3);
    EXPECT_EQ(system->particles.colour[0], 0x123456);
    EXPECT_EQ(system->particles.colour[2], 0x654321);
    EXPECT_EQ(system->particles.x[2], 30.0f);
    // Three frames are more than the life of two steps; if the frames updated this system, its
    // particles would all be gone.
    m_driver.RunFrames(3);
    EXPECT_EQ(Num("part_particles_count", {s}), 3);
    Call("part_system_update", {s});
    EXPECT_EQ(Num("part_particles_count", {s}), 3);
    // The first manual step brings the age to 1, below the life of 2. It also shows that the three
    // frames before did not add to the age.
    EXPECT_EQ(system->particles.age[0], 1);
    Call("part_system_update", {s});
    EXPECT_EQ(Num("part_particles_count", {s}), 0) << "life 2: gone at the second step";

    // Drawn on demand although automatic drawing is off.
    Call("part_type_shape", {t, 0});
    Call("part_particles_create", {s, 50, 50, t, 1});
    // Vertices waiting from earlier frames are sent out before recording starts, so they cannot be
    // mistaken for the particle's drawing.
    VertexBuilder_Flush();
    m_driver.Gpu().SetRecording(true);
    m_driver.Gpu().ClearCalls();
    Call("part_system_drawit", {s});
    // Drawing may only have collected vertices so far; the flush turns them into device calls that
    // the recorder can see.
    VertexBuilder_Flush();
    int draws = 0;
    for (const auto& c : m_driver.Gpu().Calls())
        draws += c.op == Host::NullGpu::Op::Draw;
    EXPECT_GT(draws, 0);

    // Clearing frees the records; clearing the whole system also its emitters and settings.
    Call("part_particles_clear", {s});
    EXPECT_EQ(Num("part_particles_count", {s}), 0);
    // A count of zero alone would also hold if the memory were kept for reuse; zero capacity shows
    // that it was given back.
    EXPECT_EQ(system->particles.capacity(), 0u);
    // New particles and an emitter give the system clear something to free, and show that the
    // system still works after its particles were cleared.
    Call("part_particles_create", {s, 50, 50, t, 3});
    Num("part_emitter_create", {s});
    Call("part_system_clear", {s});
    EXPECT_EQ(system->particles.capacity(), 0u);
    EXPECT_EQ(system->emitters.capacity(), 0u);
    // The offset was 12.5 and automatic updating was off since the settings table, so both values
    // prove a return to the defaults.
    EXPECT_EQ(system->xoffset, 0.0f);
    EXPECT_EQ(system->automaticUpdate, 1);
}

TEST_F(ParticlesByName, EmittersAreClearedAndDestroyedByName)
{
    const double s = Num("part_system_create");
    const double t = Num("part_type_create");
    const double a = Num("part_emitter_create", {s});
    const double b = Num("part_emitter_create", {s});
    // The region arguments are left, right, top and bottom, then shape and distribution, so xmax
    // becomes 10, ymax 30, shape 1 and distribution 2. None of these is zero, which makes the
    // zeros after the clear meaningful.
    Call("part_emitter_region", {s, a, 0, 10, 20, 30, 1, 2});
    Call("part_emitter_stream", {s, a, t, 3});
    // The emitter id is used directly as an index into the system's list. The reference is taken
    // after both emitters exist, because growing the list could move its records, and it is last
    // read before anything is destroyed or created again.
    const ParticleEmitter& e = ParticleSystem_Get(int32_t(s))->emitters[size_t(a)];
    EXPECT_EQ(e.xmax, 10.0f);
    EXPECT_EQ(e.streamNumber, 3);
    Call("part_emitter_clear", {s, a});
    // A clear resets the fields but keeps the emitter in use under the same id, unlike the destroy
    // below.
    EXPECT_EQ(Num("part_emitter_exists", {s, a}), 1);
    EXPECT_EQ(e.xmax, 0.0f);
    EXPECT_EQ(e.ymax, 0.0f);
    EXPECT_EQ(e.shape, 0);
    EXPECT_EQ(e.distribution, 0);
    EXPECT_EQ(e.streamNumber, 0);
    EXPECT_EQ(e.streamType, 0);

    Call("part_emitter_destroy", {s, a});
    EXPECT_EQ(Num("part_emitter_exists", {s, a}), 0);
    EXPECT_EQ(Num("part_emitter_exists", {s, b}), 1);
    // Ids are therefore reused: a script that holds on to the id of a destroyed emitter may later
    // reach a different one.
    EXPECT_EQ(Num("part_emitter_create", {s}), a) << "the first emitter not in use is taken again";
    Call("part_emitter_destroy_all", {s});
    EXPECT_EQ(Num("part_emitter_exists", {s, a}), 0);
    EXPECT_EQ(Num("part_emitter_exists", {s, b}), 0);
    // Destroying all emitters also frees the list itself, where destroying a single one left its
    // place to be taken again.
    EXPECT_EQ(ParticleSystem_Get(int32_t(s))->emitters.capacity(), 0u);
}

} // namespace
