// The physics built-ins called by name, a table per family: the fixture definition setters as the bound body shows
// them, the force and impulse appliers as the body moves, the body's fixture setters read back by their getters, the
// joint creators, switches and writers read back through the joint's values, and the particle built-ins read back
// through counts, flags, group values and buffers.
#include "PhysicsTestFixture.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Particles.h"
#include "Run/Run_Startup.h"
#include "VM/VM_FunctionTable.h"
#include "support/Builtins.h"

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

class PhysicsByName : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Builtin_Clear();
        InitPWLFunctions(); // the real start-up's registration of every family
        object = AddObject(sprite);
    }
    void TearDown() override
    {
        Buffer_FreeAll();
        Builtin_Clear();
        PhysicsTest::TearDown();
    }
    // The result as a number; 0 when the built-in leaves it undefined.
    double Call(const char* name, std::vector<ScopedValue> args = {}, CInstance* self = nullptr)
    {
        const ScopedValue result = CallBuiltin(name, std::move(args), self);
        return result.Kind() == ValueKind::Undefined ? 0.0 : result.ToReal();
    }
    // A definition of a 20 x 20 pixel box of density 1 (4 kg at 0.1 m a pixel).
    double BoxDefinition()
    {
        const double f = Call("physics_fixture_create");
        Call("physics_fixture_set_box_shape", {f, 10.0, 10.0});
        Call("physics_fixture_set_density", {f, 1.0});
        return f;
    }
    // An instance at (x, y) with the definition bound; the definition is deleted by name after.
    CInstance* Bound(double f, float x, float y)
    {
        CInstance* i = Make(object, x, y);
        EXPECT_EQ(Call("physics_fixture_bind", {f, i->m_id}), 0);
        Call("physics_fixture_delete", {f});
        EXPECT_NE(i->m_pPhysicsObject, nullptr);
        return i;
    }
    std::string LastError() const { return Errors().empty() ? "" : Errors().back(); }

    int32_t object = -1;
};

TEST_F(PhysicsByName, FixtureSettersReachTheBoundBody)
{
    struct Row
    {
        const char* setter;
        std::vector<ScopedValue> args; // after the definition
        std::function<void(b2Body*, b2Fixture*)> check;
        double density = 1;
    };
    const Row rows[] = {
        // Kinematic only without density: a dense definition makes a dynamic body.
        {"physics_fixture_set_kinematic",
         {},
         [](b2Body* b, b2Fixture*) { EXPECT_EQ(b->GetType(), b2_kinematicBody); },
         0},
        {"physics_fixture_set_kinematic", {}, [](b2Body* b, b2Fixture*) { EXPECT_EQ(b->GetType(), b2_dynamicBody); }},
        {"physics_fixture_set_awake", {0}, [](b2Body* b, b2Fixture*) { EXPECT_FALSE(b->IsAwake()); }},
        {"physics_fixture_set_awake", {1}, [](b2Body* b, b2Fixture*) { EXPECT_TRUE(b->IsAwake()); }},
        {"physics_fixture_set_restitution",
         {0.6},
         [](b2Body*, b2Fixture* f) { EXPECT_FLOAT_EQ(f->GetRestitution(), 0.6f); }},
        {"physics_fixture_set_friction", {0.7}, [](b2Body*, b2Fixture* f) { EXPECT_FLOAT_EQ(f->GetFriction(), 0.7f); }},
        {"physics_fixture_set_friction", {-1.0}, [](b2Body*, b2Fixture* f) { EXPECT_EQ(f->GetFriction(), 0.0f); }},
        {"physics_fixture_set_collision_group",
         {-3},
         [](b2Body*, b2Fixture* f) { EXPECT_EQ(f->GetFilterData().groupIndex, -3); }},
        {"physics_fixture_set_sensor", {1}, [](b2Body*, b2Fixture* f) { EXPECT_TRUE(f->IsSensor()); }},
        {"physics_fixture_set_linear_damping",
         {0.4},
         [](b2Body* b, b2Fixture*) { EXPECT_FLOAT_EQ(b->GetLinearDamping(), 0.4f); }},
        {"physics_fixture_set_angular_damping",
         {0.9},
         [](b2Body* b, b2Fixture*) { EXPECT_FLOAT_EQ(b->GetAngularDamping(), 0.9f); }},
        // Shapes in pixels, 0.1 m a pixel.
        {"physics_fixture_set_circle_shape",
         {20.0},
         [](b2Body*, b2Fixture* f)
         {
             ASSERT_EQ(f->GetType(), b2Shape::e_circle);
             EXPECT_FLOAT_EQ(f->GetShape()->m_radius, 2.0f);
         }},
        {"physics_fixture_set_edge_shape",
         {0.0, 0.0, 30.0, 10.0},
         [](b2Body*, b2Fixture* f)
         {
             ASSERT_EQ(f->GetType(), b2Shape::e_edge);
             const auto* e = static_cast<const b2EdgeShape*>(f->GetShape());
             EXPECT_FLOAT_EQ(e->m_vertex2.x, 3.0f);
             EXPECT_FLOAT_EQ(e->m_vertex2.y, 1.0f);
         }},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.setter);
        Errors().clear();
        const double f = BoxDefinition();
        Call("physics_fixture_set_density", {f, r.density});
        std::vector<ScopedValue> args{f};
        args.insert(args.end(), r.args.begin(), r.args.end());
        EXPECT_TRUE(CallBuiltin(r.setter, args).Is(ValueKind::Undefined));
        CInstance* i = Bound(f, 100, 100);
        ASSERT_NE(i->m_pPhysicsObject, nullptr);
        b2Body* body = i->m_pPhysicsObject->Body();
        ASSERT_NE(body->GetFixtureList(), nullptr);
        r.check(body, body->GetFixtureList());
        EXPECT_TRUE(Errors().empty()) << LastError();
    }

    // Polygons and chains take their points one by one (pixels).
    const struct
    {
        const char* shape;
        std::vector<ScopedValue> args;
        b2Shape::Type type;
    } pointed[] = {{"physics_fixture_set_polygon_shape", {}, b2Shape::e_polygon},
                   {"physics_fixture_set_chain_shape", {0}, b2Shape::e_chain},
                   {"physics_fixture_set_chain_shape", {1}, b2Shape::e_chain}};
    for (const auto& p : pointed)
    {
        SCOPED_TRACE(p.shape);
        const double f = BoxDefinition();
        std::vector<ScopedValue> args{f};
        args.insert(args.end(), p.args.begin(), p.args.end());
        Call(p.shape, args);
        for (auto [x, y] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 20.0}})
            Call("physics_fixture_add_point", {f, x, y});
        const CPhysicsFixture* d = CPhysicsFixture::Find(int32_t(f));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Points().size(), 3u);
        CInstance* i = Bound(f, 300, 100);
        b2Fixture* fixture = i->m_pPhysicsObject->Body()->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        EXPECT_EQ(fixture->GetType(), p.type);
    }

    // Deleted by name: the id names nothing any more.
    const double f = BoxDefinition();
    Call("physics_fixture_delete", {f});
    EXPECT_EQ(CPhysicsFixture::Find(int32_t(f)), nullptr);
    Errors().clear();
    Call("physics_fixture_set_sensor", {f, 1});
    EXPECT_EQ(LastError(), "The physics fixture does not exist");
}

TEST_F(PhysicsByName, ForcesAndImpulsesMoveTheCallersBody)
{
    Call("physics_world_gravity", {0.0, 0.0});
    struct Row
    {
        const char* name;
        std::vector<ScopedValue> args;
        bool turned;         // the body is at 90 degrees first (local directions turn with it)
        bool step;           // forces and torques act over the next step
        double vx, vy, spin; // m/s and rad/s after (spin in units of 1 / inertia)
    };
    // 4 kg; a step is 1/60 s: 240 N for a step is 1 m/s.
    const Row rows[] = {
        {"physics_apply_force", {100.0, 100.0, 240.0, 0.0}, false, true, 1, 0, 0},
        {"physics_apply_local_force", {0.0, 0.0, 240.0, 0.0}, true, true, 0, 1, 0},
        {"physics_apply_local_impulse", {0.0, 0.0, 0.0, 8.0}, true, false, -2, 0, 0},
        {"physics_apply_torque", {60.0}, false, true, 0, 0, 1},
        {"physics_apply_angular_impulse", {2.0}, false, false, 0, 0, 2},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        CInstance* i = Bound(BoxDefinition(), 100, 100);
        b2Body* body = i->m_pPhysicsObject->Body();
        if (r.turned) body->SetTransform(body->GetPosition(), b2_pi / 2);
        EXPECT_TRUE(CallBuiltin(r.name, r.args, i).Is(ValueKind::Undefined));
        if (r.step) world->Step(60, false);
        EXPECT_NEAR(body->GetLinearVelocity().x, r.vx, 1e-4);
        EXPECT_NEAR(body->GetLinearVelocity().y, r.vy, 1e-4);
        EXPECT_NEAR(body->GetAngularVelocity() * body->GetInertia(), r.spin, 1e-4);
        CInstance* unrelated = Make(object, 0, 0);
        Errors().clear();
        CallBuiltin(r.name, r.args, unrelated);
        EXPECT_EQ(LastError(), "The instance does not have an associated physics representation");
    }
}

TEST_F(PhysicsByName, BodyFixtureValuesAreSetReadAndRemovedByFixtureId)
{
    CInstance* i = Bound(BoxDefinition(), 100, 100);
    const struct
    {
        const char* set;
        const char* get;
        double value, expected;
    } rows[] = {
        {"physics_set_friction", "physics_get_friction", 0.9, 0.9},
        {"physics_set_friction", "physics_get_friction", -2, 0},
        {"physics_set_restitution", "physics_get_restitution", 0.3, 0.3},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.set);
        EXPECT_EQ(Call(r.set, {0, r.value}, i), 0);
        EXPECT_NEAR(Call(r.get, {0}, i), r.expected, 1e-6);
    }
    CInstance* bare = Make(object, 0, 0);
    EXPECT_EQ(Call("physics_get_restitution", {0}, bare), -1);
    EXPECT_TRUE(CallBuiltin("physics_set_restitution", {0, 0.5}, bare).Is(ValueKind::Undefined));

    // Removing: 1 when the body had the fixture, 0 when not; the body keeps no fixture.
    EXPECT_EQ(Call("physics_remove_fixture", {i->m_id, 0}), 1);
    EXPECT_EQ(i->m_pPhysicsObject->FixtureCount(), 0);
    EXPECT_EQ(Call("physics_remove_fixture", {i->m_id, 0}), 0);
    room->physicsWorld = nullptr;
    Errors().clear();
    EXPECT_EQ(Call("physics_remove_fixture", {i->m_id, 0}), -1);
    EXPECT_EQ(LastError(), "Cannot bind a fixture if no physics world exists for the current room");
    room->physicsWorld = world;

    // The world's step settings.
    Call("physics_world_update_speed", {120});
    EXPECT_EQ(world->UpdateSpeed(), 120);
    Call("physics_world_update_iterations", {25});
    EXPECT_EQ(world->Iterations(), 25);
}

TEST_F(PhysicsByName, JointCreatorsSwitchesAndWritersReadBackThroughTheirValues)
{
    CInstance* a = Bound(BoxDefinition(), 100, 100);
    CInstance* b = Bound(BoxDefinition(), 200, 100);
    CInstance* c = Bound(BoxDefinition(), 300, 100);
    const double pi = 3.14159265358979;
    struct Row
    {
        const char* creator;
        std::vector<double> args;                   // after the two instances
        std::vector<std::pair<int, double>> values; // kind, expected
    };
    const Row rows[] = {
        {"physics_joint_rope_create", {100, 100, 200, 100, 150, 0}, {{22, 150}, {0, 100}, {2, 200}}},
        {"physics_joint_revolute_create",
         {150, 100, -45, 30, 1, 10, 2, 1, 0},
         {{19, -45}, {20, 30}, {21, 1}, {10, 10}, {7, 2}, {0, 150}}},
        {"physics_joint_prismatic_create", {150, 100, 1, 0, -10, 10, 1, 50, 1.5, 1, 0}, {{14, 50}, {7, 1.5}}},
        // Ground anchors in pixels; the body anchors in metres from each body's centre.
        {"physics_joint_pulley_create", {100, 50, 200, 30, 0, 0, 0, 0, 1, 0}, {{15, 50}, {16, 70}}},
        {"physics_joint_wheel_create", {200, 100, 0, 1, 1, 20, 3, 4, 0.7, 0}, {{10, 20}, {7, 3}}},
        {"physics_joint_weld_create", {150, 100, 30, 5, 0.5, 0}, {{8, -30 * pi / 180}, {18, 5}, {17, 0.5}}},
        {"physics_joint_friction_create", {150, 100, 7, 8, 0}, {{24, 7}, {23, 8}}},
    };
    std::vector<double> ids;
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.creator);
        std::vector<ScopedValue> args{a->m_id, b->m_id};
        for (double v : r.args)
            args.emplace_back(v);
        Errors().clear();
        const double id = Call(r.creator, args);
        ASSERT_GE(id, 0) << LastError();
        for (auto [kind, expected] : r.values)
            EXPECT_NEAR(Call("physics_joint_get_value", {id, kind}), expected, 1e-3) << "kind " << kind;
        ids.push_back(id);
    }
    const double rope = ids[0], revolute = ids[1], prismatic = ids[2], wheel = ids[4], weld = ids[5], friction = ids[6];

    // Motor switches: on and off for the kinds that have a motor.
    auto* rev = static_cast<b2RevoluteJoint*>(CPhysicsJoint::Find(int32_t(revolute))->Joint());
    auto* pri = static_cast<b2PrismaticJoint*>(CPhysicsJoint::Find(int32_t(prismatic))->Joint());
    auto* whe = static_cast<b2WheelJoint*>(CPhysicsJoint::Find(int32_t(wheel))->Joint());
    const struct
    {
        double joint;
        int on;
        std::function<bool()> enabled;
    } motors[] = {{revolute, 0, [&] { return rev->IsMotorEnabled(); }},
                  {revolute, 1, [&] { return rev->IsMotorEnabled(); }},
                  {prismatic, 0, [&] { return pri->IsMotorEnabled(); }},
                  {wheel, 0, [&] { return whe->IsMotorEnabled(); }},
                  {wheel, 1, [&] { return whe->IsMotorEnabled(); }}};
    for (const auto& m : motors)
    {
        Call("physics_joint_enable_motor", {m.joint, m.on});
        EXPECT_EQ(m.enabled(), m.on == 1) << m.joint;
    }
    Call("physics_joint_enable_motor", {rope, 1}); // no motor: nothing happens

    // Writers, read back through the same kind.
    const struct
    {
        double joint;
        int kind;
        double value, expected;
    } writes[] = {
        {revolute, 7, 3, 3},    {revolute, 10, 12, 12},  {revolute, 19, -60, -60}, {revolute, 20, 60, 60},
        {revolute, 21, 0, 0},   {prismatic, 14, 60, 60}, {prismatic, 7, -1, -1},   {wheel, 10, 25, 25},
        {weld, 17, 0.25, 0.25}, {weld, 18, 2, 2},        {friction, 23, 9, 9},     {friction, 24, 11, 11},
        {rope, 22, 50, 50}, // pixels, as it reads
        {rope, 7, 4, 0},    // a kind the rope lacks
    };
    for (const auto& w : writes)
    {
        SCOPED_TRACE(std::to_string(w.joint) + " kind " + std::to_string(w.kind));
        EXPECT_TRUE(CallBuiltin("physics_joint_set_value", {w.joint, w.kind, w.value}).Is(ValueKind::Undefined));
        EXPECT_NEAR(Call("physics_joint_get_value", {w.joint, w.kind}), w.expected, 1e-3);
    }

    // Gears join two revolute or prismatic joints; anything else makes none.
    EXPECT_GE(Call("physics_joint_gear_create", {b->m_id, c->m_id, revolute, prismatic, 2.0}), 0);
    EXPECT_EQ(Call("physics_joint_gear_create", {b->m_id, c->m_id, revolute, rope, 2.0}), -1);
    Errors().clear();
    EXPECT_EQ(Call("physics_joint_gear_create", {b->m_id, c->m_id, revolute, 9999, 2.0}), -1);
    EXPECT_EQ(LastError(), "A joint does not exist");

    // The common creation errors, with each creator's own name.
    CInstance* bare = Make(object, 0, 0);
    const struct
    {
        const char* creator;
        const char* message;
    } errors[] = {
        {"physics_joint_rope_create",
         "physics_rope_distance_create: An instance does not have an associated physics representation"},
        {"physics_joint_weld_create",
         "physics_joint_weld_create: An instance does not have an associated physics representation"},
    };
    for (const auto& e : errors)
    {
        Errors().clear();
        EXPECT_EQ(Call(e.creator, {a->m_id, bare->m_id, 0.0, 0.0, 0.0, 0.0, 0.0, 0}), -1);
        EXPECT_EQ(LastError(), e.message);
        Errors().clear();
        EXPECT_EQ(Call(e.creator, {a->m_id, 999999, 0.0, 0.0, 0.0, 0.0, 0.0, 0}), -1);
        EXPECT_EQ(LastError(), "Unable to find instance: 999999");
    }
    Errors().clear();
    Call("physics_joint_set_value", {9999, 7, 1.0});
    EXPECT_EQ(LastError(), "A joint does not exist");
    Errors().clear();
    Call("physics_joint_enable_motor", {9999, 1});
    EXPECT_EQ(LastError(), "A joint does not exist");
}

TEST_F(PhysicsByName, ParticlesAndGroupsAreReadBackByName)
{
    Call("physics_world_gravity", {0.0, 0.0});
    // Single particles: flags replaced by index, one particle's data into a buffer, deletion at the next step.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Call("physics_particle_create", {0, k * 10.0, 5.0, 1.0, 2.0, 0x0000FF, 1.0, k + 1}), k);
    Call("physics_particle_set_flags", {1, 4});
    Call("physics_particle_set_flags", {7, 4}); // no such particle
    EXPECT_EQ(world->Particles().Flags(), (std::vector<uint32_t>{0, 4, 0}));
    const int32_t buffer = Buffer_Create(64, 1, 1);
    // Flags, position, category of particle 1: u32, two f32, s32.
    EXPECT_EQ(Call("physics_particle_get_data_particle", {1, buffer, 1 | 2 | 16}), -1);
    IBuffer* data = Buffer_Get(buffer);
    EXPECT_EQ(data->UsedSize(), 16);
    EXPECT_EQ(data->Tell(), 0);
    const struct
    {
        BufferType type;
        double value;
    } fields[] = {{BufferType::U32, 4}, {BufferType::F32, 10}, {BufferType::F32, 5}, {BufferType::S32, 2}};
    for (const auto& f : fields)
    {
        RValue v;
        data->Read(f.type, &v);
        EXPECT_NEAR(v.ToReal(), f.value, 1e-4);
    }
    Errors().clear();
    EXPECT_EQ(Call("physics_particle_get_data_particle", {1, buffer + 50, 1}), -1);
    EXPECT_EQ(LastError(), "Illegal Buffer Index");
    Call("physics_particle_delete", {0});
    Call("physics_particle_delete", {99});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 2);

    // Groups: begin's position, angle (turned to the library's sense), velocity and flags read back by name.
    auto group = [&](double x, double y, double angle, double vx, double vy, double groupFlags)
    {
        Call("physics_particle_group_begin", {0, groupFlags, x, y, angle, vx, vy, 0.0, 0xFF, 1.0, 1.0, 0});
        Call("physics_particle_group_box", {10.0, 10.0});
        return Call("physics_particle_group_end");
    };
    const double g = group(200, 300, 30, 6, -4, 1);
    const double h = group(400, 300, 0, 0, 0, 0);
    ASSERT_GE(g, 0);
    ASSERT_GE(h, 0);
    const double count = Call("physics_particle_group_count", {g});
    ASSERT_GT(count, 0);
    const struct
    {
        const char* name;
        double expected, tolerance;
    } values[] = {
        {"physics_particle_group_get_y", 300, 1e-3},     {"physics_particle_group_get_angle", -30, 1e-3},
        {"physics_particle_group_get_centre_y", 300, 2}, {"physics_particle_group_get_vel_x", 6, 1e-3},
        {"physics_particle_group_get_vel_y", -4, 1e-3},  {"physics_particle_get_group_flags", 1, 0},
    };
    for (const auto& v : values)
        EXPECT_NEAR(Call(v.name, {g}), v.expected, v.tolerance) << v.name;
    EXPECT_GT(Call("physics_particle_group_get_inertia", {g}), 0);
    Call("physics_particle_set_group_flags", {g, 2});
    EXPECT_EQ(Call("physics_particle_get_group_flags", {g}), 2);
    // Group queries of no group answer 0.
    for (const char* name :
         {"physics_particle_group_get_inertia", "physics_particle_group_get_centre_y",
          "physics_particle_group_get_vel_x", "physics_particle_group_get_vel_y", "physics_particle_group_get_y",
          "physics_particle_group_get_angle", "physics_particle_get_group_flags"})
        EXPECT_EQ(Call(name, {57}), 0) << name;

    // A group's data: its range only (positions: two f32 per particle).
    const int32_t groupData = Buffer_Create(8, 1, 1);
    EXPECT_EQ(Call("physics_particle_group_get_data", {g, groupData, 2}), -1);
    EXPECT_EQ(Buffer_Get(groupData)->UsedSize(), int32_t(count) * 8);

    // Joined: the second group's particles move into the first and its slot empties.
    const double other = Call("physics_particle_group_count", {h});
    Call("physics_particle_group_join", {g, h});
    EXPECT_EQ(Call("physics_particle_group_count", {g}), count + other);
    EXPECT_EQ(Call("physics_particle_group_count", {h}), 0);
}

} // namespace
