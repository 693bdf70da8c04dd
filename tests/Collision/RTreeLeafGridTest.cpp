// Tests of the grid that follows the instance R-tree's entries: after random placements, moves (within their cells,
// across them, far off) and removals between runs of searches, with the buckets kept from one run to the next, every
// search reports exactly the entries a scan of the rectangles finds, in the order of their slots, for small, large,
// touching, unbounded and far-away queries; a search stopped early reports the same first entries; the pair sweep
// reports each overlapping pair once; a NaN entry refuses the grid while it stays.
#include "Collision/RTree.h"
#include "Collision/RTreeLeafGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace
{

CInstance* Id(uintptr_t n)
{
    return reinterpret_cast<CInstance*>(n * 16);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

float Pick(std::mt19937& rng, int lo, int hi)
{
    return float(std::uniform_int_distribution<int>(lo, hi)(rng));
}

// Mostly small boxes on whole coordinates (so that edges often just touch), some long thin ones over many cells, a few
// unbounded on one side or on every side, a few huge ones, and a few far off (as a room's parked instances are) or
// beyond any cell.
RTreeRect RandomRect(std::mt19937& rng)
{
    auto pick = [&](int lo, int hi) { return Pick(rng, lo, hi); };
    const float x = pick(0, 600), y = pick(0, 600);
    switch (std::uniform_int_distribution<int>(0, 49)(rng))
    {
    case 0:
        return RTreeRect{x, y, x + pick(100, 400), y + pick(0, 3)};
    case 1:
        return RTreeRect{x, y, x + pick(0, 3), y + pick(100, 400)};
    case 2:
        return RTreeRect{-kInf, y, x, y + 5};
    case 3:
        return RTreeRect{x, y, x + 5, kInf};
    case 4:
        return RTreeRect{x - 300, y - 300, x + 300, y + 300};
    case 5:
        return RTreeRect{x - 1e8f, y - 1e8f, x - 1e8f + pick(0, 12), y - 1e8f + pick(0, 12)};
    case 6:
        return RTreeRect{1e30f, y, 1e30f, y + 5};
    case 7:
        return RTreeRect{-kInf, -kInf, kInf, kInf};
    default:
        return RTreeRect{x, y, x + pick(0, 12), y + pick(0, 12)};
    }
}

// The grid with a model of what it holds: each datum's rectangle and the slot the grid gave it.
struct Followed
{
    RTreeLeafGrid grid;
    std::map<CInstance*, std::pair<RTreeRect, int32_t>> model;

    void Place(CInstance* d, const RTreeRect& r)
    {
        auto& [rect, slot] = model.try_emplace(d, r, -1).first->second;
        rect = r;
        grid.Place(d, r, slot);
    }
    void Remove(CInstance* d)
    {
        grid.Remove(d, model.at(d).second);
        model.erase(d);
    }
    // The data whose rectangles overlap the query, in the order of their slots.
    std::vector<CInstance*> Scan(const RTreeRect& q) const
    {
        std::map<int32_t, CInstance*> bySlot;
        for (const auto& [d, held] : model)
            if (RTree_Overlap(held.first, q)) bySlot[held.second] = d;
        std::vector<CInstance*> hits;
        for (const auto& [slot, d] : bySlot)
            hits.push_back(d);
        return hits;
    }
    std::vector<CInstance*> Hits(const RTreeRect& q, size_t stopAfter = SIZE_MAX)
    {
        std::vector<CInstance*> hits;
        grid.SearchEach(q,
                        [&](int32_t slot, CInstance* d)
                        {
                            EXPECT_EQ(grid.Data(slot), d);
                            hits.push_back(d);
                            return hits.size() < stopAfter;
                        });
        return hits;
    }
    // Each overlapping pair reported by the sweep exactly once, and nothing else; the count of those pairs.
    size_t ExpectPairs(const char* what)
    {
        std::map<std::pair<CInstance*, CInstance*>, int> seen;
        grid.PairsEach(
            [&](int32_t u, int32_t v)
            {
                CInstance *a = grid.Data(u), *b = grid.Data(v);
                EXPECT_NE(a, b) << what;
                ++seen[{std::min(a, b), std::max(a, b)}];
            });
        for (const auto& [pair, times] : seen)
        {
            EXPECT_EQ(times, 1) << what;
            EXPECT_TRUE(RTree_Overlap(model.at(pair.first).first, model.at(pair.second).first)) << what;
        }
        size_t overlapping = 0;
        for (auto a = model.begin(); a != model.end(); ++a)
            for (auto b = std::next(a); b != model.end(); ++b)
                overlapping += size_t(RTree_Overlap(a->second.first, b->second.first));
        EXPECT_EQ(seen.size(), overlapping) << what;
        return overlapping;
    }
};

} // namespace

// Rounds of moves between runs of searches: most by a few pixels (within their cells or just across), a few far off
// or to another kind of box, and some placements and removals (whose slots are handed out again). The buckets are
// laid out once and kept through the rounds, and still answer as the scan does.
TEST(RTreeLeafGrid, SearchesAndPairsAfterMovesFindWhatTheRectanglesHold)
{
    std::mt19937 rng(31);
    auto pick = [&](int lo, int hi) { return Pick(rng, lo, hi); };
    Followed f;
    std::vector<CInstance*> data;
    uintptr_t next = 1;
    for (; next <= 2000; ++next)
    {
        data.push_back(Id(next));
        f.Place(Id(next), RandomRect(rng));
    }
    ASSERT_TRUE(f.grid.Prepare());
    const int32_t layouts = f.grid.Layouts();
    for (int round = 0; round < 6; ++round)
    {
        for (int m = 0; m < 1500; ++m)
        {
            const size_t k = std::uniform_int_distribution<size_t>(0, data.size() - 1)(rng);
            CInstance* d = data[k];
            if (m % 60 == 0)
            {
                f.Remove(d);
                data[k] = Id(next++);
                f.Place(data[k], RandomRect(rng));
                continue;
            }
            const RTreeRect r = f.model.at(d).first;
            if (m % 25 == 0)
            {
                f.Place(d, RandomRect(rng));
                continue;
            }
            const float dx = pick(-6, 6), dy = pick(-6, 6);
            f.Place(d, {r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy});
        }
        ASSERT_TRUE(f.grid.Prepare());
        size_t found = 0;
        for (int q = 0; q < 500; ++q)
        {
            RTreeRect query = RandomRect(rng);
            if (q % 100 == 0) query = {-kInf, -kInf, kInf, kInf};
            if (q % 100 == 1) query = {5000, 5000, 5010, 5010};
            if (q % 100 == 2) query = {-50, -50, -40, -40};
            if (q % 100 == 3) query = {-1e8f, -1e8f, -1e8f + 600, -1e8f + 600};
            const std::vector<CInstance*> expected = f.Scan(query);
            ASSERT_EQ(f.Hits(query), expected) << "round " << round << " query " << q;
            found += expected.size();
            if (expected.size() >= 3)
            {
                ASSERT_EQ(f.Hits(query, 2), std::vector<CInstance*>(expected.begin(), expected.begin() + 2));
            }
        }
        EXPECT_GT(found, 3000u);
        EXPECT_GT(f.ExpectPairs("round"), 1000u);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(f.grid.Layouts(), layouts);
}

// A few entries make a small bucket table, so the cells of an entry over several cells often share a bucket: each
// entry and each pair is still reported once, as the entries move through the cells between runs.
TEST(RTreeLeafGrid, EntriesWhoseCellsShareABucketAreReportedOnce)
{
    std::mt19937 rng(5);
    auto pick = [&](int lo, int hi) { return Pick(rng, lo, hi); };
    Followed f;
    for (uintptr_t k = 0; k < 24; ++k)
    {
        const float x = pick(0, 300), y = pick(0, 300), side = k % 2 ? pick(50, 75) : 10.0f;
        f.Place(Id(k + 1), {x, y, x + side, y + side});
    }
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_TRUE(f.grid.Prepare());
        for (int q = 0; q < 400; ++q)
        {
            const float x = pick(-20, 380), y = pick(-20, 380);
            const RTreeRect query{x, y, x + pick(0, 40), y + pick(0, 40)};
            ASSERT_EQ(f.Hits(query), f.Scan(query)) << "round " << round << " query " << q;
        }
        f.ExpectPairs("small table");
        if (HasFatalFailure()) return;
        for (auto& [d, held] : f.model)
        {
            const float dx = pick(-15, 15), dy = pick(-15, 15);
            const RTreeRect r = held.first;
            f.Place(d, {r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy});
        }
    }
}

// An entry with a NaN side refuses the grid while it has one; moved to a whole rectangle, or removed, it no longer
// does. After a clear no slot kept from before is trusted.
TEST(RTreeLeafGrid, AnEntryWithANaNSideRefusesTheGridWhileItStays)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Followed f;
    for (uintptr_t k = 0; k < 20; ++k)
        f.Place(Id(k + 1), {float(k), 0, float(k) + 2, 2});
    EXPECT_TRUE(f.grid.Prepare());
    f.Place(Id(99), {nan, 0, 3, 3});
    EXPECT_FALSE(f.grid.Prepare());
    f.Place(Id(99), {1, 0, 3, 3});
    EXPECT_TRUE(f.grid.Prepare());
    f.Place(Id(5), {0, nan, 3, 3});
    EXPECT_FALSE(f.grid.Prepare());
    f.Remove(Id(5));
    ASSERT_TRUE(f.grid.Prepare());
    EXPECT_EQ(f.Hits({0, 0, 40, 40}), f.Scan({0, 0, 40, 40}));

    const int32_t stale = f.model.at(Id(3)).second;
    f.grid.Clear();
    EXPECT_EQ(f.grid.SlotOf(Id(3), stale), -1);
    f.grid.Remove(Id(3), stale); // nothing to remove
    int32_t slot = stale;
    f.grid.Place(Id(7), {0, 0, 1, 1}, slot);
    f.grid.Place(Id(3), {0, 0, 1, 1}, slot = stale);
    ASSERT_TRUE(f.grid.Prepare());
    std::vector<CInstance*> hits;
    f.grid.SearchEach({0, 0, 5, 5},
                      [&](int32_t, CInstance* d)
                      {
                          hits.push_back(d);
                          return true;
                      });
    EXPECT_EQ(hits, (std::vector<CInstance*>{Id(7), Id(3)}));
}

// The pair sweep over the mix of boxes above (entries over several cells, kept out of the cells, far off, touching),
// after the entries have been placed before the first layout and moved since.
TEST(RTreeLeafGrid, ThePairSweepReportsEachOverlappingPairOnce)
{
    std::mt19937 rng(77);
    Followed f;
    for (uintptr_t k = 0; k < 1500; ++k)
        f.Place(Id(k + 1), RandomRect(rng));
    ASSERT_TRUE(f.grid.Prepare());
    EXPECT_GT(f.ExpectPairs("placed"), 750u);
    for (auto& [d, held] : f.model)
    {
        const float dx = Pick(rng, -40, 40), dy = Pick(rng, -40, 40);
        const RTreeRect r = held.first;
        f.Place(d, {r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy});
    }
    ASSERT_TRUE(f.grid.Prepare());
    EXPECT_GT(f.ExpectPairs("moved"), 750u);
}

// Entries moved into and out of each other's cells between sweeps, the buckets kept: a pair is swept from the sweep
// after its entries meet in a bucket (one that was empty, or held one entry) until the sweep after they part,
// however many of a bucket's entries come and go.
TEST(RTreeLeafGrid, ThePairSweepFollowsEntriesIntoAndOutOfTheirBuckets)
{
    Followed f;
    auto at = [](float x, float y) { return RTreeRect{x, y, x + 10, y + 10}; };
    for (uintptr_t k = 0; k < 40; ++k)
        f.Place(Id(k + 1), at(float(k) * 100, 0));
    ASSERT_TRUE(f.grid.Prepare());
    const int32_t layouts = f.grid.Layouts();
    EXPECT_EQ(f.ExpectPairs("apart"), 0u);
    struct Move
    {
        uintptr_t id;
        float x, y;
        size_t pairs;
    } const moves[] = {
        {1, 203, 4, 1},      // onto 3, its own cell left empty
        {2, 205, 2, 3},      // a third into that cell
        {3, 5000, 5000, 1},  // one of three out, to a cell of its own
        {1, 5004, 5003, 1},  // to it: the pair 1-2 parts and 1-3 meets
        {2, 2000, 0, 2},     // onto 21, its cell left empty
        {21, 5002, 5001, 3}, // out of 2's cell, to the pair 1-3
        {2, 5001, 5006, 6},  // four in one cell
        {3, 200, 0, 3},      // back to its own cell
        {1, 6000, 6000, 1},  // only 2 and 21 left together
        {21, 2000, 0, 0},    // every entry apart again
        {2, 100, 0, 0},
    };
    for (const Move& m : moves)
    {
        f.Place(Id(m.id), at(m.x, m.y));
        ASSERT_TRUE(f.grid.Prepare());
        EXPECT_EQ(f.ExpectPairs("moved"), m.pairs) << "after moving " << m.id;
    }
    EXPECT_EQ(f.grid.Layouts(), layouts);
}
