// Tests of the WELL512a generator: seeding, a reference step, save and restore, and the bounded draws.
#include "Support/Support_Random.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The WELL512a step as its authors published it, kept apart from the engine's code as a reference.
struct ReferenceWell
{
    // The words start out unset, so a user must fill them before the first Next.
    uint32_t state[16];
    unsigned index = 0;
    uint32_t Next()
    {
        // The mask makes the sixteen words a ring: from index 5, an offset of 13 gives 18, which
        // wraps to 2.
        uint32_t a = state[index], c = state[(index + 13) & 15];
        const uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
        c = state[(index + 9) & 15];
        c ^= (c >> 11);
        a = state[index] = b ^ c;
        const uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
        // Adding 15 modulo 16 steps back by one, so the index runs 0, 15, 14 and so on. The new
        // word is stored at the index reached and is also the result.
        index = (index + 15) & 15;
        a = state[index];
        state[index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
        return state[index];
    }
};

const uint32_t kSeedZeroWords[16] = {38,   162,   567,   1890,  6210, 20317, 849, 2811,
                                     9218, 30140, 32927, 42028, 6212, 20324, 872, 2886};

struct RandomFixture : ::testing::Test
{
    // The generator is one global, so its state is put back afterwards and the draws made here do
    // not shift those of other tests.
    void SetUp() override { Random_GetState(&saved); }
    void TearDown() override { Random_SetState(&saved); }
    RandomState saved;
};

TEST_F(RandomFixture, StartStateIsSeedZero)
{
    // The global starts as seed 0 before any test touched it (SetUp only copied it).
    EXPECT_EQ(std::memcmp(saved.words, kSeedZeroWords, sizeof kSeedZeroWords), 0);
    EXPECT_EQ(Random_SetSeed(0), 0);
    EXPECT_EQ(std::memcmp(g_RandomState.words, kSeedZeroWords, sizeof kSeedZeroWords), 0);
    EXPECT_EQ(g_RandomState.index, 0u);
    EXPECT_EQ(g_RandomState.seed, 0);
    for (uint32_t w : g_RandomState.words)
        EXPECT_LT(w, 65536u);
}

TEST_F(RandomFixture, MatchesReferenceAndRepeats)
{
    for (int32_t seed : {0, 1, 12345, -7, INT32_MAX})
    {
        EXPECT_EQ(Random_SetSeed(seed), seed);
        ReferenceWell ref;
        // The reference starts from the engine's own seeded words, so this loop checks the step
        // and not the seeding.
        std::memcpy(ref.state, g_RandomState.words, sizeof ref.state);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(Random_Next(), ref.Next()) << seed << " draw " << i;
        // The index goes back 1000 places from 0, which is 8 modulo 16, so both end at 8.
        EXPECT_EQ(g_RandomState.index, ref.index);
    }
}

TEST_F(RandomFixture, RestoredStateContinuesTheSequence)
{
    Random_SetSeed(99);
    // After 37 draws the index is 11, so a restore that forgot the index would go wrong.
    for (int i = 0; i < 37; ++i)
        Random_Next();
    RandomState mid;
    Random_GetState(&mid);
    uint32_t expected[50];
    for (uint32_t& e : expected)
        e = Random_Next();
    // Another seed and a draw change the seed, words and index before the restore.
    Random_SetSeed(5);
    Random_Next();
    Random_SetState(&mid);
    EXPECT_EQ(g_RandomState.seed, 99);
    for (uint32_t e : expected)
        EXPECT_EQ(Random_Next(), e);
}

TEST_F(RandomFixture, BoundedDraws)
{
    Random_SetSeed(1);
    bool seen[6] = {};
    for (int i = 0; i < 2000; ++i)
    {
        // A negative bound counts by its size here, so -6 draws from 0 to 5.
        const uint32_t a = Random_Int(-6);
        ASSERT_LT(a, 6u);
        seen[a] = true;
        ASSERT_LT(Random_Int(6), 6u);
        const double r = Random_Real(10);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 10.0);
        // The 64-bit draw keeps the sign of its bound: results lie above the bound and at most at
        // 0.
        const int64_t big = Random_Int64(-1000000000000LL);
        ASSERT_LE(big, 0);
        ASSERT_GT(big, -1000000000000LL);
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(Random_Int(0), 0u);
    EXPECT_EQ(Random_Int64(0), 0);
    // The size of INT32_MIN is 2^31, which fits an unsigned word but not an int32_t.
    EXPECT_LT(Random_Int(INT32_MIN), 0x80000000u);
    const int64_t extreme = Random_Int64(INT64_MIN);
    EXPECT_LE(extreme, 0);

    // Same seed, same draws; Random_Real(1) takes the word unscaled.
    Random_SetSeed(42);
    const uint32_t word = Random_Next();
    Random_SetSeed(42);
    // Dividing the word by 2^32 puts the result at 0 or above and below 1.
    EXPECT_EQ(Random_Real(1.0), word / 4294967296.0);
}

} // namespace
