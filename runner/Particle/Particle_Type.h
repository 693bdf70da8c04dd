// Particle types: the templates of motion, size, colour, alpha, life and spawning, kept in one table of handles.
#pragma once

#include <cstdint>

enum class ParticleShape : int32_t
{
    Pixel = 0,
    Disk,
    Square,
    Line,
    Star,
    Circle,
    Ring,
    Sphere,
    Flare,
    Spark,
    Explosion,
    Cloud,
    Smoke,
    Snow,
    Count
};

enum class ParticleColourMode : int32_t
{
    One = 0,
    Two = 1,
    Three = 2,
    RGB = 3,
    HSV = 4,
    Mix = 5,
};

// One type. A new type is zero-filled and then reset, so the fields marked "kept" start at 0 and keep their value when
// the type is reset again.
struct ParticleType
{
    int32_t sprite;
    uint8_t animate, stretch, randomImage;
    int32_t shape;
    float sizeMin, sizeMax, sizeIncrement, sizeWiggle;
    float xscale, yscale;
    int32_t lifeMin, lifeMax;
    int32_t deathType, deathNumber;
    int32_t stepType, stepNumber;
    float speedMin, speedMax, speedIncrement, speedWiggle;
    float directionMin, directionMax, directionIncrement, directionWiggle;
    float gravityAmount, gravityDirection;
    float angleMin, angleMax, angleIncrement, angleWiggle;
    uint8_t angleRelative;
    int32_t colourMode;
    // Modes 0-2 and 5: colours 1-3 in [0..2]. Mode 3: red min/max, green min/max, blue min/max; mode 4 the same for
    // hue, saturation and value. [3..5] are kept by a reset.
    int32_t colour[6];
    float alphaStart, alphaMiddle, alphaEnd;
    uint8_t additive; // kept by a reset
    // The update's table of the direction wiggle's 24 turns (cosine and sine), made for the wiggle it names.
    float wiggleTableFor;
    float wiggleCos[24], wiggleSin[24];
    // The turn of one direction increment (cosine and sine), made for the increment it names.
    float turnFor;
    float turnCos, turnSin;
};

// A new type in the first empty slot (else the table grows by one); returns its handle.
int32_t ParticleType_Create();
// Writes the reset values (part_type_clear).
void ParticleType_Reset(int32_t type);
void ParticleType_Destroy(int32_t type);
// Frees every type and the table; the built-in effects' types are made again on their next use.
void ParticleType_DestroyAll();
bool ParticleType_Exists(int32_t type);
// The record of a valid handle, else null.
ParticleType* ParticleType_Get(int32_t type);
// Live types; the highest live handle and the table size through the outputs (either may be null).
int32_t ParticleType_CountLive(int32_t* highest, int32_t* tableSize);

// Setters: nothing for an invalid handle.
void ParticleType_SetShape(int32_t type, int32_t shape); // and no sprite
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetScale(int32_t type, float x, float y);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColour1(int32_t type, int32_t c1);
void ParticleType_SetColour2(int32_t type, int32_t c1, int32_t c2);
void ParticleType_SetColour3(int32_t type, int32_t c1, int32_t c2, int32_t c3);
void ParticleType_SetColourMix(int32_t type, int32_t c1, int32_t c2);
void ParticleType_SetColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetAlpha1(int32_t type, float a);
void ParticleType_SetAlpha2(int32_t type, float start, float end); // middle: their mean
void ParticleType_SetAlpha3(int32_t type, float start, float middle, float end);
void ParticleType_SetBlend(int32_t type, bool additive);

// Set by the built-in effects once their types exist; ParticleType_DestroyAll clears it.
extern bool g_ParticleEffectTypesMade;
