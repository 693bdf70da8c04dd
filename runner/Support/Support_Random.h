// The engine's one random generator: WELL512a over 16 words, seeded by a 16-bit linear congruential sequence.
#pragma once

#include <cstdint>

// The whole generator state, in its saved order: the 16 words, the index of the current word, the seed.
struct RandomState
{
    uint32_t words[16];
    uint32_t index; // 0 to 15
    int32_t seed;   // the seed last set
};

// The global state; at program start it holds what Random_SetSeed(0) gives.
extern RandomState g_RandomState;

// Stores the seed and refills the 16 words from it; the index becomes 0. Returns the seed.
int32_t Random_SetSeed(int32_t seed);
// One WELL512a step: the next 32-bit word.
uint32_t Random_Next();
// Random_Next() modulo |n|: 0 to |n| - 1. A bound of 0 gives 0 (and still draws, so sequences stay aligned).
uint32_t Random_Int(int32_t n);
// A real in [0, x): Random_Next() x 2^-32 x x.
double Random_Real(double x);
// Two draws (low word first) form a 63-bit value v; the result is v mod |m| with the sign of m, in 0..m-1 or
// m+1..0. A bound of 0 gives 0 (after the two draws).
int64_t Random_Int64(int64_t m);

void Random_GetState(RandomState* out);
void Random_SetState(const RandomState* in);
