// The joint table, joint creation with the checks the library would otherwise abort on, and joint values.
#include "Physics/Physics_Joint.h"

#include "Physics/Physics_Object.h"
#include "Physics/Physics_World.h"
#include "Value/Value_Error.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>

namespace
{
// Keeps joints by id and checks and converts a script's numbers before Box2D sees them. A creation
// method checks its arguments, wakes both bodies, fills a library definition and hands it to
// CreateJoint, which makes the library joint, registers a wrapper for it and returns the id; a
// refusal gives -1. The wrapper then reads and writes joint values by number, and ApplySpring
// turns its stored frequency and damping ratio into library stiffness and damping. Deletion runs
// the other way: dependent gear joints first, then the library joint, then the wrapper.
constexpr float kPi = 3.1415927f;

// By id: ordered, so every walk is in creation order.
std::map<int32_t, std::unique_ptr<CPhysicsJoint>>& Table()
{
    // Built at the first call, so its use does not depend on the order in which source files
    // initialise their globals.
    static std::map<int32_t, std::unique_ptr<CPhysicsJoint>> table;
    return table;
}

// Starts at 1 and only grows, so neither 0 nor the failure result -1 names a joint.
int32_t g_nextJointId = 1;

// False for a NaN or an infinity of either sign; an empty list passes.
bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// The checks every creation shares: two distinct bodies and finite numbers.
bool JointArgumentsOk(const CPhysicsObject& a, const CPhysicsObject& b, std::initializer_list<float> values)
{
    // Compares the library bodies, since Box2D does not allow a joint from a body to itself.
    if (a.Body() == b.Body())
    {
        Error_Report("A joint needs the bodies of two different instances");
        return false;
    }
    // This has to come before the range checks of the creators: a comparison with NaN is false, so
    // a test such as lower > upper would let a NaN through.
    if (!Finite(values))
    {
        Error_Report("A joint argument is not a finite number");
        return false;
    }
    return true;
}

// Called after the argument checks, so a refused argument leaves both bodies as they were. A
// sleeping body is not simulated and would not respond to its new joint.
void WakeBoth(CPhysicsObject& a, CPhysicsObject& b)
{
    a.MarkAwake();
    b.MarkAwake();
}

} // namespace

// ---- The table ----

CPhysicsJoint* CPhysicsJoint::Find(int32_t id)
{
    auto it = Table().find(id);
    return it == Table().end() ? nullptr : it->second.get();
}

// Walks the whole table and compares addresses only; the library joint itself is not read.
CPhysicsJoint* CPhysicsJoint::FindByLibraryJoint(const b2Joint* joint)
{
    for (auto& [id, j] : Table())
        if (j->m_joint == joint) return j.get();
    return nullptr;
}

// Takes ownership of the wrapper and gives it its final id; the caller must not delete it.
int32_t CPhysicsJoint::Register(CPhysicsJoint* joint)
{
    joint->m_id = g_nextJointId++;
    Table()[joint->m_id].reset(joint);
    return joint->m_id;
}

// Frees the wrapper, so pointers to it end here. An unknown id does nothing.
void CPhysicsJoint::Unregister(int32_t id)
{
    Table().erase(id);
}

// Returns the gear with the lowest id that couples this joint on either side. A joint can serve
// several gears, so DeleteJoint repeats the call until it gives null.
CPhysicsJoint* CPhysicsJoint::FindGearUsing(const b2Joint* joint)
{
    for (auto& [id, j] : Table())
        if (j->m_kind == PHYSICS_JOINT_GEAR)
        {
            auto* gear = static_cast<b2GearJoint*>(j->m_joint);
            if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) return j.get();
        }
    return nullptr;
}

CPhysicsJoint* CPhysicsJoint::FindInWorld(const CPhysicsWorld* world)
{
    for (auto& [id, j] : Table())
        if (j->m_world == world) return j.get();
    return nullptr;
}

// ---- Creation ----

int32_t CPhysicsWorld::CreateJoint(const b2JointDef& definition, int32_t kind)
{
    // Box2D does not allow joints to be added during a step, for instance from a contact callback,
    // so this is tested before the library is called.
    if (Locked())
    {
        Error_Report("A joint can not be made while the physics world is stepping");
        return -1;
    }
    b2Joint* joint = m_world->CreateJoint(&definition);
    CPhysicsJoint* wrapper = new CPhysicsJoint(this, joint, 0, kind);
    const int32_t id = CPhysicsJoint::Register(wrapper);
    // Gives a distance joint its limits and spring from the wrapper's initial values. The wheel
    // and weld creators run it again after storing their own frequency and damping ratio.
    wrapper->ApplySpring();
    return id;
}

bool CPhysicsWorld::DeleteJoint(int32_t id)
{
    CPhysicsJoint* j = CPhysicsJoint::Find(id);
    // Testing the lock here also covers the gears below: they belong to this same world, so their
    // deletion is not refused and the loop ends.
    if (!j || j->World() != this || Locked()) return false;
    // A gear joint keeps pointers to the joints it couples: it goes first.
    const int32_t kind = j->Kind();
    // Only these two kinds can be coupled by a gear. A gear is neither, so the nested call goes
    // one level deep.
    if (kind == PHYSICS_JOINT_REVOLUTE || kind == PHYSICS_JOINT_PRISMATIC)
        while (CPhysicsJoint* gear = CPhysicsJoint::FindGearUsing(j->Joint()))
            gear->World()->DeleteJoint(gear->Id());
    // The library joint goes first because its pointer is read from the wrapper, which Unregister
    // frees.
    m_world->DestroyJoint(j->Joint());
    CPhysicsJoint::Unregister(id);
    return true;
}

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject& a, CPhysicsObject& b, float ax, float ay, float bx, float by,
                                           bool collide)
{
    if (!JointArgumentsOk(a, b, {ax, ay, bx, by})) return -1;
    WakeBoth(a, b);
    b2DistanceJointDef def;
    // Anchors come as room pixels and become metres: at a scale of 0.1, x = 50 is 5 m. Initialize
    // takes the joint's length from the distance between the two anchors.
    def.Initialize(a.Body(), b.Body(), b2Vec2(ax * m_scale, ay * m_scale), b2Vec2(bx * m_scale, by * m_scale));
    def.collideConnected = collide;
    return CreateJoint(def, PHYSICS_JOINT_DISTANCE);
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject& a, CPhysicsObject& b, float ax, float ay, float bx, float by,
                                       float maxLength, bool collide)
{
    if (!JointArgumentsOk(a, b, {ax, ay, bx, by, maxLength})) return -1;
    WakeBoth(a, b);
    b2DistanceJointDef def;
    def.bodyA = a.Body();
    def.bodyB = b.Body();
    // The anchors are set by hand because Initialize would also take the length from the current
    // distance, while a rope's length is an argument.
    def.localAnchorA = a.Body()->GetLocalPoint(b2Vec2(ax * m_scale, ay * m_scale));
    def.localAnchorB = b.Body()->GetLocalPoint(b2Vec2(bx * m_scale, by * m_scale));
    def.maxLength = maxLength * m_scale;
    // A rope is a distance joint without stiffness, whose lower limit is 0: the bodies may come
    // closer freely and are held only at maxLength. ApplySpring leaves this kind alone, so these
    // limits stay.
    def.length = def.maxLength;
    def.minLength = 0;
    def.collideConnected = collide;
    return CreateJoint(def, PHYSICS_JOINT_ROPE);
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float lowerDegrees,
                                           float upperDegrees, bool limit, float maxMotorTorque, float motorSpeed,
                                           bool motor, bool collide)
{
    if (!JointArgumentsOk(a, b, {x, y, lowerDegrees, upperDegrees, maxMotorTorque, motorSpeed})) return -1;
    // Equal limits are accepted and hold the joint at one angle when the limit is enabled.
    if (lowerDegrees > upperDegrees)
    {
        Error_Report("physics_joint_revolute_create: the lower angle limit is above the upper one");
        return -1;
    }
    WakeBoth(a, b);
    b2RevoluteJointDef def;
    def.Initialize(a.Body(), b.Body(), b2Vec2(x * m_scale, y * m_scale));
    // Box2D takes radians: 90 degrees becomes about 1.5708. The motor speed below is passed on
    // unconverted.
    def.lowerAngle = lowerDegrees * kPi / 180.0f;
    def.upperAngle = upperDegrees * kPi / 180.0f;
    def.enableLimit = limit;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return CreateJoint(def, PHYSICS_JOINT_REVOLUTE);
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float axisX,
                                            float axisY, float lower, float upper, bool limit, float maxMotorForce,
                                            float motorSpeed, bool motor, bool collide)
{
    if (!JointArgumentsOk(a, b, {x, y, axisX, axisY, lower, upper, maxMotorForce, motorSpeed})) return -1;
    // The axis gives only a direction, so its length does not matter, but a zero axis has none.
    if (lower > upper || (axisX == 0.0f && axisY == 0.0f))
    {
        Error_Report("physics_joint_prismatic_create: the axis is zero or the lower limit is above the upper one");
        return -1;
    }
    WakeBoth(a, b);
    b2PrismaticJointDef def;
    def.Initialize(a.Body(), b.Body(), b2Vec2(x * m_scale, y * m_scale), b2Vec2(axisX, axisY));
    // Limits are distances along the axis and are scaled to metres; force and motor speed go to
    // the library as given.
    def.lowerTranslation = lower * m_scale;
    def.upperTranslation = upper * m_scale;
    def.enableLimit = limit;
    def.maxMotorForce = maxMotorForce;
    def.motorSpeed = motorSpeed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return CreateJoint(def, PHYSICS_JOINT_PRISMATIC);
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject& a, CPhysicsObject& b, float groundAX, float groundAY,
                                         float groundBX, float groundBY, float localAX, float localAY, float localBX,
                                         float localBY, float ratio, bool collide)
{
    if (!JointArgumentsOk(a, b, {groundAX, groundAY, groundBX, groundBY, localAX, localAY, localBX, localBY, ratio}))
        return -1;
    const b2Vec2 groundA(groundAX * m_scale, groundAY * m_scale), groundB(groundBX * m_scale, groundBY * m_scale);
    const b2Vec2 anchorA = a.Body()->GetWorldPoint(b2Vec2(localAX, localAY));
    const b2Vec2 anchorB = b.Body()->GetWorldPoint(b2Vec2(localBX, localBY));
    // The anchors are compared where they lie in the world now. An anchor on its ground anchor
    // leaves a rope side of no length and so no direction to pull in, and Box2D requires a ratio
    // above its epsilon. Squared distances are compared with the squared epsilon.
    if (!(ratio > b2_epsilon) || b2DistanceSquared(groundA, anchorA) < b2_epsilon * b2_epsilon ||
        b2DistanceSquared(groundB, anchorB) < b2_epsilon * b2_epsilon)
    {
        Error_Report("physics_joint_pulley_create: the ratio must be above zero and each anchor away from its ground "
                     "anchor");
        return -1;
    }
    WakeBoth(a, b);
    b2PulleyJointDef def;
    def.Initialize(a.Body(), b.Body(), groundA, groundB, anchorA, anchorB, ratio);
    def.collideConnected = collide;
    return CreateJoint(def, PHYSICS_JOINT_PULLEY);
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float axisX,
                                        float axisY, bool motor, float maxMotorTorque, float motorSpeed,
                                        float frequency, float dampingRatio, bool collide)
{
    if (!JointArgumentsOk(a, b, {x, y, axisX, axisY, maxMotorTorque, motorSpeed, frequency, dampingRatio})) return -1;
    if (axisX == 0.0f && axisY == 0.0f)
    {
        Error_Report("physics_joint_wheel_create: the axis is zero");
        return -1;
    }
    WakeBoth(a, b);
    b2WheelJointDef def;
    def.Initialize(a.Body(), b.Body(), b2Vec2(x * m_scale, y * m_scale), b2Vec2(axisX, axisY));
    def.enableMotor = motor;
    def.maxMotorTorque = maxMotorTorque;
    def.motorSpeed = motorSpeed;
    def.collideConnected = collide;
    const int32_t id = CreateJoint(def, PHYSICS_JOINT_WHEEL);
    // Find gives null for the -1 of a refused creation. The spring is applied again because
    // CreateJoint ran ApplySpring before these two values were stored.
    if (CPhysicsJoint* j = CPhysicsJoint::Find(id))
    {
        j->frequency = frequency;
        j->dampingRatio = dampingRatio;
        j->ApplySpring();
    }
    return id;
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float referenceDegrees,
                                       float frequency, float dampingRatio, bool collide)
{
    if (!JointArgumentsOk(a, b, {x, y, referenceDegrees, frequency, dampingRatio})) return -1;
    WakeBoth(a, b);
    b2WeldJointDef def;
    def.Initialize(a.Body(), b.Body(), b2Vec2(x * m_scale, y * m_scale));
    // Replaces the reference angle Initialize took from the bodies' current rotation, with the
    // sign turned: 90 degrees is stored as about -1.5708.
    def.referenceAngle = -referenceDegrees * kPi / 180.0f;
    def.collideConnected = collide;
    const int32_t id = CreateJoint(def, PHYSICS_JOINT_WELD);
    if (CPhysicsJoint* j = CPhysicsJoint::Find(id))
    {
        j->frequency = frequency;
        j->dampingRatio = dampingRatio;
        j->ApplySpring();
    }
    return id;
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float maxForce,
                                           float maxTorque, bool collide)
{
    if (!JointArgumentsOk(a, b, {x, y, maxForce, maxTorque})) return -1;
    // Zero is allowed and gives a joint that applies no friction; Box2D requires both maxima to be
    // at least zero.
    if (maxForce < 0.0f || maxTorque < 0.0f)
    {
        Error_Report("physics_joint_friction_create: the maximum force and torque must not be negative");
        return -1;
    }
    WakeBoth(a, b);
    b2FrictionJointDef def;
    def.Initialize(a.Body(), b.Body(), b2Vec2(x * m_scale, y * m_scale));
    def.maxForce = maxForce;
    def.maxTorque = maxTorque;
    def.collideConnected = collide;
    return CreateJoint(def, PHYSICS_JOINT_FRICTION);
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject& a, CPhysicsObject& b, int32_t joint1, int32_t joint2,
                                       float ratio)
{
    CPhysicsJoint* j1 = CPhysicsJoint::Find(joint1);
    CPhysicsJoint* j2 = CPhysicsJoint::Find(joint2);
    if (!j1 || !j2)
    {
        Error_Report("A joint does not exist");
        return -1;
    }
    auto coupled = [](const CPhysicsJoint* j)
    { return j->Kind() == PHYSICS_JOINT_REVOLUTE || j->Kind() == PHYSICS_JOINT_PRISMATIC; };
    // Both joints must be of a kind Box2D can gear, distinct and in this world. A failure here
    // returns -1 without an error report, unlike an unknown id.
    if (!coupled(j1) || !coupled(j2) || j1 == j2 || j1->World() != this || j2->World() != this) return -1;
    if (!JointArgumentsOk(a, b, {ratio})) return -1;
    WakeBoth(a, b);
    b2GearJointDef def;
    def.bodyA = a.Body();
    def.bodyB = b.Body();
    def.joint1 = j1->Joint();
    def.joint2 = j2->Joint();
    def.ratio = ratio;
    return CreateJoint(def, PHYSICS_JOINT_GEAR);
}

// ---- Values ----

void CPhysicsJoint::ApplySpring()
{
    b2Body* a = m_joint->GetBodyA();
    b2Body* b = m_joint->GetBodyB();
    // Zero stiffness and damping mean no spring, so a frequency of 0 also makes the damping ratio
    // ineffective. The conversion uses the masses of both bodies as they are now; a later change
    // of mass takes effect only when this runs again.
    float stiffness = 0, damping = 0;
    switch (m_kind)
    {
    case PHYSICS_JOINT_DISTANCE:
    {
        auto* d = static_cast<b2DistanceJoint*>(m_joint);
        if (frequency > 0.0f) b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        d->SetStiffness(stiffness);
        d->SetDamping(damping);
        // Rigid at its length without a spring; a spring pulls towards the length between free limits.
        const float length = d->GetLength();
        // The order matters because the library keeps the minimum at or below the maximum. When a
        // rigid joint goes from 2 m to 1 m, its old minimum of 2 would hold the maximum at 2;
        // dropping the minimum first lets the maximum reach 1, after which the minimum is raised
        // to 1.
        d->SetMinLength(0.0f);
        d->SetMaxLength(frequency > 0.0f ? FLT_MAX : length);
        if (!(frequency > 0.0f)) d->SetMinLength(length);
        break;
    }
    case PHYSICS_JOINT_WELD:
        // A weld's spring acts on rotation, so this uses the angular conversion where distance and
        // wheel joints use the linear one.
        if (frequency > 0.0f) b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        static_cast<b2WeldJoint*>(m_joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(m_joint)->SetDamping(damping);
        break;
    case PHYSICS_JOINT_WHEEL:
        if (frequency > 0.0f) b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        static_cast<b2WheelJoint*>(m_joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(m_joint)->SetDamping(damping);
        break;
    default:
        break;
    }
}

// Wakes both bodies even when the motor state does not change. Kinds without a motor are ignored
// and their bodies left as they are.
void CPhysicsJoint::EnableMotor(bool enable)
{
    b2Body* a = m_joint->GetBodyA();
    b2Body* b = m_joint->GetBodyB();
    switch (m_kind)
    {
    case PHYSICS_JOINT_REVOLUTE:
        a->SetAwake(true), b->SetAwake(true);
        static_cast<b2RevoluteJoint*>(m_joint)->EnableMotor(enable);
        break;
    case PHYSICS_JOINT_PRISMATIC:
        a->SetAwake(true), b->SetAwake(true);
        static_cast<b2PrismaticJoint*>(m_joint)->EnableMotor(enable);
        break;
    case PHYSICS_JOINT_WHEEL:
        a->SetAwake(true), b->SetAwake(true);
        static_cast<b2WheelJoint*>(m_joint)->EnableMotor(enable);
        break;
    default:
        break;
    }
}

// Picks a reading by number. Positions and lengths are returned in pixels; a number that does not
// fit the joint's kind gives 0.
float CPhysicsJoint::GetValue(int32_t value) const
{
    const float scale = m_world->Scale();
    // The library multiplies the last step's impulse by steps per second to get a force or torque.
    // At speed 0 those readings are 0.
    const float invDt = m_world->UpdateSpeed() > 0 ? float(m_world->UpdateSpeed()) : 0.0f;
    const int32_t k = m_kind;
    // Each of these pointers has meaning only for its own kind, so the cases test k before using
    // one. A rope is read through the distance pointer, as it is built from that library joint.
    const auto* rev = static_cast<const b2RevoluteJoint*>(m_joint);
    const auto* pri = static_cast<const b2PrismaticJoint*>(m_joint);
    const auto* whe = static_cast<const b2WheelJoint*>(m_joint);
    const auto* dis = static_cast<const b2DistanceJoint*>(m_joint);
    const auto* pul = static_cast<const b2PulleyJoint*>(m_joint);
    const auto* fri = static_cast<const b2FrictionJoint*>(m_joint);
    switch (value)
    {
    case 0:
        return m_joint->GetAnchorA().x / scale;
    case 1:
        return m_joint->GetAnchorA().y / scale;
    case 2:
        return m_joint->GetAnchorB().x / scale;
    case 3:
        return m_joint->GetAnchorB().y / scale;
    case 4:
        return m_joint->GetReactionForce(invDt).x;
    case 5:
        return m_joint->GetReactionForce(invDt).y;
    case 6:
        return m_joint->GetReactionTorque(invDt);
    case 7:
        if (k == PHYSICS_JOINT_REVOLUTE) return rev->GetMotorSpeed();
        if (k == PHYSICS_JOINT_PRISMATIC) return pri->GetMotorSpeed();
        if (k == PHYSICS_JOINT_WHEEL) return whe->GetMotorSpeed();
        return 0;
    case 8:
        // In radians, unlike the angle limits of values 19 and 20, which are in degrees.
        if (k == PHYSICS_JOINT_REVOLUTE) return rev->GetJointAngle();
        if (k == PHYSICS_JOINT_WELD) return static_cast<const b2WeldJoint*>(m_joint)->GetReferenceAngle();
        return 0;
    case 9:
        if (k == PHYSICS_JOINT_REVOLUTE) return rev->GetMotorTorque(invDt);
        if (k == PHYSICS_JOINT_WHEEL) return whe->GetMotorTorque(invDt);
        return 0;
    case 10:
        if (k == PHYSICS_JOINT_REVOLUTE) return rev->GetMaxMotorTorque();
        if (k == PHYSICS_JOINT_WHEEL) return whe->GetMaxMotorTorque();
        return 0;
    case 11:
        if (k == PHYSICS_JOINT_PRISMATIC) return pri->GetJointTranslation() / scale;
        if (k == PHYSICS_JOINT_WHEEL) return whe->GetJointTranslation() / scale;
        return 0;
    case 12:
        if (k == PHYSICS_JOINT_PRISMATIC) return pri->GetJointSpeed();
        if (k == PHYSICS_JOINT_WHEEL) return whe->GetJointLinearSpeed();
        return 0;
    case 13:
        return k == PHYSICS_JOINT_PRISMATIC ? pri->GetMotorForce(invDt) : 0.0f;
    case 14:
        return k == PHYSICS_JOINT_PRISMATIC ? pri->GetMaxMotorForce() : 0.0f;
    case 15:
        if (k == PHYSICS_JOINT_DISTANCE) return dis->GetLength() / scale;
        if (k == PHYSICS_JOINT_PULLEY) return pul->GetLengthA() / scale;
        return 0;
    case 16:
        return k == PHYSICS_JOINT_PULLEY ? pul->GetLengthB() / scale : 0.0f;
    case 17:
        // A wheel joint has these fields set at creation too, but reads 0 here, and SetValue
        // ignores both numbers for it.
        return k == PHYSICS_JOINT_DISTANCE || k == PHYSICS_JOINT_WELD ? dampingRatio : 0.0f;
    case 18:
        return k == PHYSICS_JOINT_DISTANCE || k == PHYSICS_JOINT_WELD ? frequency : 0.0f;
    case 19:
        return k == PHYSICS_JOINT_REVOLUTE ? rev->GetLowerLimit() * 180.0f / kPi : 0.0f;
    case 20:
        return k == PHYSICS_JOINT_REVOLUTE ? rev->GetUpperLimit() * 180.0f / kPi : 0.0f;
    case 21:
        return k == PHYSICS_JOINT_REVOLUTE && rev->IsLimitEnabled() ? 1.0f : 0.0f;
    case 22:
        return k == PHYSICS_JOINT_ROPE ? dis->GetMaxLength() / scale : 0.0f;
    case 23:
        return k == PHYSICS_JOINT_FRICTION ? fri->GetMaxTorque() : 0.0f;
    case 24:
        return k == PHYSICS_JOINT_FRICTION ? fri->GetMaxForce() : 0.0f;
    default:
        return 0;
    }
}

// Returns false only when the number itself is refused. A value that is read-only, unknown or
// foreign to the joint's kind changes nothing and still gives true.
bool CPhysicsJoint::SetValue(int32_t value, float number)
{
    if (!std::isfinite(number))
    {
        Error_Report("physics_joint_set_value: the value is not a finite number");
        return false;
    }
    const float scale = m_world->Scale();
    const int32_t k = m_kind;
    auto* rev = static_cast<b2RevoluteJoint*>(m_joint);
    auto* pri = static_cast<b2PrismaticJoint*>(m_joint);
    auto* whe = static_cast<b2WheelJoint*>(m_joint);
    auto* dis = static_cast<b2DistanceJoint*>(m_joint);
    auto* fri = static_cast<b2FrictionJoint*>(m_joint);
    switch (value)
    {
    case 7:
        if (k == PHYSICS_JOINT_REVOLUTE) rev->SetMotorSpeed(number);
        if (k == PHYSICS_JOINT_PRISMATIC) pri->SetMotorSpeed(number);
        if (k == PHYSICS_JOINT_WHEEL) whe->SetMotorSpeed(number);
        break;
    case 10:
        if (k == PHYSICS_JOINT_REVOLUTE) rev->SetMaxMotorTorque(number);
        if (k == PHYSICS_JOINT_WHEEL) whe->SetMaxMotorTorque(number);
        break;
    case 14:
        if (k == PHYSICS_JOINT_PRISMATIC) pri->SetMaxMotorForce(number);
        break;
    case 15:
        // In pixels, as value 15 reads.
        if (k == PHYSICS_JOINT_DISTANCE)
        {
            dis->SetLength(number * scale);
            // The limits must follow the new length, or a rigid joint would stay held at the old
            // one. At a scale of 0.1, 80 pixels become 8 m.
            ApplySpring();
        }
        break;
    case 17:
    case 18:
        if (k != PHYSICS_JOINT_DISTANCE && k != PHYSICS_JOINT_WELD) break;
        if (number < 0.0f)
        {
            Error_Report("physics_joint_set_value: a frequency or damping ratio must not be negative");
            return false;
        }
        (value == 17 ? dampingRatio : frequency) = number;
        // The library holds stiffness and damping, not these two numbers, so a stored change has
        // no effect until it is converted again.
        ApplySpring();
        break;
    case 19:
    case 20:
    {
        if (k != PHYSICS_JOINT_REVOLUTE) break;
        const float radians = number * kPi / 180.0f;
        // The new limit is checked against the one in force, so the order of two calls matters:
        // with limits 0 and 45, a lower limit of 60 is refused unless the upper one is raised
        // first.
        const float lower = value == 19 ? radians : rev->GetLowerLimit();
        const float upper = value == 20 ? radians : rev->GetUpperLimit();
        if (lower > upper)
        {
            Error_Report("physics_joint_set_value: the lower angle limit would be above the upper one");
            return false;
        }
        rev->SetLimits(lower, upper);
        break;
    }
    case 21:
        if (k == PHYSICS_JOINT_REVOLUTE) rev->EnableLimit(number > 0.5f);
        break;
    case 22:
        // In pixels, as value 22 reads.
        if (k == PHYSICS_JOINT_ROPE)
        {
            dis->SetMaxLength(number * scale);
            // Keeps the length equal to the maximum, as CreateRopeJoint sets it up.
            dis->SetLength(number * scale);
        }
        break;
    case 23:
    case 24:
        if (k != PHYSICS_JOINT_FRICTION) break;
        if (number < 0.0f)
        {
            Error_Report("physics_joint_set_value: a maximum friction force or torque must not be negative");
            return false;
        }
        if (value == 23)
            fri->SetMaxTorque(number);
        else
            fri->SetMaxForce(number);
        break;
    default:
        break;
    }
    return true;
}
