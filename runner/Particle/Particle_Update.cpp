// Particle creation, emitter bursts and the per-step update: age (with step and death spawning), move, look, streams.
#include "Particle/Particle_Internal.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Drawing/Draw_State.h"
#include "Platform/Console.h"
#include "Support/Support_Random.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Survivors copied down in order.
void Compact(ParticleSystem& s)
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

// Compacts when a spawn error leaves the ageing pass early; on the normal way out the motion pass compacts.
struct CompactionOnError
{
    ParticleSystem& s;
    bool handedOver = false;
    ~CompactionOnError()
    {
        if (!handedOver) Compact(s);
    }
};

// Whether any type spawns by step or death: without one, ageing makes no draws and no particles.
bool AnyTypeSpawns()
{
    int32_t tableSize = 0;
    ParticleType_CountLive(nullptr, &tableSize);
    for (int32_t i = 0; i < tableSize; ++i)
        if (const ParticleType* t = ParticleType_Get(i); t && (t->deathNumber != 0 || t->stepNumber != 0)) return true;
    return false;
}

// Ages every particle (spawned ones too), marking the dead; the dead stay in place for the motion pass to drop.
void AgeParticles(int32_t system, ParticleSystem& s)
{
    CompactionOnError compaction{s};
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
    compaction.handedOver = true;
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

// The speed wiggle's 20 phases, T(k / 5): looked up, so that no branch depends on a particle's phase.
const auto g_speedWiggle = []
{
    std::array<float, 20> table{};
    for (int32_t k = 0; k < 20; ++k)
        table[size_t(k)] = Particle_Triangle(float(k) / 5.0f);
    return table;
}();

inline float SpeedWiggle(int32_t phase)
{
    return g_speedWiggle[size_t(phase)];
}

// Out of line, as the gravity's vector below.
[[gnu::noinline, gnu::cold]] void MakeWiggleTable(ParticleType& t)
{
    for (int32_t k = 0; k < 24; ++k)
    {
        const float w = Particle_Triangle(float(k) / 6.0f) * t.directionWiggle * kPi / 180.0f;
        t.wiggleCos[k] = std::cos(w);
        t.wiggleSin[k] = std::sin(w);
    }
    t.wiggleTableFor = t.directionWiggle;
}

// The cosines of the type's 24 direction-wiggle turns (the sines beside them), made when the wiggle changed.
inline const float* WiggleCos(ParticleType& t)
{
    if (!(t.wiggleTableFor == t.directionWiggle)) MakeWiggleTable(t);
    return t.wiggleCos;
}

// The direction vector of an angle in degrees.
void DirectionVector(float degrees, float& c, float& s)
{
    const float r = degrees * kPi / 180.0f;
    c = std::cos(r);
    s = std::sin(r);
}

// What one pass over the particles keeps from the particle before: its type, the gravity's direction vector, and
// the colour and alpha of its type, age and lifetime (particles made in the same step share them).
struct PassCache
{
    int32_t handle = -1;
    ParticleType* type = nullptr;
    const ParticleType* gravityType = nullptr;
    float gravityCos = 0.0f, gravitySin = 0.0f;
    const ParticleType* lookType = nullptr;
    int32_t lookAge = 0, lookLifetime = 0;
    int32_t lookColour = 0;
    float lookAlpha = 0.0f;

    // Nothing changes the type table during the pass.
    ParticleType* Type(int32_t h)
    {
        if (h != handle)
        {
            handle = h;
            type = ParticleType_Get(h);
        }
        return type;
    }
};

// The part of the motion every particle shares: previous position, speed, direction and angle steps.
inline void MoveStart(Particle& p, ParticleType& t)
{
    p.xprevious = p.x;
    p.yprevious = p.y;
    p.speed += t.speedIncrement;
    if (p.speed < 0.0f) p.speed = 0.0f;
    p.direction += t.directionIncrement;
    p.angle += t.angleIncrement;
    if (t.directionIncrement == 0.0f) return;
    // Every 16th step (phased by the particle's seed) the vector is made again from the angle: a growing direction
    // rounds each increment it adds, and the turns must not drift from those rounded values.
    if (((p.age + p.randomSeed) & 15) == 0)
    {
        DirectionVector(p.direction, p.directionCos, p.directionSin);
        return;
    }
    if (!(t.turnFor == t.directionIncrement))
    {
        DirectionVector(t.directionIncrement, t.turnCos, t.turnSin);
        t.turnFor = t.directionIncrement;
    }
    const float c = p.directionCos, sn = p.directionSin;
    p.directionCos = c * t.turnCos - sn * t.turnSin;
    p.directionSin = sn * t.turnCos + c * t.turnSin;
}

// Made once per type and pass; out of line, so that its library calls do not make the gathering of every particle
// keep its values in memory around them.
[[gnu::noinline, gnu::cold]] void MakeGravityVector(const ParticleType& t, PassCache& cache)
{
    const float e = t.gravityDirection * kPi / 180.0f;
    cache.gravityCos = std::cos(e);
    cache.gravitySin = std::sin(e);
    cache.gravityType = &t;
}

inline void GravityVector(const ParticleType& t, PassCache& cache)
{
    if (&t != cache.gravityType) MakeGravityVector(t, cache);
}

// The move along the direction and speed, both turned by their wiggles (without gravity, or with no speed left).
void WiggleMove(Particle& p, ParticleType& t)
{
    const int32_t k = (p.age + 3 * p.randomSeed) % 24;
    const float* wc = WiggleCos(t);
    const float c = p.directionCos, sn = p.directionSin;
    const float speed = p.speed + SpeedWiggle((p.age + 4 * p.randomSeed) % 20) * t.speedWiggle;
    p.x += (c * wc[k] - sn * t.wiggleSin[k]) * speed;
    p.y -= (sn * wc[k] + c * t.wiggleSin[k]) * speed;
}

[[maybe_unused]] void Move(Particle& p, ParticleType& t, PassCache& cache)
{
    MoveStart(p, t);
    if (t.gravityAmount != 0.0f)
    {
        GravityVector(t, cache);
        const float vx = p.directionCos * p.speed + cache.gravityCos * t.gravityAmount;
        const float vy = -p.directionSin * p.speed - cache.gravitySin * t.gravityAmount;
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
            const float* wc = WiggleCos(t);
            const float c = vx / p.speed, sn = -vy / p.speed;
            p.directionCos = c;
            p.directionSin = sn;
            const float speed = p.speed + SpeedWiggle((p.age + 4 * p.randomSeed) % 20) * t.speedWiggle;
            p.x += (c * wc[k] - sn * t.wiggleSin[k]) * speed;
            p.y -= (sn * wc[k] + c * t.wiggleSin[k]) * speed;
            return;
        }
    }
    WiggleMove(p, t);
}

#if defined(__SSE2__)
// The gravity's turn of particles gathered from one pass, four at a time: the same float operations in the same
// order as Move's, so every result is the one Move gives. What needs the library's sine and cosine, the wiggle
// tables or integer steps is read while gathering.
class GravityLanes
{
  public:
    static constexpr int32_t kLanes = 64;

    bool Full() const { return m_count == kLanes; }

    // Gathers a particle whose shared motion step is done; `at` is where its record will be.
    [[gnu::always_inline]] void Add(const Particle& p, ParticleType& t, PassCache& cache, int32_t at)
    {
        GravityVector(t, cache);
        const int32_t n = m_count++;
        m_cos[n] = p.directionCos;
        m_sin[n] = p.directionSin;
        m_speed[n] = p.speed;
        m_gravityX[n] = cache.gravityCos * t.gravityAmount;
        m_gravityY[n] = cache.gravitySin * t.gravityAmount;
        m_direction[n] = p.direction;
        const int32_t k = (p.age + 3 * p.randomSeed) % 24;
        m_wiggleCos[n] = WiggleCos(t)[k];
        m_wiggleSin[n] = t.wiggleSin[k];
        m_speedWiggle[n] = SpeedWiggle((p.age + 4 * p.randomSeed) % 20) * t.speedWiggle;
        m_x[n] = p.x;
        m_y[n] = p.y;
        m_at[n] = at;
        m_type[n] = &t;
    }

    // Turns and moves the gathered particles and writes them back into their records.
    void Run(Particle* particles)
    {
        const int32_t count = m_count;
        for (int32_t n = count; n % 4 != 0; ++n)
        {
            m_cos[n] = m_speed[n] = m_wiggleCos[n] = 1.0f;
            m_sin[n] = m_gravityX[n] = m_gravityY[n] = m_direction[n] = m_wiggleSin[n] = m_speedWiggle[n] = 0.0f;
            m_x[n] = m_y[n] = 0.0f;
        }
        for (int32_t n = 0; n < count; n += 4)
            Turn(n);
        for (int32_t n = 0; n < count; ++n)
        {
            Particle& p = particles[m_at[n]];
            p.direction = m_direction[n];
            p.speed = m_speed[n];
            if (m_moved[n >> 2] >> (n & 3) & 1)
            {
                p.x = m_x[n];
                p.y = m_y[n];
                p.directionCos = m_cos[n];
                p.directionSin = m_sin[n];
            }
            else
                WiggleMove(p, *m_type[n]);
        }
        m_count = 0;
    }

  private:
    static __m128 Select(__m128 mask, __m128 a, __m128 b)
    {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }

    void Turn(int32_t n)
    {
        const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f);
        const __m128 speed = _mm_load_ps(m_speed + n);
        const __m128 vx = _mm_add_ps(_mm_mul_ps(_mm_load_ps(m_cos + n), speed), _mm_load_ps(m_gravityX + n));
        const __m128 vy =
            _mm_sub_ps(_mm_mul_ps(_mm_xor_ps(_mm_load_ps(m_sin + n), sign), speed), _mm_load_ps(m_gravityY + n));
        // Atan2(vy, vx) of the lanes whose vx is not 0.
        const __m128 ax = _mm_andnot_ps(sign, vx), ay = _mm_andnot_ps(sign, vy);
        const __m128 steep = _mm_cmpgt_ps(ay, ax);
        const __m128 t = _mm_div_ps(Select(steep, ax, ay), Select(steep, ay, ax));
        const __m128 t2 = _mm_mul_ps(t, t);
        __m128 r = _mm_set1_ps(-0.0040540580f);
        for (float c : {0.0218612288f, -0.0559098861f, 0.0964200441f, -0.1390853351f, 0.1994653599f, -0.3332985605f,
                        0.9999993329f})
            r = _mm_add_ps(_mm_mul_ps(r, t2), _mm_set1_ps(c));
        r = _mm_mul_ps(r, t);
        r = Select(steep, _mm_sub_ps(_mm_set1_ps(kPi / 2.0f), r), r);
        r = Select(_mm_cmplt_ps(vx, zero), _mm_sub_ps(_mm_set1_ps(kPi), r), r);
        r = Select(_mm_cmplt_ps(vy, zero), _mm_xor_ps(r, sign), r);
        const __m128 a = _mm_div_ps(_mm_mul_ps(r, _mm_set1_ps(180.0f)), _mm_set1_ps(kPi));
        const __m128 fromAngle = Select(_mm_cmple_ps(a, zero), _mm_xor_ps(a, sign), _mm_sub_ps(_mm_set1_ps(360.0f), a));
        const __m128 upright = Select(_mm_cmpgt_ps(vy, zero), _mm_set1_ps(270.0f),
                                      Select(_mm_cmplt_ps(vy, zero), _mm_set1_ps(90.0f), _mm_load_ps(m_direction + n)));
        __m128 direction = Select(_mm_cmpneq_ps(vx, zero), fromAngle, upright);
        // direction - floor(direction / 360) x 360, the floor taken to an integer as a conversion does (the lowest
        // integer when out of range).
        const __m128 q = _mm_div_ps(direction, _mm_set1_ps(360.0f));
        __m128i whole = _mm_cvttps_epi32(q);
        const __m128i inRange = _mm_xor_si128(_mm_cmpeq_epi32(whole, _mm_set1_epi32(INT32_MIN)), _mm_set1_epi32(-1));
        const __m128i below = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(whole), q));
        whole = _mm_add_epi32(whole, _mm_and_si128(below, inRange));
        direction = _mm_sub_ps(direction, _mm_mul_ps(_mm_cvtepi32_ps(whole), _mm_set1_ps(360.0f)));
        _mm_store_ps(m_direction + n, direction);
        const __m128 newSpeed = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
        _mm_store_ps(m_speed + n, newSpeed);
        const __m128 moved = _mm_cmpgt_ps(newSpeed, zero);
        m_moved[n >> 2] = uint8_t(_mm_movemask_ps(moved));
        const __m128 c = _mm_div_ps(vx, newSpeed), sn = _mm_div_ps(_mm_xor_ps(vy, sign), newSpeed);
        _mm_store_ps(m_cos + n, c);
        _mm_store_ps(m_sin + n, sn);
        const __m128 wc = _mm_load_ps(m_wiggleCos + n), ws = _mm_load_ps(m_wiggleSin + n);
        const __m128 step = _mm_add_ps(newSpeed, _mm_load_ps(m_speedWiggle + n));
        const __m128 x =
            _mm_add_ps(_mm_load_ps(m_x + n), _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(c, wc), _mm_mul_ps(sn, ws)), step));
        const __m128 y =
            _mm_sub_ps(_mm_load_ps(m_y + n), _mm_mul_ps(_mm_add_ps(_mm_mul_ps(sn, wc), _mm_mul_ps(c, ws)), step));
        _mm_store_ps(m_x + n, x);
        _mm_store_ps(m_y + n, y);
    }

    int32_t m_count = 0;
    alignas(16) float m_cos[kLanes], m_sin[kLanes], m_speed[kLanes], m_gravityX[kLanes], m_gravityY[kLanes];
    alignas(16) float m_direction[kLanes], m_wiggleCos[kLanes], m_wiggleSin[kLanes], m_speedWiggle[kLanes];
    alignas(16) float m_x[kLanes], m_y[kLanes];
    uint8_t m_moved[kLanes / 4];
    int32_t m_at[kLanes];
    ParticleType* m_type[kLanes];
};
#endif

inline void Look(Particle& p, const ParticleType& t, PassCache& cache)
{
    p.size += t.sizeIncrement;
    if (p.size < 0.0f) p.size = 0.0f;
    const auto mode = ParticleColourMode(t.colourMode);
    const bool interpolated = mode == ParticleColourMode::Two || mode == ParticleColourMode::Three;
    // A colour and alpha made from the type, age and lifetime alone can be taken from the particle before.
    if (p.age > 0 && p.lifetime > 0 && cache.lookType == &t && cache.lookAge == p.age &&
        cache.lookLifetime == p.lifetime)
    {
        if (interpolated) p.colour = cache.lookColour;
        p.alpha = cache.lookAlpha;
        return;
    }
    UpdateColour(p, t);
    const float f = p.lifetime <= 0 ? 1.0f : 2.0f * float(p.age) / float(p.lifetime);
    p.alpha =
        f < 1.0f ? (1.0f - f) * t.alphaStart + f * t.alphaMiddle : (f - 1.0f) * t.alphaEnd + (2.0f - f) * t.alphaMiddle;
    cache.lookType = &t;
    cache.lookAge = p.age;
    cache.lookLifetime = p.lifetime;
    cache.lookColour = p.colour;
    cache.lookAlpha = p.alpha;
}

// Motion and look of every live particle, dropping the dead ones in the same pass (survivors copied down in order).
// With `age` set the pass also ages them first: only when no type spawns, so that ageing makes no draws.
template <bool age> void StepParticles(ParticleSystem& s)
{
    Particle* const particles = s.particles.data();
    const int32_t count = s.liveCount;
    PassCache cache;
#if defined(__SSE2__)
    GravityLanes gravity;
#endif
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Copied down before it changes, then changed where it stays: its fields are read back from where they
        // were last written whole.
        Particle& p = particles[kept];
        if (kept != i) p = particles[i];
        if constexpr (age)
        {
            p.age += 1;
            if (p.age >= p.lifetime) continue;
        }
        else if (!p.alive)
            continue;
        if (ParticleType* t = cache.Type(p.type))
        {
#if defined(__SSE2__)
            MoveStart(p, *t);
            if (t->gravityAmount != 0.0f)
                gravity.Add(p, *t, cache, kept);
            else
                WiggleMove(p, *t);
#else
            Move(p, *t, cache);
#endif
            Look(p, *t, cache);
        }
        ++kept;
#if defined(__SSE2__)
        if (gravity.Full()) gravity.Run(particles);
#endif
    }
#if defined(__SSE2__)
    gravity.Run(particles);
#endif
    s.liveCount = kept;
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
    DirectionVector(p.direction, p.directionCos, p.directionSin);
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
    if (AnyTypeSpawns())
    {
        AgeParticles(system, *s);
        StepParticles<false>(*s);
    }
    else
        StepParticles<true>(*s);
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
