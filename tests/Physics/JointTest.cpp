// Joints against closed forms (pendulum period, rigid length, pulley and gear constraints), their values in room
// units, and their removal with bodies, gears and worlds.
#include "PhysicsTestFixture.h"

#include "Physics/Physics_Joint.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{

constexpr float kPi = 3.1415927f;

class JointTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        // Must run first: it makes the world and sets the sprite index that AddObject takes on the
        // next line.
        PhysicsTest::SetUp();
        object = AddObject(sprite); // no collision events: its bodies pass through each other
    }
    // Shape sizes are in metres but positions in pixels, at 0.1 m per pixel. The reference is good
    // only while the instance keeps its body.
    CPhysicsObject& Static(float x, float y) { return *BodyOf(object, Box(0.2f, 0.2f, 0), x, y)->m_pPhysicsObject; }
    CPhysicsObject& Ball(float x, float y, float radius = 0.05f)
    {
        return *BodyOf(object, Circle(radius, 1), x, y)->m_pPhysicsObject;
    }
    int32_t object = -1;
};

TEST_F(JointTest, APendulumSwingsWithItsClosedFormPeriod)
{
    // A small ball on a 2 m revolute arm: T = 2 pi sqrt(I / (m g L)) with I = m (L^2 + r^2 / 2).
    CPhysicsObject& pivot = Static(0, 0);
    // 20 pixels are the 2 m arm, and y grows downwards, so the ball hangs 0.1 rad off its rest
    // line. That is small enough for the small-angle formula: the real period is only about 0.06 %
    // longer.
    CPhysicsObject& bob = Ball(20 * std::sin(0.1f), 20 * std::cos(0.1f));
    ASSERT_GT(world->CreateRevoluteJoint(pivot, bob, 0, 0, 0, 0, false, 0, 0, false, false), 0);
    const float L = 2, r = 0.05f;
    // About 2.81 s, with 10 as gravity, which the test leaves at the world's own setting.
    const double expected = 2 * M_PI * std::sqrt((L * L + r * r / 2) / (10 * L));
    std::vector<double> crossings;
    float previous = bob.State().x;
    // Seven crossings take a quarter period and six halves, about 9.1 s, so 12 s of frames leave
    // room to spare.
    for (int frame = 1; frame <= 60 * 12 && crossings.size() < 7; ++frame)
    {
        Frames(1);
        const float x = bob.State().x;
        // Interpolates the crossing within the frame: from 0.03 to -0.01, x / (x - previous) is
        // 0.25, so it happened a quarter of a frame before this one ended.
        if ((previous < 0) != (x < 0)) crossings.push_back((frame - x / (x - previous)) / 60.0);
        previous = x;
    }
    ASSERT_GE(crossings.size(), 7u);
    // Crossings 0 and 6 lie six half swings apart, hence three periods.
    EXPECT_NEAR((crossings[6] - crossings[0]) / 3, expected, expected * 0.005);
}

TEST_F(JointTest, ADistanceJointKeepsItsLengthAndReadsItInPixels)
{
    CPhysicsObject& anchor = Static(0, 0);
    CPhysicsObject& bob = Ball(30, 40, 0.2f);
    const int32_t id = world->CreateDistanceJoint(anchor, bob, 0, 0, 30, 40, false);
    CPhysicsJoint* j = CPhysicsJoint::Find(id);
    ASSERT_NE(j, nullptr);
    EXPECT_FLOAT_EQ(j->GetValue(15), 50); // 5 m at 0.1 m per pixel
    Frames(120);
    const PhysicsBodyState s = bob.State();
    // State() is in metres while GetValue(15) is in pixels, so 50 there is 5 here.
    EXPECT_NEAR(std::hypot(s.x, s.y), 5.0f, 0.01f);
    EXPECT_TRUE(j->SetValue(15, 100)); // pixels, as it reads
    EXPECT_FLOAT_EQ(j->GetValue(15), 100);
    Frames(120);
    EXPECT_NEAR(std::hypot(bob.State().x, bob.State().y), 10.0f, 0.05f);
}

TEST_F(JointTest, APulleyKeepsItsRopeAndAGearItsRatio)
{
    CPhysicsObject& left = Ball(-30, 50, 0.3f);
    CPhysicsObject& right = Ball(30, 50, 0.3f);
    // At ratio 2 the right ball has to outweigh the left more than twice over to sink: 3 against
    // pi x 0.3^2, about 0.28.
    right.SetMassData(3, 0, 0, 1); // heavier: it goes down, the other up
    const int32_t pulley = world->CreatePulleyJoint(left, right, -30, 0, 30, 0, 0, 0, 0, 0, 2, false);
    auto* p = static_cast<b2PulleyJoint*>(CPhysicsJoint::Find(pulley)->Joint());
    // The constraint keeps length A + ratio x length B, here 5 + 2 x 5 = 15 m, not the plain sum.
    const float rope = p->GetCurrentLengthA() + 2 * p->GetCurrentLengthB();
    EXPECT_FLOAT_EQ(CPhysicsJoint::Find(pulley)->GetValue(15), 50);
    Frames(60);
    EXPECT_GT(std::fabs(right.State().y - 5.0f), 0.1f) << "the pulley moved";
    EXPECT_NEAR(p->GetCurrentLengthA() + 2 * p->GetCurrentLengthB(), rope, 0.01f);

    // Two wheels pinned to one ground body, the first driven: angle 1 + ratio x angle 2 stays as it was.
    CPhysicsObject& ground = Static(0, 200);
    CPhysicsObject& a = Ball(-20, 200, 0.5f);
    CPhysicsObject& b = Ball(20, 200, 0.5f);
    const int32_t j1 = world->CreateRevoluteJoint(ground, a, -20, 200, 0, 0, false, 100, 2, true, false);
    const int32_t j2 = world->CreateRevoluteJoint(ground, b, 20, 200, 0, 0, false, 0, 0, false, false);
    ASSERT_GT(world->CreateGearJoint(a, b, j1, j2, 2), 0);
    Frames(60);
    const float angle1 = CPhysicsJoint::Find(j1)->GetValue(8), angle2 = CPhysicsJoint::Find(j2)->GetValue(8);
    // Without this a gear that never turned would pass the next check with both angles at 0.
    EXPECT_GT(std::fabs(angle1), 0.5f);
    EXPECT_NEAR(angle1 + 2 * angle2, 0, 0.01f);
}

TEST_F(JointTest, ValuesReadAndWriteInRoomUnits)
{
    CPhysicsObject& a = Static(0, 0);
    CPhysicsObject& b = Ball(50, 0, 0.5f);
    const int32_t revolute = world->CreateRevoluteJoint(a, b, 10, 0, -45, 45, true, 7, 1.5f, true, false);
    CPhysicsJoint* r = CPhysicsJoint::Find(revolute);
    struct Read
    {
        int32_t value;
        float expected;
    };
    // The world is never stepped in this test, so the angle (8) is still 0 though the motor is on.
    // 15 and 24, used below and above for other kinds of joint, read 0 on a revolute one.
    for (const Read& c : {Read{0, 10}, Read{1, 0}, Read{7, 1.5f}, Read{8, 0}, Read{10, 7}, Read{19, -45}, Read{20, 45},
                          Read{21, 1}, Read{15, 0}, Read{24, 0}})
        EXPECT_NEAR(r->GetValue(c.value), c.expected, 1e-4f) << "value " << c.value;
    EXPECT_TRUE(r->SetValue(19, -90));
    EXPECT_NEAR(r->GetValue(19), -90, 1e-4f);
    EXPECT_FALSE(r->SetValue(20, -100)); // below the lower limit: refused
    EXPECT_NEAR(r->GetValue(20), 45, 1e-4f);

    CPhysicsJoint* weld = CPhysicsJoint::Find(world->CreateWeldJoint(a, b, 0, 0, 90, 4, 0.5f, false));
    // The 90 degrees given at creation read back in radians with the sign turned, unlike the
    // revolute limits, which read in degrees.
    EXPECT_FLOAT_EQ(weld->GetValue(8), -kPi / 2);
    EXPECT_FLOAT_EQ(weld->GetValue(18), 4);
    EXPECT_FLOAT_EQ(weld->GetValue(17), 0.5f);
    CPhysicsJoint* rope = CPhysicsJoint::Find(world->CreateRopeJoint(a, b, 0, 0, 50, 0, 80, false));
    EXPECT_EQ(rope->Kind(), PHYSICS_JOINT_ROPE);
    EXPECT_FLOAT_EQ(rope->GetValue(22), 80);
    EXPECT_TRUE(rope->SetValue(22, 60));
    EXPECT_FLOAT_EQ(rope->GetValue(22), 60);
    CPhysicsJoint* friction = CPhysicsJoint::Find(world->CreateFrictionJoint(a, b, 0, 0, 3, 4, false));
    EXPECT_FLOAT_EQ(friction->GetValue(24), 3);
    EXPECT_FLOAT_EQ(friction->GetValue(23), 4);
    EXPECT_FALSE(friction->SetValue(24, -1));
    // A refused write leaves the old value in place.
    EXPECT_FLOAT_EQ(friction->GetValue(24), 3);
}

TEST_F(JointTest, JointsGoWithTheirBodiesGearsFirstAndWithTheirWorld)
{
    CPhysicsObject& ground = Static(0, 0);
    CInstance* wheel = BodyOf(object, Circle(0.5f, 1), 20, 0);
    CPhysicsObject& other = Ball(-20, 0, 0.5f);
    const int32_t j1 =
        world->CreateRevoluteJoint(ground, *wheel->m_pPhysicsObject, 20, 0, 0, 0, false, 0, 0, false, false);
    const int32_t j2 = world->CreateRevoluteJoint(ground, other, -20, 0, 0, 0, false, 0, 0, false, false);
    const int32_t distance = world->CreateDistanceJoint(ground, other, 0, 0, -20, 0, false);
    // An existing joint of the wrong kind gives -1 silently, while the unknown id 999 below gives
    // -1 and an error.
    EXPECT_EQ(world->CreateGearJoint(*wheel->m_pPhysicsObject, other, j1, distance, 1), -1);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(world->CreateGearJoint(*wheel->m_pPhysicsObject, other, j1, 999, 1), -1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "A joint does not exist");
    const int32_t gear = world->CreateGearJoint(*wheel->m_pPhysicsObject, other, j1, j2, 1);
    ASSERT_GT(gear, 0);

    // The wheel's body goes: its revolute joint, and the gear that used it, go first.
    world->DestroyBody(wheel);
    EXPECT_EQ(CPhysicsJoint::Find(j1), nullptr);
    EXPECT_EQ(CPhysicsJoint::Find(gear), nullptr);
    // Both bodies of j2 are still there, so losing the gear must not take it along.
    ASSERT_NE(CPhysicsJoint::Find(j2), nullptr);
    // Stepping would make the solver touch any gear still pointing at a deleted joint.
    Frames(2);

    // Deleting a revolute joint deletes its gears first.
    CPhysicsObject& third = Ball(40, 0, 0.5f);
    const int32_t j3 = world->CreateRevoluteJoint(ground, third, 40, 0, 0, 0, false, 0, 0, false, false);
    const int32_t gear2 = world->CreateGearJoint(third, other, j3, j2, 1);
    ASSERT_GT(gear2, 0);
    // j2 is the gear's second joint, where the wheel's j1 was the first, so both sides of the link
    // are covered.
    EXPECT_TRUE(world->DeleteJoint(j2));
    EXPECT_EQ(CPhysicsJoint::Find(gear2), nullptr);
    EXPECT_FALSE(world->DeleteJoint(j2));
    Frames(2);

    // The world's end takes every joint id with it.
    room->physicsWorld = nullptr;
    // The room frees the world it holds, so its pointer is cleared beforehand; otherwise teardown
    // would free the world twice.
    delete world;
    world = nullptr;
    EXPECT_EQ(CPhysicsJoint::Find(j3), nullptr);
    // This joint outlived the removals above, as neither of its bodies was destroyed, so only the
    // world's end can have taken it.
    EXPECT_EQ(CPhysicsJoint::Find(distance), nullptr);
}

} // namespace
