// Tests of the instance R-tree against a brute-force scan: random inserts, removals and moves, the node invariants
// after every step, the split cases, searches that stop early, and the segment test.
#include "Collision/RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace
{

CInstance* Id(uintptr_t n)
{
    return reinterpret_cast<CInstance*>(n * 16);
}

bool Contains(const RTreeRect& outer, const RTreeRect& inner)
{
    return outer.minX <= inner.minX && outer.minY <= inner.minY && outer.maxX >= inner.maxX && outer.maxY >= inner.maxY;
}

// Every non-root node holds 2 to 6 entries, every entry's rectangle covers its child's entries, all leaves are at
// level 0 and levels fall by one per step. Returns the data found in the leaves.
void CheckNode(const RTreeNode* node, bool root, std::multiset<CInstance*>& data)
{
    ASSERT_LE(node->count, RTREE_MAX_ENTRIES);
    if (!root)
    {
        ASSERT_GE(node->count, RTREE_MIN_ENTRIES);
    }
    for (int32_t i = 0; i < node->count; ++i)
    {
        const RTreeBranch& e = node->entries[i];
        if (node->level == 0)
        {
            data.insert(e.data);
            continue;
        }
        ASSERT_EQ(e.child->level, node->level - 1);
        ASSERT_TRUE(Contains(e.rect, RTree::Cover(e.child)));
        CheckNode(e.child, false, data);
    }
}

void CheckTree(const RTree& tree, const std::map<CInstance*, RTreeRect>& model)
{
    std::multiset<CInstance*> data;
    CheckNode(tree.Root(), true, data);
    ASSERT_EQ(data.size(), model.size());
    for (const auto& [d, r] : model)
        ASSERT_EQ(data.count(d), 1u);
}

std::vector<CInstance*> Search(const RTree& tree, const RTreeRect& q)
{
    std::vector<CInstance*> hits;
    const float min[2] = {q.minX, q.minY}, max[2] = {q.maxX, q.maxY};
    const int32_t n = tree.Search(
        min, max,
        [](CInstance* d, void* c)
        {
            static_cast<std::vector<CInstance*>*>(c)->push_back(d);
            return true;
        },
        &hits);
    EXPECT_EQ(n, int32_t(hits.size()));
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::vector<CInstance*> BruteForce(const std::map<CInstance*, RTreeRect>& model, const RTreeRect& q)
{
    std::vector<CInstance*> hits;
    for (const auto& [d, r] : model)
        if (RTree_Overlap(r, q)) hits.push_back(d);
    std::sort(hits.begin(), hits.end());
    return hits;
}

void Insert(RTree& tree, std::map<CInstance*, RTreeRect>& model, CInstance* d, const RTreeRect& r)
{
    const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
    tree.Insert(min, max, d);
    model[d] = r;
}

} // namespace

TEST(RTree, RandomInsertRemoveAndMoveMatchABruteForceScan)
{
    std::mt19937 rng(12345);
    // Small whole-number coordinates make touching edges and equal rectangles common.
    std::uniform_int_distribution<int> coord(0, 40), size(0, 6), op(0, 9);
    auto randomRect = [&]
    {
        const float x = float(coord(rng)), y = float(coord(rng));
        return RTreeRect{x, y, x + float(size(rng)), y + float(size(rng))};
    };
    RTree tree(8); // small blocks so the pool grows and recycles
    std::map<CInstance*, RTreeRect> model;
    uintptr_t next = 1;
    for (int step = 0; step < 3000; ++step)
    {
        const int o = op(rng);
        if (o < 5 || model.size() < 3)
            Insert(tree, model, Id(next++), randomRect());
        else
        {
            auto it = model.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng));
            CInstance* d = it->first;
            RTreeRect stored = it->second;
            if (o < 8)
            {
                // Removal with a stale rectangle may miss; the whole tree's cover always finds it.
                RTreeRect stale = o == 7 ? randomRect() : stored;
                if (tree.Remove(stale, d))
                {
                    ASSERT_FALSE(tree.Remove(RTree::Cover(tree.Root()), d));
                }
                model.erase(it);
                if (o == 6) Insert(tree, model, d, randomRect()); // a move
            }
            else
            {
                ASSERT_TRUE(tree.Remove(stored, Id(next + 1000))); // not present: nothing changes
            }
        }
        CheckTree(tree, model);
        if (HasFatalFailure()) return;
        const RTreeRect q = randomRect();
        ASSERT_EQ(Search(tree, q), BruteForce(model, q)) << "step " << step;
    }
}

TEST(RTree, SplitsKeepTheGroupsFilledAndTheOldRootFirst)
{
    struct Case
    {
        const char* name;
        std::vector<RTreeRect> rects;
    } cases[] = {
        {"two clusters",
         {{0, 0, 1, 1},
          {100, 0, 101, 1},
          {1, 1, 2, 2},
          {101, 1, 102, 2},
          {2, 0, 3, 1},
          {102, 0, 103, 1},
          {0, 2, 1, 3}}},
        {"equal rectangles", std::vector<RTreeRect>(7, RTreeRect{5, 5, 6, 6})},
        {"one far outlier",
         {{0, 0, 1, 1},
          {0, 0, 1, 1},
          {1, 0, 2, 1},
          {1, 1, 2, 2},
          {0, 1, 1, 2},
          {2, 2, 3, 3},
          {1000, 1000, 1001, 1001}}},
        {"a line of points",
         {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 3, 0}, {4, 0, 4, 0}, {5, 0, 5, 0}, {6, 0, 6, 0}}},
    };
    for (const Case& c : cases)
    {
        RTree tree(1024);
        std::map<CInstance*, RTreeRect> model;
        const RTreeNode* firstRoot = tree.Root();
        for (size_t k = 0; k < c.rects.size(); ++k)
            Insert(tree, model, Id(k + 1), c.rects[k]);
        const RTreeNode* root = tree.Root();
        ASSERT_EQ(root->level, 1) << c.name;
        ASSERT_EQ(root->count, 2) << c.name;
        EXPECT_EQ(root->entries[0].child, firstRoot) << c.name;
        EXPECT_GE(root->entries[0].child->count, 2) << c.name;
        EXPECT_GE(root->entries[1].child->count, 2) << c.name;
        CheckTree(tree, model);
    }
}

TEST(RTree, IdenticalRectanglesAreRemovedByTheirData)
{
    RTree tree(1024);
    std::map<CInstance*, RTreeRect> model;
    const RTreeRect r{1, 1, 4, 4};
    for (uintptr_t k = 1; k <= 20; ++k)
        Insert(tree, model, Id(k), r);
    ASSERT_FALSE(tree.Remove(r, Id(7)));
    model.erase(Id(7));
    CheckTree(tree, model);
    EXPECT_EQ(Search(tree, r), BruteForce(model, r));
}

// The same data twice, in leaves far apart: each removal takes the copy that comes first in search order and leaves
// the other where it was.
TEST(RTree, DataInsertedTwiceIsRemovedInSearchOrder)
{
    RTree tree(1024);
    for (uintptr_t k = 1; k <= 40; ++k)
    {
        const float x = float(k % 2) * 200.0f + float(k);
        const float min[2] = {x, 0.0f}, max[2] = {x + 1.0f, 1.0f};
        tree.Insert(min, max, Id(k));
    }
    CInstance* twice = Id(99);
    for (const float x : {300.0f, -50.0f})
    {
        const float min[2] = {x, 0.0f}, max[2] = {x + 1.0f, 1.0f};
        tree.Insert(min, max, twice);
    }
    ASSERT_GT(tree.Root()->level, 0);
    // Where the copies lie, in search order (a line through every entry).
    struct Copies
    {
        CInstance* data;
        std::vector<float> at;
    };
    auto copies = [&]
    {
        Copies c{twice, {}};
        tree.SearchLine(
            -100.0f, 0.5f, 500.0f, 0.0f,
            [](CInstance* d, void* context, const RTreeRect& r)
            {
                auto* each = static_cast<Copies*>(context);
                if (d == each->data) each->at.push_back(r.minX);
                return true;
            },
            &c);
        return c.at;
    };
    const std::vector<float> before = copies();
    ASSERT_EQ(before.size(), 2u);
    ASSERT_FALSE(tree.Remove(RTree::Cover(tree.Root()), twice));
    EXPECT_EQ(copies(), std::vector<float>{before[1]});
    ASSERT_FALSE(tree.Remove(RTree::Cover(tree.Root()), twice));
    EXPECT_TRUE(copies().empty());
    EXPECT_TRUE(tree.Remove(RTree::Cover(tree.Root()), twice));
}

TEST(RTree, RemovingShrinksTheTreeBackToALeaf)
{
    RTree tree(1024);
    std::map<CInstance*, RTreeRect> model;
    for (uintptr_t k = 1; k <= 40; ++k)
        Insert(tree, model, Id(k), RTreeRect{float(k), 0, float(k) + 1, 1});
    ASSERT_GE(tree.Root()->level, 1);
    for (uintptr_t k = 1; k <= 39; ++k)
    {
        ASSERT_FALSE(tree.Remove(model[Id(k)], Id(k)));
        model.erase(Id(k));
        CheckTree(tree, model);
    }
    EXPECT_EQ(tree.Root()->level, 0);
    EXPECT_EQ(tree.Root()->count, 1);
}

TEST(RTree, TouchingRectanglesAreFoundAndAStoppedSearchCountsOne)
{
    RTree tree(1024);
    std::map<CInstance*, RTreeRect> model;
    for (uintptr_t k = 1; k <= 10; ++k)
        Insert(tree, model, Id(k), RTreeRect{0, 0, 10, 10});
    Insert(tree, model, Id(11), RTreeRect{20, 20, 30, 30});
    EXPECT_EQ(Search(tree, RTreeRect{10, 10, 20, 20}).size(), 11u); // corner and edge contact
    const float min[2] = {0, 0}, max[2] = {5, 5};
    EXPECT_EQ(tree.Search(
                  min, max, [](CInstance*, void*) { return false; }, nullptr),
              1);
}

TEST(RTree, SegmentSearchAgainstBoxes)
{
    struct
    {
        float x1, y1, x2, y2;
        bool meets;
    } cases[] = {
        {0, 5, 20, 5, true},          // straight through
        {0, -10, 20, -5, false},      // above
        {0, -3, 30, 1, false},        // both ends beside the box, the clipped part above it
        {0, 0, 20, 20, true},         // diagonal
        {5, -5, 5, 20, true},         // vertical inside the x range
        {10.5f, -5, 10.5f, 20, true}, // vertical between right and right + 1 (no division by zero)
        {11, -5, 11, 20, false},      // at right + 1
        {-5, 11, 30, 11, false},      // at bottom + 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(Collision_SegmentMeetsBox(c.x1, c.y1, c.x2, c.y2, 0, 0, 10, 10), c.meets)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;

    RTree tree(1024);
    std::map<CInstance*, RTreeRect> model;
    for (uintptr_t k = 0; k < 30; ++k)
        Insert(tree, model, Id(k + 1), RTreeRect{float(k * 10), 0, float(k * 10 + 5), 5});
    int32_t hits = tree.SearchLine(0, 2, 300, 0, nullptr, nullptr);
    EXPECT_EQ(hits, 30);
    hits = tree.SearchLine(0, 100, 300, 0, nullptr, nullptr);
    EXPECT_EQ(hits, 0);
}

// The tree's shape and the order of its hits are part of what the collision pass promises (events fire in search
// order), so a long random run of inserts, removals with stored, stale and missing rectangles, moves and odd
// rectangles (NaN and infinite corners) must leave exactly the trees it always left: every node's level, count,
// rectangles and data in order, and the order of hits of a search after every step, folded into one digest.
// Where each datum's leaf is kept for a tree that tracks its leaves (the data are Id(n), n below the vector's size).
namespace
{
std::vector<RTreeLeafRef> g_leaves(8192);
RTreeLeafRef* LeafOf(CInstance* data)
{
    return &g_leaves[reinterpret_cast<uintptr_t>(data) / 16];
}

// Every node's level and count and every entry's rectangle bits and data (or child, by its place in the walk).
std::vector<uint32_t> Dump(const RTree& tree)
{
    std::vector<uint32_t> out;
    std::vector<const RTreeNode*> nodes{tree.Root()};
    while (!nodes.empty())
    {
        const RTreeNode* n = nodes.back();
        nodes.pop_back();
        out.push_back(uint32_t(n->level));
        out.push_back(uint32_t(n->count));
        for (int32_t i = 0; i < n->count; ++i)
        {
            const RTreeBranch& e = n->entries[i];
            uint32_t bits[4];
            std::memcpy(bits, &e.rect, sizeof bits);
            out.insert(out.end(), bits, bits + 4);
            if (n->level > 0)
                nodes.push_back(e.child);
            else
                out.push_back(uint32_t(reinterpret_cast<uintptr_t>(e.data)));
        }
    }
    return out;
}
} // namespace

// The same shapes, entry orders and search results with the removal that starts from the data's leaf as with the one
// that searches for it.
TEST(RTree, ShapesAndSearchOrderStayAsTheyWere)
{
    for (const bool tracked : {false, true})
    {
        uint64_t digest = 1469598103934665603ull;
        auto fold = [&](uint64_t v)
        {
            for (int b = 0; b < 8; ++b)
            {
                digest ^= (v >> (8 * b)) & 0xff;
                digest *= 1099511628211ull;
            }
        };
        auto foldFloat = [&](float f)
        {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            fold(bits);
        };
        std::vector<const RTreeNode*> nodes;
        auto foldTree = [&](const RTree& tree)
        {
            nodes.assign(1, tree.Root());
            while (!nodes.empty())
            {
                const RTreeNode* n = nodes.back();
                nodes.pop_back();
                fold(uint64_t(n->level) << 32 | uint32_t(n->count));
                for (int32_t i = n->count - 1; i >= 0; --i)
                {
                    const RTreeBranch& e = n->entries[i];
                    foldFloat(e.rect.minX);
                    foldFloat(e.rect.minY);
                    foldFloat(e.rect.maxX);
                    foldFloat(e.rect.maxY);
                    if (n->level > 0)
                        nodes.push_back(e.child);
                    else
                        fold(reinterpret_cast<uintptr_t>(e.data));
                }
            }
        };

        std::mt19937 rng(777);
        std::uniform_int_distribution<int> coord(0, 60), size(0, 9), op(0, 99);
        const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
        auto randomRect = [&]
        {
            const float x = float(coord(rng)), y = float(coord(rng));
            RTreeRect r{x, y, x + float(size(rng)), y + float(size(rng))};
            switch (op(rng))
            {
            case 0:
                r.minX = nan;
                break;
            case 1:
                r.maxY = nan;
                break;
            case 2:
                r.maxX = inf;
                break;
            case 3:
                r.minY = -inf;
                break;
            default:
                break;
            }
            return r;
        };
        RTree tree(16);
        if (tracked) tree.TrackLeaves(LeafOf);
        std::vector<std::pair<CInstance*, RTreeRect>> live;
        uintptr_t next = 1;
        int32_t removed = 0, missed = 0;
        for (int step = 0; step < 6000; ++step)
        {
            const int o = op(rng);
            if (o < 45 || live.size() < 4)
            {
                const RTreeRect r = randomRect();
                const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
                live.push_back({Id(next), r});
                tree.Insert(min, max, Id(next++));
            }
            else
            {
                const size_t k = std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng);
                auto& [d, stored] = live[k];
                const RTreeRect query = o < 80 ? stored : o < 95 ? randomRect() : RTree::Cover(tree.Root());
                const bool notFound = tree.Remove(query, d);
                fold(notFound);
                if (notFound)
                    ++missed;
                else
                {
                    ++removed;
                    if (o < 65)
                    {
                        // A move: the entry comes back somewhere near.
                        RTreeRect r = stored;
                        r.minX += 3;
                        r.maxX += 3;
                        r.minY -= 2;
                        r.maxY -= 2;
                        const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
                        tree.Insert(min, max, d);
                        stored = r;
                    }
                    else
                    {
                        live[k] = live.back();
                        live.pop_back();
                    }
                }
            }
            foldTree(tree);
            const RTreeRect q = randomRect();
            const float min[2] = {q.minX, q.minY}, max[2] = {q.maxX, q.maxY};
            std::vector<CInstance*> hits;
            fold(uint32_t(tree.Search(
                min, max,
                [](CInstance* d, void* c)
                {
                    static_cast<std::vector<CInstance*>*>(c)->push_back(d);
                    return true;
                },
                &hits)));
            for (CInstance* h : hits)
                fold(reinterpret_cast<uintptr_t>(h));
        }
        EXPECT_GT(removed, 1000);
        EXPECT_GT(missed, 100);
        EXPECT_EQ(digest, 0xee465e12b774fec1ull) << std::hex << digest << (tracked ? " tracking leaves" : "");
    }
}

// A tree that tracks its leaves (removal from the named leaf, covers refreshed only as far as they change, a moved
// entry put back into its leaf where the insertion would choose that leaf anyway) against one that searches for every
// removal, refreshes every cover on the way and inserts every moved entry from the root, over the same random
// operations: after every step both must hold the same nodes with the same entries in the same order, bit for bit.
// Run on plain boxes, on boxes with sides at 0 and -0 (which min and max keep in argument order), and with a few NaN
// sides.
TEST(RTree, ATrackedTreeStaysTheSearchedTreeBitForBit)
{
    struct Flavour
    {
        const char* name;
        int zeros; // in 100: a side set to 0 or -0
        int nans;  // in 100: a side set to NaN
    } flavours[] = {{"plain", 0, 0}, {"signed zeros", 30, 0}, {"NaN sides", 0, 2}};
    for (const Flavour& flavour : flavours)
    {
        std::mt19937 rng(4242);
        std::uniform_int_distribution<int> coord(-30, 30), size(0, 9), pct(0, 99);
        auto side = [&](float v)
        {
            const int p = pct(rng);
            if (p < flavour.zeros) return p % 2 ? -0.0f : 0.0f;
            if (p >= 100 - flavour.nans) return std::numeric_limits<float>::quiet_NaN();
            return v;
        };
        auto randomRect = [&]
        {
            const float x = float(coord(rng)), y = float(coord(rng));
            return RTreeRect{side(x), side(y), side(x + float(size(rng))), side(y + float(size(rng)))};
        };
        std::fill(g_leaves.begin(), g_leaves.end(), RTreeLeafRef{});
        RTree searched(16), tracked(16);
        tracked.TrackLeaves(LeafOf);
        std::vector<std::pair<CInstance*, RTreeRect>> live;
        uintptr_t next = 1;
        int32_t moves = 0;
        for (int step = 0; step < 4000; ++step)
        {
            const int o = pct(rng);
            if (o < 40 || live.size() < 4)
            {
                const RTreeRect r = randomRect();
                const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
                live.push_back({Id(next), r});
                searched.Insert(min, max, Id(next));
                tracked.Insert(min, max, Id(next++));
            }
            else
            {
                const size_t k = std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng);
                auto& [d, stored] = live[k];
                const RTreeRect query = o < 90 ? stored : randomRect();
                if (o < 75)
                {
                    // A move by a pixel or two, as most moves in a step are; a stale rectangle finds the entry
                    // through the whole tree.
                    const float dx = float(pct(rng) % 5 - 2), dy = float(pct(rng) % 5 - 2);
                    const RTreeRect r{side(stored.minX + dx), side(stored.minY + dy), side(stored.maxX + dx),
                                      side(stored.maxY + dy)};
                    const bool found = !searched.Remove(query, d) || !searched.Remove(RTree::Cover(searched.Root()), d);
                    if (found)
                    {
                        const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
                        searched.Insert(min, max, d);
                        tracked.Move(query, r, d);
                        stored = r;
                        ++moves;
                    }
                    else
                    {
                        // An entry that no removal reaches (a NaN side) would be inserted twice: it stays put.
                        ASSERT_TRUE(tracked.Remove(query, d)) << flavour.name << " step " << step;
                        ASSERT_TRUE(tracked.Remove(RTree::Cover(tracked.Root()), d))
                            << flavour.name << " step " << step;
                    }
                }
                else
                {
                    const bool missed = searched.Remove(query, d);
                    ASSERT_EQ(tracked.Remove(query, d), missed) << flavour.name << " step " << step;
                    if (!missed)
                    {
                        live[k] = live.back();
                        live.pop_back();
                    }
                }
            }
            ASSERT_EQ(Dump(tracked), Dump(searched)) << flavour.name << " step " << step;
        }
        EXPECT_GT(moves, 500) << flavour.name;
    }
}

// A moved entry whose new rectangle has a NaN side: every enlargement is NaN, so the insertion keeps the first entry at
// every level whatever the path the entry came from; the moved entry must land where that insertion puts it. Each
// side in turn, for every entry of a two-level tree.
TEST(RTree, AMoveToARectangleWithANaNSideGoesWhereTheInsertionPutsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t side = 0; side < 4; ++side)
        for (uintptr_t moved = 1; moved <= 40; ++moved)
        {
            std::fill(g_leaves.begin(), g_leaves.end(), RTreeLeafRef{});
            RTree searched(16), tracked(16);
            tracked.TrackLeaves(LeafOf);
            std::mt19937 rng(11);
            std::uniform_int_distribution<int> coord(0, 90), size(1, 9);
            RTreeRect from{};
            for (uintptr_t n = 1; n <= 40; ++n)
            {
                const float x = float(coord(rng)), y = float(coord(rng));
                const RTreeRect r{x, y, x + float(size(rng)), y + float(size(rng))};
                const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
                searched.Insert(min, max, Id(n));
                tracked.Insert(min, max, Id(n));
                if (n == moved) from = r;
            }
            ASSERT_GE(tracked.Root()->level, 1);
            RTreeRect to{from.minX + 1, from.minY + 1, from.maxX + 1, from.maxY + 1};
            (&to.minX)[side] = nan;
            ASSERT_FALSE(searched.Remove(from, Id(moved)));
            const float min[2] = {to.minX, to.minY}, max[2] = {to.maxX, to.maxY};
            searched.Insert(min, max, Id(moved));
            tracked.Move(from, to, Id(moved));
            ASSERT_EQ(Dump(tracked), Dump(searched)) << "side " << side << ", entry " << moved;
        }
}
