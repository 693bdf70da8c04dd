// Joints between the bodies of two instances, kept by id in one table for the whole program. Kinds: revolute 1,
// prismatic 2, distance 3, pulley 4, gear 6, wheel 7, weld 8, friction 9, rope 10 (a distance joint with a maximum
// length only).
#pragma once

#include <cstdint>

class CPhysicsWorld;
class b2Joint;

inline constexpr int32_t PHYSICS_JOINT_REVOLUTE = 1;
inline constexpr int32_t PHYSICS_JOINT_PRISMATIC = 2;
inline constexpr int32_t PHYSICS_JOINT_DISTANCE = 3;
inline constexpr int32_t PHYSICS_JOINT_PULLEY = 4;
inline constexpr int32_t PHYSICS_JOINT_GEAR = 6;
inline constexpr int32_t PHYSICS_JOINT_WHEEL = 7;
inline constexpr int32_t PHYSICS_JOINT_WELD = 8;
inline constexpr int32_t PHYSICS_JOINT_FRICTION = 9;
inline constexpr int32_t PHYSICS_JOINT_ROPE = 10;

class CPhysicsJoint
{
  public:
    CPhysicsJoint(CPhysicsWorld* world, b2Joint* joint, int32_t id, int32_t kind)
        : m_world(world), m_joint(joint), m_id(id), m_kind(kind)
    {
    }

    static CPhysicsJoint* Find(int32_t id);
    static CPhysicsJoint* FindByLibraryJoint(const b2Joint* joint);
    // The next id (1, 2, ...; never reused) for a wrapper now owned by the table.
    static int32_t Register(CPhysicsJoint* joint);
    // Removes the wrapper from the table and frees it (the library joint is the caller's).
    static void Unregister(int32_t id);
    // The first joint of the table (lowest id) that uses the given joint, or null.
    static CPhysicsJoint* FindGearUsing(const b2Joint* joint);
    // The first joint of the table (lowest id) made in the world, or null.
    static CPhysicsJoint* FindInWorld(const CPhysicsWorld* world);

    CPhysicsWorld* World() const { return m_world; }
    b2Joint* Joint() const { return m_joint; }
    int32_t Id() const { return m_id; }
    int32_t Kind() const { return m_kind; }

    // Revolute, prismatic and wheel joints: both bodies woken and the motor switched.
    void EnableMotor(bool enable);
    // Values 0 to 24 in room units (lengths in pixels); 0 for a value the kind does not have.
    float GetValue(int32_t value) const;
    // False after a runtime error (a value the library would refuse).
    bool SetValue(int32_t value, float number);

    // Spring settings kept as given (the library keeps stiffness and damping, recomputed at each write).
    float frequency = 0, dampingRatio = 0;
    // Turns frequency and damping ratio into the library's stiffness and damping (distance, weld and wheel joints);
    // a distance joint without a spring is rigid at its length.
    void ApplySpring();

  private:
    CPhysicsWorld* m_world;
    b2Joint* m_joint;
    int32_t m_id;
    int32_t m_kind;
};
