// The physics built-ins: thin adapters that read their arguments, find the current room's world, the calling
// instance's body, a fixture definition or a joint, convert pixels and degrees, and call the physics layer.
#include "Function/Function_Physics.h"

#include "Value/Value_Builtin.h"
#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Physics/Physics_Particles.h"
#include "Support/DS_List.h"

#include "Function/Function_Family.h"
#include "Function/Function_GameArgs.h"
#include "Instance/Instance_Main.h"
#include "Physics/Physics_Fixture.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using GameArgs::B;
using GameArgs::F;
using GameArgs::I;

constexpr float kPi = 3.1415927f;
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoJoint = "A joint does not exist";
constexpr const char* kCannotBind = "Cannot bind a fixture if no physics world exists for the current room";

// The live instances a target names (destroyed, deactivated and pending-destroy ones skipped), in target order.
std::vector<CInstance*> Targets(int32_t target, QoObjectBase* self, QoObjectBase* other)
{
    std::vector<CInstance*> list;
    Instance_ForEachOfTarget(
        target, self, other,
        [](CInstance* i, void* user)
        {
            constexpr uint32_t gone =
                INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROY_PENDING_ROLLBACK;
            if (!(i->m_instanceFlags & gone)) static_cast<std::vector<CInstance*>*>(user)->push_back(i);
        },
        &list);
    return list;
}

// The world of the current room; reports W (or A without a room) and gives null when there is none.
CPhysicsWorld* WorldOrReport(bool roomMessage = false)
{
    if (!Room_Current && roomMessage)
    {
        Error_Report("%s", kNoRoom);
        return nullptr;
    }
    CPhysicsWorld* w = Physics_RoomWorld();
    if (!w) Error_Report("%s", kNoWorld);
    return w;
}

CPhysicsFixture* FixtureOrReport(RValue* args, int argc)
{
    CPhysicsFixture* f = CPhysicsFixture::Find(I(args, argc, 0));
    if (!f) Error_Report("%s", kNoFixture);
    return f;
}

// The calling instance's body; reports I and gives null without one.
CPhysicsObject* BodyOrReport(QoObjectBase* self)
{
    CInstance* i = GameArgs::AsInstance(self);
    CPhysicsObject* o = i ? i->m_pPhysicsObject : nullptr;
    if (!o) Error_Report("%s", kNoBody);
    return o;
}

// ---- World ----

void F_PhysicsWorldCreate(PW_BUILTIN_ARGS)
{
    if (!Room_Current)
    {
        Error_Report("%s", kNoRoom);
        return;
    }
    const float scale = F(args, argc, 0);
    const int32_t speed = int32_t(Physics_GameSpeed());
    if (CPhysicsWorld* w = Room_Current->physicsWorld)
    {
        w->SetScale(scale);
        w->SetUpdateSpeed(speed);
        return;
    }
    Room_Current->physicsWorld = new CPhysicsWorld(scale, speed);
}

void F_PhysicsWorldGravity(PW_BUILTIN_ARGS)
{
    if (CPhysicsWorld* w = WorldOrReport(true)) w->SetGravity(F(args, argc, 0), F(args, argc, 1));
}

void F_PhysicsWorldUpdateSpeed(PW_BUILTIN_ARGS)
{
    if (CPhysicsWorld* w = WorldOrReport(true)) w->SetUpdateSpeed(I(args, argc, 0));
}

void F_PhysicsWorldUpdateIterations(PW_BUILTIN_ARGS)
{
    if (CPhysicsWorld* w = WorldOrReport(true)) w->SetIterations(I(args, argc, 0));
}

void F_PhysicsWorldDrawDebug(PW_BUILTIN_ARGS)
{
    if (CPhysicsWorld* w = WorldOrReport()) w->DrawDebug(ArgUint(args, argc, 0));
}

void F_PhysicsPauseEnable(PW_BUILTIN_ARGS)
{
    CPhysicsWorld* w = Physics_RoomWorld();
    if (!w)
    {
        Error_Report("physics_pause_enable() %s", kNoWorld);
        return;
    }
    w->SetPaused(B(args, argc, 0));
}

// ---- Fixture definitions ----

void F_PhysicsFixtureCreate(PW_BUILTIN_ARGS)
{
    result.SetReal(CPhysicsFixture::Create()->Id());
}

template <class Write> void WithFixture(RValue* args, int argc, Write write)
{
    if (CPhysicsFixture* f = FixtureOrReport(args, argc)) write(*f);
}

void F_PhysicsFixtureSetKinematic(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [](CPhysicsFixture& f) { f.kinematic = true; });
}
void F_PhysicsFixtureSetAwake(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.awake = B(args, argc, 1); });
}
void F_PhysicsFixtureSetDensity(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.density = F(args, argc, 1); });
}
void F_PhysicsFixtureSetRestitution(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.restitution = F(args, argc, 1); });
}
void F_PhysicsFixtureSetFriction(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc,
                [&](CPhysicsFixture& f)
                {
                    const float v = F(args, argc, 1);
                    f.friction = v < 0.0f ? 0.0f : v;
                });
}
void F_PhysicsFixtureSetCollisionGroup(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.group = int16_t(I(args, argc, 1)); });
}
void F_PhysicsFixtureSetSensor(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.sensor = B(args, argc, 1); });
}
void F_PhysicsFixtureSetLinearDamping(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.linearDamping = F(args, argc, 1); });
}
void F_PhysicsFixtureSetAngularDamping(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.angularDamping = F(args, argc, 1); });
}

// Shape setters convert pixels with the current room's scale.
template <class Write> void WithFixtureScaled(RValue* args, int argc, Write write)
{
    CPhysicsFixture* f = FixtureOrReport(args, argc);
    if (!f) return;
    if (CPhysicsWorld* w = WorldOrReport()) write(*f, w->Scale());
}

void F_PhysicsFixtureSetCircleShape(PW_BUILTIN_ARGS)
{
    WithFixtureScaled(args, argc, [&](CPhysicsFixture& f, float s) { f.SetCircleShape(F(args, argc, 1) * s); });
}
void F_PhysicsFixtureSetBoxShape(PW_BUILTIN_ARGS)
{
    WithFixtureScaled(args, argc,
                      [&](CPhysicsFixture& f, float s) { f.SetBoxShape(F(args, argc, 1) * s, F(args, argc, 2) * s); });
}
void F_PhysicsFixtureSetEdgeShape(PW_BUILTIN_ARGS)
{
    WithFixtureScaled(
        args, argc,
        [&](CPhysicsFixture& f, float s)
        { f.SetEdgeShape(F(args, argc, 1) * s, F(args, argc, 2) * s, F(args, argc, 3) * s, F(args, argc, 4) * s); });
}
void F_PhysicsFixtureSetPolygonShape(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [](CPhysicsFixture& f) { f.SetPolygonShape(); });
}
void F_PhysicsFixtureSetChainShape(PW_BUILTIN_ARGS)
{
    WithFixture(args, argc, [&](CPhysicsFixture& f) { f.SetChainShape(B(args, argc, 1)); });
}
void F_PhysicsFixtureAddPoint(PW_BUILTIN_ARGS)
{
    WithFixtureScaled(args, argc,
                      [&](CPhysicsFixture& f, float s)
                      {
                          if (!f.AddPoint(F(args, argc, 1) * s, F(args, argc, 2) * s))
                              Error_Report("The fixture must be a polygon shape, convex, ordered clockwise and have "
                                           "no more than 8 points");
                      });
}

void Bind(RValue& result, QoObjectBase* self, QoObjectBase* other, RValue* args, int argc, float ox, float oy)
{
    result.SetReal(-1);
    CPhysicsFixture* f = FixtureOrReport(args, argc);
    if (!f) return;
    CPhysicsWorld* w = Physics_RoomWorld();
    if (!w)
    {
        Error_Report("%s", kCannotBind);
        return;
    }
    for (CInstance* i : Targets(I(args, argc, 1), self, other))
        result.SetReal(w->BindFixture(*f, i, ox, oy, false));
}

void F_PhysicsFixtureBind(PW_BUILTIN_ARGS)
{
    Bind(result, self, other, args, argc, 0, 0);
}
void F_PhysicsFixtureBindExt(PW_BUILTIN_ARGS)
{
    Bind(result, self, other, args, argc, F(args, argc, 2), F(args, argc, 3));
}
void F_PhysicsFixtureDelete(PW_BUILTIN_ARGS)
{
    CPhysicsFixture::Delete(I(args, argc, 0));
}

// ---- Bodies ----

// The calling instance's body and the world (I first, then W); false when either is missing.
bool BodyAndWorld(QoObjectBase* self, CPhysicsObject** body, CPhysicsWorld** world)
{
    *body = BodyOrReport(self);
    if (!*body) return false;
    *world = WorldOrReport();
    return *world != nullptr;
}

using PointApply = bool (CPhysicsObject::*)(float x, float y, float vx, float vy);
template <PointApply Apply> void F_PhysicsApplyAtPoint(PW_BUILTIN_ARGS)
{
    CPhysicsObject* body = nullptr;
    CPhysicsWorld* w = nullptr;
    if (!BodyAndWorld(self, &body, &w)) return;
    (body->*Apply)(F(args, argc, 0) * w->Scale(), F(args, argc, 1) * w->Scale(), F(args, argc, 2), F(args, argc, 3));
}

void F_PhysicsApplyAngularImpulse(PW_BUILTIN_ARGS)
{
    CPhysicsObject* body = nullptr;
    CPhysicsWorld* w = nullptr;
    if (BodyAndWorld(self, &body, &w)) body->ApplyAngularImpulse(F(args, argc, 0));
}

void F_PhysicsApplyTorque(PW_BUILTIN_ARGS)
{
    if (CPhysicsObject* body = BodyOrReport(self)) body->ApplyTorque(F(args, argc, 0));
}

void F_PhysicsMassProperties(PW_BUILTIN_ARGS)
{
    CPhysicsObject* body = nullptr;
    CPhysicsWorld* w = nullptr;
    if (!BodyAndWorld(self, &body, &w)) return;
    body->SetMassData(F(args, argc, 0), F(args, argc, 1) * w->Scale(), F(args, argc, 2) * w->Scale(), F(args, argc, 3));
}

void F_PhysicsDrawDebug(PW_BUILTIN_ARGS)
{
    if (!WorldOrReport()) return;
    CInstance* i = GameArgs::AsInstance(self);
    if (i && i->m_pPhysicsObject) i->m_pPhysicsObject->DrawDebug();
}

void F_PhysicsTestOverlap(PW_BUILTIN_ARGS)
{
    result.SetReal(0);
    CPhysicsObject* body = nullptr;
    CPhysicsWorld* w = nullptr;
    if (!BodyAndWorld(self, &body, &w)) return;
    const float x = F(args, argc, 0) * w->Scale(), y = F(args, argc, 1) * w->Scale();
    const float angle = F(args, argc, 2) * kPi / 180.0f;
    for (CInstance* i : Targets(I(args, argc, 3), self, other))
        if (i->m_pPhysicsObject && body->TestOverlap(*i->m_pPhysicsObject, x, y, angle))
        {
            result.SetReal(1);
            return;
        }
}

void F_PhysicsRemoveFixture(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (!Physics_RoomWorld())
    {
        Error_Report("%s", kCannotBind);
        return;
    }
    const int32_t id = I(args, argc, 1);
    for (CInstance* i : Targets(I(args, argc, 0), self, other))
        if (i->m_pPhysicsObject) result.SetReal(i->m_pPhysicsObject->RemoveFixture(id) ? 1 : 0);
}

using FixtureGetter = float (CPhysicsObject::*)(int32_t id) const;
template <FixtureGetter Get> void F_PhysicsGetFixtureValue(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    if (CPhysicsObject* body = BodyOrReport(self)) result.SetReal((body->*Get)(I(args, argc, 0)));
}

void F_PhysicsSetFriction(PW_BUILTIN_ARGS)
{
    CPhysicsObject* body = BodyOrReport(self);
    if (!body) return;
    const float v = F(args, argc, 1);
    body->SetFixtureFriction(I(args, argc, 0), v < 0.0f ? 0.0f : v);
    result.SetReal(0);
}
void F_PhysicsSetDensity(PW_BUILTIN_ARGS)
{
    CPhysicsObject* body = BodyOrReport(self);
    if (!body) return;
    body->SetFixtureDensity(I(args, argc, 0), F(args, argc, 1));
    result.SetReal(0);
}
void F_PhysicsSetRestitution(PW_BUILTIN_ARGS)
{
    CPhysicsObject* body = BodyOrReport(self);
    if (!body) return;
    body->SetFixtureRestitution(I(args, argc, 0), F(args, argc, 1));
    result.SetReal(0);
}

// ---- Joints ----

// The common creation steps: both instances found and both with bodies in the room's world; false after the report.
bool JointBodies(const char* name, QoObjectBase* self, QoObjectBase* other, RValue* args, int argc, CPhysicsObject** a,
                 CPhysicsObject** b, CPhysicsWorld** world)
{
    CInstance* instances[2] = {};
    for (int n = 0; n < 2; ++n)
    {
        const int32_t target = I(args, argc, n);
        instances[n] = Instance_FindNth(self, other, target, 0);
        if (!instances[n])
        {
            Error_Report("Unable to find instance: %d", target);
            return false;
        }
    }
    *world = Physics_RoomWorld();
    *a = instances[0]->m_pPhysicsObject;
    *b = instances[1]->m_pPhysicsObject;
    if (!*a || !*b)
    {
        if (*world)
            Error_Report("%s: An instance does not have an associated physics representation", name);
        else
            Error_Report("%s", kNoWorld);
        return false;
    }
    if (!*world)
    {
        Error_Report("%s", kNoWorld);
        return false;
    }
    if ((*a)->World() != *world || (*b)->World() != *world)
    {
        Error_Report("%s: An instance does not have an associated physics representation", name);
        return false;
    }
    return true;
}

#define PW_JOINT_PREAMBLE(name)                                                                                        \
    result.SetReal(-1);                                                                                                \
    CPhysicsObject *a = nullptr, *b = nullptr;                                                                         \
    CPhysicsWorld* w = nullptr;                                                                                        \
    if (!JointBodies(name, self, other, args, argc, &a, &b, &w)) return

void F_PhysicsJointDistanceCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_distance_create");
    result.SetReal(w->CreateDistanceJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                                          F(args, argc, 5), B(args, argc, 6)));
}
void F_PhysicsJointRopeCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_rope_distance_create");
    result.SetReal(w->CreateRopeJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                                      F(args, argc, 6), B(args, argc, 7)));
}
void F_PhysicsJointRevoluteCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_revolute_create");
    result.SetReal(w->CreateRevoluteJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                                          F(args, argc, 5), B(args, argc, 6), F(args, argc, 7), F(args, argc, 8),
                                          B(args, argc, 9), B(args, argc, 10)));
}
void F_PhysicsJointPrismaticCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_prismatic_create");
    result.SetReal(w->CreatePrismaticJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                                           F(args, argc, 5), F(args, argc, 6), F(args, argc, 7), B(args, argc, 8),
                                           F(args, argc, 9), F(args, argc, 10), B(args, argc, 11), B(args, argc, 12)));
}
void F_PhysicsJointPulleyCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_pulley_create");
    result.SetReal(w->CreatePulleyJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                                        F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9),
                                        F(args, argc, 10), B(args, argc, 11)));
}
void F_PhysicsJointWheelCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_wheel_create");
    result.SetReal(w->CreateWheelJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                                       B(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9),
                                       F(args, argc, 10), B(args, argc, 11)));
}
void F_PhysicsJointGearCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_gear_create");
    result.SetReal(w->CreateGearJoint(*a, *b, I(args, argc, 2), I(args, argc, 3), F(args, argc, 4)));
}
void F_PhysicsJointWeldCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_weld_create");
    result.SetReal(w->CreateWeldJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                                      F(args, argc, 6), B(args, argc, 7)));
}
void F_PhysicsJointFrictionCreate(PW_BUILTIN_ARGS)
{
    PW_JOINT_PREAMBLE("physics_joint_friction_create");
    result.SetReal(w->CreateFrictionJoint(*a, *b, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                                          F(args, argc, 5), B(args, argc, 6)));
}
#undef PW_JOINT_PREAMBLE

CPhysicsJoint* JointOrReport(RValue* args, int argc)
{
    CPhysicsJoint* j = CPhysicsJoint::Find(I(args, argc, 0));
    if (!j) Error_Report("%s", kNoJoint);
    return j;
}

void F_PhysicsJointEnableMotor(PW_BUILTIN_ARGS)
{
    if (CPhysicsJoint* j = JointOrReport(args, argc)) j->EnableMotor(B(args, argc, 1));
}
void F_PhysicsJointGetValue(PW_BUILTIN_ARGS)
{
    if (CPhysicsJoint* j = JointOrReport(args, argc)) result.SetReal(j->GetValue(I(args, argc, 1)));
}
void F_PhysicsJointSetValue(PW_BUILTIN_ARGS)
{
    if (CPhysicsJoint* j = JointOrReport(args, argc)) j->SetValue(I(args, argc, 1), F(args, argc, 2));
}
void F_PhysicsJointDelete(PW_BUILTIN_ARGS)
{
    if (!WorldOrReport()) return;
    // In the joint's own world, which need not be the current room's.
    if (CPhysicsJoint* j = CPhysicsJoint::Find(I(args, argc, 0))) j->World()->DeleteJoint(j->Id());
}

// ---- Particles ----

// The world, or the particle family's message naming the built-in; null without one.
CPhysicsWorld* ParticleWorld(const char* name)
{
    CPhysicsWorld* w = Physics_RoomWorld();
    if (!w) Error_Report("%s() %s", name, kNoWorld);
    return w;
}

#define PW_PARTICLE_WORLD(name)                                                                                        \
    CPhysicsWorld* w = ParticleWorld(name);                                                                            \
    if (!w) return

void F_PhysicsParticleCreate(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    PW_PARTICLE_WORLD("physics_particle_create");
    result.SetReal(w->CreateParticle(ArgUint(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                                     F(args, argc, 4), I(args, argc, 5), F(args, argc, 6), I(args, argc, 7)));
}
void F_PhysicsParticleDelete(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_delete");
    w->DeleteParticle(I(args, argc, 0));
}
void F_PhysicsParticleDeleteRegionCircle(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_delete_region_circle");
    w->DeleteParticlesInCircle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
void F_PhysicsParticleDeleteRegionBox(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_delete_region_box");
    w->DeleteParticlesInBox(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
void F_PhysicsParticleDeleteRegionPoly(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_delete_region_poly");
    CDS_List* list = DsList_Get(I(args, argc, 0));
    if (!list)
    {
        Error_Report("Data structure with index does not exist.");
        return;
    }
    std::vector<float> xy;
    for (int32_t k = 0; k < list->Size() && k < 16; ++k)
        xy.push_back(float(QoGetFloat(list->Get(k), 0)));
    w->DeleteParticlesInPolygon(xy);
}
void F_PhysicsParticleSetFlags(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_set_flags");
    w->SetParticleFlags(I(args, argc, 0), ArgUint(args, argc, 1));
}
void F_PhysicsParticleSetCategoryFlags(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_set_category_flags");
    w->SetParticleFlagsByCategory(I(args, argc, 0), ArgUint(args, argc, 1));
}
void F_PhysicsParticleDraw(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particles_draw");
    w->DrawParticles(ArgUint(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3));
}
void F_PhysicsParticleDrawExt(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particles_draw");
    w->DrawParticlesExt(ArgUint(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), F(args, argc, 4),
                        F(args, argc, 5), F(args, argc, 6) * kPi / 180.0f, I(args, argc, 7), F(args, argc, 8));
}
void F_PhysicsParticleCount(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    PW_PARTICLE_WORLD("physics_particle_count");
    result.SetReal(w->Particles().Count());
}

// Writes particles first .. end - 1 into the buffer argument; always -1.
void WriteData(RValue& result, CPhysicsWorld* w, int32_t bufferArg, RValue* args, int argc, int32_t first, int32_t end)
{
    result.SetReal(-1);
    IBuffer* buffer = Buffer_Get(I(args, argc, bufferArg));
    if (!buffer)
    {
        Error_Report("Illegal Buffer Index");
        return;
    }
    w->WriteParticleData(buffer, ArgUint(args, argc, bufferArg + 1), first, end);
}

void F_PhysicsParticleGetData(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    PW_PARTICLE_WORLD("physics_particle_data");
    WriteData(result, w, 0, args, argc, 0, w->Particles().Count());
}
void F_PhysicsParticleGetDataParticle(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    PW_PARTICLE_WORLD("physics_particle_get_data_particle");
    const int32_t index = I(args, argc, 0);
    WriteData(result, w, 1, args, argc, index, index + 1);
}
void F_PhysicsParticleGroupBegin(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_begin");
    w->BeginParticleGroup(ArgUint(args, argc, 0), ArgUint(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                          F(args, argc, 4), F(args, argc, 5), F(args, argc, 6), F(args, argc, 7), I(args, argc, 8),
                          F(args, argc, 9), F(args, argc, 10), I(args, argc, 11));
}
void F_PhysicsParticleGroupCircle(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_circle");
    w->SetParticleGroupCircle(F(args, argc, 0));
}
void F_PhysicsParticleGroupBox(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_box");
    w->SetParticleGroupBox(F(args, argc, 0), F(args, argc, 1));
}
void F_PhysicsParticleGroupPolygon(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_polygon");
    w->SetParticleGroupPolygon();
}
void F_PhysicsParticleGroupAddPoint(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_add_point");
    w->AddParticleGroupPoint(F(args, argc, 0), F(args, argc, 1));
}
void F_PhysicsParticleGroupEnd(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    PW_PARTICLE_WORLD("physics_particle_group_end");
    result.SetReal(w->EndParticleGroup());
}
void F_PhysicsParticleGroupJoin(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_join");
    w->Particles().JoinGroups(I(args, argc, 0), I(args, argc, 1));
}
void F_PhysicsParticleGroupDelete(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_group_delete");
    w->Particles().DestroyGroup(I(args, argc, 0));
}
void F_PhysicsParticleGroupGetData(PW_BUILTIN_ARGS)
{
    result.SetReal(-1);
    PW_PARTICLE_WORLD("physics_particle_group_get_data");
    if (const PhysicsParticleSystem::Group* g = w->Particles().FindGroup(I(args, argc, 0)))
        WriteData(result, w, 1, args, argc, g->first, g->last);
}

// Group queries: 0 for a group id that names no group.
enum class GroupValue
{
    Count,
    Mass,
    Inertia,
    CentreX,
    CentreY,
    VelocityX,
    VelocityY,
    AngularVelocity,
    X,
    Y,
    Angle,
    Flags
};

template <GroupValue V> void F_PhysicsParticleGroupValue(PW_BUILTIN_ARGS)
{
    static constexpr const char* kNames[] = {
        "physics_particle_group_count",        "physics_particle_group_get_mass",
        "physics_particle_group_get_inertia",  "physics_particle_group_get_centre_x",
        "physics_particle_group_get_centre_y", "physics_particle_group_get_vel_x",
        "physics_particle_group_get_vel_y",    "physics_particle_group_get_ang_vel",
        "physics_particle_group_get_x",        "physics_particle_group_get_y",
        "physics_particle_group_get_angle",    "physics_particle_get_group_flags"};
    result.SetReal(-1);
    PW_PARTICLE_WORLD(kNames[int(V)]);
    const PhysicsParticleSystem& p = w->Particles();
    const int32_t id = I(args, argc, 0);
    const PhysicsParticleSystem::Group* g = p.FindGroup(id);
    const float s = w->Scale();
    double value = 0;
    if (g) switch (V)
        {
        case GroupValue::Count:
            value = g->last - g->first;
            break;
        case GroupValue::Mass:
            value = p.GroupMass(id);
            break;
        case GroupValue::Inertia:
            value = p.GroupInertia(id);
            break;
        case GroupValue::CentreX:
            value = p.GroupCentre(id).x / s;
            break;
        case GroupValue::CentreY:
            value = p.GroupCentre(id).y / s;
            break;
        case GroupValue::VelocityX:
            value = p.GroupVelocity(id).x / s;
            break;
        case GroupValue::VelocityY:
            value = p.GroupVelocity(id).y / s;
            break;
        case GroupValue::AngularVelocity:
            value = p.GroupAngularVelocity(id) * 180.0f / kPi;
            break;
        case GroupValue::X:
            value = g->position.x / s;
            break;
        case GroupValue::Y:
            value = g->position.y / s;
            break;
        case GroupValue::Angle:
            value = std::atan2(std::sin(g->angle), std::cos(g->angle)) * 180.0 / kPi;
            break;
        case GroupValue::Flags:
            value = g->groupFlags;
            break;
        }
    result.SetReal(value);
}

void F_PhysicsParticleSetGroupFlags(PW_BUILTIN_ARGS)
{
    PW_PARTICLE_WORLD("physics_particle_set_group_flags");
    w->Particles().SetGroupFlags(I(args, argc, 0), ArgUint(args, argc, 1));
}

enum class SystemValue
{
    MaxCount,
    Radius,
    Density,
    Damping,
    GravityScale
};

template <SystemValue V> void F_PhysicsParticleGet(PW_BUILTIN_ARGS)
{
    static constexpr const char* kNames[] = {"physics_particle_max_count", "physics_particle_radius",
                                             "physics_particle_density", "physics_particle_damping",
                                             "physics_particle_gravity_scale"};
    result.SetReal(-1);
    PW_PARTICLE_WORLD(kNames[int(V)]);
    const PhysicsParticleSystem& p = w->Particles();
    switch (V)
    {
    case SystemValue::MaxCount:
        result.SetReal(p.maxCount);
        break;
    case SystemValue::Radius:
        result.SetReal(p.radius / w->Scale());
        break;
    case SystemValue::Density:
        result.SetReal(p.density);
        break;
    case SystemValue::Damping:
        result.SetReal(p.damping);
        break;
    case SystemValue::GravityScale:
        result.SetReal(p.gravityScale);
        break;
    }
}

template <SystemValue V> void F_PhysicsParticleSet(PW_BUILTIN_ARGS)
{
    static constexpr const char* kNames[] = {"physics_particle_set_max_count", "physics_particle_set_radius",
                                             "physics_particle_set_density", "physics_particle_set_damping",
                                             "physics_particle_set_gravity_scale"};
    PW_PARTICLE_WORLD(kNames[int(V)]);
    PhysicsParticleSystem& p = w->Particles();
    const float v = F(args, argc, 0);
    if (!std::isfinite(v)) return;
    switch (V)
    {
    case SystemValue::MaxCount:
        p.maxCount = std::max(0, I(args, argc, 0));
        break;
    case SystemValue::Radius:
        if (v * w->Scale() > 0) p.radius = v * w->Scale();
        break;
    case SystemValue::Density:
        if (v > 0) p.density = v;
        break;
    case SystemValue::Damping:
        p.damping = std::max(0.0f, v);
        break;
    case SystemValue::GravityScale:
        p.gravityScale = v;
        break;
    }
}
#undef PW_PARTICLE_WORLD

// clang-format off
const FamilyRow kPhysicsRows[] = {
    {"physics_world_create", F_PhysicsWorldCreate, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1},
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1},
    {"physics_apply_force", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyForce>, 4},
    {"physics_apply_impulse", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyImpulse>, 4},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1},
    {"physics_apply_local_force", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyLocalForce>, 4},
    {"physics_apply_local_impulse", F_PhysicsApplyAtPoint<&CPhysicsObject::ApplyLocalImpulse>, 4},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2},
    {"physics_get_friction", F_PhysicsGetFixtureValue<&CPhysicsObject::GetFixtureFriction>, 1},
    {"physics_get_density", F_PhysicsGetFixtureValue<&CPhysicsObject::GetFixtureDensity>, 1},
    {"physics_get_restitution", F_PhysicsGetFixtureValue<&CPhysicsObject::GetFixtureRestitution>, 1},
    {"physics_set_friction", F_PhysicsSetFriction, 2},
    {"physics_set_density", F_PhysicsSetDensity, 2},
    {"physics_set_restitution", F_PhysicsSetRestitution, 2},
    {"physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7},
    {"physics_joint_rope_create", F_PhysicsJointRopeCreate, 8},
    {"physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11},
    {"physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13},
    {"physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12},
    {"physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12},
    {"physics_joint_gear_create", F_PhysicsJointGearCreate, 5},
    {"physics_joint_weld_create", F_PhysicsJointWeldCreate, 8},
    {"physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3},
    {"physics_joint_delete", F_PhysicsJointDelete, 1},
    {"physics_particle_create", F_PhysicsParticleCreate, 8},
    {"physics_particle_delete", F_PhysicsParticleDelete, 1},
    {"physics_particle_delete_region_circle", F_PhysicsParticleDeleteRegionCircle, 3},
    {"physics_particle_delete_region_box", F_PhysicsParticleDeleteRegionBox, 4},
    {"physics_particle_delete_region_poly", F_PhysicsParticleDeleteRegionPoly, 1},
    {"physics_particle_set_flags", F_PhysicsParticleSetFlags, 2},
    {"physics_particle_set_category_flags", F_PhysicsParticleSetCategoryFlags, 2},
    {"physics_particle_draw", F_PhysicsParticleDraw, 4},
    {"physics_particle_draw_ext", F_PhysicsParticleDrawExt, 9},
    {"physics_particle_count", F_PhysicsParticleCount, 0},
    {"physics_particle_get_data", F_PhysicsParticleGetData, 2},
    {"physics_particle_get_data_particle", F_PhysicsParticleGetDataParticle, 3},
    {"physics_particle_group_begin", F_PhysicsParticleGroupBegin, 12},
    {"physics_particle_group_circle", F_PhysicsParticleGroupCircle, 2},
    {"physics_particle_group_box", F_PhysicsParticleGroupBox, 3},
    {"physics_particle_group_polygon", F_PhysicsParticleGroupPolygon, 1},
    {"physics_particle_group_add_point", F_PhysicsParticleGroupAddPoint, 3},
    {"physics_particle_group_end", F_PhysicsParticleGroupEnd, 0},
    {"physics_particle_group_join", F_PhysicsParticleGroupJoin, 2},
    {"physics_particle_group_delete", F_PhysicsParticleGroupDelete, 1},
    {"physics_particle_group_count", F_PhysicsParticleGroupValue<GroupValue::Count>, 1},
    {"physics_particle_group_get_data", F_PhysicsParticleGroupGetData, 3},
    {"physics_particle_group_get_mass", F_PhysicsParticleGroupValue<GroupValue::Mass>, 1},
    {"physics_particle_group_get_inertia", F_PhysicsParticleGroupValue<GroupValue::Inertia>, 1},
    {"physics_particle_group_get_centre_x", F_PhysicsParticleGroupValue<GroupValue::CentreX>, 1},
    {"physics_particle_group_get_centre_y", F_PhysicsParticleGroupValue<GroupValue::CentreY>, 1},
    {"physics_particle_group_get_vel_x", F_PhysicsParticleGroupValue<GroupValue::VelocityX>, 1},
    {"physics_particle_group_get_vel_y", F_PhysicsParticleGroupValue<GroupValue::VelocityY>, 1},
    {"physics_particle_group_get_ang_vel", F_PhysicsParticleGroupValue<GroupValue::AngularVelocity>, 1},
    {"physics_particle_group_get_x", F_PhysicsParticleGroupValue<GroupValue::X>, 1},
    {"physics_particle_group_get_y", F_PhysicsParticleGroupValue<GroupValue::Y>, 1},
    {"physics_particle_group_get_angle", F_PhysicsParticleGroupValue<GroupValue::Angle>, 1},
    {"physics_particle_set_group_flags", F_PhysicsParticleSetGroupFlags, 2},
    {"physics_particle_get_group_flags", F_PhysicsParticleGroupValue<GroupValue::Flags>, 1},
    {"physics_particle_get_max_count", F_PhysicsParticleGet<SystemValue::MaxCount>, 0},
    {"physics_particle_get_radius", F_PhysicsParticleGet<SystemValue::Radius>, 0},
    {"physics_particle_get_density", F_PhysicsParticleGet<SystemValue::Density>, 0},
    {"physics_particle_get_damping", F_PhysicsParticleGet<SystemValue::Damping>, 0},
    {"physics_particle_get_gravity_scale", F_PhysicsParticleGet<SystemValue::GravityScale>, 0},
    {"physics_particle_set_max_count", F_PhysicsParticleSet<SystemValue::MaxCount>, 1},
    {"physics_particle_set_radius", F_PhysicsParticleSet<SystemValue::Radius>, 1},
    {"physics_particle_set_density", F_PhysicsParticleSet<SystemValue::Density>, 1},
    {"physics_particle_set_damping", F_PhysicsParticleSet<SystemValue::Damping>, 1},
    {"physics_particle_set_gravity_scale", F_PhysicsParticleSet<SystemValue::GravityScale>, 1},
};
// clang-format on

} // namespace

void InitPhysicsFunctions()
{
    Family_Register(kPhysicsRows);
}
