// The physics built-ins as the real start-up registers them: results, conversions between pixels and metres, the
// order of their messages, and the particle family's group table, data and flags.
#include "PhysicsTestFixture.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Particles.h"
#include "Run/Run_Startup.h"
#include "Support/DS_List.h"
#include "VM/VM_FunctionTable.h"
#include "support/Builtins.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

class PhysicsBuiltinTest : public PhysicsTest
{
  protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        Builtin_Clear();
        InitPWLFunctions(); // the real start-up's registration of every family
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
        return result.Kind() == ValueKind::Undefined ? 0.0 : result.ToReal(); // no result: 0
    }
    // A fixture definition made and shaped through the built-ins (sizes in pixels).
    int32_t BoxDefinition(double halfWidth, double halfHeight, double density)
    {
        const int32_t f = int32_t(Call("physics_fixture_create"));
        Call("physics_fixture_set_box_shape", {f, halfWidth, halfHeight});
        Call("physics_fixture_set_density", {f, density});
        return f;
    }
    std::string LastError() const { return Errors().empty() ? "" : Errors().back(); }
};

TEST_F(PhysicsBuiltinTest, BindingMakesOneBodyPerInstanceAndNeedsAWorld)
{
    const int32_t object = AddObject(sprite);
    CInstance* a = Make(object, 100, 100);
    CInstance* b = Make(object, 200, 100);
    const int32_t f = BoxDefinition(10, 5, 1);
    // The second instance's body gets fixture id 0 as well: the result is the last one bound.
    EXPECT_EQ(Call("physics_fixture_bind", {f, object}), 0);
    ASSERT_NE(a->m_pPhysicsObject, nullptr);
    ASSERT_NE(b->m_pPhysicsObject, nullptr);
    EXPECT_EQ(Call("physics_fixture_bind_ext", {f, b->m_id, 20.0, 0.0}), 1);
    // 20 x 10 pixels at 0.1 m a pixel and density 1: 2 kg a fixture.
    EXPECT_NEAR(a->m_pPhysicsObject->Body()->GetMass(), 2.0f, 1e-4f);
    EXPECT_NEAR(b->m_pPhysicsObject->Body()->GetMass(), 4.0f, 1e-4f);
    EXPECT_TRUE(Errors().empty()) << LastError();

    // The fixture's own density changes later binds only; the body's fixture changes its mass at once.
    Call("physics_fixture_set_density", {f, 3.0});
    EXPECT_NEAR(a->m_pPhysicsObject->Body()->GetMass(), 2.0f, 1e-4f);
    EXPECT_EQ(Call("physics_set_density", {0, 0.5}, a), 0);
    EXPECT_NEAR(a->m_pPhysicsObject->Body()->GetMass(), 1.0f, 1e-4f);
    EXPECT_NEAR(Call("physics_get_density", {0}, a), 0.5, 1e-6);
    EXPECT_EQ(Call("physics_get_friction", {7}, a), 0) << "an id the body never handed out";

    // Without a body: I and -1. Without a world: the bind's own message and -1, though the fixture exists.
    CInstance* bare = Make(AddObject(sprite), 0, 0);
    EXPECT_EQ(Call("physics_get_friction", {0}, bare), -1);
    EXPECT_EQ(LastError(), "The instance does not have an associated physics representation");
    room->physicsWorld = nullptr;
    EXPECT_EQ(Call("physics_fixture_bind", {f, object}), -1);
    EXPECT_EQ(LastError(), "Cannot bind a fixture if no physics world exists for the current room");
    room->physicsWorld = world;
    EXPECT_EQ(Call("physics_fixture_bind", {999, object}), -1);
    EXPECT_EQ(LastError(), "The physics fixture does not exist");
}

TEST_F(PhysicsBuiltinTest, BodiesTakeForcesInPixelsAndOverlapThemselves)
{
    const int32_t object = AddObject(sprite);
    CInstance* a = Make(object, 100, 100);
    Call("physics_fixture_bind", {BoxDefinition(10, 10, 1), a->m_id}); // 4 kg
    b2Body* body = a->m_pPhysicsObject->Body();
    // An impulse of 8 at the centre (pixels) moves it at 2 m/s; off centre it also turns it.
    Call("physics_apply_impulse", {100.0, 100.0, 8.0, 0.0}, a);
    EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(body->GetAngularVelocity(), 0.0f, 1e-6f);
    Call("physics_apply_impulse", {100.0, 110.0, -8.0, 0.0}, a);
    EXPECT_NEAR(body->GetLinearVelocity().x, 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(body->GetAngularVelocity()), 0.1f);

    // At its own place and angle the body overlaps itself; far away it does not.
    const double angle = -body->GetAngle() * 180.0 / b2_pi;
    EXPECT_EQ(Call("physics_test_overlap", {100.0, 100.0, angle, object}, a), 1);
    EXPECT_EQ(Call("physics_test_overlap", {900.0, 100.0, angle, object}, a), 0);

    // Mass set by hand, centre in pixels (the inertia about the origin must exceed 10 x 0.5²).
    Call("physics_mass_properties", {10.0, 5.0, 0.0, 2.0}, a);
    EXPECT_NEAR(body->GetMass(), 4.0f, 1e-5f);
    EXPECT_FALSE(Errors().empty());
    Call("physics_mass_properties", {10.0, 5.0, 0.0, 3.0}, a);
    EXPECT_NEAR(body->GetMass(), 10.0f, 1e-5f);
    EXPECT_NEAR(body->GetLocalCenter().x, 0.5f, 1e-5f);
}

TEST_F(PhysicsBuiltinTest, JointsAreMadeQueriedAndDeletedByTheirIds)
{
    const int32_t object = AddObject(sprite);
    CInstance* a = Make(object, 100, 100);
    CInstance* b = Make(object, 200, 100);
    Call("physics_fixture_bind", {BoxDefinition(5, 5, 1), object});
    const double id = Call("physics_joint_distance_create", {a->m_id, b->m_id, 100.0, 100.0, 200.0, 100.0, 0});
    ASSERT_GE(id, 0);
    EXPECT_NEAR(Call("physics_joint_get_value", {id, 15}), 100.0, 1e-3); // the length, in pixels
    EXPECT_NEAR(Call("physics_joint_get_value", {id, 2}), 200.0, 1e-3);  // anchor B's x
    Call("physics_joint_delete", {id});
    Errors().clear();
    Call("physics_joint_get_value", {id, 15});
    EXPECT_EQ(LastError(), "A joint does not exist");
    EXPECT_EQ(Call("physics_joint_distance_create", {a->m_id, 999999, 0.0, 0.0, 0.0, 0.0, 0}), -1);
}

TEST_F(PhysicsBuiltinTest, WithoutAWorldEveryFamilyReportsItsOwnMessage)
{
    room->physicsWorld = nullptr;
    struct Row
    {
        const char* name;
        std::vector<ScopedValue> args;
        double result;
        const char* message;
    };
    const std::string w = "The current room does not have a physics world representation";
    const Row rows[] = {
        {"physics_world_gravity", {0.0, 1.0}, 0, ""},
        {"physics_pause_enable", {1}, 0, "physics_pause_enable() "},
        {"physics_particle_create", {0, 0.0, 0.0, 0.0, 0.0, 0, 1.0, 0}, -1, "physics_particle_create() "},
        {"physics_particle_count", {}, -1, "physics_particle_count() "},
        {"physics_particle_draw", {0, 0, 0, 0}, 0, "physics_particles_draw() "},
        {"physics_particle_get_data", {0, 2}, -1, "physics_particle_data() "},
        {"physics_particle_get_radius", {}, -1, "physics_particle_radius() "},
        {"physics_particle_group_end", {}, -1, "physics_particle_group_end() "},
        {"physics_particle_group_get_ang_vel", {0}, -1, "physics_particle_group_get_ang_vel() "},
    };
    for (const Row& r : rows)
    {
        Errors().clear();
        const ScopedValue result = CallBuiltin(r.name, r.args);
        EXPECT_EQ(LastError(), r.message + w) << r.name;
        if (r.result != 0)
        {
            EXPECT_EQ(result.ToReal(), r.result) << r.name;
        }
    }
    Room_Current = nullptr;
    Call("physics_world_create", {0.1});
    EXPECT_EQ(LastError(), "No room is available to create a physics world for");
    Room_Current = room;
    room->physicsWorld = world;
}

TEST_F(PhysicsBuiltinTest, ParticleGroupsReuseTheirIdsAndGrowTheirTable)
{
    auto group = [&](double x, double halfWidth, double halfHeight)
    {
        Call("physics_particle_group_begin", {0, 0, x, 0.0, 0.0, 0.0, 0.0, 0.0, 0xFF, 1.0, 1.0, 0});
        Call("physics_particle_group_box", {halfWidth, halfHeight});
        return Call("physics_particle_group_end");
    };
    EXPECT_EQ(group(0, 20, 20), 0);
    EXPECT_EQ(world->Particles().GroupCapacity(), 1);
    EXPECT_EQ(group(300, 20, 20), 1);
    EXPECT_EQ(world->Particles().GroupCapacity(), 3);
    const double count = Call("physics_particle_group_count", {1});
    EXPECT_GT(count, 0);
    EXPECT_EQ(Call("physics_particle_count"), Call("physics_particle_group_count", {0}) + count);
    // Mass: count x density x spacing squared.
    const double spacing = 0.75 * 2 * Call("physics_particle_get_radius") * world->Scale();
    EXPECT_NEAR(Call("physics_particle_group_get_mass", {1}), count * 1.0 * spacing * spacing, 1e-4);
    EXPECT_NEAR(Call("physics_particle_group_get_x", {1}), 300.0, 1e-3);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {1}), 300.0, 10.0);

    Call("physics_particle_group_delete", {0});
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 0) << "an emptied slot reads 0";
    EXPECT_EQ(group(-300, 20, 20), 0) << "the emptied slot is reused";
    EXPECT_EQ(world->Particles().GroupCapacity(), 3);

    // A half width of 0 is a box one pixel wide on that side: with a spacing above 2 pixels, one column.
    Call("physics_particle_set_radius", {1.0});
    const double thin = group(600, 0, 20);
    EXPECT_GE(Call("physics_particle_group_count", {thin}), 1);
    EXPECT_LE(Call("physics_particle_group_count", {thin}), 40 / 1.5 + 2);

    // Polygons: a ninth point is ignored without a message; fewer than three points is an error and no group.
    Call("physics_particle_group_begin", {0, 0, 0.0, 500.0, 0.0, 0.0, 0.0, 0.0, 0xFF, 1.0, 1.0, 0});
    Call("physics_particle_group_polygon");
    for (int k = 0; k < 8; ++k)
        Call("physics_particle_group_add_point", {40 * std::cos(k * b2_pi / 4), 40 * std::sin(k * b2_pi / 4)});
    Errors().clear();
    Call("physics_particle_group_add_point", {1000.0, 1000.0});
    EXPECT_TRUE(Errors().empty());
    const double octagon = Call("physics_particle_group_end");
    ASSERT_GE(octagon, 0);
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {octagon}), 0.0, 2.0) << "the ninth point was not added";
    Call("physics_particle_group_polygon");
    Call("physics_particle_group_add_point", {0.0, 0.0});
    Call("physics_particle_group_add_point", {10.0, 0.0});
    EXPECT_EQ(Call("physics_particle_group_end"), -1);
    EXPECT_FALSE(Errors().empty());
    // A circle of radius 0 fills nothing: no group, and no message.
    Errors().clear();
    Call("physics_particle_group_circle", {0.0});
    EXPECT_EQ(Call("physics_particle_group_end"), -1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PhysicsBuiltinTest, ParticleFlagsDataAndRegions)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Call("physics_particle_create", {0, k * 10.0, 5.0, 0.0, 0.0, 0x00FF00, 1.0, k + 1}), k);
    Call("physics_particle_set_category_flags", {2, 8});
    EXPECT_EQ(world->Particles().Flags(), (std::vector<uint32_t>{0, 8, 0}));
    Call("physics_particle_set_category_flags", {0, 16});
    EXPECT_EQ(world->Particles().Flags(), (std::vector<uint32_t>{16, 16, 16}));

    // Mask 2 over three particles: six f32 values; the buffer's position stays where it was.
    const int32_t buffer = Buffer_Create(64, 1, 1);
    EXPECT_EQ(Call("physics_particle_get_data", {buffer, 2}), -1);
    IBuffer* b = Buffer_Get(buffer);
    EXPECT_EQ(b->Tell(), 0);
    EXPECT_EQ(b->UsedSize(), 24);
    RValue v;
    b->Seek(0, 16);
    b->Read(BufferType::F32, &v);
    EXPECT_EQ(v.ToReal(), 20.0);
    Errors().clear();
    EXPECT_EQ(Call("physics_particle_get_data", {buffer + 100, 2}), -1);
    EXPECT_EQ(LastError(), "Illegal Buffer Index");

    // Regions: a polygon from a list of x, y numbers around the second particle.
    const int32_t list = DsList_Create();
    for (double n : {5.0, 0.0, 15.0, 0.0, 15.0, 10.0, 5.0, 10.0})
        DsList_Get(list)->Add(ScopedValue(n));
    Call("physics_particle_delete_region_poly", {list});
    Call("physics_particle_delete_region_poly", {list + 100});
    EXPECT_EQ(LastError(), "Data structure with index does not exist.");
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 2);
    EXPECT_EQ(world->Particles().Categories(), (std::vector<int32_t>{1, 3}));
    Call("physics_particle_delete_region_circle", {0.0, 5.0, 3.0});
    Call("physics_particle_delete_region_box", {20.0, 5.0, 1.0, 1.0});
    Frames(1);
    EXPECT_EQ(Call("physics_particle_count"), 0);
}

TEST_F(PhysicsBuiltinTest, ParticleSystemSettingsReadBackInScriptUnits)
{
    struct Row
    {
        const char* set;
        const char* get;
        double value;
    };
    const Row rows[] = {
        {"physics_particle_set_max_count", "physics_particle_get_max_count", 250},
        {"physics_particle_set_radius", "physics_particle_get_radius", 4},
        {"physics_particle_set_density", "physics_particle_get_density", 2.5},
        {"physics_particle_set_damping", "physics_particle_get_damping", 0.5},
        {"physics_particle_set_gravity_scale", "physics_particle_get_gravity_scale", -1},
    };
    for (const Row& r : rows)
    {
        Call(r.set, {r.value});
        EXPECT_NEAR(Call(r.get), r.value, 1e-5) << r.get;
    }
    EXPECT_NEAR(world->Particles().radius, 0.4f, 1e-6f) << "4 pixels at 0.1 m a pixel";
}

} // namespace
