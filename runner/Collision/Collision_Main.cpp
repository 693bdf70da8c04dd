// Collision tracking: tree membership, the dirty and event lists, tree preparation for queries, and the
// collision-event pass.
#include "Collision/Collision_Main.h"

#include "Collision/Collision_Tests.h"
#include "Collision/RTreeLeafGrid.h"
#include "Instance/Instance_Events.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_RollbackHooks.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

RTree* Collision_Tree = nullptr;
CollisionList Collision_DirtyList{&CInstance::m_collisionDirtyLink};
CollisionList Collision_EventList{&CInstance::m_collisionEventLink};
uint32_t Collision_ExclusionMask = COLLISION_EXCLUSION_DEFAULT;
bool Collision_AllInTree = false;
int32_t Collision_PassNumber = 0;
// Laying the grid out costs about as much as this many searches of the tree.
constexpr int32_t kGridFromExamined = 48;
int32_t Collision_GridFromExamined = kGridFromExamined;

namespace
{

struct CollisionPair
{
    CInstance* a;
    CInstance* b;
};

// Reused by every pass; grows to twice max(capacity, 32) when full and never shrinks.
struct PairArray
{
    CollisionPair* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void Append(CInstance* a, CInstance* b)
    {
        if (count >= capacity)
        {
            const int32_t grown = std::max(capacity, 32) * 2;
            MemoryManager_Resize(reinterpret_cast<void**>(&items), sizeof(CollisionPair) * size_t(grown), __FILE__,
                                 __LINE__);
            capacity = grown;
        }
        items[count++] = {a, b};
    }
} g_Pairs;

constexpr uint32_t kNotLive = INSTANCE_FLAGS_NOT_LIVE;

// The instances of the event list whose masks may change with their frames, held over for the next pass (through
// their event links).
CollisionList g_HeldOver{&CInstance::m_collisionEventLink};

// The tree's entries in a grid kept in step with the tree (every change to the tree below is told to it).
RTreeLeafGrid g_LeafGrid;

// What the pass asks of each entry of the grid: the instance's object and object index; from which place in the
// event list's walk on the instance counts as examined (-1 when its collision stamp already named this pass before the
// walk); the place at which it was examined with its box on its own tree entry (its search then finds what the other
// entries' searches find of it); and the pass whose walk filled them. The walk fills them for the instances it takes,
// whose lines it reads anyway; the other entries' instances are read after it.
constexpr int32_t kNever = INT32_MAX;
struct LeafFacts
{
    const CObject* object;
    int32_t objectIndex;
    int32_t id;
    int32_t examinedFrom;
    int32_t examinedOnEntry;
    int32_t walkedIn = INT32_MIN;
};
std::vector<LeafFacts> g_LeafFacts;

// An instance examined with a box other than its tree entry's (or not in the tree): it is searched for on its own.
struct OwnSearch
{
    CInstance* instance;
    RTreeRect box;
    int32_t place;
};
std::vector<OwnSearch> g_OwnSearches;

// A pair found by the grid's sweep: the examined instance, its place in the walk, the candidate's slot and its id; the
// pairs go into the pair array ordered by place, then by the candidate's id, as the searches one by one append them.
struct FoundPair
{
    CInstance* examined;
    int32_t place;
    int32_t slot;
    int32_t id;
};
std::vector<FoundPair> g_Found, g_FoundOrdered;
std::vector<int32_t> g_PlaceStarts;
// The slots of the grid's entries whose objects have a collision event, and a mark on each such slot.
std::vector<int32_t> g_EventSlots;
std::vector<uint8_t> g_IsEventSlot;
// Pairs are found through the searches of those entries while they are at most one in this many of the entries.
constexpr int32_t kEntriesPerEventSearch = 16;

// The grid of the tree's entries when the event list is long enough for it to pay and the grid can stand in for the
// tree.
bool PrepareLeafGrid()
{
    if (Collision_EventList.live < Collision_GridFromExamined || !g_LeafGrid.Prepare()) return false;
    g_LeafFacts.resize(size_t(g_LeafGrid.Size()));
    return true;
}

bool ObjectTracked(const CObject* o)
{
    return o && (o->flags & (OBJECT_FLAG_COLLISION | OBJECT_FLAG_KEPT_IN_TREE));
}

// The collision tree: its instances keep their leaves, so that a moved one's entry is removed without a search.
RTree* NewTree()
{
    RTree* tree = new RTree(COLLISION_TREE_BLOCK);
    tree->TrackLeaves([](CInstance* instance) { return &instance->m_treeLeaf; });
    return tree;
}

void EnsureTree()
{
    if (!Collision_Tree) Collision_Tree = NewTree();
}

void OrderedBox(const CInstance* i, float min[2], float max[2])
{
    min[0] = std::min(i->m_bboxLeft, i->m_bboxRight);
    max[0] = std::max(i->m_bboxLeft, i->m_bboxRight);
    min[1] = std::min(i->m_bboxTop, i->m_bboxBottom);
    max[1] = std::max(i->m_bboxTop, i->m_bboxBottom);
}

RTreeRect OrderedRect(float l, float t, float r, float b)
{
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Removes the entry found with the rectangle, or else through the whole tree.
void RemoveEntry(CInstance* i, const RTreeRect& rect)
{
    if (Collision_Tree->Remove(rect, i)) Collision_Tree->Remove(RTree::Cover(Collision_Tree->Root()), i);
    g_LeafGrid.Remove(i, i->m_treeLeaf.gridSlot);
}

// Inserts an instance that a query's preparation puts into the tree.
void InsertForQuery(CInstance* i)
{
    EnsureTree();
    if (i->m_instanceFlags & INSTANCE_FLAG_BBOX_STALE) i->ComputeBoundingBox(false);
    float min[2], max[2];
    OrderedBox(i, min, max);
    Collision_Tree->Insert(min, max, i);
    g_LeafGrid.Place(i, {min[0], min[1], max[0], max[1]}, i->m_treeLeaf.gridSlot);
    i->m_instanceFlags |= INSTANCE_FLAG_IN_TREE;
}

void MoveBack(CInstance* i)
{
    i->SetPosition(i->m_xprevious, i->m_yprevious);
    if (InstancePathTimelineState* p = i->PathState()) i->SetPathPosition(p->pathPositionPrevious);
}

// Whether a's object has a collision event for b's object, or b's for a's (each given by its object and index).
bool HasCollisionEvent(const CObject* aObject, int32_t aObjectIndex, const CObject* bObject, int32_t bObjectIndex)
{
    return (aObject && aObject->GetEvent(EVENT_COLLISION, bObjectIndex)) ||
           (bObject && bObject->GetEvent(EVENT_COLLISION, aObjectIndex));
}

// Whether the object has a collision event with any object (its own or inherited), known once for each object until
// an object's handlers change or the objects' lists are rebuilt (g_ObjectPeopledGeneration).
bool HasAnyCollisionEvent(const CObject* o)
{
    static std::vector<int8_t> known; // -1: not asked yet
    static uint64_t generation = ~uint64_t{0};
    if (!o) return false;
    if (generation != g_ObjectPeopledGeneration)
    {
        known.assign(size_t(Object_Count()), -1);
        generation = g_ObjectPeopledGeneration;
    }
    const size_t index = size_t(o->index);
    if (index >= known.size()) known.resize(index + 1, -1);
    int8_t& has = known[index];
    if (has < 0)
    {
        has = 0;
        o->events.ForEach(
            [&](uint64_t key, CEvent*)
            {
                if (EventKeyType(key) == uint32_t(EVENT_COLLISION)) has = 1;
            });
    }
    return has != 0;
}

bool SameBits(const RTreeRect& a, const RTreeRect& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The lists' walks ask for the lines of the instance this many places behind the one they take (the lists are arrays
// of instances that lie anywhere in memory, far apart).
constexpr size_t kWalkAhead = 8;

// The lines the examination reads of an instance: its object, flags, id and sprite; its box; its event link and tree
// leaf; its collision stamp.
void PrefetchExamined(const CInstance* i)
{
    __builtin_prefetch(&i->m_pObject);
    __builtin_prefetch(&i->m_bboxLeft);
    __builtin_prefetch(&i->m_collisionEventLink);
    __builtin_prefetch(&i->m_collisionStamp);
}

// The front member of the event list, the lines of the one kWalkAhead places behind it asked for.
CInstance* NextExamined()
{
    CInstance* i = Collision_EventList.Front();
    if (i)
        if (const CInstance* ahead = Collision_EventList.Behind(kWalkAhead)) PrefetchExamined(ahead);
    return i;
}

// An instance on the event list, taken from its front: unlinked, and unless it is not live, held over when its mask
// may change with its frame and stamped as examined in this pass. False when it is not live.
bool TakeExamined(CInstance* i, CollisionList& heldOver)
{
    CollisionList::Unlink(i, &CInstance::m_collisionEventLink);
    if (i->m_instanceFlags & kNotLive) return false;
    if (i->m_instanceFlags & INSTANCE_FLAG_PRECISE)
    {
        // The sprite's record read in place, as the pair test reads it.
        const CSprite* sprite = Sprite_Get(Collision_SpriteIndex(i));
        if (sprite && sprite->m_frameCount > 1) heldOver.PushFront(i);
    }
    i->m_collisionStamp = Collision_PassNumber;
    return true;
}

// The slot of the instance's grid entry, -1 when it has none. The entry is found from the slot the instance keeps; an
// instance in the tree whose kept slot does not hold it (none should) is looked for among all the entries.
int32_t EntrySlot(const CInstance* i)
{
    const int32_t r = g_LeafGrid.SlotOf(i, i->m_treeLeaf.gridSlot);
    if (r >= 0 || !(i->m_instanceFlags & INSTANCE_FLAG_IN_TREE)) return r;
    for (int32_t k = 0, n = g_LeafGrid.Size(); k < n; ++k)
        if (g_LeafGrid.Data(k) == i) return k;
    return -1;
}

// The examination through the grid. The event list is walked first, noting for each instance the place it was
// examined at. Every search of an instance whose box is its tree entry's is one side of the symmetric overlap between
// entries, so those searches come from one sweep of the grid's pairs; the others search the grid one by one. A pair
// (examined, candidate) is kept as the search in the walk's order would keep it: the candidate not examined before
// that place (its stamp would show it) and an event joining the two objects; then the pairs are ordered by place and
// by the candidate's id (Collision_Before).
void ExamineThroughGrid(CollisionList& heldOver)
{
    const int32_t n = g_LeafGrid.Size();
    LeafFacts* facts = g_LeafFacts.data();
    g_OwnSearches.clear();
    int32_t places = 0;
    while (CInstance* i = NextExamined())
    {
        float min[2], max[2];
        OrderedBox(i, min, max);
        const bool stampedBefore = i->m_collisionStamp == Collision_PassNumber;
        if (!TakeExamined(i, heldOver)) continue;
        const int32_t place = places++;
        const int32_t r = EntrySlot(i);
        const RTreeRect box{min[0], min[1], max[0], max[1]};
        if (r >= 0)
        {
            LeafFacts& f = facts[r];
            f = {i->m_pObject, i->m_objectIndex, i->m_id, stampedBefore ? -1 : place, kNever, Collision_PassNumber};
            if (SameBits(box, g_LeafGrid.Rect(r)))
            {
                f.examinedOnEntry = place;
                continue;
            }
        }
        g_OwnSearches.push_back({i, box, place});
    }
    // The entries of instances the walk did not take (or took while not live): read from the instances now.
    constexpr int32_t kAhead = 8;
    for (int32_t r = 0; r < n; ++r)
    {
        if (facts[r].walkedIn == Collision_PassNumber) continue;
        if (r + kAhead < n && facts[r + kAhead].walkedIn != Collision_PassNumber)
            if (const CInstance* next = g_LeafGrid.Data(r + kAhead))
            {
                __builtin_prefetch(&next->m_pObject);
                __builtin_prefetch(&next->m_collisionStamp);
            }
        const CInstance* d = g_LeafGrid.Data(r);
        if (!d) continue; // a free slot
        facts[r] = {d->m_pObject, d->m_objectIndex, d->m_id, d->m_collisionStamp == Collision_PassNumber ? -1 : kNever,
                    kNever,       INT32_MIN};
    }

    g_Found.clear();
    auto pair = [facts](int32_t u, int32_t v)
    {
        const LeafFacts &fu = facts[u], &fv = facts[v];
        // At most one side holds: each names the other not examined before it.
        if (fu.examinedOnEntry < fv.examinedFrom)
        {
            if (HasCollisionEvent(fu.object, fu.objectIndex, fv.object, fv.objectIndex))
                g_Found.push_back({g_LeafGrid.Data(u), fu.examinedOnEntry, v, fv.id});
        }
        else if (fv.examinedOnEntry < fu.examinedFrom)
        {
            if (HasCollisionEvent(fv.object, fv.objectIndex, fu.object, fu.objectIndex))
                g_Found.push_back({g_LeafGrid.Data(v), fv.examinedOnEntry, u, fu.id});
        }
    };
    // A pair is kept only when one of its two objects has a collision event (with the other). When the entries of
    // such objects are few, each searches the grid with its own rectangle: those searches meet every overlapping pair
    // with such an entry in it (as RTree_Overlap has it, which is symmetric), a pair of two of them taken from the
    // lower slot, and the sweep of every overlapping pair is left out; the pairs are ordered below all the same.
    g_EventSlots.clear();
    g_IsEventSlot.assign(size_t(n), 0);
    bool few = true;
    for (int32_t r = 0; r < n && few; ++r)
        if (g_LeafGrid.Data(r) && HasAnyCollisionEvent(facts[r].object))
        {
            g_EventSlots.push_back(r);
            g_IsEventSlot[size_t(r)] = 1;
            few = int32_t(g_EventSlots.size()) * kEntriesPerEventSearch <= n;
        }
    if (few)
        for (const int32_t u : g_EventSlots)
            g_LeafGrid.SearchEach(g_LeafGrid.Rect(u),
                                  [u, &pair](int32_t v, CInstance*)
                                  {
                                      if (v != u && !(g_IsEventSlot[size_t(v)] && v < u)) pair(u, v);
                                      return true;
                                  });
    else
        g_LeafGrid.PairsEach(pair);
    for (const OwnSearch& s : g_OwnSearches)
        g_LeafGrid.SearchEach(
            s.box,
            [&s, facts](int32_t slot, CInstance* candidate)
            {
                const LeafFacts& f = facts[slot];
                if (candidate != s.instance && f.examinedFrom > s.place &&
                    HasCollisionEvent(s.instance->m_pObject, s.instance->m_objectIndex, f.object, f.objectIndex))
                    g_Found.push_back({s.instance, s.place, slot, f.id});
                return true;
            });

    // Counted by place, placed, then each place's few pairs put in the order of the candidates' ids.
    g_PlaceStarts.assign(size_t(places) + 1, 0);
    for (const FoundPair& p : g_Found)
        ++g_PlaceStarts[size_t(p.place) + 1];
    for (int32_t k = 0; k < places; ++k)
        g_PlaceStarts[size_t(k) + 1] += g_PlaceStarts[size_t(k)];
    g_FoundOrdered.resize(g_Found.size());
    for (const FoundPair& p : g_Found)
        g_FoundOrdered[size_t(g_PlaceStarts[size_t(p.place)]++)] = p;
    FoundPair* ordered = g_FoundOrdered.data();
    for (size_t k = 1, count = g_FoundOrdered.size(); k < count; ++k)
    {
        const FoundPair p = ordered[k];
        size_t j = k;
        for (; j > 0 && ordered[j - 1].place == p.place && ordered[j - 1].id > p.id; --j)
            ordered[j] = ordered[j - 1];
        ordered[j] = p;
    }
    for (const FoundPair& p : g_FoundOrdered)
        g_Pairs.Append(p.examined, g_LeafGrid.Data(p.slot));
}

constexpr int32_t kPairsAhead = 4;
void PrefetchForPair(const CInstance* i)
{
    __builtin_prefetch(&i->m_pObject);
    __builtin_prefetch(&i->m_instanceFlags);
    __builtin_prefetch(&i->m_x);
    __builtin_prefetch(&i->m_bboxLeft);
    __builtin_prefetch(&i->m_maskIndex);
    __builtin_prefetch(&i->m_collisionEventLink);
}

// Steps 3 to 7 of a pair's handling (the events and the solid response).
void RespondToPair(CInstance* a, CInstance* b)
{
    const bool solid = (a->m_instanceFlags | b->m_instanceFlags) & INSTANCE_FLAG_SOLID;
    if (solid)
    {
        MoveBack(a);
        MoveBack(b);
    }
    PerformEventForInstance(a, b, EVENT_COLLISION, b->m_objectIndex);
    PerformEventForInstance(b, a, EVENT_COLLISION, a->m_objectIndex);
    if (!((a->m_instanceFlags | b->m_instanceFlags) & INSTANCE_FLAG_SOLID)) return;
    a->AdvancePath();
    b->AdvancePath();
    a->SetPosition(a->m_x + a->m_hspeed, a->m_y + a->m_vspeed);
    b->SetPosition(b->m_x + b->m_hspeed, b->m_y + b->m_vspeed);
    if (CInstance::Collision(a, b, false))
    {
        MoveBack(a);
        MoveBack(b);
    }
}

// Rollback games: managed instances are not in the tree, so pairs of objects joined by a collision event where one
// is managed meet through their instance lists.
void ManagedPairs()
{
    const int32_t n = Object_Count();
    for (int32_t lo = 0; lo < n; ++lo)
        for (int32_t hi = lo; hi < n; ++hi)
        {
            if (!EventLists_HasColPair(lo, hi)) continue;
            CObject* first = Object_Get(lo);
            CObject* second = Object_Get(hi);
            if (!first || !second || !((first->flags | second->flags) & OBJECT_FLAG_MANAGED)) continue;
            for (CInstance* p : first->ownInstances.Instances())
            {
                if (p->m_instanceFlags & kNotLive) continue;
                for (CInstance* q : second->ownInstances.Instances())
                {
                    if (q->m_instanceFlags & kNotLive) continue;
                    if (CInstance::Collision(p, q, true)) RespondToPair(p, q);
                }
            }
        }
}

} // namespace

// ---- Lists ----

void CollisionList::PushFront(CInstance* instance)
{
    InstanceLink& l = instance->*link;
    if (l.list == this && size_t(l.at) + 1 == items.size()) return; // at the front already
    Unlink(instance, link);
    // A member moved to the front again and again (an instance set somewhere several times a step) leaves an empty
    // place each time: the array is packed once they are as many as its members.
    if (items.size() >= 2 * size_t(live) + 64) Pack();
    l.list = this;
    l.at = int32_t(items.size());
    items.push_back(instance);
    ++live;
}

void CollisionList::Pack()
{
    size_t kept = 0;
    for (CInstance* i : items)
        if (i)
        {
            (i->*link).at = int32_t(kept);
            items[kept++] = i;
        }
    items.resize(kept);
}

void CollisionList::Clear()
{
    for (CInstance* i : items)
        if (i) i->*link = InstanceLink{};
    items.clear();
    live = 0;
}

// ---- Membership ----

void Collision_MarkDirty(CInstance* instance)
{
    const CObject* o = instance->m_pObject;
    if (!o) return;
    if (!ObjectTracked(o) && !(instance->m_instanceFlags & INSTANCE_FLAG_SOLID)) return;
    // A member of the dirty list stays where it is: the list is only ever refreshed whole, and the order of the
    // refreshes shows nowhere (the tree's layout does not show), so moving it to the front would buy nothing. The
    // event list's order is the examination's: there the member moves.
    if (instance->m_collisionDirtyLink.list != &Collision_DirtyList) Collision_DirtyList.PushFront(instance);
    Collision_LinkEventList(instance);
}

void Collision_LinkEventList(CInstance* instance)
{
    if (instance->m_pObject && (instance->m_pObject->flags & OBJECT_FLAG_COLLISION))
        Collision_EventList.PushFront(instance);
}

void Collision_UpdateTreeEntry(CInstance* instance, const float previousBox[4])
{
    const uint32_t flags = instance->m_instanceFlags;
    if (!(flags & INSTANCE_FLAG_IN_TREE) && (flags & kNotLive)) return;
    const CObject* o = instance->m_pObject;
    // An entry already in the tree always follows its box (a query may have put an instance there whose object
    // keeps its instances out otherwise); anything else enters only when it belongs.
    if (!(flags & INSTANCE_FLAG_IN_TREE))
    {
        if (!o || !(o->flags & OBJECT_FLAG_SPATIAL)) return;
        if (!Collision_AllInTree && !ObjectTracked(o) && !(flags & INSTANCE_FLAG_SOLID)) return;
        if (Rollback_Mode() && (flags & INSTANCE_FLAG_MANAGED)) return;
    }
    EnsureTree();
    float min[2], max[2];
    OrderedBox(instance, min, max);
    // The tree's layout does not show (its hits are put in the order of the instances' ids): an entry that can stay in
    // its leaf is rewritten in place. The grid's entry follows it.
    const RTreeRect box{min[0], min[1], max[0], max[1]};
    // A box that stays where its entry is (an instance that moved less than a pixel, or not at all) leaves the entry
    // as it is: the grid's entry, which follows the tree's, is that box bit for bit.
    if ((flags & INSTANCE_FLAG_IN_TREE) && g_LeafGrid.SlotOf(instance, instance->m_treeLeaf.gridSlot) >= 0 &&
        SameBits(g_LeafGrid.Rect(instance->m_treeLeaf.gridSlot), box))
        return;
    if (flags & INSTANCE_FLAG_IN_TREE)
        Collision_Tree->Refresh(OrderedRect(previousBox[0], previousBox[1], previousBox[2], previousBox[3]), box,
                                instance);
    else
        Collision_Tree->Insert(min, max, instance);
    g_LeafGrid.Place(instance, box, instance->m_treeLeaf.gridSlot);
    instance->m_instanceFlags |= INSTANCE_FLAG_IN_TREE;
}

void Collision_AddInstance(CInstance* instance)
{
    EnsureTree();
    instance->ComputeBoundingBox(true);
    Collision_LinkEventList(instance);
}

void Collision_RemoveInstance(CInstance* instance)
{
    if (Collision_Tree && (instance->m_instanceFlags & INSTANCE_FLAG_IN_TREE))
    {
        RemoveEntry(instance, OrderedRect(instance->m_bboxLeft, instance->m_bboxTop, instance->m_bboxRight,
                                          instance->m_bboxBottom));
        instance->m_instanceFlags &= ~INSTANCE_FLAG_IN_TREE;
    }
    CollisionList::Unlink(instance, &CInstance::m_collisionDirtyLink);
    CollisionList::Unlink(instance, &CInstance::m_collisionEventLink);
}

namespace
{
// The refresh of a moved instance's entry starts by reading the whole leaf that holds it (every entry's datum to find
// it, then every rectangle for the leaf's cover): the leaf's lines are asked for a few instances ahead, once the
// instance's own lines (asked for further ahead) have come. The leaf named may be one of an earlier tree (the
// refresh checks that); asking for it reads nothing.
void PrefetchLeaf(const CInstance* i)
{
    const char* leaf = reinterpret_cast<const char*>(i->m_treeLeaf.leaf);
    if (!leaf) return;
    for (size_t at = 0; at < sizeof(RTreeNode); at += 64)
        __builtin_prefetch(leaf + at);
    __builtin_prefetch(leaf + sizeof(RTreeNode) - 1);
}

// The lines the refresh reads of an instance: its object, flags and sprite; its scales, angle and place; its box; its
// mask; its dirty link and tree leaf.
void PrefetchRefreshed(const CInstance* i)
{
    __builtin_prefetch(&i->m_pObject);
    __builtin_prefetch(&i->m_imageXScale);
    __builtin_prefetch(&i->m_bboxLeft);
    __builtin_prefetch(&i->m_maskIndex);
    __builtin_prefetch(&i->m_collisionDirtyLink);
    __builtin_prefetch(&i->m_treeLeaf);
}
constexpr size_t kLeafAhead = 3;
} // namespace

void Collision_UpdateDirtyInstances()
{
    while (CInstance* i = Collision_DirtyList.Front())
    {
        if (const CInstance* ahead = Collision_DirtyList.Behind(kWalkAhead)) PrefetchRefreshed(ahead);
        if (const CInstance* ahead = Collision_DirtyList.Behind(kLeafAhead)) PrefetchLeaf(ahead);
        CollisionList::Unlink(i, &CInstance::m_collisionDirtyLink);
        if (i->m_instanceFlags & kNotLive) continue;
        if (CSkeletonInstance* skeleton = i->GetSkeletonInstance())
        {
            const float saved[4] = {i->m_bboxLeft, i->m_bboxTop, i->m_bboxRight, i->m_bboxBottom};
            float box[4];
            if (Collision_PoseSkeleton(i, skeleton, box))
            {
                i->m_bboxLeft = box[0];
                i->m_bboxTop = box[1];
                i->m_bboxRight = box[2];
                i->m_bboxBottom = box[3];
                i->m_instanceFlags &= ~INSTANCE_FLAG_BBOX_STALE;
            }
            else
                i->ComputeBoundingBox(true);
            Collision_UpdateTreeEntry(i, saved);
        }
        else
            i->ComputeBoundingBox(true);
    }
}

void Collision_DeleteTree()
{
    delete Collision_Tree;
    Collision_Tree = nullptr;
    g_LeafGrid.Clear();
}

void Collision_ResetTree()
{
    Collision_DeleteTree();
    Collision_Tree = NewTree();
    Collision_DirtyList.Clear();
    Collision_EventList.Clear();
}

void Collision_RebuildTree(bool clearObjectFlags)
{
    Collision_DeleteTree();
    Collision_Tree = NewTree();
    CRoom* room = Room_Current;
    if (!room) return;
    if (clearObjectFlags)
        for (int32_t n = Object_Count(), k = 0; k < n; ++k)
            if (CObject* o = Object_Get(k)) o->flags &= ~OBJECT_FLAG_KEPT_IN_TREE;
    for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
    {
        const bool wasSolid = i->m_instanceFlags & INSTANCE_FLAG_SOLID;
        i->m_instanceFlags = (i->m_instanceFlags & ~INSTANCE_FLAG_IN_TREE) | INSTANCE_FLAG_BBOX_STALE;
        if (ObjectTracked(i->m_pObject) || wasSolid)
        {
            Collision_DirtyList.PushFront(i);
            Collision_LinkEventList(i);
        }
        if (!(i->m_instanceFlags & Collision_ExclusionMask) && i->m_pObject &&
            (i->m_pObject->flags & OBJECT_FLAG_SPATIAL))
            i->ComputeBoundingBox(true);
    }
    for (CInstance* i = room->deactivatedInstances.first; i; i = i->m_pNext)
        i->m_instanceFlags &= ~INSTANCE_FLAG_IN_TREE;
}

void Collision_ExcludeManagedInstances()
{
    Collision_ExclusionMask |= INSTANCE_FLAG_MANAGED;
    Collision_RebuildTree(true);
}

void Collision_IncludeManagedInstances()
{
    Collision_ExclusionMask &= ~INSTANCE_FLAG_MANAGED;
    Collision_RebuildTree(true);
}

int32_t Collision_PrepareTreeForTarget(int32_t target, CObject** object)
{
    *object = nullptr;
    CObject* o = target >= 0 ? Object_Get(target) : nullptr;
    if (target >= INSTANCE_ID_FIRST) return 2;
    if (o && Rollback_Mode() && (o->flags & OBJECT_FLAG_MANAGED)) return 2;
    if (target == -3)
    {
        if (Collision_AllInTree) return 1;
        Collision_AllInTree = true;
        for (int32_t n = Object_Count(), k = 0; k < n; ++k)
        {
            CObject* each = Object_Get(k);
            if (!each || ObjectTracked(each)) continue;
            each->flags |= OBJECT_FLAG_KEPT_IN_TREE;
            for (CInstance* i : each->ownInstances.Instances())
            {
                if ((i->m_instanceFlags & Collision_ExclusionMask) || !Sprite_Exists(Collision_SpriteIndex(i)))
                    continue;
                InsertForQuery(i);
            }
        }
        return 1;
    }
    if (!o) return -1;
    *object = o;
    const int32_t count = o->familyInstances.Count();
    if (count == 0) return -1;
    EnsureTree();
    if (count < Collision_Tree->Root()->level) return 2;
    if (ObjectTracked(o) || Collision_AllInTree) return 1;
    o->flags |= OBJECT_FLAG_KEPT_IN_TREE;
    o->children.ForEach([](CObject* child) { child->MarkKeptInTree(); });
    for (CInstance* i : o->familyInstances.Instances())
        if (!(i->m_instanceFlags & Collision_ExclusionMask)) InsertForQuery(i);
    return 1;
}

// ---- The pass ----

void Collision_ProcessEvents()
{
    g_Pairs.count = 0;
    CollisionList& heldOver = g_HeldOver;
    if (Collision_Tree)
    {
        Collision_UpdateDirtyInstances();
        // Nothing below changes the tree until the pairs are handled.
        if (PrepareLeafGrid())
            ExamineThroughGrid(heldOver);
        else
            while (CInstance* i = NextExamined())
            {
                float min[2], max[2];
                OrderedBox(i, min, max);
                if (!(i->m_instanceFlags & kNotLive))
                {
                    const int32_t first = g_Pairs.count;
                    Collision_Tree->SearchEach(
                        {min[0], min[1], max[0], max[1]},
                        [i](CInstance* candidate)
                        {
                            if (candidate != i && candidate->m_collisionStamp != Collision_PassNumber &&
                                HasCollisionEvent(i->m_pObject, i->m_objectIndex, candidate->m_pObject,
                                                  candidate->m_objectIndex))
                                g_Pairs.Append(i, candidate);
                            return true;
                        });
                    // In the order of the candidates' ids, not the tree's.
                    std::sort(g_Pairs.items + first, g_Pairs.items + g_Pairs.count,
                              [](const CollisionPair& a, const CollisionPair& b)
                              { return Collision_Before(a.b, b.b); });
                }
                TakeExamined(i, heldOver);
            }
    }
    ++Collision_PassNumber;
    Collision_EventList.Clear();
    // The held-over list is walked from its front; each goes to the front of the event list in turn.
    while (CInstance* i = heldOver.Front())
        Collision_EventList.PushFront(i);

    const int32_t count = g_Pairs.count;
    for (int32_t k = 0; k < count; ++k)
    {
        // The pairs' instances lie anywhere in memory: the lines the pair test reads are asked for a few pairs ahead.
        if (k + kPairsAhead < count)
        {
            PrefetchForPair(g_Pairs.items[k + kPairsAhead].a);
            PrefetchForPair(g_Pairs.items[k + kPairsAhead].b);
        }
        CInstance* a = g_Pairs.items[k].a;
        CInstance* b = g_Pairs.items[k].b;
        if (!CInstance::Collision(a, b, false)) continue;
        if ((a->m_instanceFlags | b->m_instanceFlags) & INSTANCE_FLAG_DEACTIVATED) continue;
        Collision_LinkEventList(b);
        RespondToPair(a, b);
    }
    if (Rollback_Mode()) ManagedPairs();
}

int32_t Collision_GridEntryCount()
{
    return g_LeafGrid.Count();
}

void Collision_Init()
{
    Collision_DeleteTree();
    Collision_DirtyList.Clear();
    Collision_EventList.Clear();
    Collision_ExclusionMask = COLLISION_EXCLUSION_DEFAULT;
    Collision_AllInTree = false;
    Collision_PassNumber = 0;
    Collision_GridFromExamined = kGridFromExamined;
    g_LeafFacts.clear(); // their walks' pass numbers start again
}
