// The world's particle layer: liquid particles in contiguous buffers (indices shift when particles are removed) and
// groups that keep their particles contiguous. Stepped after the rigid bodies: gravity, damping, pressure between
// neighbours found on a spatial hash, and two-way collision with the world's fixtures. Positions in metres.
//
// Particle flags: zombie (2) removes a particle at the next step; wall (4) keeps it in place; spring (8) and
// elastic (16) particles of a group keep the distances and triangle shapes they were made with; viscous (32) damps
// the relative velocity of neighbours; powder (64) pushes close neighbours apart and never pulls; tensile (128) pulls
// the surface together; colour mixing (256) blends the colours of touching particles; barrier (1024) bonds of a
// group stop other particles crossing them; static pressure (2048) particles relax a pressure among themselves that
// holds a resting pile up; reactive (4096) spring particles bond when they touch; repulsive (8192)
// pushes particles of other groups away. Group flags: solid (1) keeps other groups' particles out; rigid (2) moves the
// group as one body; can be empty (4) keeps the group when its last particle goes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class b2World;
class b2Fixture;
class b2Body;

inline constexpr uint32_t PHYSICS_PARTICLE_ZOMBIE = 2;
inline constexpr uint32_t PHYSICS_PARTICLE_WALL = 4;
inline constexpr uint32_t PHYSICS_PARTICLE_SPRING = 8;
inline constexpr uint32_t PHYSICS_PARTICLE_ELASTIC = 16;
inline constexpr uint32_t PHYSICS_PARTICLE_VISCOUS = 32;
inline constexpr uint32_t PHYSICS_PARTICLE_POWDER = 64;
inline constexpr uint32_t PHYSICS_PARTICLE_TENSILE = 128;
inline constexpr uint32_t PHYSICS_PARTICLE_COLOUR_MIXING = 256;
inline constexpr uint32_t PHYSICS_PARTICLE_BARRIER = 1024;
inline constexpr uint32_t PHYSICS_PARTICLE_STATIC_PRESSURE = 2048;
inline constexpr uint32_t PHYSICS_PARTICLE_REACTIVE = 4096;
inline constexpr uint32_t PHYSICS_PARTICLE_REPULSIVE = 8192;

inline constexpr uint32_t PHYSICS_GROUP_SOLID = 1;
inline constexpr uint32_t PHYSICS_GROUP_RIGID = 2;
inline constexpr uint32_t PHYSICS_GROUP_CAN_BE_EMPTY = 4;

struct PhysicsVec
{
    float x = 0, y = 0;
};

// A region or group shape in metres: a circle (radius > 0) or a convex polygon of 3 to 8 points.
struct PhysicsParticleShape
{
    float radius = 0;
    std::vector<PhysicsVec> points;
    bool IsCircle() const { return radius > 0; }
};

struct PhysicsParticleGroupDef
{
    uint32_t flags = 0, groupFlags = 0;
    PhysicsVec position;
    float angle = 0; // radians
    PhysicsVec velocity;
    float angularVelocity = 0;
    uint32_t colour = 0; // r | g << 8 | b << 16 | a << 24
    float strength = 1;
    int32_t category = 0;
};

class PhysicsParticleSystem
{
  public:
    struct Group
    {
        int32_t first = 0, last = 0; // particles first .. last - 1
        uint32_t groupFlags = 0;
        PhysicsVec position;
        float angle = 0;
        float strength = 1; // of the group's bonds
        bool live = false;
        bool rigidReady = false; // the members' places in the group's frame are known
        float angularVelocity = 0;
    };
    // Two particles held at a rest distance (spring) or forming a barrier segment; indices follow the particles.
    struct Bond
    {
        int32_t a, b;
        uint32_t flags; // both particles' flags when bonded
        float rest, strength;
    };
    // Three particles keeping a rest triangle: each one's offset from the triangle's centre.
    struct Triad
    {
        int32_t a, b, c;
        PhysicsVec oa, ob, oc;
        float strength;
    };

    explicit PhysicsParticleSystem(b2World* world) : m_world(world) {}

    int32_t Count() const { return int32_t(m_flags.size()); }
    // The new particle's index, or -1 when the maximum count is reached or a value is not finite.
    int32_t Create(uint32_t flags, PhysicsVec position, PhysicsVec velocity, uint32_t colour, int32_t category);
    // Marks the particle to be removed at the next step; an index outside the buffers is ignored.
    void Destroy(int32_t index);
    // Marks every particle inside the shape placed at (x, y) metres; the number marked.
    int32_t DestroyInShape(const PhysicsParticleShape& shape, float x, float y);
    void SetFlags(int32_t index, uint32_t flags);
    void SetVelocity(int32_t index, PhysicsVec velocity);
    // Every particle of the category (all when the category is 0).
    void SetFlagsByCategory(int32_t category, uint32_t flags);

    // A group filled on a lattice of the particle spacing inside the shape; its id (a slot of the group table), or
    // -1 when nothing could be made.
    int32_t CreateGroup(const PhysicsParticleGroupDef& def, const PhysicsParticleShape& shape);
    // The second group's particles become the first's (made contiguous) and its slot is emptied.
    void JoinGroups(int32_t into, int32_t from);
    // Marks the group's particles and empties its slot.
    void DestroyGroup(int32_t id);
    const Group* FindGroup(int32_t id) const;
    int32_t GroupCapacity() const { return int32_t(m_groups.size()); }
    void SetGroupFlags(int32_t id, uint32_t flags);
    float GroupMass(int32_t id) const;
    float GroupInertia(int32_t id) const;
    PhysicsVec GroupCentre(int32_t id) const;
    PhysicsVec GroupVelocity(int32_t id) const;
    float GroupAngularVelocity(int32_t id) const;

    // Removes the marked particles, then moves the rest by one step of dt seconds.
    void Step(float dt, PhysicsVec gravity);
    void RemoveZombies();

    // The per-particle buffers, in index order.
    const std::vector<uint32_t>& Flags() const { return m_flags; }
    const std::vector<PhysicsVec>& Positions() const { return m_positions; }
    const std::vector<PhysicsVec>& Velocities() const { return m_velocities; }
    const std::vector<uint32_t>& Colours() const { return m_colours; }
    const std::vector<int32_t>& Categories() const { return m_categories; }
    const std::vector<Bond>& Bonds() const { return m_bonds; }
    const std::vector<Triad>& Triads() const { return m_triads; }

    int32_t maxCount = 0; // 0: no limit
    float radius = 1.0f, density = 1.0f, damping = 1.0f, gravityScale = 1.0f;
    float pressureStrength = 0.05f;
    // Strengths of the flag behaviours (fractions of the critical velocity, of a gap closed per step, or of a colour
    // difference).
    float viscousStrength = 0.25f, powderStrength = 0.5f, tensilePressureStrength = 0.2f, tensileNormalStrength = 0.2f,
          springStrength = 0.25f, elasticStrength = 0.25f, colourMixingStrength = 0.5f, ejectionStrength = 0.5f,
          repulsiveStrength = 1.0f, staticPressureStrength = 0.01f, staticPressureRelaxation = 0.2f;
    int32_t staticPressureIterations = 8;
    // The lattice spacing of groups (0.75 diameters) and the mass of one particle (density x spacing^2).
    float Spacing() const { return 1.5f * radius; }
    float ParticleMass() const { return density * Spacing() * Spacing(); }

  private:
    // Two particles closer than a diameter: weight 1 - distance / diameter, unit normal from a to b.
    struct Pair
    {
        int32_t a, b;
        float w, nx, ny;
    };
    // A particle closer than a diameter to a fixture (an index into m_fixtures); the normal points into the fixture.
    struct BodyContact
    {
        int32_t particle, fixture;
        float w, nx, ny;
    };
    void Erase(const std::vector<uint8_t>& remove);
    // Bonds and triads follow a new order of the particles (-1: the particle went, and its bonds with it).
    void Renumber(const std::vector<int32_t>& newIndex);
    void MakeBonds(int32_t first, int32_t last, float strength, int32_t split = -1);
    void ReactiveBonds();
    void PairForces(float dt);
    // The relaxed pressures of static-pressure particles (m_weights holding the weights).
    void StaticPressure(float criticalPressure);
    void Springs(float dt);
    void Elastic(float dt);
    void MixColours();
    void Barriers(float dt);
    struct RigidHit
    {
        float fraction = 2;                   // of the step
        float nx = 0, ny = 0, rx = 0, ry = 0; // surface normal; the particle from the group's centre
        b2Body* body = nullptr;
    };
    RigidHit FirstRigidHit(const Group& g, double cx, double cy, double vx, double vy, double omega, float dt) const;
    void RigidGroups(float dt);
    void Move(float dt);
    void BuildHash();
    void FindPairs();
    void FindBodyContacts(float dt);
    void Pressure(float dt);
    void Damping(float dt);
    void CollideWithFixtures(float dt);
    template <typename Visit> void ForCellsIn(float minX, float minY, float maxX, float maxY, Visit&& visit) const;

    b2World* m_world;
    std::vector<uint32_t> m_flags;
    std::vector<PhysicsVec> m_positions, m_velocities;
    std::vector<uint32_t> m_colours;
    std::vector<int32_t> m_categories;
    std::vector<int32_t> m_groupOf;  // group slot of each particle, -1 for none
    std::vector<PhysicsVec> m_local; // place in its rigid group's frame
    std::vector<Group> m_groups;
    std::vector<Bond> m_bonds;
    std::vector<Triad> m_triads;
    // Scratch of the step, kept to avoid allocating each step: the hash (cell key, index) sorted, the pairs, the
    // fixtures near the particles and the particles touching them, the weights.
    std::vector<std::pair<int64_t, int32_t>> m_cells;
    std::vector<PhysicsVec> m_cellPositions; // positions in hash order
    int32_t m_rowMin = 0, m_rowMax = 0;      // the rows of cells the hash spans
    std::vector<Pair> m_pairs;
    std::vector<b2Fixture*> m_fixtures;
    std::vector<BodyContact> m_bodyContacts;
    std::vector<float> m_weights;
    std::vector<float> m_shares; // per particle: 1 / the number of its spring bonds or elastic triads
    std::vector<float> m_staticPressures, m_relaxed;
    std::vector<PhysicsVec> m_surfaceNormals;
    std::vector<uint8_t> m_moved; // particles moved by their rigid group
};
