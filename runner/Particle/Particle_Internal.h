// What the particle files share among themselves: record creation and the random ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
// The particle in the next free record (room for the live count plus 100 is made when full); the live count goes up.
// Returns its index.
int32_t Particle_Append(ParticleSystem& s, const Particle& p);
// The validity checks of particle creation, with their console lines.
bool Particle_CheckCreate(int32_t system, int32_t type);
// The type and system tables: slots that are empty or hold one record.
template <class T> using ParticleSlots = std::vector<std::unique_ptr<T>>;
// The first empty slot, the table grown by one when none is.
template <class T> size_t Particle_FirstEmptySlot(ParticleSlots<T>& table)
{
    size_t slot = 0;
    while (slot < table.size() && table[slot])
        ++slot;
    if (slot == table.size()) table.emplace_back();
    return slot;
}
// Filled slots; the highest filled slot (-1 when none) and the table size through the outputs (either may be null).
template <class T> int32_t Particle_CountSlots(const ParticleSlots<T>& table, int32_t* highest, int32_t* tableSize)
{
    int32_t live = 0, top = -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i])
        {
            ++live;
            top = int32_t(i);
        }
    if (highest) *highest = top;
    if (tableSize) *tableSize = int32_t(table.size());
    return live;
}

// atan2 for the gravity's turn of a moving particle (x not 0): the arctangent on [0, 1] as a polynomial within 4e-8
// of it, placed by the signs and the larger of |x| and |y|. It halves the cost of the library's form, the largest
// part of the update.
float Particle_Atan2(float y, float x);
// The triangle wave of the wiggles: f in [0, 4) gives -1..1.
inline float Particle_Triangle(float f)
{
    return f <= 2.0f ? f - 1.0f : 3.0f - f;
}
