// Particle creation, emitter bursts and the per-step update: age (with step and death spawning), move, look, streams.
#include "Particle/Particle_Internal.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Drawing/Draw_State.h"
#include "Platform/Console.h"
#include "Support/Support_Random.h"
#include "Value/Code_Error.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{

constexpr float kPi = 3.1415927f;

float BoundedGaussian()
{
    for (;;)
    {
        const double g = (Random_Real(1.0) - 0.5) * 6.0;
        const double e = std::exp(-(g * g) * 0.5);
        if (e > Random_Real(1.0)) return float(g);
    }
}

void UpdateColour(Particle& p, const ParticleType& t)
{
    const auto mode = ParticleColourMode(t.colourMode);
    if (p.age > 0 && p.lifetime > 0)
    {
        if (mode == ParticleColourMode::Two)
            p.colour = Colour_Merge(t.colour[0], t.colour[1], std::min(1.0f, float(p.age) / float(p.lifetime)));
        else if (mode == ParticleColourMode::Three)
        {
            const float f = std::min(2.0f, 2.0f * float(p.age) / float(p.lifetime));
            p.colour =
                f < 1.0f ? Colour_Merge(t.colour[0], t.colour[1], f) : Colour_Merge(t.colour[1], t.colour[2], f - 1.0f);
        }
        return;
    }
    switch (mode)
    {
    case ParticleColourMode::RGB:
    {
        const int32_t r = int32_t(Particle_RandomRange(float(t.colour[0]), float(t.colour[1]))) & 255;
        const int32_t g = int32_t(Particle_RandomRange(float(t.colour[2]), float(t.colour[3]))) & 255;
        const int32_t b = int32_t(Particle_RandomRange(float(t.colour[4]), float(t.colour[5]))) & 255;
        p.colour = r + 256 * g + 65536 * b;
        break;
    }
    case ParticleColourMode::HSV:
    {
        const int32_t h = int32_t(Particle_RandomRange(float(t.colour[0]), float(t.colour[1])));
        const int32_t s = int32_t(Particle_RandomRange(float(t.colour[2]), float(t.colour[3])));
        const int32_t v = int32_t(Particle_RandomRange(float(t.colour[4]), float(t.colour[5])));
        p.colour = Colour_FromHSV(Colour_MakeHSVTriple(float(h), float(s), float(v)));
        break;
    }
    case ParticleColourMode::Mix:
        p.colour = Colour_Merge(t.colour[0], t.colour[1], float(Random_Real(1.0)));
        break;
    default:
        p.colour = t.colour[0];
        break;
    }
}

// 1 with a chance of 1 in |n| (n < 0), n otherwise.
int32_t SpawnCount(int32_t n)
{
    if (n >= 0) return n;
    const double range = -double(n);
    return int32_t(Random_Real(1.0) * range) == 0 ? 1 : 0;
}

// Step and death spawning of one ageing pass, bounded so that a type spawning itself cannot run without end.
struct SpawnBudget
{
    int32_t system;
    int64_t left = PARTICLE_SPAWN_LIMIT_PER_PASS;
    bool reported = false;

    void Spawn(float x, float y, int32_t type, int32_t count)
    {
        if (count <= 0) return;
        if (count > left)
        {
            if (!reported)
                g_DebugConsole->Output("Particle system %d: one update spawned more than %d particles; the rest were "
                                       "not made\n",
                                       system, PARTICLE_SPAWN_LIMIT_PER_PASS);
            reported = true;
            count = int32_t(left);
        }
        left -= count;
        ParticleSystem_CreateParticles(system, x, y, type, count);
    }
};

// Survivors copied down in order; also run when a spawn error leaves the pass early.
struct Compaction
{
    ParticleSystem& s;
    ~Compaction()
    {
        int32_t kept = 0;
        for (int32_t i = 0; i < s.liveCount; ++i)
            if (s.particles[size_t(i)].alive)
            {
                if (kept != i) s.particles[size_t(kept)] = s.particles[size_t(i)];
                ++kept;
            }
        s.liveCount = kept;
    }
};

void AgeParticles(int32_t system, ParticleSystem& s)
{
    Compaction compaction{s};
    SpawnBudget budget{system};
    // The live count is read again each time: particles spawned in this pass are aged in it too.
    for (int32_t i = 0; i < s.liveCount; ++i)
    {
        Particle& p = s.particles[size_t(i)];
        const float x = p.x, y = p.y;
        const int32_t typeHandle = p.type;
        p.age += 1;
        const ParticleType* t = ParticleType_Get(typeHandle);
        if (p.age >= p.lifetime)
        {
            p.alive = 0;
            // Spawning may move the records: p is not used after this.
            if (t && t->deathNumber != 0)
            {
                const int32_t deathType = t->deathType;
                budget.Spawn(x, y, deathType, SpawnCount(t->deathNumber));
            }
            continue;
        }
        if (!t || t->stepNumber == 0) continue;
        const int32_t stepType = t->stepType;
        const int32_t count = SpawnCount(t->stepNumber);
        if (count <= 0) continue;
        if (stepType == typeHandle)
        {
            Error_Report("Error: a particle cannot spawn another of the same type");
            continue;
        }
        budget.Spawn(x, y, stepType, count);
    }
}

// atan2 for the gravity's turn of a moving particle (x not 0): the arctangent on [0, 1] as a polynomial within 4e-8
// of it, placed by the signs and the larger of |x| and |y|. It halves the cost of the library's form, the largest
// part of the update.
inline float Atan2(float y, float x)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    const bool steep = ay > ax;
    const float t = steep ? ax / ay : ay / ax;
    const float t2 = t * t;
    float r = -0.0040540580f;
    for (float c :
         {0.0218612288f, -0.0559098861f, 0.0964200441f, -0.1390853351f, 0.1994653599f, -0.3332985605f, 0.9999993329f})
        r = r * t2 + c;
    r *= t;
    if (steep) r = kPi / 2.0f - r;
    if (x < 0.0f) r = kPi - r;
    return y < 0.0f ? -r : r;
}

// The cosines of the type's 24 direction-wiggle turns (the sines beside them), made when the wiggle changed.
const float* WiggleCos(ParticleType& t)
{
    if (!(t.wiggleTableFor == t.directionWiggle))
    {
        for (int32_t k = 0; k < 24; ++k)
        {
            const float w = Particle_Triangle(float(k) / 6.0f) * t.directionWiggle * kPi / 180.0f;
            t.wiggleCos[k] = std::cos(w);
            t.wiggleSin[k] = std::sin(w);
        }
        t.wiggleTableFor = t.directionWiggle;
    }
    return t.wiggleCos;
}

void MoveParticles(ParticleSystem& s)
{
    // The gravity's direction vector, kept while consecutive particles share a type.
    const ParticleType* gravityType = nullptr;
    float gravityCos = 0.0f, gravitySin = 0.0f;
    for (int32_t i = 0; i < s.liveCount; ++i)
    {
        Particle& p = s.particles[size_t(i)];
        ParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed += t->speedIncrement;
        if (p.speed < 0.0f) p.speed = 0.0f;
        p.direction += t->directionIncrement;
        p.angle += t->angleIncrement;
        if (t->gravityAmount != 0.0f)
        {
            if (t != gravityType)
            {
                const float e = t->gravityDirection * kPi / 180.0f;
                gravityCos = std::cos(e);
                gravitySin = std::sin(e);
                gravityType = t;
            }
            const float d = p.direction * kPi / 180.0f;
            const float vx = std::cos(d) * p.speed + gravityCos * t->gravityAmount;
            const float vy = -std::sin(d) * p.speed - gravitySin * t->gravityAmount;
            if (vx != 0.0f)
            {
                const float a = Atan2(vy, vx) * 180.0f / kPi;
                p.direction = a <= 0.0f ? -a : 360.0f - a;
            }
            else if (vy > 0.0f)
                p.direction = 270.0f;
            else if (vy < 0.0f)
                p.direction = 90.0f;
            p.direction -= float(int32_t(std::floor(p.direction / 360.0f))) * 360.0f;
            p.speed = std::sqrt(vx * vx + vy * vy);
            if (p.speed > 0.0f)
            {
                // The new direction's cosine and sine are the velocity over the speed: turned by the wiggle (one of
                // 24 turns per type) they give the move without another sine and cosine.
                const int32_t k = (p.age + 3 * p.randomSeed) % 24;
                const float* wc = WiggleCos(*t);
                const float c = vx / p.speed, sn = -vy / p.speed;
                const float speed =
                    p.speed + Particle_Triangle(float((p.age + 4 * p.randomSeed) % 20) / 5.0f) * t->speedWiggle;
                p.x += (c * wc[k] - sn * t->wiggleSin[k]) * speed;
                p.y -= (sn * wc[k] + c * t->wiggleSin[k]) * speed;
                continue;
            }
        }
        const float direction =
            p.direction + Particle_Triangle(float((p.age + 3 * p.randomSeed) % 24) / 6.0f) * t->directionWiggle;
        const float speed = p.speed + Particle_Triangle(float((p.age + 4 * p.randomSeed) % 20) / 5.0f) * t->speedWiggle;
        const float r = direction * kPi / 180.0f;
        p.x += std::cos(r) * speed;
        p.y -= std::sin(r) * speed;
    }
}

void UpdateLook(ParticleSystem& s)
{
    for (int32_t i = 0; i < s.liveCount; ++i)
    {
        Particle& p = s.particles[size_t(i)];
        const ParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        p.size += t->sizeIncrement;
        if (p.size < 0.0f) p.size = 0.0f;
        UpdateColour(p, *t);
        const float f = p.lifetime <= 0 ? 1.0f : 2.0f * float(p.age) / float(p.lifetime);
        p.alpha = f < 1.0f ? (1.0f - f) * t->alphaStart + f * t->alphaMiddle
                           : (f - 1.0f) * t->alphaEnd + (2.0f - f) * t->alphaMiddle;
    }
}

} // namespace

float Particle_RandomRange(float min, float max)
{
    if (max - min <= 0.0f) return min;
    return float(double(min) + Random_Real(1.0) * (double(max) - double(min)));
}

float Particle_RandomByDistribution(float min, float max, int32_t distribution)
{
    if (max - min <= 0.0f) return min;
    const auto kind = EmitterDistribution(distribution);
    if (kind != EmitterDistribution::Gaussian && kind != EmitterDistribution::InverseGaussian)
        return Particle_RandomRange(min, max);
    float g = BoundedGaussian();
    if (kind == EmitterDistribution::Gaussian)
        g += 3.0f;
    else if (g < 0.0f)
        g += 6.0f;
    return float(double(g) * (1.0 / 6.0) * (double(max) - double(min)) + double(min));
}

void Particle_Create(Particle& p, float x, float y, int32_t typeHandle, const ParticleType& t)
{
    p.x = p.xprevious = x;
    p.y = p.yprevious = y;
    p.alive = 1;
    p.type = typeHandle;
    p.speed = Particle_RandomRange(t.speedMin, t.speedMax);
    p.direction = Particle_RandomRange(t.directionMin, t.directionMax);
    p.angle = Particle_RandomRange(t.angleMin, t.angleMax);
    p.lifetime = int32_t(Particle_RandomRange(float(t.lifeMin), float(t.lifeMax)));
    p.age = 0;
    UpdateColour(p, t);
    p.alpha = t.alphaStart;
    p.size = Particle_RandomRange(t.sizeMin, t.sizeMax);
    p.imageSeed = t.randomImage ? int32_t(Random_Int(10000)) : 0;
    p.randomSeed = int32_t(Random_Int(100000));
}

void ParticleSystem_Emit(int32_t system, int32_t emitter, int32_t type, int32_t count)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s || emitter < 0 || size_t(emitter) >= s->emitters.size() || !s->emitters[size_t(emitter)].inUse) return;
    if (count < 0)
    {
        if (Random_Int(count) != 0) return;
        count = 1;
    }
    const ParticleEmitter e = s->emitters[size_t(emitter)];
    Particle_Reserve(*s, size_t(s->liveCount) + size_t(count));
    const auto shape = EmitterShape(e.shape);
    const bool inverse = EmitterDistribution(e.distribution) == EmitterDistribution::InverseGaussian;
    for (int32_t k = 0; k < count; ++k)
    {
        float u, v;
        for (;;)
        {
            u = Particle_RandomByDistribution(0.0f, 1.0f, e.distribution);
            v = Particle_RandomByDistribution(0.0f, 1.0f, e.distribution);
            if (inverse && shape != EmitterShape::Line)
            {
                if (Random_Real(1.0) < 0.5)
                    u = float(Random_Real(1.0));
                else
                    v = float(Random_Real(1.0));
            }
            if (shape == EmitterShape::Ellipse && (v - 0.5f) * (v - 0.5f) + (u - 0.5f) * (u - 0.5f) > 0.25f) continue;
            if (shape == EmitterShape::Diamond && std::fabs(u - 0.5f) + std::fabs(v - 0.5f) > 0.5f) continue;
            break;
        }
        const float x = e.xmin + (e.xmax - e.xmin) * u;
        const float y = e.ymin + (e.ymax - e.ymin) * (shape == EmitterShape::Line ? u : v);
        ParticleSystem_CreateParticles(system, x, y, type, 1);
    }
}

void ParticleSystem_Update(int32_t system)
{
    ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    AgeParticles(system, *s);
    MoveParticles(*s);
    UpdateLook(*s);
    for (size_t i = 0; i < s->emitters.size(); ++i)
    {
        const ParticleEmitter& e = s->emitters[i];
        if (e.inUse && e.streamNumber != 0) ParticleSystem_Emit(system, int32_t(i), e.streamType, e.streamNumber);
    }
}

void ParticleSystem_UpdateAll()
{
    for (int32_t i = 0; i < ParticleSystem_TableSize(); ++i)
    {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->automaticUpdate == 1) ParticleSystem_Update(i);
    }
}
