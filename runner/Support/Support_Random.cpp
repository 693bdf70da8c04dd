// The engine's one random generator: WELL512a over 16 words, seeded by a 16-bit linear congruential sequence.
#include "Support/Support_Random.h"

namespace
{

constexpr uint32_t kWellMask = 0xDA442D24u;

constexpr RandomState SeededState(int32_t seed)
{
    RandomState state{};
    uint32_t x = static_cast<uint32_t>(seed);
    for (uint32_t& word : state.words)
    {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    state.index = 0;
    state.seed = seed;
    return state;
}

} // namespace

RandomState g_RandomState = SeededState(0);

int32_t Random_SetSeed(int32_t seed)
{
    g_RandomState = SeededState(seed);
    return seed;
}

uint32_t Random_Next()
{
    uint32_t* s = g_RandomState.words;
    uint32_t i = g_RandomState.index & 15;
    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = s[(i + 9) & 15];
    c ^= c >> 11;
    a = b ^ c;
    s[i] = a;
    const uint32_t d = a ^ ((a << 5) & kWellMask);
    i = (i + 15) & 15;
    a = s[i];
    s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    g_RandomState.index = i;
    return s[i];
}

uint32_t Random_Int(int32_t n)
{
    const uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const uint32_t word = Random_Next();
    return bound == 0 ? 0 : word % bound;
}

double Random_Real(double x)
{
    const double unit = Random_Next() * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

int64_t Random_Int64(int64_t m)
{
    const uint64_t low = Random_Next();
    const uint64_t high = Random_Next();
    const uint64_t v = ((high << 32) | low) & 0x7FFFFFFFFFFFFFFFull;
    // |m| in unsigned arithmetic, so the most negative bound has a magnitude too.
    const uint64_t bound = m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
    if (bound == 0) return 0;
    const int64_t r = static_cast<int64_t>(v % bound);
    return m < 0 ? -r : r;
}

void Random_GetState(RandomState* out)
{
    if (out != nullptr) *out = g_RandomState;
}

void Random_SetState(const RandomState* in)
{
    if (in == nullptr) return;
    g_RandomState = *in;
    g_RandomState.index &= 15; // a restored index outside the words would read past them
}
