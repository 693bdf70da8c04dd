// The instance R-tree: a two-dimensional R-tree of bounding boxes (at most 6 entries per node, at least 2) with the
// quadratic split, its node pool, and the segment-against-box test of its line search.
#pragma once

#include <cstdint>

class CInstance;

// A closed rectangle: one whose max equals another's min overlaps it.
struct RTreeRect
{
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

struct RTreeNode;

// One entry of a node; always copied whole.
struct RTreeBranch
{
    RTreeRect rect;
    RTreeNode* child = nullptr; // internal nodes
    CInstance* data = nullptr;  // leaves
};

// Where a datum's leaf entry is (RTree::TrackLeaves): the leaf and the serial of the tree it belongs to, so that a
// reference left from an earlier tree is never followed; and, in what is otherwise the padding, the slot of the
// entry in a grid that follows the tree (RTreeLeafGrid), which the tree leaves alone.
struct RTreeLeafRef
{
    RTreeNode* leaf = nullptr;
    uint32_t tree = 0;
    int32_t gridSlot = -1;
};

inline constexpr int32_t RTREE_MAX_ENTRIES = 6;
inline constexpr int32_t RTREE_MIN_ENTRIES = 2;

// Level 0 is a leaf; a node fresh from the pool has level -1 until its creator sets it. The order of the entries is
// significant: every scan runs in index order.
struct RTreeNode
{
    int32_t count = 0;
    int32_t level = -1;
    RTreeNode* parent = nullptr; // the node whose entry holds this one; none for the root
    int32_t slot = 0;            // the index of that entry in the parent
    RTreeBranch entries[RTREE_MAX_ENTRIES];
};

// Blocks of nodes from the memory manager, recycled through a free list; nodes go back to the memory manager only
// with the whole pool.
struct RTreeNodePool
{
    int32_t nodesPerBlock = 0;
    RTreeNode** blocks = nullptr;
    int32_t blockCount = 0;
    int32_t usedInLastBlock = 0;
    RTreeNode* freeList = nullptr;
};

class RTree
{
  public:
    // The pool with one block of that many nodes, and an empty leaf root.
    explicit RTree(int32_t nodesPerBlock);
    virtual ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    // Search callbacks: true to go on, false to stop the whole search.
    using Visitor = bool (*)(CInstance* data, void* context);
    using LineVisitor = bool (*)(CInstance* data, void* context, const RTreeRect& rect);

    // A leaf entry for the rectangle (min and max already ordered).
    void Insert(const float min[2], const float max[2], CInstance* data);
    // A whole entry at a level (0 for leaf entries).
    void InsertEntry(const RTreeBranch& entry, int32_t level);
    // Removes the leaf entry holding the data, descending only through entries that overlap the rectangle. True
    // when it was not found (nothing changed), false when it was removed.
    bool Remove(const RTreeRect& rect, CInstance* data);
    // Refreshes the data's entry: removes it as Remove with `from` does and, when that finds nothing, as Remove with
    // the whole tree's cover, then inserts it with `to`; the same tree, bit for bit, as those calls. In a tree that
    // tracks its leaves, an entry whose insertion would choose the leaf it was just taken from at every level only has
    // each level's choice checked instead of made, and goes straight back into that leaf.
    void Move(const RTreeRect& from, const RTreeRect& to, CInstance* data);
    // Refreshes the data's entry as Move does, except where its leaf is named (TrackLeaves) and the entry can stay in
    // it: `to` lies inside the leaf's rectangle in its parent (or the leaf is the root), or inside the parent's
    // rectangle in the grandparent (the leaf's rectangle is widened to hold it), or an insertion of `to` would choose
    // the leaf at every level (every rectangle on the path is widened, as the insertion widens them). There the
    // entry's rectangle is rewritten in its place and nothing else changes (true). The rectangles above may then hold
    // more than their children need, as they may after a removal: a search finds exactly what it found, but the tree
    // is laid out otherwise than by Move, so this is for a tree whose users do not depend on the order of its hits (the
    // collision tree's are put in the order of the instances' ids).
    bool Refresh(const RTreeRect& from, const RTreeRect& to, CInstance* data);
    // Where the data keeps the leaf that holds its entry (see TrackLeaves).
    using LeafSlot = RTreeLeafRef* (*)(CInstance* data);
    // From now on every leaf entry's data is told its leaf through the slot whenever the entry is placed in a node,
    // and a removal goes straight to that leaf and up through its parents instead of searching for it: the same
    // changes in the same order as the search would make, without the search. Only for a tree of real data (the
    // slot is written), set while the tree is empty.
    void TrackLeaves(LeafSlot slot) { m_leafSlot = slot; }
    // The number of leaf entries overlapping the rectangle, each handed to the visitor (when given) in tree order.
    int32_t Search(const float min[2], const float max[2], Visitor visitor, void* context) const;
    // The same with a visitor called in place (any callable taking CInstance* and returning bool).
    template <class Visit> int32_t SearchEach(const RTreeRect& query, Visit&& visit) const
    {
        bool stop = false;
        return SearchNodeEach(m_root, query, visit, stop);
    }
    // The same for a segment from (x, y) to (x + dx, y + dy), dx >= 0, against the entries' rectangles.
    int32_t SearchLine(float x, float y, float dx, float dy, LineVisitor visitor, void* context) const;
    // The smallest rectangle holding every entry of the node.
    static RTreeRect Cover(const RTreeNode* node);

    const RTreeNode* Root() const { return m_root; }
    // The serial that this tree's leaf references carry (see TrackLeaves).
    uint32_t Serial() const { return m_serial; }
    RTreeNode* AllocNode();
    void FreeNode(RTreeNode* node);
    const RTreeNodePool& Pool() const { return m_pool; }

  private:
    template <class Visit>
    static int32_t SearchNodeEach(const RTreeNode* node, const RTreeRect& query, Visit& visit, bool& stop);
    bool InsertRect(const RTreeBranch& entry, RTreeNode* node, RTreeNode** newNode, int32_t level);
    bool AddBranch(const RTreeBranch& entry, RTreeNode* node, RTreeNode** newNode);
    void SplitNode(RTreeNode* node, const RTreeBranch& entry, RTreeNode** newNode);
    bool RemoveRect(const RTreeRect& rect, CInstance* data, RTreeNode* node, struct RTreeReinsert* cut);
    bool RemoveFromLeaf(const RTreeRect& rect, CInstance* data, struct RTreeReinsert* cut, RTreeNode** leaf);
    // Remove, telling the leaf the entry left when no node was cut off (null otherwise).
    bool RemoveKeepingLeaf(const RTreeRect& rect, CInstance* data, RTreeNode** leaf);
    // Whether inserting a leaf entry with the rectangle would descend to the leaf at every level.
    static bool InsertionChooses(const RTreeNode* leaf, const RTreeRect& rect);
    // Move's refresh of an entry whose leaf keeps enough entries, in one walk of the path; false when it does not
    // apply.
    bool MoveAlongPath(const RTreeRect& from, const RTreeRect& to, CInstance* data);
    void NoteLeafSides(const RTreeRect& rect);
    // Appends the entry to the node and tells the child or data where it now is.
    void Place(RTreeNode* node, const RTreeBranch& entry);

    RTreeNodePool m_pool;
    RTreeNode* m_root = nullptr;
    LeafSlot m_leafSlot = nullptr;
    uint32_t m_serial = 0; // this tree's own among all trees made
    // While no leaf entry ever had a NaN or negative zero side, every internal entry's rectangle is the cover of its
    // child bit for bit whichever order the covers were combined in, or (after Refresh) holds it: a removal may then
    // stop refreshing covers at the first one that stays as it was, since every one above holds its child already.
    bool m_exactCovers = true;
};

inline bool RTree_Overlap(const RTreeRect& a, const RTreeRect& b)
{
    return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

template <class Visit>
int32_t RTree::SearchNodeEach(const RTreeNode* node, const RTreeRect& query, Visit& visit, bool& stop)
{
    int32_t hits = 0;
    const int32_t count = node->count;
    if (node->level > 0)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            const RTreeBranch& e = node->entries[i];
            if (!RTree_Overlap(e.rect, query)) continue;
            hits += SearchNodeEach(e.child, query, visit, stop);
            if (stop) break;
        }
        return hits;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const RTreeBranch& e = node->entries[i];
        if (!RTree_Overlap(e.rect, query)) continue;
        ++hits;
        if (!visit(e.data))
        {
            stop = true;
            break;
        }
    }
    return hits;
}

// Whether the segment from (x1, y1) to (x2, y2), x1 <= x2, meets the box (left, top, right, bottom); the box covers
// whole pixels, so its right and bottom reach one past their values for rejection.
bool Collision_SegmentMeetsBox(float x1, float y1, float x2, float y2, float left, float top, float right,
                               float bottom);
