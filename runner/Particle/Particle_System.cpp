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
#include <memory>

namespace
{

std::vector<std::unique_ptr<ParticleSystem>>& Systems()
{
    static std::vector<std::unique_ptr<ParticleSystem>> table;
    return table;
}

int32_t g_emittersInUse = 0;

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
    while (slot < table.size() && table[slot])
        ++slot;
    int32_t element = -1;
    float depth = 0.0f;
    bool layerDepth = false;
    if (g_RoomLayersEnabled)
    {
        element = ParticleLayers_PlaceNew(layerId, int32_t(slot), &depth);
        if (element < 0) return -1;
        layerDepth = layerId != -1;
    }
    if (slot == table.size()) table.emplace_back();
    table[slot] = std::make_unique<ParticleSystem>();
    ParticleSystem& s = *table[slot];
    s.layerElement = element;
    s.destroyAtRoomEnd = !persistent;
    if (layerDepth) s.depth = depth;
    return int32_t(slot);
}

void ParticleSystem_Clear(int32_t system, bool relayer)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    g_emittersInUse -= CountInUse(*s);
    std::vector<Particle>().swap(s->particles); // frees the records (an assignment of {} keeps the capacity)
    s->liveCount = 0;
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
    ParticleLayers_RemoveElement(system);
    Systems()[size_t(system)].reset();
}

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

// ---- Particles at a point ----

void Particle_Reserve(ParticleSystem& s, size_t count)
{
    if (s.particles.size() >= count) return;
    // The storage itself doubles, so that growing by small steps stays linear.
    if (count > s.particles.capacity()) s.particles.reserve(std::max(count, 2 * s.particles.capacity()));
    s.particles.resize(count);
}

Particle* Particle_Append(ParticleSystem& s)
{
    if (size_t(s.liveCount) >= s.particles.size()) Particle_Reserve(s, size_t(s.liveCount) + 100);
    return &s.particles[size_t(s.liveCount++)];
}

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
    for (int32_t i = 0; i < count; ++i)
        Particle_Create(*Particle_Append(s), x, y, type, t);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t count)
{
    if (!Particle_CheckCreate(system, type)) return;
    ParticleSystem& s = *ParticleSystem_Get(system);
    const ParticleType& t = *ParticleType_Get(type);
    for (int32_t i = 0; i < count; ++i)
    {
        Particle& p = *Particle_Append(s);
        Particle_Create(p, x, y, type, t);
        p.colour = colour;
    }
}

void ParticleSystem_ClearParticles(int32_t system)
{
    if (ParticleSystem* s = ParticleSystem_Get(system))
    {
        std::vector<Particle>().swap(s->particles);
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
    while (slot < s->emitters.size() && s->emitters[slot].inUse)
        ++slot;
    if (slot == s->emitters.size()) s->emitters.emplace_back();
    s->emitters[slot] = ParticleEmitter{};
    s->emitters[slot].inUse = 1;
    ++g_emittersInUse;
    return int32_t(slot);
}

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
    Effect_ForgetSystems();
    g_emittersInUse = 0;
}

void Particle_Shutdown()
{
    Particle_ResetAll();
    Particle_FreeTextures();
}
