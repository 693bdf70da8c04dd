// The particle layer: removal at the next step with shifting indices, the maximum count, groups kept contiguous
// (join, delete, reuse of ids) with their mass, regions, data written to buffers, water settling in a box and
// bodies floating or sinking by their density.
#include "PhysicsTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Physics/Physics_Particles.h"

#include <cmath>
#include <vector>

namespace
{

class ParticleTest : public PhysicsTest
{
  protected:
    PhysicsParticleSystem& P() { return world->Particles(); }
    // A box group of the given half sizes in pixels at (x, y).
    int32_t BoxGroup(float x, float y, float hw, float hh, int32_t category = 0)
    {
        world->BeginParticleGroup(0, 0, x, y, 0, 0, 0, 0, 0xFF0000, 1, 1, category);
        world->SetParticleGroupBox(hw, hh);
        return world->EndParticleGroup();
    }
    // A static open box of edges: floor at y = bottom, walls at x = left and right (pixels).
    void Container(float left, float right, float top, float bottom, int32_t o = -1)
    {
        if (o < 0) o = AddObject(sprite);
        CInstance* i = Make(o, 0, 0);
        CPhysicsFixture* f = Definition(0);
        f->SetChainShape(false);
        for (auto [x, y] : {std::pair{left, top}, {left, bottom}, {right, bottom}, {right, top}})
            f->AddPoint(x * 0.1f, y * 0.1f);
        ASSERT_EQ(world->BindFixture(*f, i, 0, 0, false), 0);
        CPhysicsFixture::Delete(f->Id());
    }
    double KineticEnergy()
    {
        double e = 0;
        for (const PhysicsVec& v : P().Velocities())
            e += 0.5 * P().ParticleMass() * (v.x * v.x + v.y * v.y);
        return e;
    }
};

TEST_F(ParticleTest, RemovedParticlesGoAtTheNextStepAndLaterIndicesShift)
{
    world->SetGravity(0, 0);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(world->CreateParticle(0, float(k * 100), 0, 0, 0, 0xFF, 1, k), k);
    world->DeleteParticle(1);
    world->DeleteParticle(99); // outside: ignored
    EXPECT_EQ(P().Count(), 5);
    Frames(1);
    ASSERT_EQ(P().Count(), 4);
    EXPECT_FLOAT_EQ(P().Positions()[1].x, 20.0f); // the particle made at 200 pixels
    EXPECT_EQ(P().Categories()[1], 2);

    P().maxCount = 4;
    EXPECT_EQ(world->CreateParticle(0, 0, 0, 0, 0, 0, 1, 0), -1); // refused, not a dead index
    EXPECT_EQ(world->DeleteParticlesInCircle(300, 0, 50), 1);
    world->SetParticleFlagsByCategory(0, 8);
    for (uint32_t flags : P().Flags())
        EXPECT_TRUE(flags & 8);
}

TEST_F(ParticleTest, GroupsFillALatticeStayContiguousAndReuseTheirIds)
{
    world->SetGravity(0, 0);
    const int32_t a = BoxGroup(0, 0, 40, 40);
    ASSERT_EQ(a, 0);
    EXPECT_EQ(P().GroupCapacity(), 1);
    const PhysicsParticleSystem::Group* ga = P().FindGroup(a);
    const int32_t count = ga->last - ga->first;
    // An 8 m square at a spacing of 1.5 m: 5 or 6 points a side.
    EXPECT_GE(count, 25);
    EXPECT_LE(count, 36);
    EXPECT_FLOAT_EQ(P().GroupMass(a), float(count) * P().density * P().Spacing() * P().Spacing());
    EXPECT_NEAR(P().GroupCentre(a).x, 0.0f, 0.8f);

    const int32_t single = world->CreateParticle(0, 500, 500, 0, 0, 0, 1, 0);
    const int32_t b = BoxGroup(300, 0, 20, 20);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(P().GroupCapacity(), 3);
    const int32_t countB = P().FindGroup(b)->last - P().FindGroup(b)->first;
    P().JoinGroups(a, b);
    EXPECT_EQ(P().FindGroup(b), nullptr);
    ga = P().FindGroup(a);
    EXPECT_EQ(ga->last - ga->first, count + countB);
    EXPECT_EQ(ga->first, 0);
    EXPECT_FLOAT_EQ(P().Positions()[size_t(count + countB)].x, 50.0f) << "the single particle moved past the group";
    EXPECT_EQ(single, count);

    const int32_t c = BoxGroup(-300, 0, 10, 10);
    EXPECT_EQ(c, 1); // the emptied slot
    world->Particles().DestroyGroup(a);
    EXPECT_EQ(P().FindGroup(a), nullptr);
    Frames(1);
    EXPECT_EQ(P().Count(), 1 + (P().FindGroup(c)->last - P().FindGroup(c)->first));
    EXPECT_EQ(BoxGroup(0, 0, 10, 10), 0);

    // Far from the origin a spacing no longer moves a float: the lattice still ends.
    const int32_t far = BoxGroup(1.0e9f, 0, 40, 40);
    EXPECT_EQ(far, 2);
    world->Particles().DestroyGroup(far);

    // A polygon group of two points is refused with an error; nothing is made.
    world->SetParticleGroupPolygon();
    world->AddParticleGroupPoint(0, 0);
    world->AddParticleGroupPoint(10, 0);
    EXPECT_EQ(world->EndParticleGroup(), -1);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ParticleTest, DataGoesToTheBufferAndItsPositionStays)
{
    for (int k = 0; k < 3; ++k)
        world->CreateParticle(k, float(k * 10), float(k * 20), 0, 0, 0x0000FF, 0.5f, 7);
    IBuffer buffer(64, BufferKind::Grow, 1);
    buffer.Seek(0, 4);
    world->WriteParticleData(&buffer, 2, 0, 3);
    EXPECT_EQ(buffer.Tell(), 4);
    RValue v;
    buffer.Read(BufferType::F32, &v);
    EXPECT_EQ(v.ToReal(), 0);
    buffer.Seek(0, 4 + 2 * 8); // the third particle's x
    buffer.Read(BufferType::F32, &v);
    EXPECT_EQ(v.ToReal(), 20);
    buffer.Read(BufferType::F32, &v);
    EXPECT_EQ(v.ToReal(), 40);
    buffer.Seek(0, 0);
    world->WriteParticleData(&buffer, 8 | 16, 0, 1);
    buffer.Read(BufferType::U32, &v);
    EXPECT_EQ(v.ToReal(), double(0x7FFF0000u)); // 0xAARRGGBB from red at alpha 0.5
    buffer.Read(BufferType::S32, &v);
    EXPECT_EQ(v.ToReal(), 7);
    // A range past the end writes nothing.
    buffer.Seek(0, 0);
    world->WriteParticleData(&buffer, 16, 2, 4);
    buffer.Read(BufferType::U32, &v);
    EXPECT_EQ(v.ToReal(), double(0x7FFF0000u));
}

TEST_F(ParticleTest, WaterSettlesInABoxAndLosesItsEnergy)
{
    Container(-100, 100, -300, 100);
    P().radius = 0.25f;
    BoxGroup(-40, -100, 50, 60); // 10 m by 12 m of water dropped into a box 20 m wide
    const int32_t n = P().Count();
    double peak = 0;
    for (int k = 0; k < 120; ++k)
    {
        Frames(4);
        peak = std::max(peak, KineticEnergy());
    }
    EXPECT_EQ(P().Count(), n);
    EXPECT_LT(KineticEnergy(), peak * 0.01);
    float top = 1e9f;
    for (const PhysicsVec& p : P().Positions())
    {
        EXPECT_GT(p.x, -10.0f);
        EXPECT_LT(p.x, 10.0f);
        EXPECT_LT(p.y, 10.0f); // above the floor
        top = std::min(top, p.y);
    }
    // Spread flat: 120 square metres over 20 m stand about 6 m high.
    EXPECT_GT(top, 10.0f - 7.5f);
    EXPECT_LT(top, 10.0f - 4.5f);
}

TEST_F(ParticleTest, BodiesFloatOrSinkByTheirDensity)
{
    const std::vector<int32_t> objects = CollidingObjects(2);
    Container(-100, 100, -300, 100, objects[0]);
    P().radius = 0.25f;
    BoxGroup(0, 60, 95, 40); // water 8 m deep
    Frames(120);
    CInstance* cork = BodyOf(objects[1], Box(0.8f, 0.4f, 0.2f), -50, 0);
    CInstance* stone = BodyOf(objects[1], Box(0.8f, 0.4f, 6.0f), 50, 0);
    Frames(360);
    // The water's top beside the cork, in pixels.
    float surface = 1e9f;
    for (const PhysicsVec& p : P().Positions())
        if (p.x * 10 > cork->m_x + 20 && p.x * 10 < cork->m_x + 40) surface = std::min(surface, p.y * 10);
    EXPECT_LT(cork->m_y, surface) << "the light box floats";
    EXPECT_GT(cork->m_y, surface - 10) << "the light box rests on the water";
    EXPECT_GT(stone->m_y, 90) << "the dense box sinks to the floor at 100";
}

// A block of each kind of particle dropped into the box stays in it and calms down.
TEST_F(ParticleTest, EveryKindOfBlockSettlesInABox)
{
    Container(-100, 100, -300, 100);
    P().radius = 0.25f;
    const uint32_t kinds[] = {8, 16, 32, 64, 128, 256, 2048, 8 | 1024, 8 | 4096, 8192};
    for (uint32_t flags : kinds)
    {
        SCOPED_TRACE(flags);
        world->BeginParticleGroup(flags, flags == 8192 ? 1 : 0, 0, -100, 0, 0, 0, 0, 0xFF, 1, 1, 0);
        world->SetParticleGroupBox(30, 20);
        const int32_t g = world->EndParticleGroup();
        const int32_t n = P().Count();
        double peak = 0;
        for (int k = 0; k < 60; ++k)
        {
            Frames(5);
            peak = std::max(peak, KineticEnergy());
        }
        EXPECT_EQ(P().Count(), n);
        EXPECT_LT(KineticEnergy(), peak * 0.05);
        for (const PhysicsVec& p : P().Positions())
        {
            EXPECT_GT(p.x, -10.0f);
            EXPECT_LT(p.x, 10.0f);
            EXPECT_LT(p.y, 10.0f);
            EXPECT_GT(p.y, -30.0f);
        }
        P().DestroyGroup(g);
        Frames(1);
    }
}

// A rigid block dropped into the box lands on the floor in one piece and comes to rest there.
TEST_F(ParticleTest, ARigidBlockLandsInOnePiece)
{
    Container(-100, 100, -300, 100);
    P().radius = 0.25f;
    world->BeginParticleGroup(0, 2, 0, -100, 0, 0, 0, 0, 0xFF, 1, 1, 0);
    world->SetParticleGroupBox(30, 20);
    const int32_t g = world->EndParticleGroup();
    const int32_t last = P().Count() - 1;
    const auto span = [&]
    {
        const PhysicsVec a = P().Positions()[0], b = P().Positions()[size_t(last)];
        return std::hypot(b.x - a.x, b.y - a.y);
    };
    const auto bottom = [&]
    {
        float y = -1e9f;
        for (const PhysicsVec& p : P().Positions())
            y = std::max(y, p.y);
        return y;
    };
    const float before = span(), startX = P().GroupCentre(g).x;
    Frames(240);
    const float landed = bottom();
    Frames(60);
    EXPECT_NEAR(span(), before, 1e-3f);
    EXPECT_LT(bottom(), 10.0f) << "above the floor at 10 m";
    EXPECT_GT(bottom(), 10.0f - 2 * P().radius) << "resting on it";
    EXPECT_NEAR(bottom(), landed, 0.01f) << "and staying there";
    EXPECT_NEAR(P().GroupCentre(g).x, startX, 0.01f) << "without sliding";
}

} // namespace

namespace
{

// Scenes of the flag behaviours with one step of 0.1 s, particles of radius 1 m (diameter 2, lattice spacing 1.5,
// so a critical velocity of 20 m/s and lattice neighbours at weight 0.25), no gravity and no damping: with fewer
// than two neighbours' weight nothing is pressed, so every change below comes from the flags alone.
struct FlagScene : PhysicsParticleSystem
{
    FlagScene() : PhysicsParticleSystem(nullptr)
    {
        radius = 1;
        damping = 0;
    }
    // A group of the one lattice point at (x, y), with the flags and group flags.
    int32_t OnePointGroup(uint32_t flags, uint32_t groupFlags, float x, float y)
    {
        PhysicsParticleGroupDef def;
        def.flags = flags;
        def.groupFlags = groupFlags;
        def.position = {x, y};
        def.colour = 0xFF0000FF;
        PhysicsParticleShape box;
        box.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        return CreateGroup(def, box);
    }
    // A group filling the box of half sizes (hw, hh) at (x, y) on the lattice.
    int32_t BoxGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float hw, float hh,
                     float angularVelocity = 0, PhysicsVec velocity = {})
    {
        PhysicsParticleGroupDef def;
        def.flags = flags;
        def.groupFlags = groupFlags;
        def.position = {x, y};
        def.velocity = velocity;
        def.angularVelocity = angularVelocity;
        PhysicsParticleShape box;
        box.points = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        return CreateGroup(def, box);
    }
    void Step() { PhysicsParticleSystem::Step(0.1f, {0, 0}); }
};

TEST(ParticleFlags, PairsChangeByTheirFlagsAlone)
{
    constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000;
    struct Case
    {
        const char* scene;
        uint32_t flagsA, groupFlagsA; // a in a group of its own when it has group flags (or is repulsive)
        uint32_t flagsB;
        float xB;          // a at the origin, b on the x axis
        PhysicsVec vB;     // a starts at rest
        PhysicsVec va, vb; // after the step
        uint32_t colourA, colourB;
    } cases[] = {
        // Weight 0.5, b passing sideways at 2 m/s: water leaves both alone.
        {"water", 0, 0, 0, 1.0f, {0, 2}, {0, 0}, {0, 2}, kRed, kBlue},
        // Viscous: each takes a quarter of the weight of the relative velocity, 0.25 x 0.5 x 2.
        {"viscous", 32, 0, 0, 1.0f, {0, 2}, {0, 0.25f}, {0, 1.75f}, kRed, kBlue},
        // Powder: weight 0.5 over the lattice's 0.25 pushes each apart by 0.5 x 20 x 0.25.
        {"powder, overlapping", 64, 0, 64, 1.0f, {}, {-2.5f, 0}, {2.5f, 0}, kRed, kBlue},
        {"powder, beyond the lattice spacing", 64, 0, 64, 1.6f, {}, {}, {}, kRed, kBlue},
        // Tensile at the lattice spacing: the normals (0.25 each way) differ by 0.5 along the pair; the pull is
        // 20 x 0.25 x 0.2 x 0.5.
        {"tensile", 128, 0, 128, 1.5f, {}, {0.5f, 0}, {-0.5f, 0}, kRed, kBlue},
        {"tensile with water", 128, 0, 0, 1.5f, {}, {}, {}, kRed, kBlue},
        // Repulsive against another group: 20 x 0.5 x 0.25; within one group (both free here) nothing.
        {"repulsive", 8192, 1 << 30, 0, 1.0f, {}, {-2.5f, 0}, {2.5f, 0}, kRed, kBlue},
        {"repulsive, same group", 8192, 0, 0, 1.0f, {}, {}, {}, kRed, kBlue},
        // A solid group ejects another group's particle: 0.5 x 20 x 0.25^2.
        {"solid group", 0, 1, 0, 1.5f, {}, {-0.625f, 0}, {0.625f, 0}, kRed, kBlue},
        {"plain group", 0, 1 << 30, 0, 1.5f, {}, {}, {}, kRed, kBlue},
        // Colour mixing moves each channel a quarter of the difference (truncated): 255 / 4 = 63.
        {"colour mixing", 256, 0, 256, 1.0f, {}, {}, {}, 0xFF3F00C0, 0xFFC0003F},
        {"colour mixing with water", 256, 0, 0, 1.0f, {}, {}, {}, kRed, kBlue},
        // Wall particles stay while the other takes its full change.
        {"powder against a wall", 64 | 4, 0, 64, 1.0f, {}, {}, {2.5f, 0}, kRed, kBlue},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        FlagScene s;
        if (c.groupFlagsA)
            ASSERT_EQ(s.OnePointGroup(c.flagsA, c.groupFlagsA & ~(1u << 30), 0, 0), 0);
        else
            s.Create(c.flagsA, {0, 0}, {}, kRed, 0);
        ASSERT_EQ(s.Count(), 1);
        s.SetVelocity(0, {});
        s.Create(c.flagsB, {c.xB, 0}, c.vB, kBlue, 0);
        s.Step();
        EXPECT_NEAR(s.Velocities()[0].x, c.va.x, 1e-5f);
        EXPECT_NEAR(s.Velocities()[0].y, c.va.y, 1e-5f);
        EXPECT_NEAR(s.Velocities()[1].x, c.vb.x, 1e-5f);
        EXPECT_NEAR(s.Velocities()[1].y, c.vb.y, 1e-5f);
        EXPECT_EQ(s.Colours()[0], c.colourA);
        EXPECT_EQ(s.Colours()[1], c.colourB);
    }
}

// Three particles 0.8 m apart (weight 0.6 each pair, 1.2 each particle) are pressed by 0.05 x 400 x 0.2 = 4; with
// static pressure they add the relaxed pressure, eight rounds of p = (1.2 p + 0.01 x 400 x 0.2) / 1.4 from 0, that
// is 4 (1 - (6/7)^8) = 2.83453. Each pair pushes by 0.05 x 0.6 x twice the pressure, and two pairs at 60 degrees make
// a particle's speed that times 3^0.5.
TEST(ParticleFlags, StaticPressureAddsARelaxedPressure)
{
    for (uint32_t flags : {0u, 2048u})
    {
        FlagScene s;
        s.Create(flags, {0, 0}, {}, 0, 0);
        s.Create(flags, {0.8f, 0}, {}, 0, 0);
        s.Create(flags, {0.4f, 0.4f * std::sqrt(3.0f)}, {}, 0, 0);
        s.Step();
        const float pressure = flags ? 4 + 2.83453f : 4;
        const float speed = 0.05f * 0.6f * 2 * pressure * std::sqrt(3.0f);
        for (const PhysicsVec& v : s.Velocities())
            EXPECT_NEAR(std::hypot(v.x, v.y), speed, speed * 1e-3f) << flags;
    }
}

// Springs keep their rest distance and elastic triangles their rest shape: one step moves a particle off, the next
// pulls it back by the share of the gap.
TEST(ParticleFlags, BondsPullBackToTheirRestShapes)
{
    {
        SCOPED_TRACE("spring");
        FlagScene s;
        s.Create(0, {50, 50}, {}, 0, 0);        // removed below: the bond follows the shift of indices
        s.BoxGroup(8, 0, 0.75f, 0, 1.0f, 0.5f); // lattice points (0, 0) and (1.5, 0)
        ASSERT_EQ(s.Count(), 3);
        ASSERT_EQ(s.Bonds().size(), 1u);
        EXPECT_FLOAT_EQ(s.Bonds()[0].rest, 1.5f);
        s.Destroy(0);
        s.SetVelocity(2, {3, 0});
        s.Step(); // at rest length: b moves to 1.8
        ASSERT_EQ(s.Count(), 2);
        ASSERT_EQ(s.Bonds().size(), 1u);
        EXPECT_EQ(s.Bonds()[0].a, 0);
        EXPECT_NEAR(s.Positions()[1].x, 1.8f, 1e-6f);
        s.Step(); // 0.25 x 0.3 m / 0.1 s each way
        EXPECT_NEAR(s.Velocities()[0].x, 0.75f, 1e-5f);
        EXPECT_NEAR(s.Velocities()[1].x, 2.25f, 1e-5f);
    }
    {
        SCOPED_TRACE("elastic");
        FlagScene s;
        // The L of (0, 0), (1.5, 0), (0, 1.5); its corner moves out along the diagonal, which keeps it symmetric, so
        // the best fit does not turn: the rest triangle about the present centre (0.4, 0.4) puts the corner at
        // (-0.1, -0.1), 0.2 m each way from (-0.3, -0.3), and the others 0.1 m back.
        s.BoxGroup(16, 0, 0.6f, 0.6f, 1.1f, 1.1f);
        ASSERT_EQ(s.Count(), 4); // (1.5, 1.5) too: removed below
        s.Destroy(3);
        s.Step();
        ASSERT_EQ(s.Count(), 3);
        ASSERT_EQ(s.Triads().size(), 1u);
        s.SetVelocity(0, {-3, -3});
        s.Step();
        s.Step();
        EXPECT_NEAR(s.Velocities()[0].x, -2.5f, 1e-4f);
        EXPECT_NEAR(s.Velocities()[0].y, -2.5f, 1e-4f);
        for (int k : {1, 2})
        {
            EXPECT_NEAR(s.Velocities()[size_t(k)].x, -0.25f, 1e-4f);
            EXPECT_NEAR(s.Velocities()[size_t(k)].y, -0.25f, 1e-4f);
        }
    }
    {
        SCOPED_TRACE("joined spring groups bond across the seam");
        FlagScene s;
        const int32_t a = s.OnePointGroup(8, 0, 0, 0), b = s.OnePointGroup(8, 0, 1.5f, 0);
        s.Create(8, {0.75f, 1}, {}, 0, 0);
        ASSERT_TRUE(s.Bonds().empty());
        s.JoinGroups(b, a);
        ASSERT_EQ(s.Bonds().size(), 1u);
        EXPECT_FLOAT_EQ(s.Bonds()[0].rest, 1.5f);
        EXPECT_EQ(s.FindGroup(b)->last - s.FindGroup(b)->first, 2);
    }
    {
        SCOPED_TRACE("reactive");
        for (uint32_t reactive : {0u, 4096u})
        {
            FlagScene s;
            s.Create(8 | reactive, {0, 0}, {}, 0, 0);
            s.Create(8 | reactive, {1, 0}, {}, 0, 0);
            s.Step();
            ASSERT_EQ(s.Bonds().size(), reactive ? 1u : 0u);
            if (reactive)
            {
                EXPECT_FLOAT_EQ(s.Bonds()[0].rest, 1.0f);
            }
        }
    }
}

// A particle heading through a barrier bond stops at it; through a plain wall pair it passes.
TEST(ParticleFlags, BarriersStopParticlesCrossingTheirBonds)
{
    for (uint32_t barrier : {0u, 1024u})
    {
        FlagScene s;
        s.BoxGroup(4 | barrier, 0, 0.75f, 0, 1.0f, 0.5f); // (0, 0) and (1.5, 0)
        ASSERT_EQ(s.Count(), 2);
        // Small particles now: nothing touches, and the fastest step is 0.2 m.
        s.radius = 0.1f;
        s.Create(0, {0.75f, -0.1f}, {0, 2}, 0, 0);
        s.Step();
        EXPECT_NEAR(s.Positions()[2].y, barrier ? -0.1f : 0.1f, 1e-6f) << barrier;
        EXPECT_NEAR(s.Velocities()[2].y, barrier ? 0.0f : 2.0f, 1e-6f) << barrier;
    }
}

// A turning rigid group keeps every distance and turns its frame by the angular velocity; the same group without
// the flag flies apart, each particle on its straight line (the corner 1.5 x 2^0.5 m out ends 2^0.5 times as far).
TEST(ParticleFlags, RigidGroupsMoveAsOneBody)
{
    for (uint32_t rigid : {0u, 2u})
    {
        SCOPED_TRACE(rigid);
        FlagScene s;
        const int32_t g = s.BoxGroup(0, rigid, 0, 0, 2.0f, 2.0f, 1.0f, {1, 0}); // 3 x 3 points, 1 rad/s, 1 m/s
        ASSERT_EQ(s.Count(), 9);
        const std::vector<PhysicsVec> start = s.Positions();
        for (int k = 0; k < 10; ++k)
            s.Step();
        const PhysicsVec corner = s.Positions()[0], centre = s.GroupCentre(g);
        EXPECT_NEAR(centre.x, 1.0f, 1e-4f);
        EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
        const float out = std::hypot(corner.x - centre.x, corner.y - centre.y);
        EXPECT_NEAR(out, rigid ? 1.5f * std::sqrt(2.0f) : 3.0f, 1e-4f);
        const PhysicsParticleSystem::Group* group = s.FindGroup(g);
        EXPECT_NEAR(group->angle, rigid ? 1.0f : 0.0f, 1e-5f);
        EXPECT_NEAR(group->position.x, rigid ? 1.0f : 0.0f, 1e-4f);
        if (!rigid) continue;
        for (size_t i = 0; i < 9; ++i)
            for (size_t j = i + 1; j < 9; ++j)
                EXPECT_NEAR(
                    std::hypot(s.Positions()[i].x - s.Positions()[j].x, s.Positions()[i].y - s.Positions()[j].y),
                    std::hypot(start[i].x - start[j].x, start[i].y - start[j].y), 1e-4f);
        EXPECT_NEAR(s.GroupAngularVelocity(g), 1.0f, 1e-4f);
    }
}

// A group that may be empty keeps its id when its last particle goes; another is emptied.
TEST(ParticleFlags, OnlyGroupsThatMayBeEmptyOutliveTheirParticles)
{
    for (uint32_t canBeEmpty : {0u, 4u})
    {
        FlagScene s;
        const int32_t g = s.OnePointGroup(0, canBeEmpty, 0, 0);
        s.Destroy(0);
        s.Step();
        EXPECT_EQ(s.Count(), 0);
        EXPECT_EQ(s.FindGroup(g) != nullptr, canBeEmpty != 0);
    }
}

} // namespace
