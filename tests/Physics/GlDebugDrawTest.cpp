// The world's debug drawing on the OpenGL device (llvmpipe offscreen) against a stored picture: a static floor, a
// ball hanging from a revolute joint and a box on a distance joint, with shapes, joints, centres of mass and boxes,
// 64 x 64 over black. With PW_WRITE_GOLDENS=1 in the environment the test writes the picture from what it draws
// instead (check it by eye before committing); on a mismatch the drawn picture is written beside the test as
// debug_draw-actual.png.
#include "support/GlWorld.h"
#include "support/Golden.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Physics/Physics_World.h"
#include "Texture/Texture_Blob.h"
#include "lib/TextureAssets.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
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
    if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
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

    std::vector<uint32_t> pixels(size_t(kSize * kSize));
    ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
    GR_D3D_EndFrame(false);
    GR_ResetForTests();
    // A misplaced shape or a wrong colour differs by far more pixels than the handful allowed.
    golden::Expect(PW_PHYSICS_GOLDEN_DIR, "debug_draw", kSize, kSize, std::move(pixels), 8, 8, 200);
}

} // namespace
