// An instance's body: its fixtures by id, forces and impulses, the mass override, the writes of the phy_ variables
// and the overlap test.
#include "Physics/Physics_Object.h"

#include "Physics/Physics_Joint.h"
#include "Physics/Physics_World.h"
#include "Value/Value_Error.h"

#include <box2d/box2d.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;

// True for an empty list; one NaN or infinity makes it false. Nothing is reported here, so the
// phy_ setters that call it directly drop a bad value silently, and so does TestOverlap.
bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// The reporting form of Finite, for the physics_ functions: the name passed in opens the error
// text, and the false result is handed on so that the caller leaves the body untouched.
bool CheckFinite(std::initializer_list<float> values, const char* what)
{
    if (Finite(values)) return true;
    Error_Report("%s: the value is not a finite number", what);
    return false;
}
} // namespace

// The previous position starts at the body's present one, so State() shows no movement before the
// first step.
CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY)
    : m_world(world), m_body(body), m_offsetX(offsetX), m_offsetY(offsetY), m_category(category)
{
    RememberPosition();
}

CPhysicsObject::~CPhysicsObject()
{
    // Ids are gathered before anything is deleted, because destroying a joint unlinks its edge
    // from the very list this loop walks.
    std::vector<int32_t> joints;
    for (b2JointEdge* e = m_body->GetJointList(); e; e = e->next)
        if (CPhysicsJoint* j = CPhysicsJoint::FindByLibraryJoint(e->joint)) joints.push_back(j->Id());
    for (int32_t id : joints)
        m_world->DeleteJoint(id);
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
    {
        // Contact records must let go of the fixture while it still exists; DestroyBody frees it
        // below.
        m_world->ClearFixtureFromContacts(f);
        delete reinterpret_cast<PhysicsFixtureFilter*>(f->GetUserData().pointer);
        // Destroying the body ends its touching contacts, which can call the contact listener. A
        // null pointer there reads as no filter, where the old one would lead to freed memory.
        f->GetUserData().pointer = 0;
    }
    m_body->GetUserData().pointer = 0;
    m_world->World()->DestroyBody(m_body);
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture)
{
    // The counter only moves forward, so removing fixture 1 of 0, 1, 2 leaves the others' ids
    // alone and the next one added gets 3. The map holds plain pointers; the library body owns the
    // fixtures.
    const int32_t id = m_nextFixtureId++;
    m_fixtures[id] = fixture;
    return id;
}

b2Fixture* CPhysicsObject::Fixture(int32_t id) const
{
    auto it = m_fixtures.find(id);
    return it == m_fixtures.end() ? nullptr : it->second;
}

bool CPhysicsObject::RemoveFixture(int32_t id)
{
    b2Fixture* f = Fixture(id);
    if (!f) return false;
    m_world->ClearFixtureFromContacts(f);
    delete reinterpret_cast<PhysicsFixtureFilter*>(f->GetUserData().pointer);
    m_body->DestroyFixture(f);
    m_fixtures.erase(id);
    return true;
}

// The ids come out ascending, the map's order, which is also the order in which the fixtures were
// added.
std::vector<int32_t> CPhysicsObject::FixtureIds() const
{
    std::vector<int32_t> ids;
    for (const auto& [id, f] : m_fixtures)
        ids.push_back(id);
    return ids;
}

// An unknown id leaves the output untouched. Otherwise it is reset first, so that points from an
// earlier call do not pile up in front of the new ones.
bool CPhysicsObject::FixtureShape(int32_t id, PhysicsFixtureShape* out) const
{
    const b2Fixture* f = Fixture(id);
    if (!f) return false;
    *out = PhysicsFixtureShape{};
    const b2Shape* shape = f->GetShape();
    switch (shape->GetType())
    {
    case b2Shape::e_circle:
    {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        out->kind = PhysicsShapeKind::Circle;
        out->radius = c->m_radius;
        out->centreX = c->m_p.x;
        out->centreY = c->m_p.y;
        break;
    }
    case b2Shape::e_polygon:
    {
        const auto* p = static_cast<const b2PolygonShape*>(shape);
        out->kind = PhysicsShapeKind::Polygon;
        // The library's polygons also have a small skin radius; it is not copied, so the radius
        // stays 0 for them.
        for (int32 k = 0; k < p->m_count; ++k)
            out->points.push_back({p->m_vertices[k].x, p->m_vertices[k].y});
        break;
    }
    case b2Shape::e_edge:
    {
        const auto* e = static_cast<const b2EdgeShape*>(shape);
        out->kind = PhysicsShapeKind::Edge;
        out->points = {{e->m_vertex1.x, e->m_vertex1.y}, {e->m_vertex2.x, e->m_vertex2.y}};
        break;
    }
    case b2Shape::e_chain:
    {
        const auto* c = static_cast<const b2ChainShape*>(shape);
        out->kind = PhysicsShapeKind::Chain;
        // A chain made as a closed loop stores its first vertex again at the end, so a loop of 4
        // corners yields 5 points.
        for (int32 k = 0; k < c->m_count; ++k)
            out->points.push_back({c->m_vertices[k].x, c->m_vertices[k].y});
        break;
    }
    default:
        break;
    }
    out->sensor = f->IsSensor();
    out->group = f->GetFilterData().groupIndex;
    // The pointer is only read here. Without a filter, category and mask stay 0.
    if (const auto* filter =
            reinterpret_cast<const PhysicsFixtureFilter*>(const_cast<b2Fixture*>(f)->GetUserData().pointer))
    {
        out->category = filter->category;
        out->mask = filter->mask;
    }
    return true;
}

float CPhysicsObject::GetFixtureDensity(int32_t id) const
{
    const b2Fixture* f = Fixture(id);
    return f ? f->GetDensity() : 0.0f;
}

float CPhysicsObject::GetFixtureFriction(int32_t id) const
{
    const b2Fixture* f = Fixture(id);
    return f ? f->GetFriction() : 0.0f;
}

float CPhysicsObject::GetFixtureRestitution(int32_t id) const
{
    const b2Fixture* f = Fixture(id);
    return f ? f->GetRestitution() : 0.0f;
}

bool CPhysicsObject::SetFixtureDensity(int32_t id, float density)
{
    b2Fixture* f = Fixture(id);
    if (!f) return false;
    if (!CheckFinite({density}, "physics_set_density")) return false;
    if (density > 0.0f)
    {
        // At density 1 a shape's mass equals its area: a box of 2 by 3 metres gives 6 and passes.
        // Edges and chains have no mass at any density, so the test is for polygons alone. A
        // density of 0 skips it.
        b2MassData mass;
        f->GetShape()->ComputeMass(&mass, 1.0f);
        if (f->GetShape()->GetType() == b2Shape::e_polygon && !(mass.mass > 0.0f))
        {
            Error_Report("physics_set_density: the fixture's shape has no area to carry a density");
            return false;
        }
    }
    f->SetDensity(density);
    // The library does not update the body's mass when a density changes. The reset sums the mass
    // from the fixtures again, which replaces values given through SetMassData. In a locked world
    // the density is stored and the mass stays as it was until a later reset.
    if (!m_world->Locked()) m_body->ResetMassData();
    return true;
}

// Contacts that already exist keep the friction they were created with; the new value counts for
// later ones.
void CPhysicsObject::SetFixtureFriction(int32_t id, float friction)
{
    if (b2Fixture* f = Fixture(id)) f->SetFriction(friction);
}

void CPhysicsObject::SetFixtureRestitution(int32_t id, float restitution)
{
    if (b2Fixture* f = Fixture(id)) f->SetRestitution(restitution);
}

bool CPhysicsObject::Dynamic() const
{
    return m_body->GetType() == b2_dynamicBody;
}

// The values are checked before the body type, so a bad number is reported even for a static body,
// while a good one on a body that is not dynamic is ignored and still returns true. The force
// builds up until the next step, and away from the centre of mass it also turns the body.
bool CPhysicsObject::ApplyForce(float x, float y, float fx, float fy)
{
    if (!CheckFinite({x, y, fx, fy}, "physics_apply_force")) return false;
    if (Dynamic()) m_body->ApplyForce(b2Vec2(fx, fy), b2Vec2(x, y), true);
    return true;
}

// Unlike a force, an impulse changes the velocity at once: 6 on a mass of 2 adds 3 metres per
// second.
bool CPhysicsObject::ApplyImpulse(float x, float y, float ix, float iy)
{
    if (!CheckFinite({x, y, ix, iy}, "physics_apply_impulse")) return false;
    if (Dynamic()) m_body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(x, y), true);
    return true;
}

// The force is only rotated into the world, while the point is rotated and moved. For a body at
// (5, 0) turned by 90 degrees, the local force (1, 0) becomes (0, 1) and the local point (1, 0)
// becomes (5, 1).
bool CPhysicsObject::ApplyLocalForce(float x, float y, float fx, float fy)
{
    if (!CheckFinite({x, y, fx, fy}, "physics_apply_local_force")) return false;
    if (Dynamic())
        m_body->ApplyForce(m_body->GetWorldVector(b2Vec2(fx, fy)), m_body->GetWorldPoint(b2Vec2(x, y)), true);
    return true;
}

bool CPhysicsObject::ApplyLocalImpulse(float x, float y, float ix, float iy)
{
    if (!CheckFinite({x, y, ix, iy}, "physics_apply_local_impulse")) return false;
    if (Dynamic())
        m_body->ApplyLinearImpulse(m_body->GetWorldVector(b2Vec2(ix, iy)), m_body->GetWorldPoint(b2Vec2(x, y)), true);
    return true;
}

bool CPhysicsObject::ApplyTorque(float torque)
{
    if (!CheckFinite({torque}, "physics_apply_torque")) return false;
    if (Dynamic()) m_body->ApplyTorque(torque, true);
    return true;
}

bool CPhysicsObject::ApplyAngularImpulse(float impulse)
{
    if (!CheckFinite({impulse}, "physics_apply_angular_impulse")) return false;
    if (Dynamic()) m_body->ApplyAngularImpulse(impulse, true);
    return true;
}

bool CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia)
{
    if (!CheckFinite({mass, centreX, centreY, inertia}, "physics_mass_properties")) return false;
    // Neither case counts as an error: the call returns true and the override is not stored for
    // later.
    if (!Dynamic() || m_world->Locked()) return true;
    b2MassData data;
    data.mass = mass > 0.0f ? mass : 1.0f;
    data.center.Set(centreX, centreY);
    // With mass 2 and centre (3, 0) the limit is 2 x 9 = 18: an inertia of 18 is refused, and 20
    // leaves 2 about the centre of mass. A body with fixed rotation skips the test, as the library
    // ignores its inertia.
    data.I = inertia;
    // The inertia is about the body origin: it must exceed what the mass alone carries at the centre.
    if (!m_body->IsFixedRotation() && !(inertia > data.mass * b2Dot(data.center, data.center)))
    {
        Error_Report("physics_mass_properties: the rotational inertia must be greater than the mass times the "
                     "squared distance of the centre of mass");
        return false;
    }
    m_body->SetMassData(&data);
    return true;
}

PhysicsBodyState CPhysicsObject::State() const
{
    PhysicsBodyState s;
    const b2Vec2 p = m_body->GetPosition();
    s.x = p.x;
    s.y = p.y;
    s.angle = m_body->GetAngle();
    s.angularVelocity = m_body->GetAngularVelocity();
    const b2Vec2 v = m_body->GetLinearVelocity();
    s.vx = v.x;
    s.vy = v.y;
    const b2Vec2 wc = m_body->GetWorldCenter();
    s.worldCentreX = wc.x;
    s.worldCentreY = wc.y;
    const b2Vec2 lc = m_body->GetLocalCenter();
    s.localCentreX = lc.x;
    s.localCentreY = lc.y;
    // Read before the inertia, which needs it: a library value of 20 with mass 2 and centre (3, 0)
    // gives 20 - 18 = 2.
    s.mass = m_body->GetMass();
    // The library answers the inertia about the origin; the state keeps it about the centre of mass.
    s.inertia = m_body->GetInertia() - s.mass * b2Dot(lc, lc);
    s.angularDamping = m_body->GetAngularDamping();
    s.linearDamping = m_body->GetLinearDamping();
    s.type = int32_t(m_body->GetType());
    const bool awake = m_body->GetType() == b2_staticBody ? m_staticAwake : m_body->IsAwake();
    // An awake, enabled body with neither other flag gives 0x02 | 0x20 = 0x22.
    s.flags = uint16_t((awake ? PHYSICS_BODY_AWAKE : 0) | (m_body->IsBullet() ? PHYSICS_BODY_BULLET : 0) |
                       (m_body->IsFixedRotation() ? PHYSICS_BODY_FIXED_ROTATION : 0) |
                       (m_body->IsEnabled() ? PHYSICS_BODY_ACTIVE : 0));
    s.previousX = m_previousX;
    s.previousY = m_previousY;
    return s;
}

// The library ignores SetAwake on a static body, hence the separate flag.
void CPhysicsObject::MarkAwake()
{
    if (m_body->GetType() == b2_staticBody)
        m_staticAwake = true;
    else
        m_body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy)
{
    if (!Finite({vx, vy})) return;
    const b2Vec2 v(vx, vy);
    // The library drops velocities written to a static body, so the type has to change first. A
    // zero velocity leaves it static, and so does a locked world, where types cannot be changed.
    if (b2Dot(v, v) > 0.0f && m_body->GetType() == b2_staticBody && !m_world->Locked())
        m_body->SetType(b2_kinematicBody);
    m_body->SetLinearVelocity(v);
    MarkAwake();
}

// Here a static body is not made kinematic: the library ignores the spin and only the awake flag
// is set.
void CPhysicsObject::SetAngularVelocity(float degreesPerSecond)
{
    if (!Finite({degreesPerSecond})) return;
    m_body->SetAngularVelocity(degreesPerSecond * kPi / 180.0f);
    MarkAwake();
}

// Keeps the angle and places the body's origin, not its centre of mass. The previous position is
// left alone, so State() shows the jump. The library refuses transforms during a step, hence the
// lock test.
void CPhysicsObject::SetPosition(float x, float y)
{
    if (!Finite({x, y}) || m_world->Locked()) return;
    m_body->SetTransform(b2Vec2(x, y), m_body->GetAngle());
    MarkAwake();
}

// Turns the body about its origin; 180 degrees is stored as kPi radians.
void CPhysicsObject::SetRotation(float degrees)
{
    if (!Finite({degrees}) || m_world->Locked()) return;
    m_body->SetTransform(m_body->GetPosition(), degrees * kPi / 180.0f);
    MarkAwake();
}

void CPhysicsObject::SetAngularDamping(float damping)
{
    if (Finite({damping})) m_body->SetAngularDamping(damping);
}

void CPhysicsObject::SetLinearDamping(float damping)
{
    if (Finite({damping})) m_body->SetLinearDamping(damping);
}

void CPhysicsObject::SetBullet(bool on)
{
    m_body->SetBullet(on);
}

// A change of this flag makes the library clear the spin and compute the mass from the fixtures
// again, so an override from SetMassData has to be given anew afterwards.
void CPhysicsObject::SetFixedRotation(bool on)
{
    if (!m_world->Locked()) m_body->SetFixedRotation(on);
}

// Switching a body on or off adds or removes its collision proxies, which the library does not
// allow during a step.
void CPhysicsObject::SetActive(bool on)
{
    if (!m_world->Locked()) m_body->SetEnabled(on);
}

// This body is not moved: the given placement exists only for the test, while the other body is
// taken where it stands. Categories, masks, groups and sensor flags play no part, and a body
// without fixtures overlaps nothing.
bool CPhysicsObject::TestOverlap(const CPhysicsObject& other, float x, float y, float angle) const
{
    if (!Finite({x, y, angle})) return false;
    const b2Transform placed(b2Vec2(x, y), b2Rot(angle));
    const b2Transform theirs = other.m_body->GetTransform();
    for (const b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
        for (const b2Fixture* g = other.m_body->GetFixtureList(); g; g = g->GetNext())
            if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, placed, theirs)) return true;
    return false;
}

void CPhysicsObject::RememberPosition()
{
    const b2Vec2 p = m_body->GetPosition();
    m_previousX = p.x;
    m_previousY = p.y;
}
