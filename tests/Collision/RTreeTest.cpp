// Tests of the instance R-tree against a brute-force scan: random inserts, removals and moves, the node invariants
// after every step, the split cases, searches that stop early, and the segment test.
#include "Collision/RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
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

// A rectangle at whole-number coordinates from 0 to `farthest`, each side from 0 to `longest` long: small ranges make
// touching edges and equal rectangles common.
RTreeRect RandomRect(std::mt19937& rng, int farthest, int longest)
{
    std::uniform_int_distribution<int> coord(0, farthest), size(0, longest);
    const float x = float(coord(rng)), y = float(coord(rng));
    return RTreeRect{x, y, x + float(size(rng)), y + float(size(rng))};
}

} // namespace

TEST(RTree, RandomInsertRemoveAndMoveMatchABruteForceScan)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> op(0, 9);
    auto randomRect = [&] { return RandomRect(rng, 40, 6); };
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

// Every node's level and count and every entry's rectangle bits and data (or child, by its place in the walk), for
// any kind of node with a level and entries of a rectangle, a child and a datum (entriesOf gives a node's entries).
template <class Node, class EntriesOf> std::vector<uint32_t> DumpNodes(const Node* root, EntriesOf entriesOf)
{
    std::vector<uint32_t> out;
    std::vector<const Node*> nodes{root};
    while (!nodes.empty())
    {
        const Node* n = nodes.back();
        nodes.pop_back();
        const auto entries = entriesOf(n);
        out.push_back(uint32_t(n->level));
        out.push_back(uint32_t(entries.size()));
        for (const auto& e : entries)
        {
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

std::vector<uint32_t> Dump(const RTree& tree)
{
    return DumpNodes(tree.Root(),
                     [](const RTreeNode* n) { return std::span<const RTreeBranch>(n->entries, size_t(n->count)); });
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

// A refreshed entry is found where it is now: in a tree that tracks its leaves, entries moved by a pixel or two (most
// of them rewritten in place: their leaf's rectangle holds them still, or takes them in within its parent's rectangle,
// or the rectangles of a path the insertion would choose take them in) and now and then far off (taken out and put back
// through the root), among inserts and removals. After every step each rectangle above holds its child's entries,
// every node keeps its fill, and a search finds what a scan of the rectangles finds.
TEST(RTree, ARefreshedEntryIsFoundWhereItIsNow)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> coord(0, 120), pct(0, 99);
    auto randomRect = [&] { return RandomRect(rng, 120, 9); };
    std::fill(g_leaves.begin(), g_leaves.end(), RTreeLeafRef{});
    RTree tree(16);
    tree.TrackLeaves(LeafOf);
    std::map<CInstance*, RTreeRect> model;
    uintptr_t next = 1;
    // The refreshes by the road they took: in their leaf's rectangle, in their parent's, widening the path, moved.
    int32_t inLeaf = 0, inParent = 0, alongPath = 0, moved = 0;
    for (int step = 0; step < 6000; ++step)
    {
        const int o = pct(rng);
        if (o < 10 || model.size() < 8)
            Insert(tree, model, Id(next++), randomRect());
        else if (o < 15)
        {
            auto it = model.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng));
            ASSERT_FALSE(tree.Remove(it->second, it->first));
            model.erase(it);
        }
        else
        {
            auto it = model.begin();
            std::advance(it, std::uniform_int_distribution<size_t>(0, model.size() - 1)(rng));
            const RTreeRect from = it->second;
            const float dx = o < 95 ? float(pct(rng) % 5 - 2) : float(coord(rng) - 60);
            const float dy = o < 95 ? float(pct(rng) % 5 - 2) : float(coord(rng) - 60);
            const RTreeRect to{from.minX + dx, from.minY + dy, from.maxX + dx, from.maxY + dy};
            const RTreeNode* leaf = LeafOf(it->first)->leaf;
            const RTreeNode* parent = leaf->parent;
            const bool outsideLeaf = parent && !Contains(parent->entries[leaf->slot].rect, to);
            const bool outsideParent =
                outsideLeaf && (!parent->parent || !Contains(parent->parent->entries[parent->slot].rect, to));
            if (!tree.Refresh(from, to, it->first))
                ++moved;
            else
                ++(!outsideLeaf ? inLeaf : !outsideParent ? inParent : alongPath);
            it->second = to;
        }
        CheckTree(tree, model);
        if (HasFatalFailure()) return;
        for (int q = 0; q < 3; ++q)
        {
            const RTreeRect query = randomRect();
            ASSERT_EQ(Search(tree, query), BruteForce(model, query)) << "step " << step;
        }
    }
    EXPECT_GT(inLeaf, 1000);
    EXPECT_GT(inParent, 500);
    EXPECT_GT(alongPath, 200);
    EXPECT_GT(moved, 150);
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

namespace
{

// A tree made by the plain rules alone, one call at a time and nothing kept between calls: the insertion chooses
// each level's child by scanning the entries' enlargements and areas, splits a full node quadratically, and a
// removal searches from the root, eliminates nodes left with too few entries and reinserts their entries.
class PlainTree
{
  public:
    PlainTree() { m_root = New(0); }

    void Insert(const RTreeBranch& entry, int32_t level)
    {
        Node* added = nullptr;
        if (!InsertAt(entry, m_root, level, &added)) return;
        Node* root = New(m_root->level + 1);
        root->entries.push_back({Cover(m_root), m_root});
        root->entries.push_back({Cover(added), added});
        m_root = root;
    }

    // True when the entry was not found.
    bool Remove(const RTreeRect& rect, CInstance* data)
    {
        std::vector<Node*> cut;
        if (RemoveAt(rect, data, m_root, cut)) return true;
        for (auto k = cut.rbegin(); k != cut.rend(); ++k)
            for (const Entry& e : (*k)->entries)
                Insert({e.rect, e.child ? e.child->self : nullptr, e.data}, (*k)->level);
        if (m_root->level > 0 && m_root->entries.size() == 1) m_root = m_root->entries[0].child;
        return false;
    }

    void Move(const RTreeRect& from, const RTreeRect& to, CInstance* data)
    {
        if (Remove(from, data)) Remove(Cover(m_root), data);
        Insert({to, nullptr, data}, 0);
    }

    // The nodes in the order and the words of Dump.
    std::vector<uint32_t> Dump() const
    {
        return DumpNodes(m_root, [](const Node* n) { return std::span<const Entry>(n->entries); });
    }

  private:
    struct Node;
    struct Entry
    {
        RTreeRect rect;
        Node* child = nullptr;
        CInstance* data = nullptr;
    };
    struct Node
    {
        int32_t level;
        std::vector<Entry> entries;
        RTreeNode* self; // stands for this node in an RTreeBranch handed back to Insert
    };

    static float Area(const RTreeRect& r) { return (r.maxX - r.minX) * (r.maxY - r.minY); }
    static RTreeRect Combine(const RTreeRect& a, const RTreeRect& b)
    {
        return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
    }
    static RTreeRect Cover(const Node* n)
    {
        RTreeRect r = n->entries.empty() ? RTreeRect{} : n->entries[0].rect;
        for (size_t i = 1; i < n->entries.size(); ++i)
            r = Combine(r, n->entries[i].rect);
        return r;
    }

    Node* New(int32_t level)
    {
        m_nodes.push_back(std::make_unique<Node>());
        Node* n = m_nodes.back().get();
        n->level = level;
        n->self = reinterpret_cast<RTreeNode*>(n);
        return n;
    }
    Entry Of(const RTreeBranch& b) const { return {b.rect, reinterpret_cast<Node*>(b.child), b.data}; }

    bool InsertAt(const RTreeBranch& entry, Node* node, int32_t level, Node** added)
    {
        if (node->level > level)
        {
            size_t best = 0;
            float bestGrowth = 0, bestArea = 0;
            for (size_t i = 0; i < node->entries.size(); ++i)
            {
                const float area = Area(node->entries[i].rect);
                const float growth = Area(Combine(entry.rect, node->entries[i].rect)) - area;
                if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea))
                {
                    best = i;
                    bestGrowth = growth;
                    bestArea = area;
                }
            }
            Entry& chosen = node->entries[best];
            Node* split = nullptr;
            if (!InsertAt(entry, chosen.child, level, &split))
            {
                chosen.rect = Combine(entry.rect, chosen.rect);
                return false;
            }
            chosen.rect = Cover(chosen.child);
            return Add({Cover(split), split}, node, added);
        }
        return node->level == level && Add(Of(entry), node, added);
    }

    bool Add(const Entry& entry, Node* node, Node** added)
    {
        if (node->entries.size() < RTREE_MAX_ENTRIES)
        {
            node->entries.push_back(entry);
            return false;
        }
        std::vector<Entry> all = node->entries;
        all.push_back(entry);
        const int32_t n = int32_t(all.size()), limit = n - RTREE_MIN_ENTRIES;
        RTreeRect whole = all[0].rect;
        for (const Entry& e : all)
            whole = Combine(whole, e.rect);
        float worst = -Area(whole) - 1;
        int32_t seeds[2] = {0, 1};
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = i + 1; j < n; ++j)
            {
                const float waste = Area(Combine(all[i].rect, all[j].rect)) - Area(all[i].rect) - Area(all[j].rect);
                if (waste > worst || (i == 0 && j == 1 && waste == worst))
                {
                    worst = waste;
                    seeds[0] = i;
                    seeds[1] = j;
                }
            }
        std::vector<int32_t> group(size_t(n), -1);
        RTreeRect cover[2];
        int32_t count[2] = {0, 0};
        auto join = [&](int32_t i, int32_t g)
        {
            group[size_t(i)] = g;
            cover[g] = count[g] == 0 ? all[size_t(i)].rect : Combine(all[size_t(i)].rect, cover[g]);
            ++count[g];
        };
        join(seeds[0], 0);
        join(seeds[1], 1);
        while (count[0] + count[1] < n && count[0] < limit && count[1] < limit)
        {
            float best = -1;
            int32_t chosen = -1, chosenGroup = 0;
            for (int32_t i = 0; i < n; ++i)
            {
                if (group[size_t(i)] >= 0) continue;
                const float g0 = Area(Combine(all[size_t(i)].rect, cover[0])) - Area(cover[0]);
                const float g1 = Area(Combine(all[size_t(i)].rect, cover[1])) - Area(cover[1]);
                const int32_t g = g1 - g0 < 0 ? 1 : 0;
                const float diff = g ? g0 - g1 : g1 - g0;
                if (diff > best || (diff == best && chosen >= 0 && count[g] < count[chosenGroup]))
                {
                    best = diff;
                    chosen = i;
                    chosenGroup = g;
                }
            }
            if (chosen < 0) break;
            join(chosen, chosenGroup);
        }
        for (int32_t i = 0; i < n; ++i)
            if (group[size_t(i)] < 0) join(i, count[0] >= limit ? 1 : 0);
        Node* other = New(node->level);
        node->entries.clear();
        for (int32_t i = 0; i < n; ++i)
            (group[size_t(i)] == 0 ? node : other)->entries.push_back(all[size_t(i)]);
        *added = other;
        return true;
    }

    bool RemoveAt(const RTreeRect& rect, CInstance* data, Node* node, std::vector<Node*>& cut)
    {
        auto take = [](Node* n, size_t i)
        {
            n->entries[i] = n->entries.back();
            n->entries.pop_back();
        };
        for (size_t i = 0; i < node->entries.size(); ++i)
        {
            Entry& e = node->entries[i];
            if (node->level == 0)
            {
                if (e.data != data) continue;
                take(node, i);
                return false;
            }
            if (!RTree_Overlap(rect, e.rect) || RemoveAt(rect, data, e.child, cut)) continue;
            if (e.child->entries.size() < RTREE_MIN_ENTRIES)
            {
                cut.push_back(e.child);
                take(node, i);
            }
            else
                e.rect = Cover(e.child);
            return false;
        }
        return true;
    }

    std::vector<std::unique_ptr<Node>> m_nodes;
    Node* m_root;
};

} // namespace

// A crowd refreshed as the collision pass refreshes it: every step every mover moves a few pixels (a few jump far, a
// few change size, a few leave and come back, a few are refreshed from a stale box), each refreshed by RTree::Move in a
// tree that tracks its leaves, and the same moves made by the plain rules in a tree of their own: after every step both
// hold the same nodes with the same entries in the same order, bit for bit. One flavour keeps an entry parked far off
// (the covers above it are so large that a small enlargement rounds away), one lays the crowd on a coarse grid of equal
// boxes (ties of enlargement and area everywhere), one far from the origin (coordinates whose last bits round).
TEST(RTree, ARefreshedCrowdIsThePlainTreeNodeByNode)
{
    struct Flavour
    {
        const char* name;
        float origin;
        float spread;
        int sizes;  // box sides are 1 + (k % sizes) * 7 pixels
        int parked; // entries parked at -1e8
    } flavours[] = {{"mixed", 0, 600, 4, 0},
                    {"one parked far off", 0, 600, 4, 1},
                    {"equal boxes on a grid", 0, 60, 1, 0},
                    {"far from the origin", 3.0e6f, 900, 3, 2}};
    for (const Flavour& flavour : flavours)
    {
        SCOPED_TRACE(flavour.name);
        std::mt19937 rng(2027);
        std::uniform_int_distribution<int> pct(0, 99), step4(-4, 4);
        std::uniform_real_distribution<float> at(0.0f, flavour.spread);
        const int32_t n = 900;
        std::fill(g_leaves.begin(), g_leaves.end(), RTreeLeafRef{});
        RTree tracked(64);
        tracked.TrackLeaves(LeafOf);
        PlainTree plain;
        std::vector<RTreeRect> boxes(static_cast<size_t>(n + flavour.parked));
        auto place = [&](int32_t k, float x, float y)
        {
            const float side = float(1 + (k % flavour.sizes) * 7);
            return RTreeRect{x, y, x + side, y + side};
        };
        auto grid = [&](float v) { return flavour.sizes == 1 ? std::floor(v / 8) * 8 : std::floor(v); };
        for (int32_t k = 0; k < n + flavour.parked; ++k)
        {
            if (k < n)
            {
                const float x = flavour.origin + grid(at(rng)), y = flavour.origin + grid(at(rng));
                boxes[size_t(k)] = place(k, x, y);
            }
            else
                boxes[size_t(k)] = place(k, -1e8f, -1e8f + float(k) * 100);
            const RTreeRect& r = boxes[size_t(k)];
            const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
            tracked.Insert(min, max, Id(uintptr_t(k) + 1));
            plain.Insert({r, nullptr, Id(uintptr_t(k) + 1)}, 0);
        }
        ASSERT_EQ(Dump(tracked), plain.Dump());
        std::vector<int32_t> order(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k)
            order[size_t(k)] = k;
        for (int step = 0; step < 40; ++step)
        {
            std::shuffle(order.begin(), order.end(), rng);
            for (const int32_t k : order)
            {
                RTreeRect& r = boxes[size_t(k)];
                const int p = pct(rng);
                RTreeRect to = r;
                if (p < 2)
                {
                    const float x = flavour.origin + grid(at(rng)), y = flavour.origin + grid(at(rng));
                    to = place(k, x, y); // a jump
                }
                else if (p < 4)
                    to = {r.minX, r.minY, r.minX + float(1 + pct(rng) % 40), r.minY + float(1 + pct(rng) % 40)};
                else if (p < 5)
                {
                    // Out and back in: a removal and a later insertion.
                    ASSERT_FALSE(tracked.Remove(r, Id(uintptr_t(k) + 1)));
                    ASSERT_FALSE(plain.Remove(r, Id(uintptr_t(k) + 1)));
                    const float min[2] = {r.minX, r.minY}, max[2] = {r.maxX, r.maxY};
                    tracked.Insert(min, max, Id(uintptr_t(k) + 1));
                    plain.Insert({r, nullptr, Id(uintptr_t(k) + 1)}, 0);
                    continue;
                }
                else
                {
                    const float dx = float(step4(rng)) * (flavour.sizes == 1 ? 8.0f : 1.0f);
                    const float dy = float(step4(rng)) * (flavour.sizes == 1 ? 8.0f : 1.0f);
                    to = {r.minX + dx, r.minY + dy, r.maxX + dx, r.maxY + dy};
                }
                // A few are refreshed from a box the entry no longer has (as an instance whose box changed without
                // a refresh): one near it, which may or may not meet the entry's path, and one far from everything,
                // found through the whole tree.
                RTreeRect from = r;
                if (p == 5)
                    from = {r.minX + 9, r.minY - 9, r.maxX + 9, r.maxY - 9};
                else if (p == 6)
                    from = {-5e8f, -5e8f, -5e8f + 1, -5e8f + 1};
                tracked.Move(from, to, Id(uintptr_t(k) + 1));
                plain.Move(from, to, Id(uintptr_t(k) + 1));
                r = to;
            }
            ASSERT_EQ(Dump(tracked), plain.Dump()) << "step " << step;
        }
        EXPECT_GE(tracked.Root()->level, 3);
    }
}
