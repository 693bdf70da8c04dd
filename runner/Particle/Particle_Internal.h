// What the particle files share among themselves: record creation and the random ranges.
#pragma once

#include <cstddef>
#include <cstdint>

struct Particle;
struct ParticleSystem;
struct ParticleType;

// A value in [min, max]: min without a draw when max - min <= 0.
float Particle_RandomRange(float min, float max);
// The same by an emitter distribution (gaussian kinds draw a bounded gaussian first).
float Particle_RandomByDistribution(float min, float max, int32_t distribution);
// Fills a particle record at (x, y) from the type (every field freshly set).
void Particle_Create(Particle& p, float x, float y, int32_t typeHandle, const ParticleType& type);
// Room for `count` records (live ones included).
void Particle_Reserve(ParticleSystem& s, size_t count);
// The next free record (the list grows to the live count plus 100 when full); the live count goes up.
Particle* Particle_Append(ParticleSystem& s);
// The validity checks of particle creation, with their console lines.
bool Particle_CheckCreate(int32_t system, int32_t type);
// The triangle wave of the wiggles: f in [0, 4) gives -1..1.
inline float Particle_Triangle(float f)
{
    return f <= 2.0f ? f - 1.0f : 3.0f - f;
}
