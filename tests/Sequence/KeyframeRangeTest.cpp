// Keyframe stores: insertion order, lookups by position, and the range search of one update under every loop mode
// against an oracle that moves the head in tiny steps and lists the keyframes it touches.
#include "SequenceTestFixture.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr float kEps = 1.0f / 64.0f;

struct KF
{
    float time, length;
    bool stretch = false;
};

CKeyFrameStore* MakeStore(const std::vector<KF>& frames)
{
    auto* store = new CKeyFrameStore(KeyClass::Graphic);
    GC_AddToCurrentContainer(store);
    for (const KF& f : frames)
    {
        KeyChannelMap map;
        map.Init(1);
        auto* key = new CGraphicTrackKey();
        key->channel = 0;
        map.Insert(0, key);
        EXPECT_TRUE(store->AddKeyframe(f.time, f.length, f.stretch, false, map));
    }
    return store;
}

// The keyframes a head touches moving from x towards y (x itself always counts, y only when endCounts), in the order
// it meets them. Keyframes are closed intervals [time, time + length].
void Walk(const std::vector<KF>& frames, float x, float y, bool endCounts, std::vector<int>& out)
{
    const float dir = y >= x ? 1.0f : -1.0f;
    const int steps = int(std::lround(std::fabs(y - x) / kEps));
    for (int s = 0; s <= steps; ++s)
    {
        if (s == steps && !endCounts) break;
        const float p = x + dir * float(s) * kEps;
        for (int i = 0; i < int(frames.size()); ++i)
            if (frames[size_t(i)].time <= p && p <= frames[size_t(i)].time + frames[size_t(i)].length)
            {
                bool seen = false;
                for (int o : out)
                    seen |= o == i;
                if (!seen) out.push_back(i);
            }
    }
}

struct Move
{
    int loopMode;
    float from, to, direction;
    bool includeEnd, wrapped;
    float expectedMove; // per update (ping-pong bounce detection)
};

// What the head passes in one update, by loop mode: the pieces of its path with the ends that count.
std::vector<int> Oracle(const std::vector<KF>& f, float length, const Move& m)
{
    std::vector<int> out;
    const bool fwd = m.direction > 0.0f;
    switch (m.loopMode)
    {
    case 0:
        Walk(f, m.from, m.to, m.includeEnd && m.to == (fwd ? length : 0.0f), out);
        break;
    case 1:
        if (fwd && !m.wrapped && m.from <= m.to)
            Walk(f, m.from, m.to, m.includeEnd && m.to == length, out);
        else if (!fwd && !m.wrapped && m.to <= m.from)
            Walk(f, m.from, m.to, m.includeEnd && m.to == 0.0f, out);
        else if (fwd)
        {
            // Up to the end (counted when asked, unless the head stood on it already), then on from the start.
            if (!(m.includeEnd && m.from == length)) Walk(f, m.from, length, m.includeEnd, out);
            std::vector<int> second;
            Walk(f, 0.0f, m.to, m.includeEnd && m.to == length, second);
            out.insert(out.end(), second.begin(), second.end());
        }
        else
        {
            if (!(m.includeEnd && m.from == 0.0f)) Walk(f, m.from, 0.0f, m.includeEnd, out);
            std::vector<int> second;
            Walk(f, length, m.to, m.includeEnd && m.to == 0.0f, second);
            out.insert(out.end(), second.begin(), second.end());
        }
        break;
    case 2:
    {
        const float moved = fwd ? m.to - m.from : m.from - m.to;
        const bool straight = !m.wrapped && moved >= 0.0f && !(0.99f * m.expectedMove > moved);
        if (straight)
            Walk(f, m.from, m.to, false, out);
        else
        {
            // Back to the turning end (not counted), then forward again.
            const float turn = fwd ? 0.0f : length;
            if (!(m.includeEnd && (fwd ? m.from <= 0.0f : length <= m.from))) Walk(f, m.from, turn, false, out);
            std::vector<int> second;
            Walk(f, turn, m.to, m.includeEnd && m.to == (fwd ? length : 0.0f), second);
            out.insert(out.end(), second.begin(), second.end());
        }
        break;
    }
    }
    return out;
}

std::vector<int> Spans(const CKeyFrameStore& store, float length, const Move& m)
{
    int32_t first[2], last[2];
    std::vector<int> out;
    if (!store.FindKeyframesInRange(m.loopMode, 1.0f / m.expectedMove, length, m.from, m.to, m.direction, first, last,
                                    m.includeEnd, m.wrapped))
        return out;
    for (int k = 0; k < 2; ++k)
    {
        if (first[k] < 0) continue;
        const int step = last[k] >= first[k] ? 1 : -1;
        for (int i = first[k];; i += step)
        {
            out.push_back(i);
            if (i == last[k]) break;
        }
    }
    return out;
}

std::string Describe(const Move& m)
{
    return "mode " + std::to_string(m.loopMode) + " from " + std::to_string(m.from) + " to " + std::to_string(m.to) +
           " dir " + std::to_string(m.direction) + (m.includeEnd ? " end" : "") + (m.wrapped ? " wrapped" : "") +
           " move " + std::to_string(m.expectedMove);
}

} // namespace

TEST_F(SequenceTest, RangeSearchMatchesAHeadMovedInTinySteps)
{
    const float length = 30.0f;
    // Messages (length 0), keyframes with lengths, one at the very start and one at the very end.
    const std::vector<KF> frames = {{0, 0}, {3, 2}, {7, 0}, {10, 0}, {12, 5}, {20, 0}, {24, 3}, {30, 0}};
    CKeyFrameStore* store = MakeStore(frames);

    std::vector<Move> moves = {
        {0, 5, 10, 1, false, false, 1},     {0, 5, 10, 1, true, false, 1},    {0, 10, 15, 1, false, false, 1},
        {0, 15, 5, -1, false, false, 1},    {0, 10, 0, -1, false, false, 1},  {0, 10, 0, -1, true, false, 1},
        {0, 28, 30, 1, true, false, 1},     {0, 28, 30, 1, false, false, 1},  {1, 25, 5, 1, false, true, 1},
        {1, 30, 5, 1, true, true, 1},       {1, 5, 25, -1, false, true, 1},   {1, 0, 25, -1, true, true, 1},
        {2, 0.25, 0.5, 1, false, false, 1}, {2, 2, 6, 1, false, false, 1},    {2, 29, 27, 1, false, true, 1},
        {2, 1, 2, -1, false, true, 1},      {2, 26, 22, -1, false, false, 1},
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> position(0, 30 * 8), mode(0, 2), coin(0, 1);
    for (int i = 0; i < 400; ++i)
    {
        Move m;
        m.loopMode = mode(random);
        m.from = float(position(random)) / 8.0f;
        m.to = float(position(random)) / 8.0f;
        if (m.to == m.from) continue; // a head that does not move crosses nothing the oracle can walk
        m.direction = coin(random) ? 1.0f : -1.0f;
        m.includeEnd = coin(random);
        m.wrapped = m.loopMode != 0 && coin(random);
        m.expectedMove = coin(random) ? 1.0f : 0.5f;
        // A straight move goes the way the head points; a wrapped or bounced one may come from either side.
        if (m.loopMode == 0 && (m.to - m.from) * m.direction < 0.0f) std::swap(m.from, m.to);
        moves.push_back(m);
    }
    int crossing = 0;
    for (const Move& m : moves)
    {
        const std::vector<int> expected = Oracle(frames, length, m);
        crossing += !expected.empty();
        EXPECT_EQ(Spans(*store, length, m), expected) << Describe(m);
    }
    EXPECT_GT(crossing, int(moves.size()) / 2); // the table exercises crossings, not only empty moves
}

TEST_F(SequenceTest, RangeSearchRefusesEmptyStoresAndUnknownLoopModes)
{
    CKeyFrameStore* empty = MakeStore({});
    CKeyFrameStore* store = MakeStore({{0, 0}, {10, 0}});
    int32_t first[2], last[2];
    EXPECT_FALSE(empty->FindKeyframesInRange(0, 1, 30, 0, 20, 1, first, last, true, false));
    EXPECT_EQ(first[0], -1);
    EXPECT_FALSE(store->FindKeyframesInRange(3, 1, 30, 0, 20, 1, first, last, true, false));
    EXPECT_EQ(first[0], -1);
    EXPECT_EQ(last[1], -1);
}

TEST_F(SequenceTest, InsertionKeepsTimeOrderAndRefusesASecondKeyframeAtATime)
{
    CKeyFrameStore* store = MakeStore({{5, 1}, {1, 1}, {3, 1}});
    ASSERT_EQ(store->GetKeyframeCount(), 3);
    EXPECT_EQ(store->At(0)->time, 1.0f);
    EXPECT_EQ(store->At(1)->time, 3.0f);
    EXPECT_EQ(store->At(2)->time, 5.0f);
    const int32_t stamp = store->changeStamp;
    KeyChannelMap map;
    map.Init(1);
    EXPECT_FALSE(store->AddKeyframe(3.0f, 2.0f, false, false, map));
    map.FreeElements();
    EXPECT_EQ(store->GetKeyframeCount(), 3);
    EXPECT_FALSE(store->HasChangedSince(stamp));
    map.Init(1);
    EXPECT_TRUE(store->AddKeyframe(std::nanf(""), 1.0f, false, false, map));
    EXPECT_TRUE(std::isnan(store->At(3)->time));
    EXPECT_TRUE(store->HasChangedSince(stamp));
}

TEST_F(SequenceTest, KeyframeLookupByPosition)
{
    // A stretched keyframe runs to the next one; a plain one for its length; the last may end at the length.
    CKeyFrameStore* store = MakeStore({{0, 5}, {10, 0, true}, {20, 10}});
    struct Case
    {
        float p;
        int32_t found;
    } cases[] = {{0, 0},  {4.9f, 0}, {5, -1},    {9, -1}, {10, 1}, {19.5f, 1},
                 {20, 2}, {25, 2},   {29.9f, 2}, {30, 2}, {31, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(Keyframes_FindAt(store, c.p, 30.0f), c.found) << c.p;
    EXPECT_EQ(Keyframes_FindAt(store, 30.0f, 40.0f), -1);
    EXPECT_EQ(Keyframes_GetLength(store, 0, 30), 5.0f);
    EXPECT_EQ(Keyframes_GetLength(store, 1, 30), 9.0f);
    EXPECT_EQ(Keyframes_GetLength(store, 3, 30), 0.0f);
    CKeyFrameStore* lastStretched = MakeStore({{0, 1}, {10, 1, true}});
    EXPECT_EQ(Keyframes_FindAt(lastStretched, 1000.0f, 30.0f), 1);
    EXPECT_EQ(Keyframes_GetLength(lastStretched, 1, 30), 19.0f);
}
