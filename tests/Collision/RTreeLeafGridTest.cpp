// Tests of the grid of the instance R-tree's leaves: after the tree has taken random inserts, moves and removals, every
// search of the grid reports exactly what the tree's search reports, in the same order, for small, large, touching,
// unbounded and far-away queries; a search stopped early reports the same first entries; a NaN entry refuses the grid.
#include "Collision/RTree.h"
#include "Collision/RTreeLeafGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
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
// unbounded on one side, a few huge ones, and a few far off (as a room's parked instances are) or beyond any cell.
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
    default:
        return RTreeRect{x, y, x + pick(0, 12), y + pick(0, 12)};
    }
}

std::vector<CInstance*> TreeHits(const RTree& tree, const RTreeRect& q, size_t stopAfter = SIZE_MAX)
{
    std::vector<CInstance*> hits;
    tree.SearchEach(q,
                    [&](CInstance* d)
                    {
                        hits.push_back(d);
                        return hits.size() < stopAfter;
                    });
    return hits;
}

std::vector<CInstance*> GridHits(RTreeLeafGrid& grid, const RTreeRect& q, size_t stopAfter = SIZE_MAX)
{
    std::vector<CInstance*> hits;
    grid.SearchEach(q,
                    [&](int32_t rank, CInstance* d)
                    {
                        EXPECT_EQ(grid.Data(rank), d);
                        hits.push_back(d);
                        return hits.size() < stopAfter;
                    });
    return hits;
}

} // namespace

TEST(RTreeLeafGrid, SearchesReportWhatTheTreeReportsInItsOrder)
{
    std::mt19937 rng(31);
    auto pick = [&](int lo, int hi) { return Pick(rng, lo, hi); };
    auto randomRect = [&] { return RandomRect(rng); };
    RTree tree(64);
    std::vector<RTreeRect> stored;
    for (uintptr_t k = 0; k < 2000; ++k)
    {
        stored.push_back(randomRect());
        const float min[2] = {stored[k].minX, stored[k].minY}, max[2] = {stored[k].maxX, stored[k].maxY};
        tree.Insert(min, max, Id(k + 1));
    }
    RTreeLeafGrid grid;
    for (int round = 0; round < 6; ++round)
    {
        // Moves and a few removals reshape the tree between rounds.
        for (int m = 0; m < 1500; ++m)
        {
            const size_t k = std::uniform_int_distribution<size_t>(0, stored.size() - 1)(rng);
            if (tree.Remove(stored[k], Id(k + 1))) continue;
            if (m % 50 == 0)
            {
                stored[k] = {kInf, kInf, kInf, kInf}; // removed for good: found by no query below
                continue;
            }
            const float dx = pick(-6, 6), dy = pick(-6, 6);
            stored[k] = {stored[k].minX + dx, stored[k].minY + dy, stored[k].maxX + dx, stored[k].maxY + dy};
            const float min[2] = {stored[k].minX, stored[k].minY}, max[2] = {stored[k].maxX, stored[k].maxY};
            tree.Insert(min, max, Id(k + 1));
        }
        ASSERT_TRUE(grid.Take(tree));
        size_t found = 0;
        for (int q = 0; q < 1500; ++q)
        {
            RTreeRect query = randomRect();
            if (q % 100 == 0) query = {-kInf, -kInf, kInf, kInf};
            if (q % 100 == 1) query = {5000, 5000, 5010, 5010};
            if (q % 100 == 2) query = {-50, -50, -40, -40};
            if (q % 100 == 3) query = {-1e8f, -1e8f, -1e8f + 600, -1e8f + 600};
            const std::vector<CInstance*> expected = TreeHits(tree, query);
            ASSERT_EQ(GridHits(grid, query), expected) << "round " << round << " query " << q;
            found += expected.size();
            if (expected.size() >= 3)
            {
                ASSERT_EQ(GridHits(grid, query, 2), TreeHits(tree, query, 2));
            }
        }
        EXPECT_GT(found, 10000u);
    }
}

// A few entries make a small bucket table, so the cells of an entry over several cells often share a bucket: each
// entry is still reported once.
TEST(RTreeLeafGrid, EntriesWhoseCellsShareABucketAreReportedOnce)
{
    std::mt19937 rng(5);
    auto pick = [&](int lo, int hi) { return float(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    RTree tree(16);
    for (uintptr_t k = 0; k < 24; ++k)
    {
        const float x = pick(0, 300), y = pick(0, 300), side = k % 2 ? pick(50, 75) : 10.0f;
        const float min[2] = {x, y}, max[2] = {x + side, y + side};
        tree.Insert(min, max, Id(k + 1));
    }
    RTreeLeafGrid grid;
    ASSERT_TRUE(grid.Take(tree));
    for (int q = 0; q < 2000; ++q)
    {
        const float x = pick(-20, 380), y = pick(-20, 380);
        const RTreeRect query{x, y, x + pick(0, 40), y + pick(0, 40)};
        ASSERT_EQ(GridHits(grid, query), TreeHits(tree, query)) << "query " << q;
    }
}

TEST(RTreeLeafGrid, AnEntryWithANaNSideRefusesTheGrid)
{
    RTree tree(16);
    for (uintptr_t k = 0; k < 20; ++k)
    {
        const float min[2] = {float(k), 0}, max[2] = {float(k) + 2, 2};
        tree.Insert(min, max, Id(k + 1));
    }
    RTreeLeafGrid grid;
    EXPECT_TRUE(grid.Take(tree));
    const float min[2] = {std::numeric_limits<float>::quiet_NaN(), 0}, max[2] = {3, 3};
    tree.Insert(min, max, Id(99));
    EXPECT_FALSE(grid.Take(tree));
}

// The sweep of overlapping pairs reports each pair of overlapping entries once and nothing else, for the mix of boxes
// above (entries over several cells, kept out of the cells, far off, touching) and for a small bucket table where an
// entry's cells share buckets.
TEST(RTreeLeafGrid, ThePairSweepReportsEachOverlappingPairOnce)
{
    std::mt19937 rng(77);
    for (const size_t count : {size_t(24), size_t(1500)})
    {
        RTree tree(64);
        std::vector<RTreeRect> rects;
        for (uintptr_t k = 0; k < count; ++k)
        {
            rects.push_back(RandomRect(rng));
            if (count < 100) // a crowd in a small room: cells shared by bucket and many overlaps
            {
                const float x = Pick(rng, 0, 200), y = Pick(rng, 0, 200), side = Pick(rng, 0, 70);
                rects.back() = {x, y, x + side, y + side};
            }
            const float min[2] = {rects[k].minX, rects[k].minY}, max[2] = {rects[k].maxX, rects[k].maxY};
            tree.Insert(min, max, Id(k + 1));
        }
        RTreeLeafGrid grid;
        ASSERT_TRUE(grid.Take(tree));
        std::vector<std::vector<int>> seen(count, std::vector<int>(count, 0));
        grid.PairsEach(
            [&](int32_t u, int32_t v)
            {
                const size_t a = reinterpret_cast<uintptr_t>(grid.Data(u)) / 16 - 1;
                const size_t b = reinterpret_cast<uintptr_t>(grid.Data(v)) / 16 - 1;
                ++seen[std::min(a, b)][std::max(a, b)];
            });
        size_t overlapping = 0;
        for (size_t a = 0; a < count; ++a)
            for (size_t b = a + 1; b < count; ++b)
            {
                const int expected = RTree_Overlap(rects[a], rects[b]) ? 1 : 0;
                overlapping += size_t(expected);
                ASSERT_EQ(seen[a][b], expected) << count << " entries: " << a << " and " << b;
            }
        EXPECT_GT(overlapping, count / 2);
        for (size_t a = 0; a < count; ++a)
            EXPECT_EQ(seen[a][a], 0);
    }
}
