// The world's debug drawing on the OpenGL device (llvmpipe offscreen) against a stored picture: a static floor, a
// ball hanging from a revolute joint and a box on a distance joint, with shapes, joints, centres of mass and boxes,
// 64 x 64 over black. With PW_WRITE_GOLDENS=1 in the environment the test writes the picture from what it draws
// instead (check it by eye before committing); on a mismatch the drawn picture is written beside the test as
// debug_draw-actual.png.
#include "support/GlWorld.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Physics/Physics_World.h"
#include "Texture/Texture_Blob.h"
#include "lib/TextureAssets.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef PW_PHYSICS_GOLDEN_DIR
#error "PW_PHYSICS_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

constexpr int kSize = GlWorld::kSize;

b2Body* Body(b2World* w, b2BodyType type, float x, float y, const b2Shape& shape)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* b = w->CreateBody(&def);
    b->CreateFixture(&shape, 1.0f);
    return b;
}

TEST(PhysicsGlDebugDraw, AWorldWithJointsMatchesItsPicture)
{
    Host::GpuDevice* device = GlWorld::BeginTest();
    if (!device) GTEST_SKIP() << "no OpenGL device: " << GlWorld::Get().why;
    Draw_ResetState();
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
    Draw_Clear(0xFF000000u);

    // 0.2 m a pixel: the 64-pixel frame is 12.8 m wide.
    CPhysicsWorld world(0.2f, 60);
    b2World* w = world.World();
    b2PolygonShape floor;
    floor.SetAsBox(5.6f, 0.4f);
    b2Body* ground = Body(w, b2_staticBody, 6.4f, 11.6f, floor);
    b2CircleShape ball;
    ball.m_radius = 1.2f;
    b2Body* hanging = Body(w, b2_dynamicBody, 3.6f, 6.0f, ball);
    b2PolygonShape crate;
    crate.SetAsBox(1.0f, 0.8f, b2Vec2(0, 0), 0.3f);
    b2Body* box = Body(w, b2_dynamicBody, 9.0f, 5.0f, crate);
    b2RevoluteJointDef pin;
    pin.Initialize(ground, hanging, b2Vec2(3.6f, 2.0f));
    w->CreateJoint(&pin);
    b2DistanceJointDef rope;
    rope.Initialize(ground, box, b2Vec2(10.0f, 1.4f), b2Vec2(9.0f, 5.0f));
    w->CreateJoint(&rope);
    world.DrawDebug(1 | 2 | 4 | 8);
    VertexBuilder_Flush();

    gamedata::Image actual{kSize, kSize, std::vector<uint32_t>(size_t(kSize * kSize))};
    ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, actual.pixels.data()));
    for (uint32_t& p : actual.pixels)
        p |= 0xFF000000u;
    GR_D3D_EndFrame(false);
    GR_ResetForTests();

    const std::string path = std::string(PW_PHYSICS_GOLDEN_DIR) + "/debug_draw.png";
    if (const char* write = std::getenv("PW_WRITE_GOLDENS"); write && *write == '1')
    {
        const std::vector<uint8_t> png = gamedata::EncodePng(actual, 2);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(stored.empty()) << path << " is missing (PW_WRITE_GOLDENS=1 writes it)";
    int32_t width = 0, height = 0;
    uint32_t* expected = Image_DecodePNG(stored.data(), stored.size(), width, height, false);
    ASSERT_TRUE(expected && width == kSize && height == kSize) << path;
    // Channels may differ by a few levels (rasteriser rounding); a misplaced shape or a wrong colour differs by far
    // more pixels than the handful allowed.
    int bad = 0, lit = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i)
    {
        const uint32_t a = actual.pixels[i], e = expected[i];
        lit += (a & 0xFFFFFF) != 0;
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(a >> shift & 255) - int(e >> shift & 255)) > 8)
            {
                ++bad;
                break;
            }
    }
    Image_FreePixels(expected);
    EXPECT_GT(lit, 200) << "nothing drawn";
    EXPECT_LE(bad, 8) << bad << " pixels differ; see debug_draw-actual.png";
    if (bad > 8)
    {
        const std::vector<uint8_t> png = gamedata::EncodePng(actual, 2);
        std::ofstream("debug_draw-actual.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

} // namespace
