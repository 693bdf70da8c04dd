// The particle system table, particle creation at a point and the emitters' bookkeeping.
#include "Particle/Particle_System.h"

#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Internal.h"
#include "Particle/Particle_Layers.h"
#include "Particle/Particle_Type.h"

#include "Platform/Console.h"
#include "Room/Room_Class.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace
{

// The table is built on first use. A handle is an index into it, and since the records are held by
// pointer, a ParticleSystem* stays valid when the table grows.
std::vector<std::unique_ptr<ParticleSystem>>& Systems()
{
    static std::vector<std::unique_ptr<ParticleSystem>> table;
    return table;
}

// Total over all systems. Every path that frees or drops emitters has to lower it by the number
// still in use.
int32_t g_emittersInUse = 0;

// Checks only the range, so the slot found may be a destroyed emitter's; EmitterInUse adds that
// test. The pointer goes stale when the system's emitter list grows.
ParticleEmitter* EmitterAt(int32_t system, int32_t emitter)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s || emitter < 0 || size_t(emitter) >= s->emitters.size()) return nullptr;
    return &s->emitters[size_t(emitter)];
}

ParticleEmitter* EmitterInUse(int32_t system, int32_t emitter)
{
    ParticleEmitter* e = EmitterAt(system, emitter);
    return e && e->inUse ? e : nullptr;
}

int32_t CountInUse(const ParticleSystem& s)
{
    int32_t n = 0;
    for (const ParticleEmitter& e : s.emitters)
        n += e.inUse ? 1 : 0;
    return n;
}

} // namespace

// Null for a negative handle, one past the table or an emptied slot. The other functions rely on
// this as their validity check.
ParticleSystem* ParticleSystem_Get(int32_t system)
{
    const auto& table = Systems();
    return system >= 0 && size_t(system) < table.size() ? table[size_t(system)].get() : nullptr;
}

bool ParticleSystem_Exists(int32_t system)
{
    return ParticleSystem_Get(system) != nullptr;
}

int32_t ParticleSystem_TableSize()
{
    return int32_t(Systems().size());
}

int32_t ParticleSystem_Create(int32_t layerId, bool persistent)
{
    auto& table = Systems();
    size_t slot = 0;
    // Only looks for the lowest free slot. The table grows after the layer element is placed, so a
    // refused placement returns -1 with the table unchanged.
    while (slot < table.size() && table[slot])
        ++slot;
    int32_t element = -1;
    float depth = 0.0f;
    bool layerDepth = false;
    if (g_RoomLayersEnabled)
    {
        // The element needs the handle now, which is why the slot is chosen before the record is
        // made.
        element = ParticleLayers_PlaceNew(layerId, int32_t(slot), &depth);
        if (element < 0) return -1;
        layerDepth = layerId != -1;
    }
    if (slot == table.size()) table.emplace_back();
    table[slot] = std::make_unique<ParticleSystem>();
    ParticleSystem& s = *table[slot];
    s.layerElement = element;
    s.destroyAtRoomEnd = !persistent;
    // Only a given layer id overrides the record's initial depth.
    if (layerDepth) s.depth = depth;
    return int32_t(slot);
}

// Puts the system back to its starting settings but keeps its handle, its layer element and its
// persistence.
void ParticleSystem_Clear(int32_t system, bool relayer)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    // Must come before the emitter list is emptied, or there would be nothing left to count.
    g_emittersInUse -= CountInUse(*s);
    s->particles.Free();
    s->liveCount = 0;
    // Swapping with an empty vector releases the memory, which clear() would not do.
    std::vector<ParticleEmitter>().swap(s->emitters);
    s->oldToNew = 1;
    s->depth = 0.0f;
    s->xoffset = s->yoffset = 0.0f;
    s->automaticUpdate = s->automaticDraw = 1;
    if (relayer && g_RoomLayersEnabled) ParticleLayers_Relayer(system);
}

void ParticleSystem_Destroy(int32_t system)
{
    if (!ParticleSystem_Get(system)) return;
    ParticleSystem_Clear(system, false);
    // Finds the element through the table, so the record may be reset only after this call. The
    // clear above skips relayering because the element is deleted here anyway.
    ParticleLayers_RemoveElement(system);
    Systems()[size_t(system)].reset();
}

// The systems go one by one so that each takes its layer element with it. The table is then
// emptied, and the next system created gets handle 0.
void ParticleSystem_DestroyAll()
{
    for (int32_t i = 0; i < ParticleSystem_TableSize(); ++i)
        ParticleSystem_Destroy(i);
    Systems().clear();
    Systems().shrink_to_fit();
    ParticleLayers_Reset();
}

void ParticleSystem_SetDrawOrder(int32_t system, bool oldToNew)
{
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->oldToNew = oldToNew;
}

void ParticleSystem_SetPosition(int32_t system, float x, float y)
{
    if (ParticleSystem* s = ParticleSystem_Get(system))
    {
        s->xoffset = x;
        s->yoffset = y;
    }
}

void ParticleSystem_SetAutoUpdate(int32_t system, bool on)
{
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->automaticUpdate = on;
}

void ParticleSystem_SetAutoDraw(int32_t system, bool on)
{
    if (ParticleSystem* s = ParticleSystem_Get(system)) s->automaticDraw = on;
}

int32_t ParticleSystem_CountLive(int32_t* highest, int32_t* tableSize)
{
    return Particle_CountSlots(Systems(), highest, tableSize);
}

// ---- The particles' arrays ----

namespace
{

// Each array of a block starts on a line of its own, and three lines further into a page than the one before: the
// arrays are read side by side, and at the same place in their pages they would fall into the same sets of the
// caches and evict each other.
constexpr size_t kLine = 64, kStagger = 3 * kLine, kPage = 4096;

// Bytes set aside for one array: its size rounded up to whole pages, plus the stagger. For 100
// records of 4 bytes, 400 becomes 4096 + 192 = 4288, so the next array starts 192 bytes further
// into its page. The result is a multiple of 64, which keeps every array on a line start.
size_t Region(size_t capacity, size_t element)
{
    return ((capacity * element + kPage - 1) / kPage) * kPage + kStagger;
}

} // namespace

// The one list of arrays behind allocation, packing, dropping, copying and freeing. An array
// missing here would get no memory, and a new one also needs its line in Set. The pointers are
// passed by reference so that f can move them.
template <class F> void ParticleStore::EachArray(F&& f)
{
    f(alive);
    f(type);
    f(age);
    f(lifetime);
    f(x);
    f(y);
    f(xprevious);
    f(yprevious);
    f(speed);
    f(direction);
    f(angle);
    f(colour);
    f(directionCos);
    f(directionSin);
    f(alpha);
    f(size);
    f(imageSeed);
    f(randomSeed);
    f(directionPhase);
    f(speedPhase);
}

// The index counts from the first live record and is not checked; room must have been reserved
// before.
void ParticleStore::Set(size_t i, const Particle& p)
{
    alive[i] = p.alive;
    type[i] = p.type;
    age[i] = p.age;
    lifetime[i] = p.lifetime;
    x[i] = p.x;
    y[i] = p.y;
    xprevious[i] = p.xprevious;
    yprevious[i] = p.yprevious;
    speed[i] = p.speed;
    direction[i] = p.direction;
    angle[i] = p.angle;
    colour[i] = p.colour;
    directionCos[i] = p.directionCos;
    directionSin[i] = p.directionSin;
    alpha[i] = p.alpha;
    size[i] = p.size;
    imageSeed[i] = p.imageSeed;
    randomSeed[i] = p.randomSeed;
    const int64_t age = p.age, seed = p.randomSeed;
    // The second modulo step brings negative sums into 0..23. Age 5 with seed 10 gives 35 % 24 =
    // 11; age -5 with seed 0 gives -5, then 19. The speed phase does the same in 0..19: 45 % 20 =
    // 5.
    directionPhase[i] = uint8_t(((age + 3 * seed) % 24 + 24) % 24);
    speedPhase[i] = uint8_t(((age + 4 * seed) % 20 + 20) % 20);
}

void ParticleStore::CopyRecord(size_t to, size_t from)
{
    EachArray([&](auto*& a) { a[to] = a[from]; });
}

// The arrays are windows that begin m_start records into the block. With capacity 400, start 350
// and 50 live, a count of 150 does not fit behind the start (500 > 400) but is within three
// quarters (300), so the records are packed to the front. A count of 350 would instead allocate
// 800.
void ParticleStore::Reserve(size_t live, size_t count)
{
    if (m_start + count <= m_capacity) return;
    if (count <= m_capacity - m_capacity / 4)
    {
        // Packed, a quarter of the block at least stays free behind the live records.
        EachArray(
            [&](auto*& a)
            {
                auto* base = a - m_start;
                // The old and new places can overlap, so this has to be memmove.
                if (live) std::memmove(base, a, live * sizeof(*a));
                a = base;
            });
        m_start = 0;
        return;
    }
    // The block doubles at least, so that growing by small steps stays linear.
    const size_t capacity = std::max(count, 2 * m_capacity);
    size_t bytes = 0;
    // Must add up the same regions as the placing pass below, or the last arrays would run past
    // the block.
    EachArray([&](auto*& a) { bytes += Region(capacity, sizeof(*a)); });
    // If this throws, nothing has been changed yet and the old block is still in use. Memory from
    // the aligned form must be released with the same alignment, as the deletes here and in Free
    // do.
    auto* block = static_cast<std::byte*>(::operator new(bytes, std::align_val_t(kLine)));
    size_t offset = 0;
    EachArray(
        [&](auto*& a)
        {
            using T = std::remove_reference_t<decltype(*a)>;
            T* to = reinterpret_cast<T*>(block + offset);
            // Each pointer still refers to the first live record of the old block, so the copy
            // also drops the unused front. The old block may be freed only after every array has
            // been copied.
            if (live) std::memcpy(to, a, live * sizeof(T));
            a = to;
            offset += Region(capacity, sizeof(T));
        });
    if (m_block) ::operator delete(m_block, std::align_val_t(kLine));
    m_block = block;
    m_capacity = capacity;
    m_start = 0;
}

// Removes the n oldest places without moving any record: the windows just start later, and Reserve
// wins the space back when it packs.
void ParticleStore::DropFront(size_t n, size_t left)
{
    // With none left the windows go back to the block's start.
    const size_t start = left == 0 ? 0 : m_start + n;
    // Uses the old m_start to get back to the array's base, so m_start is updated only afterwards.
    EachArray([&](auto*& a) { a = a - m_start + start; });
    m_start = start;
}

// Leaves an empty store that can be filled again, since capacity 0 makes the next Reserve
// allocate. The live count belongs to the system, and the caller must zero it too.
void ParticleStore::Free()
{
    if (m_block) ::operator delete(m_block, std::align_val_t(kLine));
    m_block = nullptr;
    EachArray([](auto*& a) { a = nullptr; });
    m_capacity = m_start = 0;
}

// ---- Particles at a point ----

void Particle_Reserve(ParticleSystem& s, size_t count)
{
    s.particles.Reserve(size_t(s.liveCount), count);
}

int32_t Particle_Append(ParticleSystem& s, const Particle& p)
{
    // The extra 100 spares a Reserve call per particle: a full store of 100 live records asks for
    // room for 200.
    if (size_t(s.liveCount) >= s.particles.capacity()) Particle_Reserve(s, size_t(s.liveCount) + 100);
    s.particles.Set(size_t(s.liveCount), p);
    // Returns the count before the increase, which is the index just written.
    return s.liveCount++;
}

// Callers dereference both lookups without a further test, so this has to pass first. A missing
// system is reported before the type is looked at.
bool Particle_CheckCreate(int32_t system, int32_t type)
{
    if (!ParticleSystem_Get(system))
    {
        g_DebugConsole->Output("part_particles_create :: particle system does not exist!\n");
        return false;
    }
    if (!ParticleType_Get(type))
    {
        g_DebugConsole->Output("part_particles_create :: particle type does not exist!\n");
        return false;
    }
    return true;
}

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t count)
{
    if (!Particle_CheckCreate(system, type)) return;
    ParticleSystem& s = *ParticleSystem_Get(system);
    const ParticleType& t = *ParticleType_Get(type);
    // One record serves the whole loop, because Particle_Create sets every field afresh. A count
    // of zero or less creates nothing.
    Particle p{};
    for (int32_t i = 0; i < count; ++i)
    {
        Particle_Create(p, x, y, type, t);
        Particle_Append(s, p);
    }
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t count)
{
    if (!Particle_CheckCreate(system, type)) return;
    ParticleSystem& s = *ParticleSystem_Get(system);
    const ParticleType& t = *ParticleType_Get(type);
    Particle p{};
    for (int32_t i = 0; i < count; ++i)
    {
        Particle_Create(p, x, y, type, t);
        // Has to follow Particle_Create, which would overwrite the colour with the type's.
        p.colour = colour;
        Particle_Append(s, p);
    }
}

// Drops only the particles and their memory; emitters, depth and the other settings stay, unlike
// in ParticleSystem_Clear.
void ParticleSystem_ClearParticles(int32_t system)
{
    if (ParticleSystem* s = ParticleSystem_Get(system))
    {
        s->particles.Free();
        s->liveCount = 0;
    }
}

int32_t ParticleSystem_CountParticles(int32_t system)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    return s ? s->liveCount : 0;
}

// ---- Emitters ----

int32_t ParticleEmitter_Create(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    size_t slot = 0;
    // The lowest destroyed slot is reused first, so an old emitter handle can come to mean a new
    // emitter.
    while (slot < s->emitters.size() && s->emitters[slot].inUse)
        ++slot;
    if (slot == s->emitters.size()) s->emitters.emplace_back();
    // Destroying only clears the flag, so the settings of the slot's previous emitter must be
    // wiped here.
    s->emitters[slot] = ParticleEmitter{};
    s->emitters[slot].inUse = 1;
    ++g_emittersInUse;
    return int32_t(slot);
}

// The slot stays in the list, so the handles of the other emitters remain valid. Destroying the
// same emitter twice lowers the count only once.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    if (ParticleEmitter* e = EmitterInUse(system, emitter))
    {
        e->inUse = 0;
        --g_emittersInUse;
    }
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    if (ParticleSystem* s = ParticleSystem_Get(system))
    {
        g_emittersInUse -= CountInUse(*s);
        // The slots themselves go, so the system's next emitter gets handle 0.
        std::vector<ParticleEmitter>().swap(s->emitters);
    }
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter)
{
    return EmitterInUse(system, emitter) != nullptr;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    if (ParticleEmitter* e = EmitterInUse(system, emitter))
    {
        *e = ParticleEmitter{};
        // The fresh record must be marked in use again, or the handle would stop working. The
        // total does not change.
        e->inUse = 1;
    }
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution)
{
    if (ParticleEmitter* e = EmitterInUse(system, emitter))
    {
        e->xmin = xmin;
        e->xmax = xmax;
        e->ymin = ymin;
        e->ymax = ymax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

// A missing system and an emitter handle out of range each get their own console line, and nothing
// is stored.
void ParticleEmitter_SetStream(int32_t system, int32_t emitter, int32_t type, int32_t number)
{
    if (!ParticleSystem_Get(system))
    {
        g_DebugConsole->Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    ParticleEmitter* e = EmitterAt(system, emitter);
    if (!e)
    {
        g_DebugConsole->Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    e->streamType = type;
    e->streamNumber = number;
}

int32_t ParticleEmitter_CountInUse()
{
    return g_emittersInUse;
}

// ---- Start-up and shut-down ----

void Particle_ResetAll()
{
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
    // The table is empty now and handles start again at 0, so a remembered effect handle could
    // otherwise match an unrelated new system.
    Effect_ForgetSystems();
    g_emittersInUse = 0;
}

void Particle_Shutdown()
{
    Particle_ResetAll();
    Particle_FreeTextures();
}
