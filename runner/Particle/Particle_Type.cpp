// The particle type table and the type setters.
#include "Particle/Particle_Type.h"

#include "Particle/Particle_Internal.h"

#include <limits>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

// Keeps particle types in one table whose index is the handle that scripts and particles hold.
// Creation fills an empty slot with default values, and the setters then look the record up by
// handle and overwrite groups of its fields. Particle creation reads the ranges once, while the
// update reads increments, wiggles, gravity and spawning from the same record each step, so a
// setter can also change particles already alive.
bool g_ParticleEffectTypesMade = false;

namespace
{

// Each record has its own allocation, so a pointer from ParticleType_Get survives growth of the
// table, but not the destruction of its type.
std::vector<std::unique_ptr<ParticleType>>& Types()
{
    static std::vector<std::unique_ptr<ParticleType>> table;
    return table;
}

void Reset(ParticleType& t)
{
    t.sprite = -1;
    t.animate = 1;
    t.stretch = 0;
    t.randomImage = 0;
    t.shape = int32_t(ParticleShape::Pixel);
    t.sizeMin = t.sizeMax = 1.0f;
    t.sizeIncrement = t.sizeWiggle = 0.0f;
    t.xscale = t.yscale = 1.0f;
    t.lifeMin = t.lifeMax = 100;
    t.deathType = t.deathNumber = 0;
    t.stepType = t.stepNumber = 0;
    t.speedMin = t.speedMax = t.speedIncrement = t.speedWiggle = 0.0f;
    t.directionMin = t.directionMax = t.directionIncrement = t.directionWiggle = 0.0f;
    // NaN equals nothing, so the update's comparison fails and the wiggle table is built on first
    // use. With 0 here, a new type without wiggle would match and use its zero-filled cosines, and
    // its particles would stand still.
    t.wiggleTableFor = std::numeric_limits<float>::quiet_NaN();
    t.turnFor = std::numeric_limits<float>::quiet_NaN();
    t.gravityAmount = 0.0f;
    t.gravityDirection = 270.0f;
    t.angleMin = t.angleMax = t.angleIncrement = t.angleWiggle = 0.0f;
    t.angleRelative = 0;
    t.colourMode = int32_t(ParticleColourMode::One);
    t.colour[0] = t.colour[1] = t.colour[2] = 0xFFFFFF;
    t.alphaStart = t.alphaMiddle = t.alphaEnd = 1.0f;
}

} // namespace

int32_t ParticleType_Create()
{
    auto& table = Types();
    const size_t slot = Particle_FirstEmptySlot(table);
    auto type = std::make_unique<ParticleType>();
    // Must come before Reset, since zeroing afterwards would wipe the defaults and the NaN
    // markers.
    std::memset(type.get(), 0, sizeof(ParticleType));
    Reset(*type);
    table[slot] = std::move(type);
    return int32_t(slot);
}

ParticleType* ParticleType_Get(int32_t type)
{
    const auto& table = Types();
    return type >= 0 && size_t(type) < table.size() ? table[size_t(type)].get() : nullptr;
}

bool ParticleType_Exists(int32_t type)
{
    return ParticleType_Get(type) != nullptr;
}

void ParticleType_Reset(int32_t type)
{
    if (ParticleType* t = ParticleType_Get(type)) Reset(*t);
}

// The slot stays, so other handles keep their meaning, and a later create may reuse this one.
// Particles still holding the handle go on ageing without moving, or follow the new type once the
// slot is refilled.
void ParticleType_Destroy(int32_t type)
{
    if (!ParticleType_Get(type)) return;
    Types()[size_t(type)].reset();
}

void ParticleType_DestroyAll()
{
    Types().clear();
    Types().shrink_to_fit();
    g_ParticleEffectTypesMade = false;
}

int32_t ParticleType_CountLive(int32_t* highest, int32_t* tableSize)
{
    return Particle_CountSlots(Types(), highest, tableSize);
}

void ParticleType_SetShape(int32_t type, int32_t shape)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->shape = shape;
        t->sprite = -1;
    }
}

void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomImage = random;
    }
}

void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->sizeMin = min;
        t->sizeMax = max;
        t->sizeIncrement = increment;
        t->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t type, float x, float y)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->xscale = x;
        t->yscale = y;
    }
}

// The drawn lifetime is cut to a whole number at creation. A particle dies when its age reaches
// it, so a lifetime of 1 or less ends at the first ageing.
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

// A negative number is a chance: -4 spawns one particle in about one step of four. A nonzero
// number in any type makes every system's update age in a separate pass before moving.
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->stepNumber = number;
        t->stepType = stepType;
    }
}

void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->deathNumber = number;
        t->deathType = deathType;
    }
}

void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->speedMin = min;
        t->speedMax = max;
        t->speedIncrement = increment;
        t->speedWiggle = wiggle;
    }
}

// No cached turn needs clearing here: the update compares the stored increment and wiggle with
// those its tables were made for.
void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->directionMin = min;
        t->directionMax = max;
        t->directionIncrement = increment;
        t->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t type, float min, float max, float increment, float wiggle, bool relative)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->angleMin = min;
        t->angleMax = max;
        t->angleIncrement = increment;
        t->angleWiggle = wiggle;
        t->angleRelative = relative;
    }
}

// The pull is added to the velocity each step, and speed and direction are then recomputed from
// the sum. At 270 degrees the sine is -1, so y grows.
void ParticleType_SetGravity(int32_t type, float amount, float direction)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->gravityAmount = amount;
        t->gravityDirection = direction;
    }
}

namespace
{

// Writes only the entries given and leaves the rest from earlier modes, so the mode must be one
// that reads no further than the list. At most six fit.
void SetColours(int32_t type, ParticleColourMode mode, std::initializer_list<int32_t> colours)
{
    ParticleType* t = ParticleType_Get(type);
    if (!t) return;
    t->colourMode = int32_t(mode);
    size_t i = 0;
    for (int32_t c : colours)
        t->colour[i++] = c;
}

} // namespace

void ParticleType_SetColour1(int32_t type, int32_t c1)
{
    SetColours(type, ParticleColourMode::One, {c1});
}

void ParticleType_SetColour2(int32_t type, int32_t c1, int32_t c2)
{
    SetColours(type, ParticleColourMode::Two, {c1, c2});
}

void ParticleType_SetColour3(int32_t type, int32_t c1, int32_t c2, int32_t c3)
{
    SetColours(type, ParticleColourMode::Three, {c1, c2, c3});
}

void ParticleType_SetColourMix(int32_t type, int32_t c1, int32_t c2)
{
    SetColours(type, ParticleColourMode::Mix, {c1, c2});
}

// Each channel is drawn at creation and masked to 8 bits, so 256 wraps to 0.
void ParticleType_SetColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax)
{
    SetColours(type, ParticleColourMode::RGB, {rmin, rmax, gmin, gmax, bmin, bmax});
}

void ParticleType_SetColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax)
{
    SetColours(type, ParticleColourMode::HSV, {hmin, hmax, smin, smax, vmin, vmax});
}

void ParticleType_SetAlpha1(int32_t type, float a)
{
    ParticleType_SetAlpha3(type, a, a, a);
}

// The mean as middle makes the two halves one straight fade: from 1 to 0, a quarter through life
// gives 0.5 x 1 + 0.5 x 0.5 = 0.75.
void ParticleType_SetAlpha2(int32_t type, float start, float end)
{
    ParticleType_SetAlpha3(type, start, (start + end) * 0.5f, end);
}

void ParticleType_SetAlpha3(int32_t type, float start, float middle, float end)
{
    if (ParticleType* t = ParticleType_Get(type))
    {
        t->alphaStart = start;
        t->alphaMiddle = middle;
        t->alphaEnd = end;
    }
}

void ParticleType_SetBlend(int32_t type, bool additive)
{
    if (ParticleType* t = ParticleType_Get(type)) t->additive = additive;
}
