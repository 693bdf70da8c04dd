// Physics built-in variables: reads and writes in room units over a real body in a real world, read-only entries,
// the messages without a world or a body, and the contact points of the collision being dispatched.
#include "TimeSourceTestSupport.h"
#include "support/BuiltinVars.h"

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Function/Function_PhysicsVars.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace
{

// The angle tests compare against 90 * kPi / 180 with EXPECT_EQ, so this stays a float: a double
// would round differently and the exact comparison would fail.
constexpr float kPi = 3.1415927f;

// The order matters: the registration test expects these names at consecutive indices starting
// from that of phy_rotation. That test also passes the count, 28, by hand, so a name added here
// needs that number changed too.
const char* const kAllNames[] = {
    "phy_rotation",
    "phy_angular_velocity",
    "phy_position_x",
    "phy_position_y",
    "phy_position_xprevious",
    "phy_position_yprevious",
    "phy_linear_velocity_x",
    "phy_linear_velocity_y",
    "phy_speed_x",
    "phy_speed_y",
    "phy_speed",
    "phy_com_x",
    "phy_com_y",
    "phy_mass",
    "phy_inertia",
    "phy_angular_damping",
    "phy_linear_damping",
    "phy_bullet",
    "phy_fixed_rotation",
    "phy_active",
    "phy_sleeping",
    "phy_dynamic",
    "phy_kinematic",
    "phy_collision_points",
    "phy_collision_x",
    "phy_collision_y",
    "phy_col_normal_x",
    "phy_col_normal_y",
};
// The writable ones; positional ones need a room with a world.
struct Writable
{
    const char* name;
    // True where a write converts pixels, which covers velocities and speeds as well as positions.
    // Such a write is ignored without a room and reports kNoWorld without a world, before the body
    // is looked at. The others go straight to the body check.
    bool positional;
};
// A name in kAllNames that has no row here is expected to be read-only, so a new writable variable
// has to be entered in both tables.
const Writable kWritable[] = {
    {"phy_rotation", false},       {"phy_angular_velocity", false}, {"phy_position_x", true},
    {"phy_position_y", true},      {"phy_linear_velocity_x", true}, {"phy_linear_velocity_y", true},
    {"phy_speed_x", true},         {"phy_speed_y", true},           {"phy_angular_damping", false},
    {"phy_linear_damping", false}, {"phy_bullet", false},           {"phy_fixed_rotation", false},
    {"phy_active", false},
};

// Both messages are compared whole with the reported text, so the wording has to match character
// for character.
const char* const kNoWorld = "Can not set any physics properties as physics has not been in this room.";
// The name in the message is the one SetUp gives to object 4, the object of m_instance.
const char* const kNoBody =
    "Can not set the physics property for object \"oCrate\", as physics have not been enabled for this object.";

// Gives a test one instance with a 1 m dynamic box body in a weightless world of 0.1 m a pixel,
// inside a room running at 30 steps a second. Tests write through Set and check the body in world
// units through State, or put values on the body and read them back in room units through Real.
// The world is reachable both from the room and from m_world, so a test can take it off the room
// and still work on the body.
class PhysicsVarsTest : public RunWorldTest, protected BuiltinVarAccess
{
  protected:
    void SetUp() override
    {
        RunWorldTest::SetUp();
        // The table of built-ins is emptied and its providers dropped first, then the physics
        // block is provided, and the table is built last so that it takes the block in.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        PhysicsVars_Provide();
        Variable_InitBuiltins();
        Object_Init();
        // Objects 0 to 4 exist afterwards. Index 9, used for the object without a name, must stay
        // beyond them.
        for (int32_t k = 0; k <= 4; ++k)
            Object_Add();
        Object_Get(4)->name = "oCrate";
        // The flag is global, so its old value is kept here and put back in TearDown.
        m_layers = g_RoomLayersEnabled;
        g_RoomLayersEnabled = false; // steps per second from the room's speed
        m_room = new CRoom();
        m_room->speed = 30;
        m_world = new CPhysicsWorld(0.1f, 30);
        m_world->SetGravity(0, 0);
        m_room->physicsWorld = m_world;
        Room_Current = m_room;
        m_instance = new CInstance(0, 0, 100001, 4, false);
        m_instance->m_objectIndex = 4;
        MakeBody(1.0f, false);
        m_self = m_instance;
    }
    void TearDown() override
    {
        // A test may have left the room without its world. It is put back first because deleting
        // the room is what frees the world.
        m_room->physicsWorld = m_world;
        // The body goes while its world is still alive. Some tests end with the body already
        // destroyed, hence the check.
        if (m_instance->m_pPhysicsObject) m_world->DestroyBody(m_instance);
        // Cleared before the delete so that the global does not point at a freed room.
        Room_Current = nullptr;
        delete m_room; // and its world
        g_RoomLayersEnabled = m_layers;
        FreeKept();
        Object_Shutdown();
        Object_Init();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        RunWorldTest::TearDown();
    }
    // A 1 m box body for the instance: dynamic with a density, else static (or kinematic).
    CPhysicsObject& MakeBody(float density, bool kinematic, bool awake = true)
    {
        // An earlier body is removed first, so a test can call this repeatedly to start from a
        // fresh one. A reference obtained from Body() before the call is stale afterwards.
        m_world->DestroyBody(m_instance);
        CPhysicsFixture* f = CPhysicsFixture::Create();
        // These are half sizes: 0.5 each way makes the 1 m side, or 10 pixels at this world's
        // scale.
        f->SetBoxShape(0.5f, 0.5f);
        f->density = density;
        f->kinematic = kinematic;
        f->awake = awake;
        // Binding is what gives the instance its m_pPhysicsObject, which the return below
        // dereferences. The fixture is only a template here and is deleted once bound, while the
        // body stays in use.
        EXPECT_EQ(m_world->BindFixture(*f, m_instance, 0, 0, false), 0);
        CPhysicsFixture::Delete(f->Id());
        return *m_instance->m_pPhysicsObject;
    }
    // Needs a body to exist. It looks the pointer up on every call because MakeBody replaces the
    // object behind it.
    CPhysicsObject& Body() { return *m_instance->m_pPhysicsObject; }
    // A copy taken at the time of the call, in metres and radians, so it has to be fetched again
    // after a write.
    PhysicsBodyState State() { return Body().State(); }

    CRoom* m_room = nullptr;
    bool m_layers = false;
    CPhysicsWorld* m_world = nullptr;
    CInstance* m_instance = nullptr;
};

TEST_F(PhysicsVarsTest, TheBlockIsRegisteredInOrderWithTheReadOnlyEntriesRefused)
{
    int32_t first = Variable_FindBuiltin("phy_rotation");
    // Checks the whole block from the index of its first name, then the line below checks that its
    // last name still falls within the instance built-ins.
    ExpectBuiltinBlock(kAllNames, 28, first);
    EXPECT_LT(Variable_FindBuiltin("phy_col_normal_y"), InstanceBuiltinCount); // instance built-ins

    for (const char* name : kAllNames)
    {
        bool writable = false;
        for (const Writable& w : kWritable)
            writable |= std::string(w.name) == name;
        EXPECT_EQ(Variable_GetBuiltinEntry(Index(name))->settable, writable) << name;
        if (writable) continue;
        // Cleared for every name, so the single message counted below belongs to this write alone.
        Errors().clear();
        RValue one(1.0);
        EXPECT_FALSE(Variable_SetOnObject(m_instance, Index(name), ARRAY_INDEX_NONE, &one)) << name;
        ASSERT_EQ(Errors().size(), 1u) << name;
        EXPECT_EQ(Errors()[0], std::string("unable to set built in variable ") + name + "\n");
    }
}

TEST_F(PhysicsVarsTest, WithoutABodyEveryReadIsUndefined)
{
    m_world->DestroyBody(m_instance);
    for (const char* name : kAllNames)
    {
        // Starts false so that the check below proves the read itself reported success. A read
        // without a body is no error, whereas a write without one is.
        bool ok = false;
        EXPECT_TRUE(Get(name, 0, &ok).Is(ValueKind::Undefined)) << name;
        EXPECT_TRUE(ok) << name;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsVarsTest, RoomUnitReadsNeedARoomWithAWorldAndOthersDoNot)
{
    Body().SetPosition(2, 0);
    Body().SetMassData(3, 0, 0, 1);
    // Values that need the world's scale, the contact values included. Mass is left out because it
    // is read from the body alone.
    const char* const roomUnits[] = {"phy_position_x",
                                     "phy_position_y",
                                     "phy_position_xprevious",
                                     "phy_position_yprevious",
                                     "phy_linear_velocity_x",
                                     "phy_linear_velocity_y",
                                     "phy_speed_x",
                                     "phy_speed_y",
                                     "phy_speed",
                                     "phy_com_x",
                                     "phy_com_y",
                                     "phy_collision_points",
                                     "phy_collision_x"};
    for (bool inRoom : {false, true})
    {
        Room_Current = inRoom ? m_room : nullptr;
        // The world is off the room in both rounds, which covers no room at all and a room without
        // a world. The body lives on in m_world, so its mass can still be read.
        m_room->physicsWorld = nullptr;
        for (const char* name : roomUnits)
            EXPECT_TRUE(Get(name, 0).Is(ValueKind::Undefined)) << name << (inRoom ? " in a room" : " outside");
        EXPECT_FLOAT_EQ(Real("phy_mass"), 3); // body values need no world
    }
    // The last round left Room_Current at m_room, so restoring the world is enough: the same body
    // at 2 m now reads 2 / 0.1 = 20 pixels.
    m_room->physicsWorld = m_world;
    EXPECT_FLOAT_EQ(Real("phy_position_x"), 20);
}

TEST_F(PhysicsVarsTest, ReadsConvertWorldUnitsToRoomUnits)
{
    CPhysicsObject& b = Body();
    b.SetPosition(4, 1);
    // Stores (4, 1) as the previous position before the body moves on to (5, -2), which is why the
    // previous coordinates read 40 and 10 and the current ones 50 and -20.
    b.RememberPosition();
    b.SetPosition(5, -2);
    b.SetRotation(90);
    // Mass 2 with its centre at (0.5, 0.5) on the body and an inertia of 1 about that centre (2 about the origin);
    // set first, as moving the centre of a turning body changes its velocity.
    ASSERT_TRUE(b.SetMassData(2, 0.5f, 0.5f, 2));
    b.SetAngularVelocity(-180);
    b.SetLinearVelocity(3, 4);
    b.SetAngularDamping(0.25f);
    b.SetLinearDamping(0.75f);
    // For the speed, (3, 4) m/s has length 5, which is 50 pixels a second and 50 / 30 a step. For
    // the centre of mass, (5, -2) plus the turned offset (-0.5, 0.5) is (4.5, -1.5) m, so 45 and
    // -15. The inertia is the one about the origin: 1 about the centre plus mass 2 times the
    // squared distance 0.5.
    const std::pair<const char*, double> cases[] = {
        {"phy_position_x", 50},
        {"phy_position_y", -20},
        {"phy_position_xprevious", 40},
        {"phy_position_yprevious", 10},
        {"phy_rotation", 90},
        {"phy_angular_velocity", -180},
        {"phy_linear_velocity_x", 30},
        {"phy_linear_velocity_y", 40},
        {"phy_speed_x", 1}, // 30 px/s at speed 30
        {"phy_speed_y", 40.0 / 30},
        {"phy_speed", 50.0 / 30},
        {"phy_com_x", 45}, // the centre turned by 90 degrees: (-0.5, 0.5) from the origin
        {"phy_com_y", -15},
        {"phy_mass", 2},
        {"phy_inertia", 1 + 2 * 0.5},
        {"phy_angular_damping", 0.25},
        {"phy_linear_damping", 0.75},
    };
    for (auto [name, value] : cases)
        EXPECT_NEAR(Real(name), value, 1e-4) << name;
}

TEST_F(PhysicsVarsTest, FlagAndTypeReadsFollowTheBody)
{
    // The first six values set the body up and the last three are the expected readings. A static
    // body has no reading of its own: it shows as 0 for both dynamic and kinematic.
    struct Case
    {
        float density;
        bool kinematic, awake, bullet, fixed, active;
        double sleeping, dynamic, kinematicRead;
    };
    // The third row also shows that an inactive body does not count as sleeping.
    const Case cases[] = {
        {0, false, true, false, false, true, 0, 0, 0},  // static, awake by its own flag
        {0, false, false, false, false, true, 1, 0, 0}, // static made asleep
        {1, false, true, true, false, false, 0, 1, 0},  // dynamic bullet, inactive
        {0, true, false, false, true, true, 1, 0, 1},   // kinematic asleep, fixed rotation
    };
    for (const Case& c : cases)
    {
        CPhysicsObject& b = MakeBody(c.density, c.kinematic, c.awake);
        b.SetBullet(c.bullet);
        b.SetFixedRotation(c.fixed);
        b.SetActive(c.active);
        EXPECT_EQ(Real("phy_bullet"), c.bullet);
        EXPECT_EQ(Real("phy_fixed_rotation"), c.fixed);
        EXPECT_EQ(Real("phy_active"), c.active);
        EXPECT_EQ(Real("phy_sleeping"), c.sleeping);
        EXPECT_EQ(Real("phy_dynamic"), c.dynamic);
        EXPECT_EQ(Real("phy_kinematic"), c.kinematicRead);
    }
}

TEST_F(PhysicsVarsTest, PositionWritesAreInPixelsAndReadBackUnchanged)
{
    // The other coordinate and the angle start away from zero, so a write that reset them instead
    // of carrying them over would be noticed.
    Body().SetPosition(0, 7);
    Body().SetRotation(57);
    EXPECT_TRUE(Set("phy_position_x", 50));
    EXPECT_EQ(State().x, 5.0f);                  // 50 pixels at 0.1 metres per pixel
    EXPECT_EQ(State().y, 7.0f);                  // the other coordinate kept
    EXPECT_NEAR(Real("phy_rotation"), 57, 1e-4); // and the angle
    EXPECT_EQ(Real("phy_position_x"), 50);
    EXPECT_TRUE(Set("phy_position_y", -30));
    EXPECT_EQ(State().y, -3.0f);
    EXPECT_EQ(State().x, 5.0f);
}

TEST_F(PhysicsVarsTest, VelocityWritesScaleByTheWorldAndSpeedWritesByTheGameSpeed)
{
    Body().SetLinearVelocity(0, 9);
    // 40 pixels a second at 0.1 m a pixel is 4 m/s. The vertical 9 must survive, as a write
    // replaces one component of the vector.
    EXPECT_TRUE(Set("phy_linear_velocity_x", 40));
    EXPECT_FLOAT_EQ(State().vx, 4);
    EXPECT_FLOAT_EQ(State().vy, 9);
    EXPECT_TRUE(Set("phy_speed_x", 2)); // 2 px/step x 0.1 m/px x 30 steps/s
    EXPECT_FLOAT_EQ(State().vx, 6);
    EXPECT_NEAR(Real("phy_speed_x"), 2, 1e-5);
    // The speed factor is the room's speed at the moment of the write, not the 30 the world was
    // made with: 1 pixel a step x 0.1 x 60 is 6 m/s. The horizontal velocity already stored is not
    // rescaled.
    m_room->speed = 60;
    EXPECT_TRUE(Set("phy_speed_y", 1));
    EXPECT_FLOAT_EQ(State().vy, 6);
    EXPECT_FLOAT_EQ(State().vx, 6);
    EXPECT_TRUE(Set("phy_linear_velocity_y", -10));
    EXPECT_FLOAT_EQ(State().vy, -1);
}

TEST_F(PhysicsVarsTest, AVelocityMakesAStaticBodyKinematic)
{
    MakeBody(0, false);
    EXPECT_EQ(Real("phy_kinematic"), 0);
    // The body changes type and keeps the velocity, 10 pixels a second being 1 m/s. An angular
    // velocity is treated differently: it leaves a static body static and unturning.
    EXPECT_TRUE(Set("phy_linear_velocity_x", 10));
    EXPECT_EQ(Real("phy_kinematic"), 1);
    EXPECT_FLOAT_EQ(State().vx, 1);
}

TEST_F(PhysicsVarsTest, RotationWritesSetTheAngleInRadiansKeepThePositionAndWake)
{
    MakeBody(1, false, false);
    Body().SetPosition(3, 4);
    EXPECT_EQ(Real("phy_sleeping"), 0); // a position write wakes
    // Made again because the position write has just woken the body. Only a body asleep at the
    // start can show that the rotation write wakes it by itself.
    MakeBody(1, false, false);
    EXPECT_EQ(Real("phy_sleeping"), 1);
    EXPECT_TRUE(Set("phy_rotation", 90));
    // The variable takes degrees and the body holds radians, so 90 is stored as about 1.5708.
    EXPECT_EQ(State().angle, 90 * kPi / 180);
    EXPECT_EQ(State().x, 0.0f);
    EXPECT_EQ(State().y, 0.0f);
    EXPECT_TRUE(State().flags & PHYSICS_BODY_AWAKE);
    EXPECT_NEAR(Real("phy_rotation"), 90, 1e-4);
}

TEST_F(PhysicsVarsTest, AngularVelocityOfAStaticBodyOnlyWakesIt)
{
    MakeBody(0, false, false);
    EXPECT_EQ(Real("phy_sleeping"), 1);
    EXPECT_TRUE(Set("phy_angular_velocity", 180));
    // The value is dropped for a static body, yet the write still wakes it, as the next line
    // shows.
    EXPECT_EQ(State().angularVelocity, 0);
    EXPECT_EQ(Real("phy_sleeping"), 0);

    MakeBody(1, false, false);
    EXPECT_TRUE(Set("phy_angular_velocity", 180));
    EXPECT_EQ(State().angularVelocity, 180 * kPi / 180);
    EXPECT_EQ(Real("phy_sleeping"), 0);
    // A fresh sleeping body is needed again, since the write of 180 woke the last one.
    MakeBody(1, false, false);
    EXPECT_TRUE(Set("phy_angular_velocity", 0)); // woken even for 0
    EXPECT_EQ(Real("phy_sleeping"), 0);
}

TEST_F(PhysicsVarsTest, DampingAndFlagWritesReachTheBody)
{
    EXPECT_TRUE(Set("phy_angular_damping", 0.5));
    EXPECT_TRUE(Set("phy_linear_damping", 2));
    EXPECT_EQ(State().angularDamping, 0.5f);
    EXPECT_EQ(State().linearDamping, 2.0f);
    // Flags are set by values above 0.5.
    const std::pair<double, double> cases[] = {{1, 1}, {0.5, 0}, {0.51, 1}, {0, 0}, {-2, 0}, {7, 1}};
    // Run in this order, the values take a flag on, off, on, off, off and on, so both directions
    // of change are covered. The threshold itself is excluded: 0.5 clears the flag and 0.51 sets
    // it.
    for (const char* name : {"phy_bullet", "phy_fixed_rotation", "phy_active"})
        for (auto [in, flag] : cases)
        {
            EXPECT_TRUE(Set(name, in));
            EXPECT_EQ(Real(name), flag) << name << " = " << in;
        }
}

TEST_F(PhysicsVarsTest, WritesWithoutAWorldOrABodyReportAndChangeNothing)
{
    struct Situation
    {
        bool inRoom, hasWorld, hasBody;
    };
    const Situation situations[] = {
        {true, false, true},   // a room without a world
        {true, false, false},  // ... and no body
        {false, false, false}, // no room, no body
        {true, true, false},   // a world but no body
    };
    for (const Situation& s : situations)
    {
        for (const Writable& w : kWritable)
        {
            // Every round starts from the complete set-up, since the body can only be made in a
            // world, and the parts the situation lacks are taken away afterwards.
            Room_Current = m_room;
            m_room->physicsWorld = m_world;
            // The body starts asleep at the origin, so a write that got through by mistake would
            // show as a moved or woken body.
            MakeBody(1, false, false);
            if (!s.hasBody) m_world->DestroyBody(m_instance);
            Room_Current = s.inRoom ? m_room : nullptr;
            m_room->physicsWorld = s.hasWorld ? m_world : nullptr;
            Errors().clear();
            bool ok = Set(w.name, 10);
            // The branches follow the order of the checks: room, world, body. With a room but
            // neither world nor body, phy_position_x reports the missing world while phy_bullet,
            // which needs no world, reports the missing body.
            std::string expected; // "" : written; "-": ignored without a message
            if (w.positional && !s.inRoom)
                expected = "-";
            else if (w.positional && !s.hasWorld)
                expected = kNoWorld;
            else if (!s.hasBody)
                expected = kNoBody;
            std::string what = std::string(w.name) + " room " + std::to_string(s.inRoom) + " world " +
                               std::to_string(s.hasWorld) + " body " + std::to_string(s.hasBody);
            if (expected.empty())
            {
                EXPECT_TRUE(ok) << what;
                EXPECT_TRUE(Errors().empty()) << what;
                continue;
            }
            // An ignored write still counts as a success. Only the writes that report a message
            // return false.
            EXPECT_EQ(ok, expected == "-") << what;
            if (expected == "-")
                EXPECT_TRUE(Errors().empty()) << what;
            else
            {
                ASSERT_EQ(Errors().size(), 1u) << what;
                EXPECT_EQ(Errors()[0], expected) << what;
            }
            if (s.hasBody)
            {
                EXPECT_EQ(State().x, 0) << what;
                EXPECT_EQ(State().flags & PHYSICS_BODY_AWAKE, 0) << what;
            }
        }
    }
}

// A second body touching the instance's, and a contact record of the pair as the step fills them.
class PhysicsContactVarsTest : public PhysicsVarsTest
{
  protected:
    void SetUp() override
    {
        // The base comes first because it makes the world and the body that the second box and the
        // record refer to.
        PhysicsVarsTest::SetUp();
        m_other = new CInstance(0, 0, 100002, 4, false);
        CPhysicsFixture* f = CPhysicsFixture::Create();
        f->SetBoxShape(0.5f, 0.5f);
        m_world->BindFixture(*f, m_other, 0, 0, false);
        CPhysicsFixture::Delete(f->Id());
        // The record points at the bodies' own library fixtures, with the instance as the second
        // of the pair. Calling MakeBody after this would leave fixtureB stale.
        m_record.fixtureA = m_other->m_pPhysicsObject->LibraryFixture(0);
        m_record.fixtureB = Body().LibraryFixture(0);
        // Two manifolds of one point each, with different normals, so that a point index has to
        // run on from the first manifold into the second.
        m_record.manifoldCount = 2;
        m_record.manifolds[0].normalX = 0;
        m_record.manifolds[0].normalY = -1;
        m_record.manifolds[0].pointCount = 1;
        m_record.manifolds[0].pointX[0] = 1.2f;
        m_record.manifolds[0].pointY[0] = 3.4f;
        m_record.manifolds[1].normalX = 1;
        m_record.manifolds[1].normalY = 0;
        m_record.manifolds[1].pointCount = 1;
        m_record.manifolds[1].pointX[0] = 5.6f;
        m_record.manifolds[1].pointY[0] = 7.8f;
    }
    void TearDown() override
    {
        // The contact is dropped before the bodies it refers to, and the second body goes before
        // the base frees the world.
        m_world->SetCurrentContact(nullptr);
        m_world->DestroyBody(m_other);
        PhysicsVarsTest::TearDown();
    }
    CInstance* m_other = nullptr;
    PhysicsContact m_record;
};

TEST_F(PhysicsContactVarsTest, ContactPointsOfTheCollisionBeingDispatched)
{
    // No step is run here: setting the record by hand puts the world in the state it has while a
    // collision event is dispatched.
    m_world->SetCurrentContact(&m_record);
    EXPECT_EQ(Real("phy_collision_points"), 2);
    // Index 1 is the only point of the second manifold, 5.6 m or 56 pixels. Index 0 belongs to the
    // first, 3.4 m or 34 pixels. The normals follow the same counting.
    EXPECT_NEAR(Real("phy_collision_x", 1), 56, 1e-4);
    EXPECT_NEAR(Real("phy_collision_y", 0), 34, 1e-4);
    EXPECT_EQ(Real("phy_col_normal_x", 1), 1);
    EXPECT_EQ(Real("phy_col_normal_y", 0), -1);

    // Past the last point, or outside the collision, the output stays as the access path made it.
    bool ok = false;
    // Unset is not the Undefined that a missing body or room gives: the getter succeeds without
    // writing a result.
    EXPECT_TRUE(Get("phy_collision_x", 2, &ok).Is(ValueKind::Unset));
    EXPECT_TRUE(ok);
    m_world->SetCurrentContact(nullptr);
    EXPECT_TRUE(Get("phy_collision_x", 0, &ok).Is(ValueKind::Unset));
    EXPECT_TRUE(ok);
    EXPECT_EQ(Real("phy_collision_points"), 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsVarsTest, NegativeContactIndicesReportInARoomAndReadUndefinedOutsideOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"phy_collision_x", "Invalid index passed to phy_collision_x -1"},
        {"phy_collision_y", "Invalid index passed to phy_collision_y -1"},
        {"phy_col_normal_x", "Invalid index passed to phy_col_normal_x -1"},
        {"phy_col_normal_y", "Invalid index passed to phy_col_normal_y -1"},
    };
    for (auto [name, message] : cases)
    {
        Errors().clear();
        bool ok = true;
        // There is no current contact here, so the negative index is refused before any contact is
        // looked up.
        Get(name, -1, &ok);
        EXPECT_FALSE(ok) << name;
        ASSERT_EQ(Errors().size(), 1u) << name;
        EXPECT_EQ(Errors()[0], message);
    }
    // Without a room the same reads succeed with undefined, so the room is checked before the
    // index. Errors are cleared once and checked after the loop, which covers the four names
    // together.
    Room_Current = nullptr;
    Errors().clear();
    for (auto [name, message] : cases)
    {
        bool ok = false;
        EXPECT_TRUE(Get(name, -1, &ok).Is(ValueKind::Undefined)) << name;
        EXPECT_TRUE(ok);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsVarsTest, AnObjectWithoutANameIsReportedAsUndefined)
{
    m_world->DestroyBody(m_instance);
    // SetUp added objects 0 to 4 only, so no object 9 exists to supply a name and the message
    // falls back to "<undefined>".
    m_instance->m_objectIndex = 9;
    EXPECT_FALSE(Set("phy_bullet", 1));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Can not set the physics property for object \"<undefined>\", as physics have not been "
                           "enabled for this object.");
}

} // namespace
