// The physics world: sub-step schedules, free fall against the closed form and against a raw Box2D world stepped the
// same way, one contact record per touching pair per frame, and the queries of the record being dispatched.
#include "Physics/Physics_World.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace
{

struct ScheduleCase
{
    int32_t updateSpeed, frameRate;
    std::vector<float> steps;
};

TEST(PhysicsWorld, SubStepSchedules)
{
    const ScheduleCase cases[] = {
        {60, 30, {1 / 60.0f, 1 / 60.0f}},
        {60, 50, {1 / 60.0f, 0.2f / 60.0f}},
        {30, 60, {0.5f / 30.0f}},
        {60, 60, {1 / 60.0f}},
        {60, 0, {}},
        {60, -5, {}},
    };
    for (const ScheduleCase& c : cases)
    {
        CPhysicsWorld world(0.1f, c.updateSpeed);
        const std::vector<float> got = world.SubSteps(c.frameRate);
        ASSERT_EQ(got.size(), c.steps.size()) << c.updateSpeed << "/" << c.frameRate;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.steps[i], 1e-6f) << c.updateSpeed << "/" << c.frameRate << " step " << i;
    }
}

b2Body* Ball(b2World* w, float x, float y, b2BodyType type = b2_dynamicBody, float radius = 0.5f)
{
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* b = w->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius;
    b->CreateFixture(&circle, 1.0f);
    return b;
}

b2Body* Ground(b2World* w, float y)
{
    b2BodyDef def;
    def.position.Set(0, y);
    b2Body* b = w->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(50, 0.5f);
    b->CreateFixture(&box, 0.0f);
    return b;
}

TEST(PhysicsWorld, FreeFallMatchesTheClosedFormAndARawWorld)
{
    CPhysicsWorld world(0.1f, 60);
    b2Body* ours = Ball(world.World(), 0, 0);
    b2World raw(b2Vec2(0, 10));
    b2Body* theirs = Ball(&raw, 0, 0);
    for (int frame = 0; frame < 30; ++frame)
    {
        world.Step(30, false);
        raw.Step(1 / 60.0f, 10, 10);
        raw.Step(1 / 60.0f, 10, 10);
        raw.ClearForces();
    }
    // One second of semi-implicit Euler at 60 Hz: v = g t, y = g dt^2 n(n+1)/2.
    EXPECT_NEAR(ours->GetLinearVelocity().y, 10.0f, 1e-4f);
    EXPECT_NEAR(ours->GetPosition().y, 10.0f / 3600.0f * 60 * 61 / 2, 1e-3f);
    EXPECT_EQ(ours->GetPosition().y, theirs->GetPosition().y);
    EXPECT_EQ(ours->GetLinearVelocity().y, theirs->GetLinearVelocity().y);

    // Paused: nothing moves.
    world.SetPaused(true);
    const float y = ours->GetPosition().y;
    world.Step(30, false);
    EXPECT_EQ(ours->GetPosition().y, y);
}

TEST(PhysicsWorld, GravityWakesSleepingBodiesAndIsCopied)
{
    CPhysicsWorld world(0.1f, 60);
    b2Body* b = Ball(world.World(), 0, 0);
    b->SetAwake(false);
    world.SetGravity(0, 0);
    EXPECT_FALSE(b->IsAwake());
    world.SetGravity(1, -3);
    EXPECT_TRUE(b->IsAwake());
    world.SetIterations(4);
    CPhysicsWorld copy(world);
    float gx = 0, gy = 0;
    copy.GetGravity(&gx, &gy);
    EXPECT_EQ(gx, 1.0f);
    EXPECT_EQ(gy, -3.0f);
    EXPECT_EQ(copy.Iterations(), 4);
    EXPECT_EQ(copy.World()->GetBodyCount(), 0);
}

TEST(PhysicsWorld, OneRecordPerTouchingPairPerFrame)
{
    CPhysicsWorld world(0.1f, 60);
    Ground(world.World(), 2.0f);
    Ball(world.World(), -3, 1.0f);
    Ball(world.World(), 3, 1.0f);
    // Contacts are collected by the library step: drive the sub-steps by hand so the records can be inspected.
    for (int frame = 0; frame < 20; ++frame)
    {
        for (float dt : world.SubSteps(15)) // four sub-steps a frame
            world.World()->Step(dt, 10, 10);
        if (world.ContactCount() == 0) continue;
        ASSERT_EQ(world.ContactCount(), 2) << "frame " << frame;
        while (PhysicsContact* c = world.PopContact())
        {
            EXPECT_GE(c->manifoldCount, 1);
            EXPECT_LE(c->manifoldCount, PhysicsContact::kMaxManifolds);
            EXPECT_NE(c->fixtureA, c->fixtureB);
        }
        return;
    }
    FAIL() << "the balls never reached the ground";
}

// A pile of a few hundred balls, sub-stepped four times a frame: every frame has exactly one record for each pair the
// library has touching at some sub-step, whatever the order the pairs come in, even after fixtures were cleared.
TEST(PhysicsWorld, APileHasOneRecordPerTouchingPair)
{
    CPhysicsWorld world(0.1f, 60);
    Ground(world.World(), 12.0f);
    for (int k = 0; k < 300; ++k)
        Ball(world.World(), float(k % 20) * 0.9f - 9, 10 - float(k / 20) * 0.9f);
    using Pair = std::pair<const b2Fixture*, const b2Fixture*>;
    auto key = [](const b2Fixture* a, const b2Fixture* b) { return a < b ? Pair{a, b} : Pair{b, a}; };
    int biggest = 0;
    for (int frame = 0; frame < 90; ++frame)
    {
        std::set<Pair> touching;
        for (float dt : world.SubSteps(15))
        {
            world.World()->Step(dt, 10, 10);
            for (b2Contact* c = world.World()->GetContactList(); c; c = c->GetNext())
                if (c->IsTouching()) touching.insert(key(c->GetFixtureA(), c->GetFixtureB()));
        }
        // Once, the top ball's fixture is cleared from the waiting records: they stay, without it.
        const b2Fixture* cleared = frame == 60 ? world.World()->GetBodyList()->GetFixtureList() : nullptr;
        if (cleared) world.ClearFixtureFromContacts(cleared);
        std::set<Pair> expected;
        for (const Pair& p : touching)
            if (p.first != cleared && p.second != cleared) expected.insert(p);
        std::set<Pair> recorded;
        int records = 0;
        while (PhysicsContact* c = world.PopContact())
        {
            ++records;
            if (c->fixtureA && c->fixtureB) recorded.insert(key(c->fixtureA, c->fixtureB));
        }
        EXPECT_EQ(records, int(touching.size())) << "frame " << frame;
        EXPECT_EQ(recorded, expected) << "frame " << frame;
        biggest = std::max(biggest, records);
    }
    EXPECT_GT(biggest, 300);
}

TEST(PhysicsWorld, ClearedFixturesAreForgottenByWaitingRecords)
{
    CPhysicsWorld world(0.1f, 60);
    Ground(world.World(), 1.0f);
    b2Body* ball = Ball(world.World(), 0, 0.45f);
    world.World()->Step(1 / 60.0f, 10, 10);
    ASSERT_EQ(world.ContactCount(), 1);
    world.ClearFixtureFromContacts(ball->GetFixtureList());
    PhysicsContact* c = world.PopContact();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->fixtureA == nullptr || c->fixtureB == nullptr);
    EXPECT_EQ(world.PopContact(), nullptr);
}

TEST(PhysicsWorld, QueriesAnswerOnlyForTheDispatchedPair)
{
    CPhysicsWorld world(0.5f, 60);
    b2Body* ground = Ground(world.World(), 1.0f);
    b2Body* ball = Ball(world.World(), 0, 0.45f);
    alignas(8) unsigned char a[8] = {}, b[8] = {}, stranger[8] = {};
    const CInstance* ia = reinterpret_cast<const CInstance*>(a);
    const CInstance* ib = reinterpret_cast<const CInstance*>(b);
    const CInstance* is = reinterpret_cast<const CInstance*>(stranger);
    ground->GetUserData().pointer = reinterpret_cast<uintptr_t>(ia);
    ball->GetUserData().pointer = reinterpret_cast<uintptr_t>(ib);
    world.World()->Step(1 / 60.0f, 10, 10);
    world.World()->Step(1 / 60.0f, 10, 10);
    PhysicsContact* c = world.PopContact();
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->manifoldCount, 2); // both steps touched; a time-of-impact pass may add its own
    float x = 0, y = 0;
    EXPECT_EQ(world.GetCollisionPointCount(ia), 0) << "outside an event";
    EXPECT_FALSE(world.GetCollisionPoint(ia, 0, &x, &y));
    const PhysicsContact record = *c;
    world.SetCurrentContact(&record);
    int32_t points = 0;
    for (int32_t m = 0; m < record.manifoldCount; ++m)
        points += record.manifolds[m].pointCount;
    const PhysicsContact::WorldManifold& tail = record.manifolds[record.manifoldCount - 1];
    EXPECT_EQ(world.GetCollisionPointCount(ia), points);
    EXPECT_EQ(world.GetCollisionPointCount(ib), points);
    EXPECT_EQ(world.GetCollisionPointCount(is), 0);
    // The last point lies in the last manifold, in pixels; the normal is a unit vector.
    ASSERT_TRUE(world.GetCollisionPoint(ib, points - 1, &x, &y));
    EXPECT_EQ(x, tail.pointX[tail.pointCount - 1] / 0.5f);
    EXPECT_EQ(y, tail.pointY[tail.pointCount - 1] / 0.5f);
    ASSERT_TRUE(world.GetCollisionNormal(ia, 0, &x, &y));
    EXPECT_NEAR(std::hypot(x, y), 1.0f, 1e-5f);
    EXPECT_FALSE(world.GetCollisionPoint(ia, points, &x, &y));
    EXPECT_FALSE(world.GetCollisionPoint(ia, -1, &x, &y));
    EXPECT_FALSE(world.GetCollisionNormal(is, 0, &x, &y));
    world.SetCurrentContact(nullptr);
    ground->GetUserData().pointer = 0;
    ball->GetUserData().pointer = 0;
}

} // namespace
