// What the phy_ built-in variables use of the physics world and an instance's body; the physics subsystem installs
// the hooks. Until it does, no room has a world and no instance has a body.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;

// Body flag bits and body types, as the physics library keeps them.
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
    float previousX = 0, previousY = 0; // the physics object's position before the last world step
};

// `body` is always an instance's physics object (CInstance::m_pPhysicsObject), never null. Each member may be null:
// a null reader answers "no world" or "no point", a null writer does nothing.
struct PhysicsHooks
{
    // The physics world of the room being played; null when it has none.
    CPhysicsWorld* (*roomWorld)() = nullptr;
    // Metres per pixel of a world.
    float (*worldScale)(const CPhysicsWorld* world) = nullptr;
    // Steps per second: the frame-rate timer's rate in version-2 games, else the room's speed (null: 30).
    double (*gameSpeed)() = nullptr;

    void (*readBody)(const void* body, PhysicsBodyState* out) = nullptr;
    // Moves the body keeping its angle, and wakes it.
    void (*setPosition)(void* body, float x, float y) = nullptr;
    // Sets the velocity (a static body becomes kinematic when it is not zero) and wakes the body.
    void (*setLinearVelocity)(void* body, float vx, float vy) = nullptr;
    // The body's transform (position and angle), as the physics library sets it.
    void (*setTransform)(void* body, float x, float y, float radians) = nullptr;
    // Awake: the awake flag set and the sleep time 0; asleep: the flag cleared and the body stopped.
    void (*setAwake)(void* body, bool awake) = nullptr;
    // The physics library's own rule: ignored for a static body; a value other than 0 wakes the body.
    void (*setAngularVelocity)(void* body, float radiansPerSecond) = nullptr;
    void (*setAngularDamping)(void* body, float damping) = nullptr;
    void (*setLinearDamping)(void* body, float damping) = nullptr;
    void (*setBullet)(void* body, bool on) = nullptr;
    void (*setFixedRotation)(void* body, bool on) = nullptr;
    void (*setActive)(void* body, bool on) = nullptr;

    // The collision being dispatched: its number of points for the instance (0 when the instance takes no part), and
    // point n in pixels or its world normal; false when the instance takes no part or has no point n.
    int32_t (*contactCount)(CPhysicsWorld* world, CInstance* instance) = nullptr;
    bool (*collisionPoint)(CPhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y) = nullptr;
    bool (*collisionNormal)(CPhysicsWorld* world, CInstance* instance, int32_t n, float* x, float* y) = nullptr;
};
extern PhysicsHooks g_PhysicsHooks;
