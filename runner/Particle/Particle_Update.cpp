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
#include <cstring>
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

void UpdateColour(int32_t age, int32_t lifetime, int32_t& colour, const ParticleType& t)
{
    const auto mode = ParticleColourMode(t.colourMode);
    if (age > 0 && lifetime > 0)
    {
        if (mode == ParticleColourMode::Two)
            colour = Colour_Merge(t.colour[0], t.colour[1], std::min(1.0f, float(age) / float(lifetime)));
        else if (mode == ParticleColourMode::Three)
        {
            const float f = std::min(2.0f, 2.0f * float(age) / float(lifetime));
            colour =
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
        colour = r + 256 * g + 65536 * b;
        break;
    }
    case ParticleColourMode::HSV:
    {
        const int32_t h = int32_t(Particle_RandomRange(float(t.colour[0]), float(t.colour[1])));
        const int32_t s = int32_t(Particle_RandomRange(float(t.colour[2]), float(t.colour[3])));
        const int32_t v = int32_t(Particle_RandomRange(float(t.colour[4]), float(t.colour[5])));
        colour = Colour_FromHSV(Colour_MakeHSVTriple(float(h), float(s), float(v)));
        break;
    }
    case ParticleColourMode::Mix:
        colour = Colour_Merge(t.colour[0], t.colour[1], float(Random_Real(1.0)));
        break;
    default:
        colour = t.colour[0];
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
        if (s.particles.alive[i])
        {
            if (kept != i) s.particles.CopyRecord(size_t(kept), size_t(i));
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

// A wiggle's phase one step on: 0 .. period - 1 round again.
inline uint8_t NextPhase(uint8_t phase, uint8_t period)
{
    return phase + 1 == period ? 0 : uint8_t(phase + 1);
}

// Ages every particle (spawned ones too), marking the dead; the dead stay in place for the motion pass to drop.
void AgeParticles(int32_t system, ParticleSystem& s)
{
    CompactionOnError compaction{s};
    SpawnBudget budget{system};
    // Spawning may move the arrays: they are read through the store each time.
    ParticleStore& p = s.particles;
    // The live count is read again each time: particles spawned in this pass are aged in it too.
    for (int32_t i = 0; i < s.liveCount; ++i)
    {
        const float x = p.x[i], y = p.y[i];
        const int32_t typeHandle = p.type[i];
        const int32_t age = p.age[i] += 1;
        p.directionPhase[i] = NextPhase(p.directionPhase[i], 24);
        p.speedPhase[i] = NextPhase(p.speedPhase[i], 20);
        const ParticleType* t = ParticleType_Get(typeHandle);
        if (age >= p.lifetime[i])
        {
            p.alive[i] = 0;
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

// The turn of the type's direction increment, made when the increment changed.
inline void TurnVector(ParticleType& t)
{
    if (!(t.turnFor == t.directionIncrement))
    {
        DirectionVector(t.directionIncrement, t.turnCos, t.turnSin);
        t.turnFor = t.directionIncrement;
    }
}

#if defined(__SSE2__)
// The numbers of one type that the four-at-a-time step uses, one in each lane.
struct TypeLanes
{
    const ParticleType* type = nullptr;
    bool turns = false, falls = false;
    int32_t colours = 0; // 2 or 3 blended over the life, else 0
    __m128 speedIncrement, directionIncrement, angleIncrement, sizeIncrement;
    __m128 turnCos, turnSin, gravityX, gravityY, speedWiggle;
    __m128 alphaStart, alphaMiddle, alphaEnd;
    __m128i colour[3];
};
#endif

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
#if defined(__SSE2__)
    TypeLanes lanes;
#endif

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
    TurnVector(t);
    const float c = p.directionCos, sn = p.directionSin;
    p.directionCos = c * t.turnCos - sn * t.turnSin;
    p.directionSin = sn * t.turnCos + c * t.turnSin;
}

// Made once per type and pass; out of line, so that its library calls do not make the step of every particle keep
// its values in memory around them.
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

// The move along the direction and speed, both turned by their wiggles at the particle's phases (24 and 20 steps).
void WiggleMove(Particle& p, ParticleType& t, int32_t directionPhase, int32_t speedPhase)
{
    const float* wc = WiggleCos(t);
    const float c = p.directionCos, sn = p.directionSin;
    const float speed = p.speed + SpeedWiggle(speedPhase) * t.speedWiggle;
    p.x += (c * wc[directionPhase] - sn * t.wiggleSin[directionPhase]) * speed;
    p.y -= (sn * wc[directionPhase] + c * t.wiggleSin[directionPhase]) * speed;
}

void Move(Particle& p, ParticleType& t, PassCache& cache, int32_t directionPhase, int32_t speedPhase)
{
    MoveStart(p, t);
    if (t.gravityAmount != 0.0f)
    {
        GravityVector(t, cache);
        const float vx = p.directionCos * p.speed + cache.gravityCos * t.gravityAmount;
        const float vy = -p.directionSin * p.speed - cache.gravitySin * t.gravityAmount;
        if (vx != 0.0f)
        {
            const float a = Particle_Atan2(vy, vx) * 180.0f / kPi;
            p.direction = a <= 0.0f ? -a : 360.0f - a;
        }
        else if (vy > 0.0f)
            p.direction = 270.0f;
        else if (vy < 0.0f)
            p.direction = 90.0f;
        p.direction -= float(int32_t(std::floor(p.direction / 360.0f))) * 360.0f;
        p.speed = std::sqrt(vx * vx + vy * vy);
        // The new direction's cosine and sine are the velocity over the speed: turned by the wiggle they give the
        // move without another sine and cosine.
        if (p.speed > 0.0f)
        {
            p.directionCos = vx / p.speed;
            p.directionSin = -vy / p.speed;
        }
    }
    WiggleMove(p, t, directionPhase, speedPhase);
}

// The colour and alpha of the type at an age and lifetime.
inline void LookColour(int32_t age, int32_t lifetime, int32_t& colour, float& alpha, const ParticleType& t,
                       PassCache& cache)
{
    const auto mode = ParticleColourMode(t.colourMode);
    const bool interpolated = mode == ParticleColourMode::Two || mode == ParticleColourMode::Three;
    // A colour and alpha made from the type, age and lifetime alone can be taken from the particle before.
    if (age > 0 && lifetime > 0 && cache.lookType == &t && cache.lookAge == age && cache.lookLifetime == lifetime)
    {
        if (interpolated) colour = cache.lookColour;
        alpha = cache.lookAlpha;
        return;
    }
    UpdateColour(age, lifetime, colour, t);
    const float f = lifetime <= 0 ? 1.0f : 2.0f * float(age) / float(lifetime);
    alpha =
        f < 1.0f ? (1.0f - f) * t.alphaStart + f * t.alphaMiddle : (f - 1.0f) * t.alphaEnd + (2.0f - f) * t.alphaMiddle;
    cache.lookType = &t;
    cache.lookAge = age;
    cache.lookLifetime = lifetime;
    cache.lookColour = colour;
    cache.lookAlpha = alpha;
}

inline void Look(Particle& p, const ParticleType& t, PassCache& cache)
{
    p.size += t.sizeIncrement;
    if (p.size < 0.0f) p.size = 0.0f;
    LookColour(p.age, p.lifetime, p.colour, p.alpha, t, cache);
}

// One particle's step (with its ageing first when `ageing`), its record copied down from `from` to `to` first;
// false when it died.
template <bool ageing> bool StepOne(ParticleStore& s, int32_t from, int32_t to, PassCache& cache)
{
    if constexpr (ageing)
    {
        if (s.age[from] + 1 >= s.lifetime[from]) return false;
    }
    else if (!s.alive[from])
        return false;
    if (to != from) s.CopyRecord(size_t(to), size_t(from));
    if constexpr (ageing)
    {
        s.age[to] += 1;
        s.directionPhase[to] = NextPhase(s.directionPhase[to], 24);
        s.speedPhase[to] = NextPhase(s.speedPhase[to], 20);
    }
    ParticleType* t = cache.Type(s.type[to]);
    if (!t) return true;
    Particle p = s.Get(size_t(to));
    Move(p, *t, cache, s.directionPhase[to], s.speedPhase[to]);
    Look(p, *t, cache);
    s.x[to] = p.x;
    s.y[to] = p.y;
    s.xprevious[to] = p.xprevious;
    s.yprevious[to] = p.yprevious;
    s.speed[to] = p.speed;
    s.direction[to] = p.direction;
    s.angle[to] = p.angle;
    s.colour[to] = p.colour;
    s.directionCos[to] = p.directionCos;
    s.directionSin[to] = p.directionSin;
    s.alpha[to] = p.alpha;
    s.size[to] = p.size;
    return true;
}

#if defined(__SSE2__)
// Four particles of one type at a time, read where they are and written where they stay: the same float operations
// in the same order as the step of one, so that every result is the one it gives.

inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128i LoadInts(const int32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void StoreInts(int32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline uint32_t LoadBytes(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void StoreBytes(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

// Four phases (one a byte) one step on, each round again at the period.
inline uint32_t NextPhases(uint32_t phases, uint8_t period)
{
    __m128i v = _mm_add_epi8(_mm_cvtsi32_si128(int32_t(phases)), _mm_set1_epi8(1));
    v = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(period))), v);
    return uint32_t(_mm_cvtsi128_si32(v));
}

// A table's values at four phases (one a byte).
inline __m128 AtPhases(const float* table, uint32_t phases)
{
    return _mm_setr_ps(table[phases & 255], table[(phases >> 8) & 255], table[(phases >> 16) & 255],
                       table[phases >> 24]);
}

inline bool AllLanes(__m128i mask)
{
    return _mm_movemask_epi8(mask) == 0xFFFF;
}

void PrepareLanes(ParticleType& t, PassCache& cache)
{
    TypeLanes& l = cache.lanes;
    l.type = &t;
    l.turns = t.directionIncrement != 0.0f;
    if (l.turns) TurnVector(t);
    l.falls = t.gravityAmount != 0.0f;
    if (l.falls) GravityVector(t, cache);
    WiggleCos(t);
    const auto mode = ParticleColourMode(t.colourMode);
    l.colours = mode == ParticleColourMode::Two ? 2 : mode == ParticleColourMode::Three ? 3 : 0;
    l.speedIncrement = _mm_set1_ps(t.speedIncrement);
    l.directionIncrement = _mm_set1_ps(t.directionIncrement);
    l.angleIncrement = _mm_set1_ps(t.angleIncrement);
    l.sizeIncrement = _mm_set1_ps(t.sizeIncrement);
    l.turnCos = _mm_set1_ps(t.turnCos);
    l.turnSin = _mm_set1_ps(t.turnSin);
    l.gravityX = _mm_set1_ps(l.falls ? cache.gravityCos * t.gravityAmount : 0.0f);
    l.gravityY = _mm_set1_ps(l.falls ? cache.gravitySin * t.gravityAmount : 0.0f);
    l.speedWiggle = _mm_set1_ps(t.speedWiggle);
    l.alphaStart = _mm_set1_ps(t.alphaStart);
    l.alphaMiddle = _mm_set1_ps(t.alphaMiddle);
    l.alphaEnd = _mm_set1_ps(t.alphaEnd);
    for (int k = 0; k < 3; ++k)
        l.colour[k] = _mm_set1_epi32(t.colour[k]);
}

inline __m128i SelectInts(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Colour_Merge of each lane's two colours at its weight: every channel as a float, rounded as lrintf rounds.
inline __m128i MergeColours(__m128i c1, __m128i c2, __m128 t)
{
    const __m128i byte = _mm_set1_epi32(255);
    const __m128 rest = _mm_sub_ps(_mm_set1_ps(1.0f), t);
    __m128i out = _mm_setzero_si128();
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const __m128i cs = _mm_cvtsi32_si128(shift);
        const __m128 a = _mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(c1, cs), byte));
        const __m128 b = _mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(c2, cs), byte));
        const __m128 mixed = _mm_add_ps(_mm_mul_ps(a, rest), _mm_mul_ps(b, t));
        out = _mm_or_si128(out, _mm_sll_epi32(_mm_and_si128(_mm_cvtps_epi32(mixed), byte), cs));
    }
    return out;
}

// The colour (of types that blend 2 or 3 over the life) and alpha of lanes whose ages and lifetimes are above 0.
inline void LookLanes(const TypeLanes& l, __m128i age, __m128i lifetime, __m128i& colour, __m128& alpha)
{
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    const __m128 a = _mm_cvtepi32_ps(age), life = _mm_cvtepi32_ps(lifetime);
    const __m128 f = _mm_div_ps(_mm_mul_ps(two, a), life);
    if (l.colours == 2)
        colour = MergeColours(l.colour[0], l.colour[1], _mm_min_ps(_mm_div_ps(a, life), one));
    else if (l.colours == 3)
    {
        const __m128 g = _mm_min_ps(f, two);
        const __m128i first = _mm_castps_si128(_mm_cmplt_ps(g, one));
        colour = MergeColours(SelectInts(first, l.colour[0], l.colour[1]), SelectInts(first, l.colour[1], l.colour[2]),
                              Select(_mm_castsi128_ps(first), g, _mm_sub_ps(g, one)));
    }
    alpha = Select(
        _mm_cmplt_ps(f, one), _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, f), l.alphaStart), _mm_mul_ps(f, l.alphaMiddle)),
        _mm_add_ps(_mm_mul_ps(_mm_sub_ps(f, one), l.alphaEnd), _mm_mul_ps(_mm_sub_ps(two, f), l.alphaMiddle)));
}

// N groups of four lanes side by side: each statement runs over the groups in turn, so that their long chains of
// dependent operations (the arctangent's polynomial, the divisions) interleave.
#define PW_EACH_GROUP _Pragma("GCC unroll 4") for (int j = 0; j < N; ++j)

// The gravity's turn: the velocity's direction (in [0, 360)) and length, and the direction's vector where the
// length is not 0 (elsewhere it stays).
template <int N> inline void Fall(const TypeLanes& l, __m128* direction, __m128* speed, __m128* c, __m128* sn)
{
    const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f);
    __m128 vx[N], vy[N], steep[N], t[N], t2[N], r[N];
    PW_EACH_GROUP
    {
        vx[j] = _mm_add_ps(_mm_mul_ps(c[j], speed[j]), l.gravityX);
        vy[j] = _mm_sub_ps(_mm_mul_ps(_mm_xor_ps(sn[j], sign), speed[j]), l.gravityY);
    }
    // Particle_Atan2(vy, vx) of the lanes whose vx is not 0.
    PW_EACH_GROUP
    {
        const __m128 ax = _mm_andnot_ps(sign, vx[j]), ay = _mm_andnot_ps(sign, vy[j]);
        steep[j] = _mm_cmpgt_ps(ay, ax);
        t[j] = _mm_div_ps(Select(steep[j], ax, ay), Select(steep[j], ay, ax));
        t2[j] = _mm_mul_ps(t[j], t[j]);
        r[j] = _mm_set1_ps(-0.0040540580f);
    }
    for (float k :
         {0.0218612288f, -0.0559098861f, 0.0964200441f, -0.1390853351f, 0.1994653599f, -0.3332985605f, 0.9999993329f})
        PW_EACH_GROUP r[j] = _mm_add_ps(_mm_mul_ps(r[j], t2[j]), _mm_set1_ps(k));
    PW_EACH_GROUP
    {
        r[j] = _mm_mul_ps(r[j], t[j]);
        r[j] = Select(steep[j], _mm_sub_ps(_mm_set1_ps(kPi / 2.0f), r[j]), r[j]);
        r[j] = Select(_mm_cmplt_ps(vx[j], zero), _mm_sub_ps(_mm_set1_ps(kPi), r[j]), r[j]);
        r[j] = Select(_mm_cmplt_ps(vy[j], zero), _mm_xor_ps(r[j], sign), r[j]);
    }
    PW_EACH_GROUP
    {
        const __m128 a = _mm_div_ps(_mm_mul_ps(r[j], _mm_set1_ps(180.0f)), _mm_set1_ps(kPi));
        const __m128 fromAngle = Select(_mm_cmple_ps(a, zero), _mm_xor_ps(a, sign), _mm_sub_ps(_mm_set1_ps(360.0f), a));
        const __m128 upright = Select(_mm_cmpgt_ps(vy[j], zero), _mm_set1_ps(270.0f),
                                      Select(_mm_cmplt_ps(vy[j], zero), _mm_set1_ps(90.0f), direction[j]));
        direction[j] = Select(_mm_cmpneq_ps(vx[j], zero), fromAngle, upright);
    }
    // direction - floor(direction / 360) x 360, the floor taken to an integer as a conversion does (the lowest
    // integer when out of range).
    PW_EACH_GROUP
    {
        const __m128 q = _mm_div_ps(direction[j], _mm_set1_ps(360.0f));
        __m128i whole = _mm_cvttps_epi32(q);
        const __m128i inRange = _mm_xor_si128(_mm_cmpeq_epi32(whole, _mm_set1_epi32(INT32_MIN)), _mm_set1_epi32(-1));
        const __m128i below = _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(whole), q));
        whole = _mm_add_epi32(whole, _mm_and_si128(below, inRange));
        direction[j] = _mm_sub_ps(direction[j], _mm_mul_ps(_mm_cvtepi32_ps(whole), _mm_set1_ps(360.0f)));
    }
    PW_EACH_GROUP
    {
        speed[j] = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx[j], vx[j]), _mm_mul_ps(vy[j], vy[j])));
        const __m128 moving = _mm_cmpgt_ps(speed[j], zero);
        c[j] = Select(moving, _mm_div_ps(vx[j], speed[j]), c[j]);
        sn[j] = Select(moving, _mm_div_ps(_mm_xor_ps(vy[j], sign), speed[j]), sn[j]);
    }
}

// The step of particles from .. from + 4N - 1, all of the lanes' type and all staying (with their ageing first when
// `ageing`; `age` holds the ages after it), written at to .. to + 4N - 1 (`down`: to < from, every array is copied
// down). Each group's numbers are read before they are written, and a group's writes reach no later group's.
template <bool ageing, bool down, int N>
void StepLanes(ParticleStore& s, int32_t from, int32_t to, ParticleType& t, PassCache& cache, const __m128i* age)
{
    const TypeLanes& l = cache.lanes;
    const __m128 zero = _mm_setzero_ps();
    uint32_t directionPhases[N], speedPhases[N];
    __m128i lifetime[N], seed[N];
    __m128 x[N], y[N], speed[N], direction[N], c[N], sn[N];
    PW_EACH_GROUP
    {
        const int32_t i = from + 4 * j, o = to + 4 * j;
        directionPhases[j] = LoadBytes(s.directionPhase + i);
        speedPhases[j] = LoadBytes(s.speedPhase + i);
        if constexpr (ageing)
        {
            directionPhases[j] = NextPhases(directionPhases[j], 24);
            speedPhases[j] = NextPhases(speedPhases[j], 20);
        }
        if constexpr (ageing || down)
        {
            StoreInts(s.age + o, age[j]);
            StoreBytes(s.directionPhase + o, directionPhases[j]);
            StoreBytes(s.speedPhase + o, speedPhases[j]);
        }
        lifetime[j] = LoadInts(s.lifetime + i);
        seed[j] = LoadInts(s.randomSeed + i);
        if constexpr (down)
        {
            StoreBytes(s.alive + o, LoadBytes(s.alive + i));
            StoreInts(s.type + o, LoadInts(s.type + i));
            StoreInts(s.lifetime + o, lifetime[j]);
            StoreInts(s.imageSeed + o, LoadInts(s.imageSeed + i));
            StoreInts(s.randomSeed + o, seed[j]);
        }

        // The shared motion step.
        x[j] = _mm_loadu_ps(s.x + i);
        y[j] = _mm_loadu_ps(s.y + i);
        _mm_storeu_ps(s.xprevious + o, x[j]);
        _mm_storeu_ps(s.yprevious + o, y[j]);
        speed[j] = _mm_add_ps(_mm_loadu_ps(s.speed + i), l.speedIncrement);
        speed[j] = _mm_andnot_ps(_mm_cmplt_ps(speed[j], zero), speed[j]);
        direction[j] = _mm_add_ps(_mm_loadu_ps(s.direction + i), l.directionIncrement);
        _mm_storeu_ps(s.angle + o, _mm_add_ps(_mm_loadu_ps(s.angle + i), l.angleIncrement));
        c[j] = _mm_loadu_ps(s.directionCos + i);
        sn[j] = _mm_loadu_ps(s.directionSin + i);
    }
    if (l.turns) PW_EACH_GROUP
        {
            const __m128 turnedCos = _mm_sub_ps(_mm_mul_ps(c[j], l.turnCos), _mm_mul_ps(sn[j], l.turnSin));
            sn[j] = _mm_add_ps(_mm_mul_ps(sn[j], l.turnCos), _mm_mul_ps(c[j], l.turnSin));
            c[j] = turnedCos;
            // The lanes at their 16th step make the vector again from the direction.
            const __m128i phase = _mm_and_si128(_mm_add_epi32(age[j], seed[j]), _mm_set1_epi32(15));
            if (const int anew = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(phase, _mm_setzero_si128()))))
            {
                alignas(16) float cs[4], ss[4], ds[4];
                _mm_store_ps(cs, c[j]);
                _mm_store_ps(ss, sn[j]);
                _mm_store_ps(ds, direction[j]);
                for (int k = 0; k < 4; ++k)
                    if (anew >> k & 1) DirectionVector(ds[k], cs[k], ss[k]);
                c[j] = _mm_load_ps(cs);
                sn[j] = _mm_load_ps(ss);
            }
        }
    if (l.falls) Fall<N>(l, direction, speed, c, sn);
    PW_EACH_GROUP
    {
        const int32_t i = from + 4 * j, o = to + 4 * j;
        _mm_storeu_ps(s.speed + o, speed[j]);
        _mm_storeu_ps(s.direction + o, direction[j]);
        _mm_storeu_ps(s.directionCos + o, c[j]);
        _mm_storeu_ps(s.directionSin + o, sn[j]);

        // The move along the direction and speed turned by their wiggles.
        const __m128 wc = AtPhases(t.wiggleCos, directionPhases[j]), ws = AtPhases(t.wiggleSin, directionPhases[j]);
        const __m128 step =
            _mm_add_ps(speed[j], _mm_mul_ps(AtPhases(g_speedWiggle.data(), speedPhases[j]), l.speedWiggle));
        _mm_storeu_ps(s.x + o,
                      _mm_add_ps(x[j], _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(c[j], wc), _mm_mul_ps(sn[j], ws)), step)));
        _mm_storeu_ps(s.y + o,
                      _mm_sub_ps(y[j], _mm_mul_ps(_mm_add_ps(_mm_mul_ps(sn[j], wc), _mm_mul_ps(c[j], ws)), step)));

        // The look.
        __m128 size = _mm_add_ps(_mm_loadu_ps(s.size + i), l.sizeIncrement);
        size = _mm_andnot_ps(_mm_cmplt_ps(size, zero), size);
        _mm_storeu_ps(s.size + o, size);
        if (cache.lookType == &t && cache.lookAge > 0 && cache.lookLifetime > 0 &&
            AllLanes(_mm_cmpeq_epi32(age[j], _mm_set1_epi32(cache.lookAge))) &&
            AllLanes(_mm_cmpeq_epi32(lifetime[j], _mm_set1_epi32(cache.lookLifetime))))
        {
            _mm_storeu_ps(s.alpha + o, _mm_set1_ps(cache.lookAlpha));
            if (l.colours)
                StoreInts(s.colour + o, _mm_set1_epi32(cache.lookColour));
            else if constexpr (down)
                StoreInts(s.colour + o, LoadInts(s.colour + i));
            continue;
        }
        const __m128i none = _mm_setzero_si128();
        if (AllLanes(_mm_cmpgt_epi32(age[j], none)) && AllLanes(_mm_cmpgt_epi32(lifetime[j], none)))
        {
            // Made for each lane, as the particle before would give them.
            __m128i colour = LoadInts(s.colour + i);
            __m128 alpha;
            LookLanes(l, age[j], lifetime[j], colour, alpha);
            _mm_storeu_ps(s.alpha + o, alpha);
            if (l.colours || down) StoreInts(s.colour + o, colour);
            // The last lane's look is kept for the particles after it.
            cache.lookType = &t;
            cache.lookAge = _mm_cvtsi128_si32(_mm_shuffle_epi32(age[j], 0xFF));
            cache.lookLifetime = _mm_cvtsi128_si32(_mm_shuffle_epi32(lifetime[j], 0xFF));
            cache.lookColour = _mm_cvtsi128_si32(_mm_shuffle_epi32(colour, 0xFF));
            cache.lookAlpha = _mm_cvtss_f32(_mm_shuffle_ps(alpha, alpha, 0xFF));
            continue;
        }
        alignas(16) int32_t ages[4], lifetimes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ages), age[j]);
        _mm_store_si128(reinterpret_cast<__m128i*>(lifetimes), lifetime[j]);
        for (int k = 0; k < 4; ++k)
        {
            // In order: a lane's colour is read before a later lane's record is written over it.
            int32_t colour = s.colour[i + k];
            LookColour(ages[k], lifetimes[k], colour, s.alpha[o + k], t, cache);
            s.colour[o + k] = colour;
        }
    }
}
#undef PW_EACH_GROUP

// How many of the particles from i on (up to 16, in fours) step as lanes: all of one type, which the cache then holds,
// and all staying. Their ages after this step's ageing go to `age`, four to an element.
template <bool ageing> int32_t Lanes(const ParticleStore& s, int32_t i, int32_t count, PassCache& cache, __m128i* age)
{
    if (!cache.Type(s.type[i])) return 0;
    const __m128i type = _mm_set1_epi32(cache.handle);
    int32_t n = 0;
    for (; n < 16 && i + n + 4 <= count; n += 4)
    {
        const int32_t at = i + n;
        const __m128i a = ageing ? _mm_add_epi32(LoadInts(s.age + at), _mm_set1_epi32(1)) : LoadInts(s.age + at);
        const bool staying =
            ageing ? AllLanes(_mm_cmplt_epi32(a, LoadInts(s.lifetime + at))) : LoadBytes(s.alive + at) == 0x01010101u;
        if (!staying || !AllLanes(_mm_cmpeq_epi32(LoadInts(s.type + at), type))) break;
        age[n / 4] = a;
    }
    return n;
}
#endif

// Motion and look of every live particle, dropping the dead ones in the same pass (survivors copied down in order).
// With `ageing` the pass also ages them first: only when no type spawns, so that ageing makes no draws.
template <bool ageing> void StepParticles(ParticleSystem& s)
{
    ParticleStore& p = s.particles;
    int32_t count = s.liveCount;
    // The oldest die first: the dead at the front are dropped by moving the arrays' start.
    int32_t front = 0;
    if constexpr (ageing)
        while (front < count && p.age[front] + 1 >= p.lifetime[front])
            ++front;
    else
        while (front < count && !p.alive[front])
            ++front;
    count -= front;
    p.DropFront(size_t(front), size_t(count));
    PassCache cache;
    int32_t kept = 0;
    for (int32_t i = 0; i < count;)
    {
#if defined(__SSE2__)
        __m128i age[4];
        if (i + 4 <= count)
            if (int32_t n = Lanes<ageing>(p, i, count, cache, age))
            {
                ParticleType& t = *cache.type;
                if (cache.lanes.type != &t) PrepareLanes(t, cache);
                if (n == 16)
                {
                    if (kept == i)
                        StepLanes<ageing, false, 4>(p, i, kept, t, cache, age);
                    else
                        StepLanes<ageing, true, 4>(p, i, kept, t, cache, age);
                }
                else
                {
                    n = 4;
                    if (kept == i)
                        StepLanes<ageing, false, 1>(p, i, kept, t, cache, age);
                    else
                        StepLanes<ageing, true, 1>(p, i, kept, t, cache, age);
                }
                i += n;
                kept += n;
                continue;
            }
#endif
        if (StepOne<ageing>(p, i, kept, cache)) ++kept;
        ++i;
    }
    s.liveCount = kept;
}

} // namespace

float Particle_Atan2(float y, float x)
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
    UpdateColour(p.age, p.lifetime, p.colour, t);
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
