// The instance R-tree: insertion with the quadratic split, removal with reinsertion, rectangle and segment searches,
// and the node pool.
#include "Collision/RTree.h"

#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The nodes a removal cut off for having too few entries, deepest first: at most one per level below the root.
struct RTreeReinsert
{
    RTreeNode** nodes;
    int32_t count;
};

namespace
{

// Forced inline: the tree's updates call these in every loop, and a build without full optimisation keeps them calls.
[[gnu::always_inline]] inline float Area(const RTreeRect& r)
{
    return (r.maxX - r.minX) * (r.maxY - r.minY);
}

[[gnu::always_inline]] inline RTreeRect Combine(const RTreeRect& a, const RTreeRect& b)
{
    return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX), std::max(a.maxY, b.maxY)};
}

// Removes entry i by moving the last entry into its place.
void DisconnectBranch(RTreeNode* node, int32_t i)
{
    node->entries[i] = node->entries[node->count - 1];
    --node->count;
    if (node->level > 0 && i < node->count) node->entries[i].child->slot = i;
}

bool SameBits(const RTreeRect& a, const RTreeRect& b)
{
    uint64_t x[2], y[2];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return x[0] == y[0] && x[1] == y[1];
}

// A side that min and max could order differently depending on which comes first.
[[maybe_unused]] bool Unordered(float v)
{
    return std::isnan(v) || (v == 0.0f && std::signbit(v));
}

// The insertion's choice of child for a rectangle at an internal node, from each entry's enlargement,
// area(combine(rect, entry)) - area(entry), and area: the first entry is taken, and a later one replaces the choice
// when its enlargement is strictly smaller, or equal with a strictly smaller area.
int32_t ChooseByScan(const float* growths, const float* areas, int32_t count)
{
    int32_t best = 0;
    for (int32_t i = 1; i < count; ++i)
        if (growths[i] < growths[best] || (growths[i] == growths[best] && areas[i] < areas[best])) best = i;
    return best;
}

#if defined(__SSE2__)
struct FourPairs
{
    __m128 growth, area, valid;
};

// The enlargements and areas of entries 0 to 3 (those from count on are left out). The vector min and max give what
// std::min and std::max give for every pair of arguments, NaN and signed zeros included, so every value has the bits
// the scan's would have. Every node's six entries are always readable (the pool's blocks start zeroed), so the
// entries are read whatever the count, without a branch on it.
[[gnu::always_inline]] inline FourPairs PairsLow(const RTreeNode* node, __m128 minX, __m128 minY, __m128 maxX,
                                                 __m128 maxY)
{
    const RTreeBranch* e = node->entries;
    __m128 r0 = _mm_loadu_ps(&e[0].rect.minX), r1 = _mm_loadu_ps(&e[1].rect.minX);
    __m128 r2 = _mm_loadu_ps(&e[2].rect.minX), r3 = _mm_loadu_ps(&e[3].rect.minX);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // the four entries' min x, min y, max x and max y
    FourPairs p;
    p.area = _mm_mul_ps(_mm_sub_ps(r2, r0), _mm_sub_ps(r3, r1));
    const __m128 width = _mm_sub_ps(_mm_max_ps(r2, maxX), _mm_min_ps(r0, minX));
    const __m128 height = _mm_sub_ps(_mm_max_ps(r3, maxY), _mm_min_ps(r1, minY));
    p.growth = _mm_sub_ps(_mm_mul_ps(width, height), p.area);
    p.valid = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(node->count)));
    return p;
}

// The same for entries 4 and 5, in the two low lanes (the high two are left out): the two entries' sides paired as
// (min x, min x, min y, min y) and (max x, max x, max y, max y), each width lane multiplied by its height lane.
[[gnu::always_inline]] inline FourPairs PairsHigh(const RTreeNode* node, __m128 minX, __m128 minY, __m128 maxX,
                                                  __m128 maxY)
{
    const RTreeBranch* e = node->entries;
    const __m128 a = _mm_loadu_ps(&e[4].rect.minX), b = _mm_loadu_ps(&e[5].rect.minX);
    const __m128 mins = _mm_unpacklo_ps(a, b), maxes = _mm_unpackhi_ps(a, b);
    const __m128 sides = _mm_sub_ps(maxes, mins);
    FourPairs p;
    p.area = _mm_mul_ps(sides, _mm_movehl_ps(sides, sides));
    const __m128 combined =
        _mm_sub_ps(_mm_max_ps(maxes, _mm_movelh_ps(maxX, maxY)), _mm_min_ps(mins, _mm_movelh_ps(minX, minY)));
    p.growth = _mm_sub_ps(_mm_mul_ps(combined, _mm_movehl_ps(combined, combined)), p.area);
    p.valid = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(4, 5, 6, 7), _mm_set1_epi32(node->count)));
    return p;
}

// Whether the choice is the entry at the slot: without a NaN among the pairs the scan's choice is the first entry of
// least (enlargement, area), so the slot is chosen when no entry has a smaller pair and none before it an equal one;
// every comparison is made at once and nothing branches on the entries. With a NaN the scan's order decides. Forced
// inline, as ExactCover: a refresh calls both at every level of its path.
[[gnu::always_inline]] inline bool Chooses(const RTreeNode* node, const RTreeRect& rect, int32_t slot)
{
    const __m128 minX = _mm_set1_ps(rect.minX), minY = _mm_set1_ps(rect.minY), maxX = _mm_set1_ps(rect.maxX),
                 maxY = _mm_set1_ps(rect.maxY);
    const FourPairs lo = PairsLow(node, minX, minY, maxX, maxY), hi = PairsHigh(node, minX, minY, maxX, maxY);
    alignas(16) float growths[8], areas[8];
    _mm_store_ps(growths, lo.growth);
    _mm_store_ps(growths + 4, hi.growth);
    _mm_store_ps(areas, lo.area);
    _mm_store_ps(areas + 4, hi.area);
    if (_mm_movemask_ps(_mm_or_ps(_mm_and_ps(lo.valid, _mm_cmpunord_ps(lo.growth, lo.area)),
                                  _mm_and_ps(hi.valid, _mm_cmpunord_ps(hi.growth, hi.area)))))
        return ChooseByScan(growths, areas, node->count) == slot;
    const __m128 growth = _mm_set1_ps(growths[slot]), area = _mm_set1_ps(areas[slot]);
    const __m128i at = _mm_set1_epi32(slot);
    auto beaten = [&](const FourPairs& p, int32_t first)
    {
        const __m128 before =
            _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(first, first + 1, first + 2, first + 3), at));
        const __m128 sameGrowth = _mm_cmpeq_ps(p.growth, growth);
        const __m128 smallerArea =
            _mm_or_ps(_mm_cmplt_ps(p.area, area), _mm_and_ps(_mm_cmpeq_ps(p.area, area), before));
        return _mm_and_ps(p.valid, _mm_or_ps(_mm_cmplt_ps(p.growth, growth), _mm_and_ps(sameGrowth, smallerArea)));
    };
    return _mm_movemask_ps(_mm_or_ps(beaten(lo, 0), beaten(hi, 4))) == 0;
}

// The four lanes' least value, in every lane.
[[gnu::always_inline]] inline __m128 LeastOfFour(__m128 v)
{
    v = _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_min_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
}

[[gnu::always_inline]] inline __m128 Select(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The insertion's choice of child (ChooseByScan's) made without branching on the entries: without a NaN among the
// pairs it is the first entry of least enlargement and, among those, of least area. With a NaN the scan decides.
int32_t ChooseSubtree(const RTreeNode* node, const RTreeRect& rect)
{
    const __m128 minX = _mm_set1_ps(rect.minX), minY = _mm_set1_ps(rect.minY), maxX = _mm_set1_ps(rect.maxX),
                 maxY = _mm_set1_ps(rect.maxY);
    const FourPairs lo = PairsLow(node, minX, minY, maxX, maxY), hi = PairsHigh(node, minX, minY, maxX, maxY);
    if (_mm_movemask_ps(_mm_or_ps(_mm_and_ps(lo.valid, _mm_cmpunord_ps(lo.growth, lo.area)),
                                  _mm_and_ps(hi.valid, _mm_cmpunord_ps(hi.growth, hi.area)))))
    {
        alignas(16) float growths[8], areas[8];
        _mm_store_ps(growths, lo.growth);
        _mm_store_ps(growths + 4, hi.growth);
        _mm_store_ps(areas, lo.area);
        _mm_store_ps(areas + 4, hi.area);
        return ChooseByScan(growths, areas, node->count);
    }
    const __m128 inf = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 growth = LeastOfFour(_mm_min_ps(Select(lo.valid, lo.growth, inf), Select(hi.valid, hi.growth, inf)));
    const __m128 loLeast = _mm_and_ps(lo.valid, _mm_cmpeq_ps(lo.growth, growth));
    const __m128 hiLeast = _mm_and_ps(hi.valid, _mm_cmpeq_ps(hi.growth, growth));
    const __m128 area = LeastOfFour(_mm_min_ps(Select(loLeast, lo.area, inf), Select(hiLeast, hi.area, inf)));
    const int32_t chosen = _mm_movemask_ps(_mm_and_ps(loLeast, _mm_cmpeq_ps(lo.area, area))) |
                           _mm_movemask_ps(_mm_and_ps(hiLeast, _mm_cmpeq_ps(hi.area, area))) << 4;
    return chosen ? __builtin_ctz(uint32_t(chosen)) : 0;
}
#else
int32_t ChooseSubtree(const RTreeNode* node, const RTreeRect& rect)
{
    float growths[RTREE_MAX_ENTRIES] = {}, areas[RTREE_MAX_ENTRIES] = {};
    for (int32_t i = 0; i < node->count; ++i)
    {
        areas[i] = Area(node->entries[i].rect);
        growths[i] = Area(Combine(rect, node->entries[i].rect)) - areas[i];
    }
    return ChooseByScan(growths, areas, node->count);
}

bool Chooses(const RTreeNode* node, const RTreeRect& rect, int32_t slot)
{
    return ChooseSubtree(node, rect) == slot;
}
#endif

#if defined(__SSE2__)
// RTree::Cover of a node of at least two entries whose sides are neither NaN nor negative zero: then every order of
// taking the minima and maxima gives the same bits, so all six entries are combined at once, those from the count
// on stood in for by the first.
[[gnu::always_inline]] inline RTreeRect ExactCover(const RTreeNode* node)
{
    const RTreeBranch* e = node->entries;
    const __m128 first = _mm_loadu_ps(&e[0].rect.minX), second = _mm_loadu_ps(&e[1].rect.minX);
    const __m128i count = _mm_set1_epi32(node->count);
    auto entry = [&](int32_t i)
    {
        const __m128 held = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_set1_epi32(i), count));
        return _mm_or_ps(_mm_and_ps(held, _mm_loadu_ps(&e[i].rect.minX)), _mm_andnot_ps(held, first));
    };
    const __m128 r2 = entry(2), r3 = entry(3), r4 = entry(4), r5 = entry(5);
    const __m128 least = _mm_min_ps(_mm_min_ps(_mm_min_ps(first, second), _mm_min_ps(r2, r3)), _mm_min_ps(r4, r5));
    const __m128 most = _mm_max_ps(_mm_max_ps(_mm_max_ps(first, second), _mm_max_ps(r2, r3)), _mm_max_ps(r4, r5));
    RTreeRect r;
    _mm_storeu_ps(&r.minX, _mm_shuffle_ps(least, most, _MM_SHUFFLE(3, 2, 1, 0)));
    return r;
}
#else
RTreeRect ExactCover(const RTreeNode* node)
{
    return RTree::Cover(node);
}
#endif

int32_t SearchNodeLine(const RTreeNode* node, float x1, float y1, float x2, float y2, RTree::LineVisitor visitor,
                       void* context, bool& stop)
{
    int32_t hits = 0;
    for (int32_t i = 0; i < node->count && !stop; ++i)
    {
        const RTreeBranch& e = node->entries[i];
        if (!Collision_SegmentMeetsBox(x1, y1, x2, y2, e.rect.minX, e.rect.minY, e.rect.maxX, e.rect.maxY)) continue;
        if (node->level > 0)
        {
            hits += SearchNodeLine(e.child, x1, y1, x2, y2, visitor, context, stop);
            continue;
        }
        ++hits;
        if (visitor && !visitor(e.data, context, e.rect)) stop = true;
    }
    return hits;
}

} // namespace

bool Collision_SegmentMeetsBox(float x1, float y1, float x2, float y2, float left, float top, float right, float bottom)
{
    if (x1 >= right + 1.0f || x2 < left || std::min(y1, y2) >= bottom + 1.0f || top > std::max(y1, y2)) return false;
    // A vertical segment has nothing to clip on x (and the slope would divide by zero).
    if (x1 != x2)
    {
        if (left > x1)
        {
            y1 = y1 + (left - x1) * (y2 - y1) / (x2 - x1);
            x1 = left;
        }
        if (x2 > right) y2 = y2 + (right - x2) * (y2 - y1) / (x2 - x1);
    }
    if (top > y1 && top > y2) return false;
    if (y1 >= bottom + 1.0f && y2 >= bottom + 1.0f) return false;
    return true;
}

RTree::RTree(int32_t nodesPerBlock)
{
    static uint32_t serials = 0;
    m_serial = ++serials;
    m_pool.nodesPerBlock = nodesPerBlock > 0 ? nodesPerBlock : 1;
    m_pool.blocks = static_cast<RTreeNode**>(MemoryManager_Alloc_Here(sizeof(RTreeNode*), false));
    m_pool.blocks[0] =
        static_cast<RTreeNode*>(MemoryManager_Alloc_Here(sizeof(RTreeNode) * size_t(m_pool.nodesPerBlock), true));
    m_pool.blockCount = 1;
    m_pool.usedInLastBlock = 0;
    m_root = AllocNode();
    m_root->level = 0;
}

RTree::~RTree()
{
    for (int32_t i = 0; i < m_pool.blockCount; ++i)
        MemoryManager_Free(m_pool.blocks[i]);
    MemoryManager_Free(m_pool.blocks);
}

RTreeNode* RTree::AllocNode()
{
    RTreeNode* node = m_pool.freeList;
    if (node)
        std::memcpy(&m_pool.freeList, static_cast<const void*>(node), sizeof m_pool.freeList);
    else
    {
        if (m_pool.usedInLastBlock >= m_pool.nodesPerBlock)
        {
            MemoryManager_Resize(reinterpret_cast<void**>(&m_pool.blocks),
                                 sizeof(RTreeNode*) * size_t(m_pool.blockCount + 1), __FILE__, __LINE__);
            m_pool.blocks[m_pool.blockCount++] = static_cast<RTreeNode*>(
                MemoryManager_Alloc_Here(sizeof(RTreeNode) * size_t(m_pool.nodesPerBlock), true));
            m_pool.usedInLastBlock = 0;
        }
        node = m_pool.blocks[m_pool.blockCount - 1] + m_pool.usedInLastBlock++;
    }
    node->count = 0;
    node->level = -1;
    node->parent = nullptr;
    node->slot = 0;
    return node;
}

void RTree::Place(RTreeNode* node, const RTreeBranch& entry)
{
    node->entries[node->count++] = entry;
    if (node->level > 0)
    {
        entry.child->parent = node;
        entry.child->slot = node->count - 1;
    }
    else if (m_leafSlot)
    {
        RTreeLeafRef& ref = *m_leafSlot(entry.data);
        ref.leaf = node;
        ref.tree = m_serial;
    }
}

void RTree::FreeNode(RTreeNode* node)
{
    std::memcpy(static_cast<void*>(node), &m_pool.freeList, sizeof(RTreeNode*));
    m_pool.freeList = node;
}

RTreeRect RTree::Cover(const RTreeNode* node)
{
    if (node->count == 0) return {};
    RTreeRect r = node->entries[0].rect;
    for (int32_t i = 1; i < node->count; ++i)
        r = Combine(r, node->entries[i].rect);
    return r;
}

void RTree::Insert(const float min[2], const float max[2], CInstance* data)
{
    RTreeBranch entry;
    entry.rect = {min[0], min[1], max[0], max[1]};
    entry.data = data;
    InsertEntry(entry, 0);
}

void RTree::NoteLeafSides(const RTreeRect& rect)
{
#if defined(__SSE2__)
    // Every refresh of a moved entry asks: the four sides at once (a NaN, or a zero with its sign bit set).
    const __m128 v = _mm_loadu_ps(&rect.minX);
    const int nan = _mm_movemask_ps(_mm_cmpunord_ps(v, v));
    const int negativeZero = _mm_movemask_ps(_mm_cmpeq_ps(v, _mm_setzero_ps())) & _mm_movemask_ps(v);
    if (nan | negativeZero) m_exactCovers = false;
#else
    if (Unordered(rect.minX) || Unordered(rect.minY) || Unordered(rect.maxX) || Unordered(rect.maxY))
        m_exactCovers = false;
#endif
}

void RTree::InsertEntry(const RTreeBranch& entry, int32_t level)
{
    if (level == 0) NoteLeafSides(entry.rect);
    RTreeNode* newNode = nullptr;
    if (!InsertRect(entry, m_root, &newNode, level)) return;
    RTreeNode* root = AllocNode();
    root->level = m_root->level + 1;
    Place(root, {Cover(m_root), m_root, nullptr});
    Place(root, {Cover(newNode), newNode, nullptr});
    m_root = root;
}

bool RTree::InsertRect(const RTreeBranch& entry, RTreeNode* node, RTreeNode** newNode, int32_t level)
{
    if (node->level > level)
    {
        RTreeBranch& chosen = node->entries[ChooseSubtree(node, entry.rect)];
        RTreeNode* split = nullptr;
        if (!InsertRect(entry, chosen.child, &split, level))
        {
            chosen.rect = Combine(entry.rect, chosen.rect);
            return false;
        }
        chosen.rect = Cover(chosen.child);
        RTreeBranch added;
        added.rect = Cover(split);
        added.child = split;
        return AddBranch(added, node, newNode);
    }
    if (node->level == level) return AddBranch(entry, node, newNode);
    return false;
}

bool RTree::AddBranch(const RTreeBranch& entry, RTreeNode* node, RTreeNode** newNode)
{
    if (node->count < RTREE_MAX_ENTRIES)
    {
        Place(node, entry);
        return false;
    }
    SplitNode(node, entry, newNode);
    return true;
}

namespace
{

constexpr int32_t kSplitTotal = RTREE_MAX_ENTRIES + 1;

// The seeds of a split (worst = -area(cover of all) - 1): for every pair i < j in order (i outer),
// waste = area(combine(i, j)) - area(i) - area(j); a pair takes over when its waste is greater than the worst so far,
// the very first pair also when it is equal. So the seeds are the first pair of greatest waste when that is greater
// than the start, else the first pair.
void PickSeeds(const RTreeBranch* buffer, const float* areas, float worst, int32_t& seed0, int32_t& seed1);
// The next entry to join a group (-1 when no unplaced entry has a number to compare: only NaN rectangles remain)
// and the group it prefers: for each unplaced entry in order, diff = growth1 - growth0, the entry preferring group 0
// when diff >= 0, else group 1 with diff = -diff; the greatest diff is taken (starting from -1), and on an equal
// diff a later entry takes over only when its preferred group holds fewer entries than the chosen one's.
int32_t PickNext(const RTreeBranch* buffer, uint32_t unplaced, const RTreeRect* cover, const float* coverArea,
                 const int32_t* count, int32_t& group);

#if defined(__SSE2__)
// The seven rectangles side by side, lanes 0-3 and 4-7 (lane 7 repeats rectangle 6 and is always left out).
struct SplitLanes
{
    __m128 minX[2], minY[2], maxX[2], maxY[2], area[2];
};

SplitLanes LanesOf(const RTreeBranch* buffer)
{
    SplitLanes l;
    for (int32_t h = 0; h < 2; ++h)
    {
        const RTreeBranch* b = buffer + 4 * h;
        __m128 r0 = _mm_loadu_ps(&b[0].rect.minX), r1 = _mm_loadu_ps(&b[1].rect.minX),
               r2 = _mm_loadu_ps(&b[2].rect.minX), r3 = _mm_loadu_ps(&b[h ? 2 : 3].rect.minX);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        l.minX[h] = r0;
        l.minY[h] = r1;
        l.maxX[h] = r2;
        l.maxY[h] = r3;
        l.area[h] = _mm_mul_ps(_mm_sub_ps(r2, r0), _mm_sub_ps(r3, r1));
    }
    return l;
}

// Lane i of the pair is set when bit i of the bits is.
[[gnu::always_inline]] inline void LanesOfBits(uint32_t bits, __m128& lo, __m128& hi)
{
    const __m128i all = _mm_set1_epi32(int32_t(bits)), low = _mm_setr_epi32(1, 2, 4, 8),
                  high = _mm_setr_epi32(16, 32, 64, 128);
    lo = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(all, low), low));
    hi = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(all, high), high));
}

// The four lanes' greatest value, in every lane.
[[gnu::always_inline]] inline __m128 MostOfFour(__m128 v)
{
    v = _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_max_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2)));
}

// Area(combine(rectangle, lanes)) with combine's arguments in that order (std::min(a, b) is _mm_min_ps(b, a)).
[[gnu::always_inline]] inline __m128 CombinedArea(const SplitLanes& l, int32_t h, __m128 minX, __m128 minY, __m128 maxX,
                                                  __m128 maxY, bool rectangleFirst)
{
    const __m128 lowX = rectangleFirst ? _mm_min_ps(l.minX[h], minX) : _mm_min_ps(minX, l.minX[h]);
    const __m128 lowY = rectangleFirst ? _mm_min_ps(l.minY[h], minY) : _mm_min_ps(minY, l.minY[h]);
    const __m128 highX = rectangleFirst ? _mm_max_ps(l.maxX[h], maxX) : _mm_max_ps(maxX, l.maxX[h]);
    const __m128 highY = rectangleFirst ? _mm_max_ps(l.maxY[h], maxY) : _mm_max_ps(maxY, l.maxY[h]);
    return _mm_mul_ps(_mm_sub_ps(highX, lowX), _mm_sub_ps(highY, lowY));
}

void PickSeeds(const RTreeBranch* buffer, const float* areas, float worst, int32_t& seed0, int32_t& seed1)
{
    const SplitLanes l = LanesOf(buffer);
    const __m128 none = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128i lane[2] = {_mm_setr_epi32(0, 1, 2, 3), _mm_setr_epi32(4, 5, 6, 7)};
    const __m128i total = _mm_set1_epi32(kSplitTotal);
    __m128 waste[kSplitTotal - 1][2];
    __m128 most = none;
    for (int32_t i = 0; i < kSplitTotal - 1; ++i)
    {
        const RTreeRect& r = buffer[i].rect;
        const __m128 minX = _mm_set1_ps(r.minX), minY = _mm_set1_ps(r.minY), maxX = _mm_set1_ps(r.maxX),
                     maxY = _mm_set1_ps(r.maxY), area = _mm_set1_ps(areas[i]);
        for (int32_t h = 0; h < 2; ++h)
        {
            // Pair (i, j) for the lanes j: combine(i, j), so rectangle i comes first.
            const __m128 w = _mm_sub_ps(_mm_sub_ps(CombinedArea(l, h, minX, minY, maxX, maxY, true), area), l.area[h]);
            const __m128i j = lane[h];
            const __m128 pair = _mm_and_ps(
                _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(j, _mm_set1_epi32(i)), _mm_cmplt_epi32(j, total))),
                _mm_cmpord_ps(w, w));
            waste[i][h] = Select(pair, w, none);
            most = _mm_max_ps(most, waste[i][h]);
        }
    }
    most = MostOfFour(most);
    seed0 = 0;
    seed1 = 1;
    if (!(_mm_cvtss_f32(most) > worst)) return;
    uint64_t greatest = 0;
    for (int32_t i = 0; i < kSplitTotal - 1; ++i)
        for (int32_t h = 0; h < 2; ++h)
            greatest |= uint64_t(_mm_movemask_ps(_mm_cmpeq_ps(waste[i][h], most))) << (8 * i + 4 * h);
    const int32_t bit = __builtin_ctzll(greatest);
    seed0 = bit / 8;
    seed1 = bit % 8;
}

int32_t PickNext(const RTreeBranch* buffer, uint32_t unplaced, const RTreeRect* cover, const float* coverArea,
                 const int32_t* count, int32_t& group)
{
    const SplitLanes l = LanesOf(buffer);
    const __m128 none = _mm_set1_ps(-std::numeric_limits<float>::infinity()), sign = _mm_set1_ps(-0.0f);
    __m128 open[2];
    LanesOfBits(unplaced, open[0], open[1]);
    __m128 diffs[2], ones[2], most = none;
    for (int32_t h = 0; h < 2; ++h)
    {
        __m128 growth[2];
        for (int32_t g = 0; g < 2; ++g)
            // combine(entry, cover): the lanes come first.
            growth[g] = _mm_sub_ps(CombinedArea(l, h, _mm_set1_ps(cover[g].minX), _mm_set1_ps(cover[g].minY),
                                                _mm_set1_ps(cover[g].maxX), _mm_set1_ps(cover[g].maxY), false),
                                   _mm_set1_ps(coverArea[g]));
        __m128 diff = _mm_sub_ps(growth[1], growth[0]);
        ones[h] = _mm_cmplt_ps(diff, _mm_setzero_ps());
        diff = _mm_xor_ps(diff, _mm_and_ps(ones[h], sign));
        open[h] = _mm_and_ps(open[h], _mm_cmpord_ps(diff, diff));
        diffs[h] = Select(open[h], diff, none);
        most = _mm_max_ps(most, diffs[h]);
    }
    most = MostOfFour(most);
    uint32_t greatest = uint32_t(_mm_movemask_ps(_mm_and_ps(open[0], _mm_cmpeq_ps(diffs[0], most)))) |
                        uint32_t(_mm_movemask_ps(_mm_and_ps(open[1], _mm_cmpeq_ps(diffs[1], most)))) << 4;
    if (!greatest) return -1;
    const uint32_t toOne = uint32_t(_mm_movemask_ps(ones[0])) | uint32_t(_mm_movemask_ps(ones[1])) << 4;
    // Of the entries of greatest diff the first is taken, unless a later one prefers a group holding fewer.
    if (count[0] != count[1])
    {
        const uint32_t smaller = greatest & (count[1] < count[0] ? toOne : ~toOne);
        if (smaller) greatest = smaller;
    }
    const int32_t chosen = __builtin_ctz(greatest);
    group = int32_t(toOne >> chosen & 1);
    return chosen;
}
#else
void PickSeeds(const RTreeBranch* buffer, const float* areas, float worst, int32_t& seed0, int32_t& seed1)
{
    seed0 = 0;
    seed1 = 1;
    bool first = true;
    for (int32_t i = 0; i < kSplitTotal - 1; ++i)
        for (int32_t j = i + 1; j < kSplitTotal; ++j)
        {
            const float waste = Area(Combine(buffer[i].rect, buffer[j].rect)) - areas[i] - areas[j];
            if (waste > worst || (first && waste == worst))
            {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
            first = false;
        }
}

int32_t PickNext(const RTreeBranch* buffer, uint32_t unplaced, const RTreeRect* cover, const float* coverArea,
                 const int32_t* count, int32_t& group)
{
    float best = -1.0f;
    int32_t chosen = -1;
    group = 0;
    for (int32_t i = 0; i < kSplitTotal; ++i)
    {
        if (!(unplaced >> i & 1)) continue;
        const float growth0 = Area(Combine(buffer[i].rect, cover[0])) - coverArea[0];
        const float growth1 = Area(Combine(buffer[i].rect, cover[1])) - coverArea[1];
        float diff = growth1 - growth0;
        int32_t g = 0;
        if (diff < 0.0f)
        {
            g = 1;
            diff = -diff;
        }
        if (diff > best || (diff == best && chosen >= 0 && count[g] < count[group]))
        {
            best = diff;
            chosen = i;
            group = g;
        }
    }
    return chosen;
}
#endif

} // namespace

void RTree::SplitNode(RTreeNode* node, const RTreeBranch& entry, RTreeNode** newNode)
{
    constexpr int32_t kTotal = kSplitTotal;
    constexpr int32_t kLimit = kTotal - RTREE_MIN_ENTRIES;
    RTreeBranch buffer[kTotal];
    for (int32_t i = 0; i < RTREE_MAX_ENTRIES; ++i)
        buffer[i] = node->entries[i];
    buffer[RTREE_MAX_ENTRIES] = entry;
    RTreeRect all = buffer[0].rect;
    for (int32_t i = 1; i < kTotal; ++i)
        all = Combine(all, buffer[i].rect);

    int32_t group[kTotal];
    float areas[kTotal];
    for (int32_t i = 0; i < kTotal; ++i)
    {
        group[i] = -1;
        areas[i] = Area(buffer[i].rect);
    }
    RTreeRect cover[2];
    float coverArea[2] = {0.0f, 0.0f};
    int32_t count[2] = {0, 0};
    uint32_t unplaced = (1u << kTotal) - 1;
    auto classify = [&](int32_t i, int32_t g)
    {
        group[i] = g;
        unplaced &= ~(1u << i);
        cover[g] = count[g] == 0 ? buffer[i].rect : Combine(buffer[i].rect, cover[g]);
        coverArea[g] = Area(cover[g]);
        ++count[g];
    };

    int32_t seed0, seed1;
    PickSeeds(buffer, areas, -Area(all) - 1.0f, seed0, seed1);
    classify(seed0, 0);
    classify(seed1, 1);

    while (count[0] + count[1] < kTotal && count[0] < kLimit && count[1] < kLimit)
    {
        int32_t g = 0;
        const int32_t chosen = PickNext(buffer, unplaced, cover, coverArea, count, g);
        if (chosen < 0) break; // only NaN rectangles remain: they go with the leftovers
        classify(chosen, g);
    }
    if (count[0] + count[1] < kTotal)
    {
        const int32_t g = count[0] >= kLimit ? 1 : 0;
        for (int32_t i = 0; i < kTotal; ++i)
            if (group[i] < 0) classify(i, g);
    }

    RTreeNode* other = AllocNode();
    other->level = node->level;
    node->count = 0;
    for (int32_t i = 0; i < kTotal; ++i)
        Place(group[i] == 0 ? node : other, buffer[i]);
    *newNode = other;
}

bool RTree::Remove(const RTreeRect& rect, CInstance* data)
{
    RTreeNode* leaf = nullptr;
    return RemoveKeepingLeaf(rect, data, &leaf);
}

bool RTree::RemoveKeepingLeaf(const RTreeRect& rect, CInstance* data, RTreeNode** leaf)
{
    *leaf = nullptr;
    // On the stack for any tree a sane set of boxes makes; boxes with NaN sides can stack nodes much higher.
    constexpr int32_t kOnStack = 32;
    RTreeNode* onStack[kOnStack];
    std::vector<RTreeNode*> tall;
    RTreeReinsert cut{onStack, 0};
    if (m_root->level > kOnStack)
    {
        tall.resize(size_t(m_root->level));
        cut.nodes = tall.data();
    }
    if (m_leafSlot ? RemoveFromLeaf(rect, data, &cut, leaf) : RemoveRect(rect, data, m_root, &cut)) return true;
    if (cut.count > 0) *leaf = nullptr;
    // The shallowest cut node's entries go back in first.
    for (int32_t k = cut.count - 1; k >= 0; --k)
    {
        RTreeNode* node = cut.nodes[k];
        for (int32_t i = 0; i < node->count; ++i)
            InsertEntry(node->entries[i], node->level);
        FreeNode(node);
    }
    if (m_root->count == 1 && m_root->level > 0)
    {
        RTreeNode* child = m_root->entries[0].child;
        FreeNode(m_root);
        m_root = child;
        m_root->parent = nullptr;
    }
    return false;
}

// The search's removal taken from the leaf the data names: the search descends through the entries overlapping the
// rectangle and can reach the data only along the path from the root to its leaf, so the removal happens exactly
// when every entry on that path overlaps it, and then changes the same entries. A path that the rectangle misses
// is left alone (the search would not have found the entry either).
bool RTree::RemoveFromLeaf(const RTreeRect& rect, CInstance* data, RTreeReinsert* cut, RTreeNode** left)
{
    RTreeLeafRef& ref = *m_leafSlot(data);
    if (ref.tree != m_serial || !ref.leaf) return true;
    RTreeNode* leaf = ref.leaf;
    // The first entry holding the data: all six compared at once (those from the count on left out).
    uint32_t holding = 0;
    for (int32_t i = 0; i < RTREE_MAX_ENTRIES; ++i)
        holding |= uint32_t(leaf->entries[i].data == data) << i;
    holding &= (1u << leaf->count) - 1;
    if (!holding) return true;
    const int32_t at = __builtin_ctz(holding);
    // Every entry on the path must overlap the rectangle (each node knows its entry in its parent).
    for (const RTreeNode* node = leaf; node->parent; node = node->parent)
        if (!RTree_Overlap(rect, node->parent->entries[node->slot].rect)) return true;
    DisconnectBranch(leaf, at);
    ref.leaf = nullptr;
    *left = leaf;
    for (RTreeNode* node = leaf; node->parent; node = node->parent)
    {
        RTreeNode* parent = node->parent;
        RTreeBranch& e = parent->entries[node->slot];
        if (node->count < RTREE_MIN_ENTRIES)
        {
            cut->nodes[cut->count++] = node;
            DisconnectBranch(parent, node->slot);
            continue;
        }
        const RTreeRect cover = m_exactCovers ? ExactCover(node) : Cover(node);
        // Nothing above changes: the counts stay, and every cover above is already that of its child.
        if (m_exactCovers && SameBits(cover, e.rect)) break;
        e.rect = cover;
    }
    return false;
}

bool RTree::InsertionChooses(const RTreeNode* leaf, const RTreeRect& rect)
{
    for (const RTreeNode* node = leaf; node->parent; node = node->parent)
        if (!Chooses(node->parent, rect, node->slot)) return false;
    return true;
}

// Move's common case, in one walk up the leaf's path: the leaf keeps at least the fewest entries once the moved one
// has left and every node above it has them, so the removal cuts no node and the root stays. The same changes in
// the same order as RemoveKeepingLeaf and the kept-leaf insertion make: the entry found as RemoveFromLeaf finds it, the
// path checked against `from` before anything changes, the covers refreshed from the leaf up until one stays as it
// was, each level's choice checked on that refreshed tree (a level's choice reads only its node's entries, of which
// only the path's entry is refreshed, and that one before its check), then the entry appended to the leaf and the
// path widened, or inserted from the root when a level would choose another child. False, with nothing changed,
// where Move must take its general road: no such entry in the leaf named, a path that `from` misses, a node that
// would be cut, or a path too long for the stack.
bool RTree::MoveAlongPath(const RTreeRect& from, const RTreeRect& to, CInstance* data)
{
    RTreeLeafRef& ref = *m_leafSlot(data);
    if (ref.tree != m_serial || !ref.leaf) return false;
    RTreeNode* leaf = ref.leaf;
    if (leaf->count <= RTREE_MIN_ENTRIES) return false;
    uint32_t holding = 0;
    for (int32_t i = 0; i < RTREE_MAX_ENTRIES; ++i)
        holding |= uint32_t(leaf->entries[i].data == data) << i;
    holding &= (1u << leaf->count) - 1;
    if (!holding) return false;
    constexpr int32_t kPath = 32;
    RTreeNode* parents[kPath];
    int32_t slots[kPath];
    int32_t depth = 0;
    for (const RTreeNode* node = leaf; node->parent; node = node->parent)
    {
        // A node below the fewest entries (a split of NaN rectangles can leave one) would be cut by the removal.
        if (depth == kPath || node->count < RTREE_MIN_ENTRIES ||
            !RTree_Overlap(from, node->parent->entries[node->slot].rect))
            return false;
        parents[depth] = node->parent;
        slots[depth++] = node->slot;
    }
    DisconnectBranch(leaf, __builtin_ctz(holding));
    ref.leaf = nullptr;
    const RTreeBranch entry{to, nullptr, data};
    bool refreshing = true, chosen = true;
    const RTreeNode* node = leaf;
    for (int32_t k = 0; k < depth && (refreshing || chosen); node = parents[k++])
    {
        if (refreshing)
        {
            RTreeRect& e = parents[k]->entries[slots[k]].rect;
            const RTreeRect cover = m_exactCovers ? ExactCover(node) : Cover(node);
            if (m_exactCovers && SameBits(cover, e))
                refreshing = false;
            else
                e = cover;
        }
        if (chosen && !Chooses(parents[k], to, slots[k])) chosen = false;
    }
    if (!chosen)
    {
        InsertEntry(entry, 0);
        return true;
    }
    NoteLeafSides(to);
    Place(leaf, entry);
    for (int32_t k = 0; k < depth; ++k)
    {
        RTreeRect& r = parents[k]->entries[slots[k]].rect;
        r = Combine(to, r);
    }
    return true;
}

void RTree::Move(const RTreeRect& from, const RTreeRect& to, CInstance* data)
{
    if (m_leafSlot && MoveAlongPath(from, to, data)) return;
    RTreeNode* leaf = nullptr;
    if (RemoveKeepingLeaf(from, data, &leaf)) RemoveKeepingLeaf(Cover(m_root), data, &leaf);
    const RTreeBranch entry{to, nullptr, data};
    if (!leaf || !InsertionChooses(leaf, to))
    {
        InsertEntry(entry, 0);
        return;
    }
    // What the insertion does on that path: the leaf, one entry short of its removal, takes the entry at its end, and
    // every entry on the way down is widened by the rectangle.
    NoteLeafSides(to);
    Place(leaf, entry);
    for (RTreeNode* node = leaf; node->parent; node = node->parent)
    {
        RTreeRect& r = node->parent->entries[node->slot].rect;
        r = Combine(to, r);
    }
}

bool RTree::Refresh(const RTreeRect& from, const RTreeRect& to, CInstance* data)
{
    // A NaN side makes every comparison false, and Chooses' enlargements NaN: such a rectangle takes Move's road.
    if (m_leafSlot && !std::isnan(to.minX + to.minY + to.maxX + to.maxY))
    {
        const RTreeLeafRef& ref = *m_leafSlot(data);
        RTreeNode* const leaf = ref.tree == m_serial ? ref.leaf : nullptr;
        int32_t at = -1;
        for (int32_t i = 0; leaf && i < leaf->count; ++i)
            if (leaf->entries[i].data == data)
            {
                at = i;
                break;
            }
        if (at >= 0)
        {
            auto holds = [&to](const RTreeRect& r)
            { return r.minX <= to.minX && r.minY <= to.minY && r.maxX >= to.maxX && r.maxY >= to.maxY; };
            RTreeNode* const parent = leaf->parent;
            RTreeRect* const cover = parent ? &parent->entries[leaf->slot].rect : nullptr;
            if (cover && !holds(*cover))
            {
                // The leaf's rectangle widened to take the box in, where its parent's rectangle holds it already
                // (nothing above changes), or else where an insertion would choose the leaf at every level: every
                // rectangle on the path widened, as the insertion widens them. Not at a root's child, whose
                // rectangle nothing above bounds.
                if (parent->parent && holds(parent->parent->entries[parent->slot].rect))
                    *cover = Combine(*cover, to);
                else if (InsertionChooses(leaf, to))
                    for (RTreeNode* node = leaf; node->parent; node = node->parent)
                    {
                        RTreeRect& r = node->parent->entries[node->slot].rect;
                        r = Combine(to, r);
                    }
                else
                    at = -1;
            }
            if (at >= 0)
            {
                NoteLeafSides(to);
                leaf->entries[at].rect = to;
                return true;
            }
        }
    }
    Move(from, to, data);
    return false;
}

bool RTree::RemoveRect(const RTreeRect& rect, CInstance* data, RTreeNode* node, RTreeReinsert* cut)
{
    if (node->level == 0)
    {
        for (int32_t i = 0; i < node->count; ++i)
            if (node->entries[i].data == data)
            {
                DisconnectBranch(node, i);
                return false;
            }
        return true;
    }
    for (int32_t i = 0; i < node->count; ++i)
    {
        RTreeBranch& e = node->entries[i];
        if (!RTree_Overlap(rect, e.rect)) continue;
        if (RemoveRect(rect, data, e.child, cut)) continue;
        if (e.child->count < RTREE_MIN_ENTRIES)
        {
            cut->nodes[cut->count++] = e.child;
            DisconnectBranch(node, i);
        }
        else
            e.rect = Cover(e.child);
        return false;
    }
    return true;
}

int32_t RTree::Search(const float min[2], const float max[2], Visitor visitor, void* context) const
{
    const RTreeRect query{min[0], min[1], max[0], max[1]};
    if (!visitor) return SearchEach(query, [](CInstance*) { return true; });
    return SearchEach(query, [visitor, context](CInstance* data) { return visitor(data, context); });
}

int32_t RTree::SearchLine(float x, float y, float dx, float dy, LineVisitor visitor, void* context) const
{
    bool stop = false;
    return SearchNodeLine(m_root, x, y, x + dx, y + dy, visitor, context, stop);
}
