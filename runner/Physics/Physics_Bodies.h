// What instance bodies use of the physics world: fixture definitions, binding a fixture to an instance's body, and
// removing a body. Scaffolding until the physics subsystem is built: the default implementation says once on the
// debug console that physics is missing and makes no body.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;

// The object settings a fixture definition takes.
struct PhysicsFixtureSettings
{
    float linearDamping = 0, angularDamping = 0;
    bool sensor = false;
    int32_t group = 0;
    float density = 0, restitution = 0, friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
};

class PhysicsBodies
{
  public:
    virtual ~PhysicsBodies() = default;
    // Metres per pixel of the world.
    virtual float WorldScale(const CPhysicsWorld* world) = 0;
    // A new definition in the fixture table (friction 0.2, awake); its id.
    virtual int32_t CreateFixture() = 0;
    virtual void SetCircle(int32_t fixture, float radius) = 0;
    virtual void SetPolygon(int32_t fixture) = 0;
    // With the convexity and order checks of the physics world.
    virtual void AddPoint(int32_t fixture, float x, float y) = 0;
    virtual void SetSettings(int32_t fixture, const PhysicsFixtureSettings& settings) = 0;
    // Makes the instance's body when it has none and attaches a fixture from the definition at the offset.
    virtual void BindFixture(CPhysicsWorld* world, int32_t fixture, CInstance* instance, float ox, float oy) = 0;
    virtual void DeleteFixture(int32_t fixture) = 0;
    // Removes the instance's body from the world.
    virtual void DestroyBody(CPhysicsWorld* world, CInstance* instance) = 0;
};

// The implementation in force; null restores the missing-physics default.
PhysicsBodies& PhysicsBodies_Current();
void PhysicsBodies_Install(PhysicsBodies* bodies);
