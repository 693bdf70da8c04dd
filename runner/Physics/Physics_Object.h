// An instance's rigid body: the library body with the fixtures bound to it by id, the position before the last step
// and the offset of an object's own shape. Every value crosses this interface in metres, radians or degrees as
// each operation says; the library stays behind it.
#pragma once

#include "Physics/Physics_Fixture.h"

#include <cstdint>
#include <map>
#include <vector>

class CPhysicsWorld;
class b2Body;
class b2Fixture;

// Body flag bits and body types, as the physics library numbers them.
inline constexpr uint16_t PHYSICS_BODY_AWAKE = 0x02;
inline constexpr uint16_t PHYSICS_BODY_BULLET = 0x08;
inline constexpr uint16_t PHYSICS_BODY_FIXED_ROTATION = 0x10;
inline constexpr uint16_t PHYSICS_BODY_ACTIVE = 0x20;
inline constexpr int32_t PHYSICS_BODY_STATIC = 0;
inline constexpr int32_t PHYSICS_BODY_KINEMATIC = 1;
inline constexpr int32_t PHYSICS_BODY_DYNAMIC = 2;

// A body as the built-in variables read it, in world units (metres, radians, seconds).
struct PhysicsBodyState
{
    float x = 0, y = 0;                       // body origin
    float angle = 0;                          // radians
    float angularVelocity = 0;                // radians per second
    float vx = 0, vy = 0;                     // linear velocity
    float worldCentreX = 0, worldCentreY = 0; // centre of mass in world coordinates
    float localCentreX = 0, localCentreY = 0; // centre of mass relative to the body origin
    float mass = 0;
    float inertia = 0; // rotational inertia about the centre of mass
    float angularDamping = 0, linearDamping = 0;
    uint16_t flags = 0; // PHYSICS_BODY_* bits
    int32_t type = PHYSICS_BODY_STATIC;
    float previousX = 0, previousY = 0; // the body's position before the last world step
};

// The 32-bit collision category and mask of a bound fixture (the fixture's user data; the library's own filter is
// narrower).
struct PhysicsFixtureFilter
{
    uint32_t category = 0, mask = 0;
};

// A bound fixture's shape in body coordinates (metres), for drawing and inspection.
struct PhysicsFixtureShape
{
    PhysicsShapeKind kind = PhysicsShapeKind::None; // Box comes back as Polygon
    float radius = 0;                               // circles
    float centreX = 0, centreY = 0;                 // circles
    std::vector<CPhysicsFixture::Point> points;     // polygon, edge and chain vertices
    bool sensor = false;
    uint32_t category = 0, mask = 0;
    int16_t group = 0;
};

class CPhysicsObject
{
  public:
    CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY);
    // Deletes the joints attached to the body (through the joint table) and destroys the body in its own world.
    ~CPhysicsObject();
    CPhysicsObject(const CPhysicsObject&) = delete;
    CPhysicsObject& operator=(const CPhysicsObject&) = delete;

    b2Body* Body() const { return m_body; }
    CPhysicsWorld* World() const { return m_world; }
    int32_t Category() const { return m_category; }
    float OffsetX() const { return m_offsetX; }
    float OffsetY() const { return m_offsetY; }

    // The next fixture id for one of the body's fixtures (0 for the first).
    int32_t AddFixture(b2Fixture* fixture);
    // False when no fixture has the id; ids are not reused.
    bool RemoveFixture(int32_t id);
    int32_t FixtureCount() const { return int32_t(m_fixtures.size()); }
    // The library fixture behind an id (null when none), as contact records name it.
    b2Fixture* LibraryFixture(int32_t id) const { return Fixture(id); }
    std::vector<int32_t> FixtureIds() const;
    bool FixtureShape(int32_t id, PhysicsFixtureShape* out) const;
    // 0 for an unknown id.
    float GetFixtureDensity(int32_t id) const;
    float GetFixtureFriction(int32_t id) const;
    float GetFixtureRestitution(int32_t id) const;
    // False when refused (unknown id, or a density on a shape without area); the body's mass follows.
    bool SetFixtureDensity(int32_t id, float density);
    void SetFixtureFriction(int32_t id, float friction);
    void SetFixtureRestitution(int32_t id, float restitution);

    // Dynamic bodies only; points in world (or body) metres. False, with a runtime error, for a value that is not
    // finite.
    bool ApplyForce(float x, float y, float fx, float fy);
    bool ApplyImpulse(float x, float y, float ix, float iy);
    bool ApplyLocalForce(float x, float y, float fx, float fy);
    bool ApplyLocalImpulse(float x, float y, float ix, float iy);
    bool ApplyTorque(float torque);
    bool ApplyAngularImpulse(float impulse);
    // The mass override of a dynamic body (a mass of 0 or less becomes 1); false, reported, for a rotational
    // inertia that is not above mass x |centre|^2 or for a value that is not finite.
    bool SetMassData(float mass, float centreX, float centreY, float inertia);

    PhysicsBodyState State() const;
    // A non-zero velocity makes a static body kinematic first.
    void SetLinearVelocity(float vx, float vy);
    void SetAngularVelocity(float degreesPerSecond);
    void SetPosition(float x, float y);
    void SetRotation(float degrees);
    // Awake flag set and sleep time 0, whatever the body type (a static body keeps its own flag).
    void MarkAwake();
    void SetAngularDamping(float damping);
    void SetLinearDamping(float damping);
    void SetBullet(bool on);
    void SetFixedRotation(bool on);
    void SetActive(bool on);

    // True when a fixture of this body placed at (x, y) metres and angle radians overlaps a fixture of the other.
    bool TestOverlap(const CPhysicsObject& other, float x, float y, float angle) const;

    // Outlines of the body's circles and polygons and marks of its joints, in the current draw colour, in pixels.
    void DrawDebug() const;

    // The previous position is taken by the step before its sub-steps.
    void RememberPosition();
    // A static body's awake flag (the library keeps none for them).
    bool StaticAwake() const { return m_staticAwake; }
    void SetStaticAwake(bool awake) { m_staticAwake = awake; }

  private:
    b2Fixture* Fixture(int32_t id) const;
    bool Dynamic() const;

    CPhysicsWorld* m_world;
    b2Body* m_body;
    float m_offsetX, m_offsetY;
    float m_previousX = 0, m_previousY = 0;
    int32_t m_category;
    int32_t m_nextFixtureId = 0;
    bool m_staticAwake = true;
    std::map<int32_t, b2Fixture*> m_fixtures;
};
