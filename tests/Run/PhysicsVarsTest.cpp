// Physics built-in variables: reads and writes in room units over a stand-in body, read-only entries, the messages
// without a world or a body, and the contact points of the collision being dispatched.
#include "TimeSourceTestSupport.h"
#include "support/BuiltinVars.h"

#include "Instance/Instance.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Function/Function_PhysicsVars.h"
#include "Physics/Physics_Hooks.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace
{

constexpr float kPi = 3.1415927f;

// A body that records what the built-ins did to it.
struct FakeBody
{
    PhysicsBodyState state;
    int wakes = 0;
    int angularVelocityWrites = 0;
};

struct FakeWorld
{
    float scale = 0.1f;
    double speed = 30;
    CInstance* colliding = nullptr;
    std::vector<std::pair<float, float>> points, normals;
};

FakeWorld g_world;
bool g_inRoom = true;
bool g_hasWorld = true;

FakeBody& Body(void* body)
{
    return *static_cast<FakeBody*>(body);
}

bool Contact(const std::vector<std::pair<float, float>>& list, CInstance* instance, int32_t n, float* x, float* y)
{
    if (instance != g_world.colliding || n >= static_cast<int32_t>(list.size())) return false;
    *x = list[n].first;
    *y = list[n].second;
    return true;
}

PhysicsHooks FakeHooks()
{
    PhysicsHooks h;
    h.roomWorld = [] { return g_hasWorld ? reinterpret_cast<CPhysicsWorld*>(&g_world) : nullptr; };
    h.worldScale = [](const CPhysicsWorld* w) { return reinterpret_cast<const FakeWorld*>(w)->scale; };
    h.gameSpeed = [] { return g_world.speed; };
    h.readBody = [](const void* body, PhysicsBodyState* out) { *out = static_cast<const FakeBody*>(body)->state; };
    h.setPosition = [](void* body, float x, float y)
    {
        Body(body).state.x = x;
        Body(body).state.y = y;
        ++Body(body).wakes;
    };
    h.setLinearVelocity = [](void* body, float vx, float vy)
    {
        Body(body).state.vx = vx;
        Body(body).state.vy = vy;
    };
    h.setTransform = [](void* body, float x, float y, float angle)
    {
        Body(body).state.x = x;
        Body(body).state.y = y;
        Body(body).state.angle = angle;
    };
    h.setAwake = [](void* body, bool awake)
    {
        if (awake) Body(body).state.flags |= PHYSICS_BODY_AWAKE;
        ++Body(body).wakes;
    };
    h.setAngularVelocity = [](void* body, float w)
    {
        Body(body).state.angularVelocity = w;
        ++Body(body).angularVelocityWrites;
    };
    h.setAngularDamping = [](void* body, float d) { Body(body).state.angularDamping = d; };
    h.setLinearDamping = [](void* body, float d) { Body(body).state.linearDamping = d; };
    h.setBullet = [](void* body, bool on)
    {
        Body(body).state.flags =
            on ? (Body(body).state.flags | PHYSICS_BODY_BULLET) : (Body(body).state.flags & ~PHYSICS_BODY_BULLET);
    };
    h.setFixedRotation = [](void* body, bool on)
    {
        Body(body).state.flags = on ? (Body(body).state.flags | PHYSICS_BODY_FIXED_ROTATION)
                                    : (Body(body).state.flags & ~PHYSICS_BODY_FIXED_ROTATION);
    };
    h.setActive = [](void* body, bool on)
    {
        Body(body).state.flags =
            on ? (Body(body).state.flags | PHYSICS_BODY_ACTIVE) : (Body(body).state.flags & ~PHYSICS_BODY_ACTIVE);
    };
    h.contactCount = [](CPhysicsWorld*, CInstance* instance)
    { return instance == g_world.colliding ? static_cast<int32_t>(g_world.points.size()) : 0; };
    h.collisionPoint = [](CPhysicsWorld*, CInstance* instance, int32_t n, float* x, float* y)
    { return Contact(g_world.points, instance, n, x, y); };
    h.collisionNormal = [](CPhysicsWorld*, CInstance* instance, int32_t n, float* x, float* y)
    { return Contact(g_world.normals, instance, n, x, y); };
    return h;
}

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
    bool positional;
};
const Writable kWritable[] = {
    {"phy_rotation", false},       {"phy_angular_velocity", false}, {"phy_position_x", true},
    {"phy_position_y", true},      {"phy_linear_velocity_x", true}, {"phy_linear_velocity_y", true},
    {"phy_speed_x", true},         {"phy_speed_y", true},           {"phy_angular_damping", false},
    {"phy_linear_damping", false}, {"phy_bullet", false},           {"phy_fixed_rotation", false},
    {"phy_active", false},
};

const char* const kNoWorld = "Can not set any physics properties as physics has not been in this room.";
const char* const kNoBody =
    "Can not set the physics property for object \"oCrate\", as physics have not been enabled for this object.";

class PhysicsVarsTest : public RunWorldTest, protected BuiltinVarAccess
{
  protected:
    void SetUp() override
    {
        RunWorldTest::SetUp();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        PhysicsVars_Provide();
        Variable_InitBuiltins();
        m_savedAccess = g_VariableAccessHooks;
        g_VariableAccessHooks.hasRoom = [] { return g_inRoom; };
        g_VariableAccessHooks.objectName = [](int32_t index) { return index == 4 ? "oCrate" : nullptr; };
        g_PhysicsHooks = FakeHooks();
        g_world = FakeWorld();
        g_inRoom = true;
        g_hasWorld = true;
        m_body = FakeBody();
        m_instance = new CInstance(0, 0, 100001, 4, false);
        m_instance->m_objectIndex = 4;
        m_instance->m_pPhysicsObject = &m_body;
        m_self = m_instance;
    }
    void TearDown() override
    {
        m_instance->m_pPhysicsObject = nullptr;
        FreeKept();
        g_PhysicsHooks = PhysicsHooks();
        g_VariableAccessHooks = m_savedAccess;
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        RunWorldTest::TearDown();
    }

    FakeBody m_body;
    CInstance* m_instance = nullptr;
    VariableAccessHooks m_savedAccess;
};

TEST_F(PhysicsVarsTest, TheBlockIsRegisteredInOrderWithTheReadOnlyEntriesRefused)
{
    int32_t first = Variable_FindBuiltin("phy_rotation");
    ExpectBuiltinBlock(kAllNames, 28, first);
    EXPECT_LT(Variable_FindBuiltin("phy_col_normal_y"), InstanceBuiltinCount); // instance built-ins

    for (const char* name : kAllNames)
    {
        bool writable = false;
        for (const Writable& w : kWritable)
            writable |= std::string(w.name) == name;
        EXPECT_EQ(Variable_GetBuiltinEntry(Index(name))->settable, writable) << name;
        if (writable) continue;
        Errors().clear();
        RValue one(1.0);
        EXPECT_FALSE(Variable_SetOnObject(m_instance, Index(name), ARRAY_INDEX_NONE, &one)) << name;
        ASSERT_EQ(Errors().size(), 1u) << name;
        EXPECT_EQ(Errors()[0], std::string("unable to set built in variable ") + name + "\n");
    }
}

TEST_F(PhysicsVarsTest, WithoutABodyEveryReadIsUndefined)
{
    m_instance->m_pPhysicsObject = nullptr;
    for (const char* name : kAllNames)
    {
        bool ok = false;
        EXPECT_TRUE(Get(name, 0, &ok).Is(ValueKind::Undefined)) << name;
        EXPECT_TRUE(ok) << name;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsVarsTest, RoomUnitReadsNeedARoomWithAWorldAndOthersDoNot)
{
    m_body.state.x = 2;
    m_body.state.mass = 3;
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
        g_inRoom = inRoom;
        g_hasWorld = false;
        for (const char* name : roomUnits)
            EXPECT_TRUE(Get(name, 0).Is(ValueKind::Undefined)) << name << (inRoom ? " in a room" : " outside");
        EXPECT_EQ(Real("phy_mass"), 3); // body values need no world
    }
    g_hasWorld = true;
    EXPECT_FLOAT_EQ(Real("phy_position_x"), 20);
}

TEST_F(PhysicsVarsTest, ReadsConvertWorldUnitsToRoomUnits)
{
    PhysicsBodyState& b = m_body.state;
    b.x = 5;
    b.y = -2;
    b.previousX = 4;
    b.previousY = 1;
    b.angle = kPi / 2;
    b.angularVelocity = -kPi;
    b.vx = 3;
    b.vy = 4;
    b.worldCentreX = 5.5f;
    b.worldCentreY = -1.5f;
    b.localCentreX = 0.5f;
    b.localCentreY = 0.5f;
    b.mass = 2;
    b.inertia = 1;
    b.angularDamping = 0.25f;
    b.linearDamping = 0.75f;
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
        {"phy_com_x", 55},
        {"phy_com_y", -15},
        {"phy_mass", 2},
        {"phy_inertia", 1 + 2 * 0.5},
        {"phy_angular_damping", 0.25},
        {"phy_linear_damping", 0.75},
    };
    for (auto [name, value] : cases)
        EXPECT_NEAR(Real(name), value, 1e-4) << name;
}

TEST_F(PhysicsVarsTest, FlagAndTypeReadsFollowTheBodyFlags)
{
    struct Case
    {
        uint16_t flags;
        int32_t type;
        double bullet, fixed, active, sleeping, dynamic, kinematic;
    };
    const Case cases[] = {
        {0, PHYSICS_BODY_STATIC, 0, 0, 0, 1, 0, 0},
        {PHYSICS_BODY_AWAKE | PHYSICS_BODY_BULLET, PHYSICS_BODY_DYNAMIC, 1, 0, 0, 0, 1, 0},
        {PHYSICS_BODY_FIXED_ROTATION | PHYSICS_BODY_ACTIVE, PHYSICS_BODY_KINEMATIC, 0, 1, 1, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        m_body.state.flags = c.flags;
        m_body.state.type = c.type;
        EXPECT_EQ(Real("phy_bullet"), c.bullet);
        EXPECT_EQ(Real("phy_fixed_rotation"), c.fixed);
        EXPECT_EQ(Real("phy_active"), c.active);
        EXPECT_EQ(Real("phy_sleeping"), c.sleeping);
        EXPECT_EQ(Real("phy_dynamic"), c.dynamic);
        EXPECT_EQ(Real("phy_kinematic"), c.kinematic);
    }
}

TEST_F(PhysicsVarsTest, PositionWritesAreInPixelsAndReadBackUnchanged)
{
    m_body.state.y = 7;
    m_body.state.angle = 1;
    EXPECT_TRUE(Set("phy_position_x", 50));
    EXPECT_EQ(m_body.state.x, 5.0f); // 50 pixels at 0.1 metres per pixel
    EXPECT_EQ(m_body.state.y, 7.0f); // the other coordinate kept
    EXPECT_EQ(Real("phy_position_x"), 50);
    EXPECT_EQ(m_body.wakes, 1);
    EXPECT_TRUE(Set("phy_position_y", -30));
    EXPECT_EQ(m_body.state.y, -3.0f);
    EXPECT_EQ(m_body.state.x, 5.0f);
}

TEST_F(PhysicsVarsTest, VelocityWritesScaleByTheWorldAndSpeedWritesByTheGameSpeed)
{
    m_body.state.vy = 9;
    EXPECT_TRUE(Set("phy_linear_velocity_x", 40));
    EXPECT_FLOAT_EQ(m_body.state.vx, 4);
    EXPECT_FLOAT_EQ(m_body.state.vy, 9);
    EXPECT_TRUE(Set("phy_speed_x", 2)); // 2 px/step x 0.1 m/px x 30 steps/s
    EXPECT_FLOAT_EQ(m_body.state.vx, 6);
    EXPECT_NEAR(Real("phy_speed_x"), 2, 1e-5);
    g_world.speed = 60;
    EXPECT_TRUE(Set("phy_speed_y", 1));
    EXPECT_FLOAT_EQ(m_body.state.vy, 6);
    EXPECT_FLOAT_EQ(m_body.state.vx, 6);
    EXPECT_TRUE(Set("phy_linear_velocity_y", -10));
    EXPECT_FLOAT_EQ(m_body.state.vy, -1);
}

TEST_F(PhysicsVarsTest, RotationWritesSetTheAngleInRadiansKeepThePositionAndWake)
{
    m_body.state.x = 3;
    m_body.state.y = 4;
    EXPECT_TRUE(Set("phy_rotation", 90));
    EXPECT_EQ(m_body.state.angle, 90 * kPi / 180);
    EXPECT_EQ(m_body.state.x, 3.0f);
    EXPECT_EQ(m_body.state.y, 4.0f);
    EXPECT_TRUE(m_body.state.flags & PHYSICS_BODY_AWAKE);
    EXPECT_EQ(m_body.wakes, 1);
    EXPECT_NEAR(Real("phy_rotation"), 90, 1e-4);
}

TEST_F(PhysicsVarsTest, AngularVelocityOfAStaticBodyOnlyWakesIt)
{
    m_body.state.type = PHYSICS_BODY_STATIC;
    EXPECT_TRUE(Set("phy_angular_velocity", 180));
    EXPECT_EQ(m_body.angularVelocityWrites, 0);
    EXPECT_EQ(m_body.state.angularVelocity, 0);
    EXPECT_EQ(m_body.wakes, 1);

    m_body.state.type = PHYSICS_BODY_DYNAMIC;
    EXPECT_TRUE(Set("phy_angular_velocity", 180));
    EXPECT_EQ(m_body.angularVelocityWrites, 1);
    EXPECT_EQ(m_body.state.angularVelocity, 180 * kPi / 180);
    EXPECT_EQ(m_body.wakes, 2);
    EXPECT_TRUE(Set("phy_angular_velocity", 0)); // woken even for 0
    EXPECT_EQ(m_body.wakes, 3);
}

TEST_F(PhysicsVarsTest, DampingAndFlagWritesReachTheBody)
{
    EXPECT_TRUE(Set("phy_angular_damping", 0.5));
    EXPECT_TRUE(Set("phy_linear_damping", 2));
    EXPECT_EQ(m_body.state.angularDamping, 0.5f);
    EXPECT_EQ(m_body.state.linearDamping, 2.0f);
    // Flags are set by values above 0.5.
    const std::pair<double, double> cases[] = {{1, 1}, {0.5, 0}, {0.51, 1}, {0, 0}, {-2, 0}, {7, 1}};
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
        g_inRoom = s.inRoom;
        g_hasWorld = s.hasWorld;
        m_instance->m_pPhysicsObject = s.hasBody ? &m_body : nullptr;
        for (const Writable& w : kWritable)
        {
            Errors().clear();
            m_body = FakeBody();
            bool ok = Set(w.name, 10);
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
            EXPECT_EQ(ok, expected == "-") << what;
            if (expected == "-")
                EXPECT_TRUE(Errors().empty()) << what;
            else
            {
                ASSERT_EQ(Errors().size(), 1u) << what;
                EXPECT_EQ(Errors()[0], expected) << what;
            }
            EXPECT_EQ(m_body.wakes, 0) << what;
            EXPECT_EQ(m_body.state.x, 0) << what;
        }
    }
}

TEST_F(PhysicsVarsTest, ContactPointsOfTheCollisionBeingDispatched)
{
    g_world.colliding = m_instance;
    g_world.points = {{12, 34}, {56, 78}};
    g_world.normals = {{0, -1}, {1, 0}};
    EXPECT_EQ(Real("phy_collision_points"), 2);
    EXPECT_EQ(Real("phy_collision_x", 1), 56);
    EXPECT_EQ(Real("phy_collision_y", 0), 34);
    EXPECT_EQ(Real("phy_col_normal_x", 1), 1);
    EXPECT_EQ(Real("phy_col_normal_y", 0), -1);

    // Past the last point, or outside the collision, the output stays as the access path made it.
    bool ok = false;
    EXPECT_TRUE(Get("phy_collision_x", 2, &ok).Is(ValueKind::Unset));
    EXPECT_TRUE(ok);
    g_world.colliding = nullptr;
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
        Get(name, -1, &ok);
        EXPECT_FALSE(ok) << name;
        ASSERT_EQ(Errors().size(), 1u) << name;
        EXPECT_EQ(Errors()[0], message);
    }
    g_inRoom = false;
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
    m_instance->m_pPhysicsObject = nullptr;
    m_instance->m_objectIndex = 9;
    EXPECT_FALSE(Set("phy_bullet", 1));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Can not set the physics property for object \"<undefined>\", as physics have not been "
                           "enabled for this object.");
}

} // namespace
