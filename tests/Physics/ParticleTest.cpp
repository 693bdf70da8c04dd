// The particle layer: removal at the next step with shifting indices, the maximum count, groups kept contiguous
// (join, delete, reuse of ids) with their mass, regions, data written to buffers, water settling in a box and
// bodies floating or sinking by their density.
#include "PhysicsTestFixture.h"

#include "Buffer/IBuffer.h"
#include "Physics/Physics_Particles.h"

#include <cmath>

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

} // namespace
