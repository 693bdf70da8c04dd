// The per-room physics world: a Box2D world in metres and radians behind an interface in pixels and degrees, its step
// with sub-steps, the contact stack filled during the step and the collision events dispatched from it, the collision
// queries of those events and the 32 collision categories. Box2D is included only by the sources of this folder.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CRoom;
class CPhysicsFixture;
class CPhysicsObject;
class IBuffer;
class PhysicsParticleSystem;
class b2World;
class b2Fixture;
class b2Contact;
class b2Body;
class b2Joint;
struct b2JointDef;

// One pair of touching fixtures collected during one step: up to 8 manifolds, each with its world normal and points
// in metres.
struct PhysicsContact
{
    static constexpr int32_t kMaxManifolds = 8;
    struct WorldManifold
    {
        float normalX = 0, normalY = 0;
        float pointX[2] = {0, 0}, pointY[2] = {0, 0};
        int32_t pointCount = 0;
    };
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    WorldManifold manifolds[kMaxManifolds];
};

struct PhysicsCategorySlot
{
    int32_t objectIndex = -1; // -1: free
    uint32_t bit = 0;
    uint32_t mask = 0;
};

class CPhysicsWorld
{
  public:
    static constexpr int32_t kCategorySlots = 32;

    // scale: metres per pixel; updateSpeed: simulation steps per second. Gravity starts at (0, 10).
    CPhysicsWorld(float scale, int32_t updateSpeed);
    // Same speed, iterations, scale and current gravity; nothing else is copied.
    CPhysicsWorld(const CPhysicsWorld& other);
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
    ~CPhysicsWorld();

    b2World* World() const { return m_world; }
    int32_t BodyCount() const;
    float Scale() const { return m_scale; }
    int32_t UpdateSpeed() const { return m_updateSpeed; }
    int32_t Iterations() const { return m_iterations; }
    bool Paused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    void SetUpdateSpeed(int32_t speed) { m_updateSpeed = speed; }
    void SetScale(float scale) { m_scale = scale; }
    void SetIterations(int32_t iterations) { m_iterations = iterations; }

    // Metres per second squared, unscaled; a non-zero gravity wakes every dynamic body.
    void SetGravity(float x, float y);
    void GetGravity(float* x, float* y) const;

    // One frame: paths of the current room's instances, then (unless paused) the sub-steps of the world, the
    // instances moved to their bodies and the collision events of the contacts collected.
    void Step(int32_t frameRate, bool anyPath);
    // The library step lengths one frame takes at this frame rate (what Step runs), in seconds.
    std::vector<float> SubSteps(int32_t frameRate) const;

    // Called by the contact listener inside a library step.
    void RecordContact(b2Contact* contact);
    // The top record, removed from the stack; null when empty. Valid until the next push.
    PhysicsContact* PopContact();
    int32_t ContactCount() const { return m_contactCount; }
    // A fixture being removed is forgotten by every record still waiting.
    void ClearFixtureFromContacts(const b2Fixture* fixture);

    // Queries of the collision being dispatched (false or 0 outside a collision event or for an instance that takes
    // no part). Points are in pixels, normals are unit vectors.
    int32_t GetCollisionPointCount(const CInstance* instance) const;
    bool GetCollisionPoint(const CInstance* instance, int32_t n, float* x, float* y) const;
    bool GetCollisionNormal(const CInstance* instance, int32_t n, float* x, float* y) const;
    // Sets the collision being dispatched (the step does this around each pair of events).
    void SetCurrentContact(const PhysicsContact* contact) { m_currentContact = contact; }

    // The category slot of an object with collision events (its highest parent with the same partners); -1 when it
    // has none or when all 32 slots are taken (a runtime error).
    int32_t AssignCollisionCategory(int32_t objectIndex);
    const PhysicsCategorySlot& CategorySlot(int32_t slot) const { return m_categories[slot]; }

    // The instance a body carries, or null.
    static CInstance* BodyInstance(const b2Body* body);

    // Binds a definition to an instance: the body on the first bind (at the instance position, or shifted by the
    // rotated offset for an object's own shape), one fixture per bind. Offsets in pixels. The fixture id on the
    // body, or -1 after a runtime error (no shape, a shape the library would refuse).
    int32_t BindFixture(const CPhysicsFixture& definition, CInstance* instance, float offsetX, float offsetY,
                        bool objectShape);
    // The instance's physics object destroyed (its joints first) and its pointer cleared.
    void DestroyBody(CInstance* instance);
    // Refreshes the category and mask of every bound fixture from the category slots.
    void RefreshFilters();
    // The collision rule applied to every pair: a shared non-zero group decides (positive: collide), else each
    // category must be in the other's mask.
    static bool ShouldCollide(uint32_t categoryA, uint32_t maskA, int16_t groupA, uint32_t categoryB, uint32_t maskB,
                              int16_t groupB);

    // Creates a library joint in this world and registers it; its id, or -1 when the library would refuse it.
    int32_t CreateJoint(const b2JointDef& definition, int32_t kind);
    // Deletes a joint of this world (gear joints that use it first); false when no joint of this world has the id.
    bool DeleteJoint(int32_t id);
    // Joint creation over two bodies, in room units (pixels, degrees); each the new id or -1 after a runtime error.
    int32_t CreateDistanceJoint(CPhysicsObject& a, CPhysicsObject& b, float ax, float ay, float bx, float by,
                                bool collide);
    int32_t CreateRopeJoint(CPhysicsObject& a, CPhysicsObject& b, float ax, float ay, float bx, float by,
                            float maxLength, bool collide);
    int32_t CreateRevoluteJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float lowerDegrees,
                                float upperDegrees, bool limit, float maxMotorTorque, float motorSpeed, bool motor,
                                bool collide);
    int32_t CreatePrismaticJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float axisX, float axisY,
                                 float lower, float upper, bool limit, float maxMotorForce, float motorSpeed,
                                 bool motor, bool collide);
    int32_t CreatePulleyJoint(CPhysicsObject& a, CPhysicsObject& b, float groundAX, float groundAY, float groundBX,
                              float groundBY, float localAX, float localAY, float localBX, float localBY, float ratio,
                              bool collide);
    int32_t CreateWheelJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float axisX, float axisY,
                             bool motor, float maxMotorTorque, float motorSpeed, float frequency, float dampingRatio,
                             bool collide);
    int32_t CreateWeldJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float referenceDegrees,
                            float frequency, float dampingRatio, bool collide);
    int32_t CreateFrictionJoint(CPhysicsObject& a, CPhysicsObject& b, float x, float y, float maxForce, float maxTorque,
                                bool collide);
    // Joints 1 and 2 must exist (else "A joint does not exist"); -1 without a message when either is not revolute
    // or prismatic.
    int32_t CreateGearJoint(CPhysicsObject& a, CPhysicsObject& b, int32_t joint1, int32_t joint2, float ratio);

    // Library changes asked for inside a library step wait for its end.
    bool Locked() const;

    // ---- Particles (script units: pixels, pixels per second, degrees; colours 0xBBGGRR with alpha 0 to 1) ----
    PhysicsParticleSystem& Particles();
    // The new particle's index, or -1 when refused.
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, float alpha,
                           int32_t category);
    void DeleteParticle(int32_t index);
    int32_t DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    int32_t DeleteParticlesInCircle(float x, float y, float radius);
    // Alternating x and y, at most 8 points; fewer than 3 points is a runtime error and deletes nothing.
    int32_t DeleteParticlesInPolygon(const std::vector<float>& xy);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetParticleFlagsByCategory(int32_t category, uint32_t flags);
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, int32_t colour, float alpha, float strength, int32_t category);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    // The group id, or -1 (after a runtime error for a polygon of fewer than 3 points).
    int32_t EndParticleGroup();
    // Fields by mask bit (1 flags, 2 position, 4 velocity, 8 colour, 16 category) of particles first .. end - 1;
    // the buffer's position is left where it was.
    void WriteParticleData(IBuffer* buffer, uint32_t mask, int32_t first, int32_t end);
    // Particles whose flags are 0 or share a bit with the type mask, of the category (0: any), drawn with a sprite
    // frame at their positions (one unscaled, unturned quad each, in the particle's colour); the ext form scales,
    // turns (radians, counter-clockwise on screen) and colours every quad alike.
    void DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage);
    void DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t subimage, float xscale,
                          float yscale, float angle, int32_t colour, float alpha);

    // Draws the world with the runner's primitives in pixels: flag bits 1 shapes, 2 joints, 4 centres of mass,
    // 8 bounding boxes, 64 pairs.
    void DrawDebug(uint32_t flags);

  private:
    void DeleteDebugRender();
    void DeleteParticles();
    // Indices of the particles a draw with this type mask and category shows, in index order.
    std::vector<int32_t> DrawnParticles(uint32_t typeMask, int32_t category) const;
    // The particles' outlines when shapes are drawn.
    void DrawParticlesDebug(uint32_t flags);
    class ContactListener;
    class ContactFilter;
    bool Locate(const CInstance* instance, int32_t n, int32_t* manifold, int32_t* point) const;
    void AdvancePaths();
    void SyncInstances();
    void DispatchCollisions();

    // The slot of the pair's record in the pair index, or the empty slot where it goes.
    int32_t* FindPairSlot(const b2Fixture* a, const b2Fixture* b);

    std::vector<PhysicsContact> m_contacts;
    int32_t m_contactCount = 0;
    std::vector<int32_t> m_pairSlots;
    int32_t m_pairUsed = 0;
    const PhysicsContact* m_currentContact = nullptr;
    b2World* m_world = nullptr;
    ContactListener* m_listener = nullptr;
    ContactFilter* m_filter = nullptr;
    PhysicsParticleSystem* m_particles = nullptr;
    struct GroupBuild;
    GroupBuild* m_groupBuild = nullptr;
    class DebugRender;
    DebugRender* m_debugRender = nullptr;
    int32_t m_updateSpeed = 0;
    int32_t m_iterations = 10;
    float m_scale = 1;
    bool m_paused = false;
    PhysicsCategorySlot m_categories[kCategorySlots];
};

// Steps per second for the phy_speed variables: the frame-rate timer's rate with the newer pacing, else the current
// room's speed (30 without a room).
double Physics_GameSpeed();
// The current room's world, or null.
CPhysicsWorld* Physics_RoomWorld();
