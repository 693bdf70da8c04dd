// Particle systems: live particles kept dense in creation order, emitters, and the per-step update (age, move, look,
// streams). Every random value comes from the game's one generator, in a fixed order and count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class EmitterShape : int32_t
{
    Rectangle = 0,
    Ellipse = 1,
    Diamond = 2,
    Line = 3,
};

enum class EmitterDistribution : int32_t
{
    Linear = 0,
    Gaussian = 1,
    InverseGaussian = 2,
};

// The numbers of one particle, as it is made and as one is read back from a system.
struct Particle
{
    uint8_t alive;
    int32_t type;
    int32_t age, lifetime;
    float x, y, xprevious, yprevious;
    float speed, direction, angle;
    int32_t colour;
    // The direction's unit vector (cosine, sine), made when the direction changes: from the angle at creation, by
    // the type's increment turn, and from the velocity that gravity leaves.
    float directionCos, directionSin;
    float alpha, size;
    int32_t imageSeed;  // 0..9999 for types that pick random images, else 0
    int32_t randomSeed; // 0..99999: phases the wiggles
};

// The particles of a system, one array per number, so that the update runs on them four at a time in place. Index 0
// is the oldest live particle. The arrays are windows on one block: dropping the oldest moves the windows on, and the
// block is packed again (or grown) only when a new particle finds no room behind the window.
class ParticleStore
{
  public:
    uint8_t* alive = nullptr;
    int32_t* type = nullptr;
    int32_t* age = nullptr;
    int32_t* lifetime = nullptr;
    float* x = nullptr;
    float* y = nullptr;
    float* xprevious = nullptr;
    float* yprevious = nullptr;
    float* speed = nullptr;
    float* direction = nullptr;
    float* angle = nullptr;
    int32_t* colour = nullptr;
    float* directionCos = nullptr;
    float* directionSin = nullptr;
    float* alpha = nullptr;
    float* size = nullptr;
    int32_t* imageSeed = nullptr;
    int32_t* randomSeed = nullptr;
    // The phases of the direction and speed wiggles, (age + 3 x randomSeed) % 24 and (age + 4 x randomSeed) % 20,
    // counted on as the age grows.
    uint8_t* directionPhase = nullptr;
    uint8_t* speedPhase = nullptr;

    ParticleStore() = default;
    ParticleStore(const ParticleStore&) = delete;
    ParticleStore& operator=(const ParticleStore&) = delete;
    ~ParticleStore() { Free(); }

    // Records that fit from index 0 without packing or growing.
    size_t capacity() const { return m_capacity - m_start; }
    Particle Get(size_t i) const
    {
        return {alive[i],        type[i],         age[i],   lifetime[i],  x[i],         y[i],
                xprevious[i],    yprevious[i],    speed[i], direction[i], angle[i],     colour[i],
                directionCos[i], directionSin[i], alpha[i], size[i],      imageSeed[i], randomSeed[i]};
    }
    // Every number of record i, its phases made from the age and seed.
    void Set(size_t i, const Particle& p);
    // Record `from` (phases too) written over record `to`.
    void CopyRecord(size_t to, size_t from);
    // Room for `count` records from index 0; the first `live` are kept.
    void Reserve(size_t live, size_t count);
    // The first n records go; `left` records follow them.
    void DropFront(size_t n, size_t left);
    // Frees the block (capacity 0).
    void Free();

  private:
    // Calls f with a reference to each array's pointer, in the block's order.
    template <class F> void EachArray(F&& f);

    std::byte* m_block = nullptr;
    size_t m_capacity = 0; // records per array in the block
    size_t m_start = 0;    // the windows' first record in the block
};

struct ParticleEmitter
{
    uint8_t inUse;
    int32_t streamNumber;
    float xmin, xmax, ymin, ymax;
    int32_t distribution, shape;
    int32_t streamType;
};

struct ParticleSystem
{
    // The first liveCount records are the live particles, oldest first; records beyond are reused.
    ParticleStore particles;
    int32_t liveCount = 0;
    std::vector<ParticleEmitter> emitters; // indexed by emitter handle
    uint8_t oldToNew = 1;
    float depth = 0.0f;
    float xoffset = 0.0f, yoffset = 0.0f;
    uint8_t automaticUpdate = 1, automaticDraw = 1;
    int32_t layerElement = -1;
    uint8_t destroyAtRoomEnd = 0;
};

// ---- System table ----

// A new system; in games with layers its layer element is placed first (layer id -1: the dynamic layer at depth 0 of
// the current room). -1 when the element cannot be placed.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
// Clears (without relayer), removes the layer element, frees the record and empties the slot.
void ParticleSystem_Destroy(int32_t system);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t system);
ParticleSystem* ParticleSystem_Get(int32_t system);
// Frees particles and emitters and writes the values of a clear; with relayer the element moves to the dynamic layer
// at depth 0 when its layer is missing or elsewhere.
void ParticleSystem_Clear(int32_t system, bool relayer);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetAutoUpdate(int32_t system, bool on);
void ParticleSystem_SetAutoDraw(int32_t system, bool on);
int32_t ParticleSystem_CountLive(int32_t* highest, int32_t* tableSize);
// The slots of the table (live or empty), for walks in index order.
int32_t ParticleSystem_TableSize();

// ---- Particles ----

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t count);
// The same, each new particle then taking the colour.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour,
                                          int32_t count);
void ParticleSystem_ClearParticles(int32_t system); // capacity back to 0
int32_t ParticleSystem_CountParticles(int32_t system);

// ---- Emitters ----

int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number);
// A burst; a negative count emits one particle with a chance of 1 in |count|.
void ParticleSystem_Emit(int32_t system, int32_t emitter, int32_t type, int32_t count);
// Emitters in use over all systems.
int32_t ParticleEmitter_CountInUse();

// ---- Update ----

void ParticleSystem_Update(int32_t system);
// Every system with automatic update, in index order (the end of the step's update).
void ParticleSystem_UpdateAll();
// The most particles one ageing pass may add by step and death spawning; the rest are not made (one console line).
inline constexpr int32_t PARTICLE_SPAWN_LIMIT_PER_PASS = 100000;

// Start-up (destroys every type and system) and shut-down (also frees the shape textures).
void Particle_ResetAll();
void Particle_Shutdown();
