// Particle drawing on the recording null device: the built-in shape quads in draw order, their colour words and
// rotation, blending switched per type and left normal, and where the drawing of a system stops.
#include "Drawing/DrawingTestSupport.h"

#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Layers.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Room/Room_Class.h"
#include "RoomRender/RoomRender_State.h"

#include <cmath>

namespace
{

// Draws small particle systems onto a recording device and checks the vertices and blend state
// that come out. Setup switches room layers off, clears the particle state, makes the shape
// textures and then creates one system, which the tests fill through Add and draw by system or by
// depth. The drawn vertices are read back as quads of six, and a reading covers what was drawn
// since the previous one. Teardown undoes the setup in reverse, shutting particles down before the
// base fixture goes.
class ParticleDraw : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        m_layers = g_RoomLayersEnabled;
        g_RoomLayersEnabled = false;
        Particle_ResetAll();
        Particle_CreateTextures();
        system = ParticleSystem_Create(-1, true);
    }
    void TearDown() override
    {
        Particle_Shutdown();
        g_RoomLayersEnabled = m_layers;
        DrawingTest::TearDown();
    }

    // A particle of a new type at (x, y); returns the type.
    int32_t Add(float x, float y, int32_t colour = 0xFFFFFF)
    {
        // A new type per particle lets a test change the shape, blend or existence of one particle
        // without touching its neighbours.
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, int32_t(ParticleShape::Disk));
        ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
        return t;
    }
    // The centres of the drawn quads (six vertices each), in order.
    std::vector<std::pair<float, float>> Centres()
    {
        std::vector<std::pair<float, float>> out;
        const auto v = Drawn<TexturedVertex>();
        // Vertices 0 and 2 are opposite corners, so their midpoint is the centre even for a turned
        // quad.
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            out.emplace_back((v[i].x + v[i + 2].x) / 2, (v[i].y + v[i + 2].y) / 2);
        return out;
    }

    int32_t system = -1;
    bool m_layers = false;
};

bool BlendIsNormal()
{
    return RenderStateManager::GetRenderState(RS_SRCBLEND) == 5 &&
           RenderStateManager::GetRenderState(RS_DESTBLEND) == 6;
}

TEST_F(ParticleDraw, QuadsComeOldestFirstUnlessTheOrderIsNewToOld)
{
    Add(10.7f, 20.2f, 0x112233);
    Add(-5.5f, 8, 0x445566);
    // The system's offset is added before truncation: -5.5 + 100 = 94.5 gives 94, where truncating
    // first would give -5 + 100 = 95.
    ParticleSystem_SetPosition(system, 100, 0);
    Draw_SetDepth(7);
    ParticleSystem_Get(system)->particles.alpha[0] = 0.5f;
    ParticleSystem_Get(system)->particles.size[1] = 0.5f;
    ParticleSystem_Draw(system);
    const auto v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 12u);
    // Centred on the position truncated toward zero, 64 units per scale, corners TL TR BR BR BL TL.
    const float expected[6][4] = {{78, -12, 0, 0}, {142, -12, 1, 0}, {142, 52, 1, 1},
                                  {142, 52, 1, 1}, {78, 52, 0, 1},   {78, -12, 0, 0}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[size_t(i)].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[size_t(i)].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[size_t(i)].u, expected[i][2]);
        EXPECT_FLOAT_EQ(v[size_t(i)].v, expected[i][3]);
        EXPECT_FLOAT_EQ(v[size_t(i)].z, 7);
    }
    // Half of 255 is 127.5, cut to 0x7F in the top byte; the colour bytes pass through unchanged.
    EXPECT_EQ(v[0].colour, 0x7F112233u);
    EXPECT_EQ(v[6].colour, 0xFF445566u);
    EXPECT_FLOAT_EQ(v[6].x, 94 - 16) << "x 94.5 truncated to 94, half size 16";

    // Newest first now, so the particle centred on 94 comes ahead of the one on 110.
    ParticleSystem_SetDrawOrder(system, false);
    ParticleSystem_Draw(system);
    const auto c = Centres();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_FLOAT_EQ(c[0].first, 94);
    EXPECT_FLOAT_EQ(c[1].first, 110);
}

TEST_F(ParticleDraw, AnglesTurnTheCornersAboutTheCentre)
{
    const int32_t t = Add(50, 50);
    ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
    // The orientation range is zero, so the turn comes from the direction, which the last argument
    // above adds to the angle.
    ParticleSystem_Get(system)->particles.direction[0] = 90;
    ParticleSystem_Draw(system);
    const auto v = Drawn<TexturedVertex>();
    ASSERT_EQ(v.size(), 6u);
    // A quarter turn counter-clockwise: the top-left corner (-32, -32) goes to (-32, +32).
    EXPECT_NEAR(v[0].x, 18, 1e-3);
    EXPECT_NEAR(v[0].y, 82, 1e-3);
}

TEST_F(ParticleDraw, AdditiveTypesSwitchTheBlendAndDrawingEndsNormal)
{
    Add(0, 0);
    // One additive particle between two normal ones forces two switches, hence three batches.
    const int32_t glow = Add(10, 0);
    ParticleType_SetBlend(glow, true);
    Add(20, 0);
    ParticleSystem_Draw(system);
    EXPECT_EQ(DrawKinds().size(), 3u) << "each blend change starts a new batch";
    EXPECT_TRUE(BlendIsNormal());

    // Spoils the blend by hand, so the check below can't pass on what the previous draw left
    // behind.
    GR_SetBlendMode(1);
    ParticleSystem_ClearParticles(system);
    ParticleSystem_Draw(system);
    EXPECT_TRUE(BlendIsNormal()) << "an empty system leaves the blend normal too";
}

TEST_F(ParticleDraw, WhereTheDrawingOfASystemStops)
{
    struct Case
    {
        const char* what;
        void (*spoil)(int32_t system, int32_t type);
        size_t quads;
    };
    // The middle of three particles is spoiled: skipping it leaves the quads at 0 and 20, stopping
    // leaves the one at 0.
    const Case cases[] = {
        {"a destroyed type is skipped", [](int32_t, int32_t t) { ParticleType_Destroy(t); }, 2},
        {"a shape outside 0..13 stops the rest", [](int32_t, int32_t t) { ParticleType_SetShape(t, 14); }, 1},
        {"a lifetime of 0 stops the rest", [](int32_t s, int32_t) { ParticleSystem_Get(s)->particles.lifetime[1] = 0; },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem_ClearParticles(system);
        Add(0, 0);
        const int32_t middle = Add(10, 0);
        Add(20, 0);
        // Spoiled after creation, so the particle is already in the list, at index 1, when drawing
        // reaches it.
        c.spoil(system, middle);
        ParticleSystem_Draw(system);
        EXPECT_EQ(Centres().size(), c.quads);
        EXPECT_TRUE(BlendIsNormal());
    }
}

TEST_F(ParticleDraw, SystemsWithoutLayersDrawByDepth)
{
    const int32_t second = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(system, 10);
    ParticleSystem_SetDepth(second, -5);
    const int32_t hidden = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(hidden, 50);
    // The deepest system of the three, yet the greatest depth below is 10: systems without
    // automatic drawing don't count.
    ParticleSystem_SetAutoDraw(hidden, false);
    EXPECT_EQ(ParticleSystem_GetMaxDepth(), 10.0f);
    EXPECT_EQ(ParticleSystem_GetNextDepthBelow(10), -5.0f);
    EXPECT_EQ(ParticleSystem_GetNextDepthBelow(-5), PARTICLE_DEPTH_NONE);
    Add(0, 0);
    // Depths match within a small tolerance, so 10.005 still finds the system at 10.
    ParticleSystem_DrawAtDepth(10.005f);
    EXPECT_EQ(Centres().size(), 1u);
    ParticleSystem_DrawAtDepth(-5);
    // The system at -5 has no particles, and the one at 10 must not be drawn again.
    EXPECT_EQ(Centres().size(), 0u);
}

} // namespace
