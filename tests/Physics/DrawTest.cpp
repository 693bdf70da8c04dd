// Physics drawing on the recording null device: the world's debug drawing through the library (centres of mass,
// shapes in the library's colours, the draw colour kept), an instance's own body and joints, and particles drawn
// as sprite quads in batches.
#include "PhysicsTestFixture.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Particles.h"
#include "Run/Run_Startup.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "VM/VM_FunctionTable.h"
#include "support/Builtins.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace
{

using Op = Host::NullGpu::Op;

// A drawn vertex in pixels (the primitives' pixel offset taken off) with its colour word (0xAABBGGRR) and the
// primitive kind of its draw.
struct Vertex
{
    float x, y;
    uint32_t colour;
    int64_t kind;
    float u, v;
};

constexpr int32_t kParticleSprite = 40;

class PhysicsDrawTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Builtin_Clear();
        InitPWLFunctions();
        GR_ResetForTests();
        Texture_ClearGameData();
        Draw_ResetState();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, 0));
        GR_D3D_StartFrame();
        VertexBuilder_Flush();
        for (const Host::NullGpu::Call& c : gpu.Calls())
            if (c.op == Op::CreateVertexLayout) strides[c.id] = c.b;
        gpu.ClearCalls();
        // A 10 x 6 frame at (20, 8) on a 64 x 32 page, cropped to 8 x 4 at offset (1, 2), origin (5, 3).
        GRTexture* t = GR_Texture_Create(64, 32, 0, 0, GRFMT_RGBA8);
        page = Texture_CreateFromGRTexture(t, 64, 32);
        Texture_SetSlotSizes(*Texture_Slot(page), 64, 32, 64, 32);
        entry = TexturePageEntry{20, 8, 10, 6, 1, 2, 8, 4, 10, 6, int16_t(page)};
        TexturePage_Register(&entry);
        auto* s = new CSprite();
        s->m_width = 10;
        s->m_height = 6;
        s->m_xOrigin = 5;
        s->m_yOrigin = 3;
        s->m_frameCount = 1;
        s->m_entries = new const TexturePageEntry* [1] { &entry };
        Sprite_PlaceRecord(kParticleSprite, s, "spr_drop");
        Draw_SetColourWord(0xFF123456u);
    }
    void TearDown() override
    {
        VertexBuilder_Flush();
        TexturePage_Unregister(&entry);
        Builtin_Clear();
        PhysicsTest::TearDown();
        Texture_ClearGameData();
        GR_ResetForTests();
    }
    double Call(const char* name, std::vector<ScopedValue> args = {}, CInstance* self = nullptr)
    {
        const ScopedValue result = CallBuiltin(name, std::move(args), self);
        return result.Kind() == ValueKind::Undefined ? 0.0 : result.ToReal();
    }
    // The vertices of every draw since the last call, in order.
    std::vector<Vertex> Drawn()
    {
        VertexBuilder_Flush();
        std::vector<Vertex> out;
        const float ox = g_DrawState.offsetX, oy = g_DrawState.offsetY;
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op != Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            const int64_t stride = strides[GpuIdOf(c.b)];
            if (!b || (stride != 16 && stride != 24)) continue;
            for (int64_t k = 0; k < c.d; ++k)
            {
                const uint8_t* at = b->bytes.data() + c.c + k * stride;
                if (stride == 16)
                {
                    ColouredVertex v;
                    std::memcpy(&v, at, sizeof v);
                    out.push_back({v.x - ox, v.y - oy, v.colour, c.a, 0, 0});
                }
                else
                {
                    TexturedVertex v;
                    std::memcpy(&v, at, sizeof v);
                    // Primitives add the pixel offset; textured quads of particles do not.
                    const bool primitive = c.a != int64_t(Host::GpuPrimitive::Triangles) || !particles;
                    out.push_back({v.x - (primitive ? ox : 0), v.y - (primitive ? oy : 0), v.colour, c.a, v.u, v.v});
                }
            }
        }
        gpu.ClearCalls();
        return out;
    }
    static Host::GpuId GpuIdOf(int64_t id) { return Host::GpuId(id); }

    Host::NullGpu gpu{{640, 480}, 60.0f};
    std::map<Host::GpuId, int64_t> strides;
    int32_t page = -1;
    TexturePageEntry entry{};
    bool particles = false;
};

constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;

TEST_F(PhysicsDrawTest, CentresOfMassAreTwoAxesOfFourTenthsOfAMetre)
{
    const std::vector<int32_t> objects = CollidingObjects(1);
    BodyOf(objects[0], Box(1, 1, 1), 100, 50);
    BodyOf(objects[0], Circle(0.5f, 0), 300, 200);
    Call("physics_world_draw_debug", {4});
    const std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 8u) << "two lines for each of two bodies, nothing else";
    for (size_t k = 0; k < v.size(); k += 4)
    {
        const float x = v[k].x, y = v[k].y;
        EXPECT_TRUE((x == 100 && y == 50) || (x == 300 && y == 200)) << x << ", " << y;
        // Red along the body's x axis, blue along its y axis, 4 pixels at 0.1 m a pixel.
        EXPECT_EQ(v[k].colour, kRed);
        EXPECT_NEAR(v[k + 1].x - x, 4.0f, 1e-3f);
        EXPECT_NEAR(v[k + 1].y - y, 0.0f, 1e-3f);
        EXPECT_EQ(v[k + 2].colour, kBlue);
        EXPECT_NEAR(v[k + 3].x - x, 0.0f, 1e-3f);
        EXPECT_NEAR(v[k + 3].y - y, 4.0f, 1e-3f);
    }
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u) << "the draw colour is put back";
}

TEST_F(PhysicsDrawTest, ShapesTakeTheLibrarysColoursPerBodyKind)
{
    const std::vector<int32_t> objects = CollidingObjects(1);
    BodyOf(objects[0], Box(1, 0.5f, 0), 100, 50);    // static: (0.5, 0.9, 0.5)
    BodyOf(objects[0], Circle(0.5f, 1), 300, 200);   // dynamic, awake: (0.9, 0.7, 0.7)
    Call("physics_world_draw_debug", {1 | 16 | 32}); // other bits change nothing
    const std::vector<Vertex> v = Drawn();
    std::vector<Vertex> box, ball;
    for (const Vertex& p : v)
        (p.colour == 0xFF80E680u ? box : ball).push_back(p);
    // 0.5 x 256 = 128 and 0.9 x 256 = 230.4 -> 230; 0.7 x 256 = 179.2 -> 179.
    ASSERT_EQ(box.size(), 6u) << "a filled box: two triangles";
    for (const Vertex& p : box)
    {
        EXPECT_EQ(p.kind, int64_t(Host::GpuPrimitive::Triangles));
        EXPECT_NEAR(std::fabs(p.x - 100), 10.0f, 0.2f);
        EXPECT_NEAR(std::fabs(p.y - 50), 5.0f, 0.2f);
    }
    ASSERT_FALSE(ball.empty());
    float sx = 0, sy = 0, far = 0;
    for (const Vertex& p : ball)
    {
        EXPECT_EQ(p.colour, 0xFFB3B3E6u);
        sx += p.x, sy += p.y;
        far = std::max(far, std::hypot(p.x - 300, p.y - 200));
    }
    EXPECT_NEAR(sx / float(ball.size()), 300.0f, 1.0f);
    EXPECT_NEAR(sy / float(ball.size()), 200.0f, 1.0f);
    EXPECT_NEAR(far, 5.0f, 0.2f);
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u);
}

TEST_F(PhysicsDrawTest, AnInstanceDrawsItsOwnBodyAndJoints)
{
    const std::vector<int32_t> objects = CollidingObjects(1);
    // A circle bound 30 pixels to the right is still drawn on the body's origin.
    CInstance* wheel = BodyOf(objects[0], Circle(1, 1), 100, 100, 30, 0);
    CInstance* arm = BodyOf(objects[0], Box(1, 1, 1), 200, 100);
    ASSERT_GE(world->CreateRevoluteJoint(*wheel->m_pPhysicsObject, *arm->m_pPhysicsObject, 150, 120, 0, 0, false, 0, 0,
                                         false, false),
              0);
    Call("physics_draw_debug", {}, wheel);
    const std::vector<Vertex> v = Drawn();
    std::vector<Vertex> circle, cross;
    for (const Vertex& p : v)
        (p.kind == int64_t(Host::GpuPrimitive::Lines) && std::fabs(p.x - 150) <= 2.01f ? cross : circle).push_back(p);
    ASSERT_FALSE(circle.empty());
    float sx = 0, sy = 0;
    for (const Vertex& p : circle)
    {
        sx += p.x, sy += p.y;
        EXPECT_EQ(p.colour, 0xFF123456u) << "in the current draw colour";
    }
    EXPECT_NEAR(sx / float(circle.size()), 100.0f, 1.0f);
    EXPECT_NEAR(sy / float(circle.size()), 100.0f, 1.0f);
    // The revolute joint: a cross of two lines 4 pixels wide through anchor A.
    ASSERT_EQ(cross.size(), 4u);
    EXPECT_NEAR(cross[0].x, 148, 1e-3f);
    EXPECT_NEAR(cross[0].y, 118, 1e-3f);
    EXPECT_NEAR(cross[1].x, 152, 1e-3f);
    EXPECT_NEAR(cross[1].y, 122, 1e-3f);
    EXPECT_NEAR(cross[2].y, 122, 1e-3f);
    EXPECT_NEAR(cross[3].y, 118, 1e-3f);

    // No body: nothing. No world: the message, nothing drawn.
    Call("physics_draw_debug", {}, Make(objects[0], 0, 0));
    EXPECT_TRUE(Drawn().empty());
    room->physicsWorld = nullptr;
    Errors().clear();
    Call("physics_draw_debug", {}, wheel);
    Call("physics_world_draw_debug", {1});
    EXPECT_EQ(Errors(), (std::vector<std::string>(2, "The current room does not have a physics world representation")));
    EXPECT_TRUE(Drawn().empty());
    room->physicsWorld = world;
}

TEST_F(PhysicsDrawTest, ParticlesAreSpriteQuadsInTheirOwnColours)
{
    particles = true;
    world->CreateParticle(0, 100, 50, 0, 0, 0x0000FF, 1.0f, 1);
    world->CreateParticle(4, 200, 50, 0, 0, 0x00FF00, 1.0f, 1);
    world->CreateParticle(0, 300, 50, 0, 0, 0xFF0000, 0.5f, 2);
    // Type mask 0: only particles without flags.
    Call("physics_particle_draw", {0, 0, kParticleSprite, 0});
    std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Corners: position + (entry offset - origin) to that + crop size, unscaled.
    EXPECT_FLOAT_EQ(v[0].x, 100 - 4);
    EXPECT_FLOAT_EQ(v[0].y, 50 - 1);
    EXPECT_FLOAT_EQ(v[2].x, 100 - 4 + 8);
    EXPECT_FLOAT_EQ(v[2].y, 50 - 1 + 4);
    EXPECT_FLOAT_EQ(v[0].u, 20.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 14.0f / 32);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_EQ(v[6].colour, 0x7FFF0000u);
    EXPECT_FLOAT_EQ(v[6].x, 300 - 4);

    // Flag bit 4 in category 1: the first two; the ext form scales, turns (counter-clockwise on screen) and colours
    // them alike. Sub-image 3 wraps to the one frame.
    Call("physics_particle_draw_ext", {4, 1, kParticleSprite, 3, 2.0, 1.0, 90.0, 0x00FFFF, 0.25});
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // The top-left corner (-8, -1) of the second quad turned a quarter: (x + dy, y - dx).
    EXPECT_NEAR(v[6].x, 200 - 1, 1e-4f);
    EXPECT_NEAR(v[6].y, 50 + 8, 1e-4f);
    EXPECT_EQ(v[6].colour, 0x3F00FFFFu);

    // Many particles are requested from the vertex builder in batches within its limit: 3,002 quads, 18,012
    // vertices, in two requests.
    for (int k = 0; k < 3000; ++k)
        world->CreateParticle(0, float(k % 600), float(k / 600), 0, 0, 0xFFFFFF, 1.0f, 0);
    ASSERT_LT(VertexBuilder_GetMaxVerts(), 6 * 3002);
    ASSERT_GE(2 * (VertexBuilder_GetMaxVerts() / 6), 3002);
    const int32_t before = VertexBuilder_Stats().reservations;
    Call("physics_particle_draw", {0, 0, kParticleSprite, 0});
    EXPECT_EQ(VertexBuilder_Stats().reservations - before, 2);
    EXPECT_EQ(Drawn().size(), 6u * 3002);

    // No sprite, or a sprite without frames: nothing.
    Call("physics_particle_draw", {0, 0, 99, 0});
    Sprite_Get(kParticleSprite)->m_frameCount = 0;
    Call("physics_particle_draw", {0, 0, kParticleSprite, 0});
    Sprite_Get(kParticleSprite)->m_frameCount = 1;
    EXPECT_TRUE(Drawn().empty());
}

} // namespace
