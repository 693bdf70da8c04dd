// Particles drawn on OpenGL (llvmpipe offscreen): built-in shape quads in their colours, normal blending over what is
// there and additive blending adding up where particles overlap, read back from the device; the squares and two
// built-in effects after a fixed number of steps from a fixed seed also against stored pictures (tests/Particle/golden,
// written with PW_WRITE_GOLDENS=1).
#include "support/GlWorld.h"
#include "support/Golden.h"

#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Room/Room_Class.h"
#include "Support/Support_Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#ifndef PW_PARTICLE_GOLDEN_DIR
#error "PW_PARTICLE_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

constexpr int kSize = GlWorld::kSize;

class ParticleGl : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        Draw_ResetState();
        m_layers = g_RoomLayersEnabled;
        g_RoomLayersEnabled = false;
        Particle_ResetAll();
        Particle_CreateTextures();
        system = ParticleSystem_Create(-1, true);
        GR_D3D_Clear(0xFF000000u, 1.0f, 0, 7);
    }
    void TearDown() override
    {
        if (!device) return;
        Particle_Shutdown();
        g_RoomLayersEnabled = m_layers;
        GR_ResetForTests();
    }

    // A square particle 16 pixels across (the shape fills texels 3..61 of 64) at (x, y).
    void Square(float x, float y, int32_t colour, bool additive)
    {
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, int32_t(ParticleShape::Square));
        ParticleType_SetSize(t, 0.25f, 0.25f, 0, 0);
        ParticleType_SetBlend(t, additive);
        ParticleSystem_CreateParticlesColour(system, x, y, t, colour, 1);
    }

    uint32_t At(const std::vector<uint32_t>& image, int x, int y) { return image[size_t(y * kSize + x)] & 0xFFFFFFu; }

    std::vector<uint32_t> Read()
    {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }

    Host::GpuDevice* device = nullptr;
    int32_t system = -1;
    bool m_layers = false;
};

bool Near(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(actual >> shift & 255) - int(expected >> shift & 255)) > 3) return false;
    return true;
}

TEST_F(ParticleGl, NormalAndAdditiveSquares)
{
    Square(16, 16, 0x0000FF, false); // red, normal, alone
    Square(44, 40, 0x0000FF, true);  // red and green, additive, overlapping by 8 pixels
    Square(52, 40, 0x00FF00, true);
    Square(16, 48, 0xFF0000, false); // blue, normal, half transparent
    ParticleSystem_Get(system)->particles.alpha[3] = 0.5f;
    ParticleSystem_Draw(system);
    const std::vector<uint32_t> image = Read();
    struct Probe
    {
        int x, y;
        uint32_t colour; // 0xBBGGRR
    };
    const Probe probes[] = {
        {16, 16, 0x0000FF}, {10, 10, 0x0000FF}, {4, 4, 0x000000},   {30, 16, 0x000000},
        {40, 40, 0x0000FF}, {48, 40, 0x00FFFF}, {56, 40, 0x00FF00}, {48, 30, 0x000000},
        {16, 48, 0x800000}, {63, 63, 0x000000}, {48, 46, 0x00FFFF},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(image, p.x, p.y), p.colour))
            << "(" << p.x << ", " << p.y << "): " << std::hex << At(image, p.x, p.y) << " for " << p.colour;
    golden::Expect(PW_PARTICLE_GOLDEN_DIR, "squares", kSize, kSize, image);
}

TEST_F(ParticleGl, TwoBuiltInEffectsAfterFiveSteps)
{
    Random_SetSeed(77);
    Effect_Create(true, int32_t(EffectKind::Ring), 20, 20, 0, 0x40C0FF);
    Effect_Create(false, int32_t(EffectKind::Firework), 42, 40, 0, 0xFF8040);
    for (int i = 0; i < 5; ++i)
        ParticleSystem_UpdateAll();
    ParticleSystem_Draw(Effect_BelowSystem());
    ParticleSystem_Draw(Effect_AboveSystem());
    const std::vector<uint32_t> image = Read();
    int lit = 0;
    for (uint32_t p : image)
        lit += (p & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, 100) << "both effects drew";
    golden::Expect(PW_PARTICLE_GOLDEN_DIR, "effects", kSize, kSize, image);
}

} // namespace
