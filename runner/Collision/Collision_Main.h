// Collision tracking: which instances are in the instance R-tree, the collision-dirty and collision-event lists, the
// tree's preparation before a query, and the collision-event pass of every step.
#pragma once

#include "Collision/RTree.h"
#include "Instance/Instance.h"

#include <cstdint>
#include <vector>

class CObject;

// A list of instances through one of their collision links, kept as an array in the order they joined it: its front
// is the last place held. An instance that joins again moves to the front; one that leaves (or moves to the front)
// leaves its place empty, and the empty places are dropped when the array is packed. A walk of the list from its
// front reads the array from its end, so the instances a few places further on can be asked for while one is
// handled, instead of each being found only through the one before it.
struct CollisionList
{
    InstanceLink CInstance::*link = nullptr;
    std::vector<CInstance*> items; // null where a member left
    int32_t live = 0;              // the members

    explicit CollisionList(InstanceLink CInstance::*l) : link(l) {}
    CollisionList(const CollisionList&) = delete;
    CollisionList& operator=(const CollisionList&) = delete;

    // The front member, null when there is none.
    CInstance* Front()
    {
        while (!items.empty() && !items.back())
            items.pop_back();
        return items.empty() ? nullptr : items.back();
    }
    // The member that many places behind the front place (null when that place is empty or there is none): only for
    // asking for its lines before it is reached. After Front.
    CInstance* Behind(size_t places) const
    {
        return places < items.size() ? items[items.size() - 1 - places] : nullptr;
    }
    // Moves the instance to the front when it is a member already.
    void PushFront(CInstance* instance);
    // Takes the instance off whichever list its link names (nothing when none).
    [[gnu::always_inline]] static void Unlink(CInstance* instance, InstanceLink CInstance::*link);
    void Clear();

  private:
    void Pack();
};

// Inline: the pass unlinks every instance it refreshes or examines.
inline void CollisionList::Unlink(CInstance* instance, InstanceLink CInstance::*link)
{
    InstanceLink& l = instance->*link;
    auto* list = static_cast<CollisionList*>(l.list);
    if (!list) return;
    list->items[size_t(l.at)] = nullptr;
    --list->live;
    l = InstanceLink{};
}

// The instance R-tree (null until first needed), the two lists, and the pass state.
extern RTree* Collision_Tree;
extern CollisionList Collision_DirtyList;
extern CollisionList Collision_EventList;
extern uint32_t Collision_ExclusionMask; // 0x108003, plus 0x200000 while a rollback game runs
extern bool Collision_AllInTree;         // set by the first query on all instances, cleared by the room reset
extern int32_t Collision_PassNumber;
// The length of the event list from which the pass examines through a grid of the tree's leaves instead of the tree's
// own searches (the same pairs in the same order; tests set it out of reach to compare the two).
extern int32_t Collision_GridFromExamined;
// The entries of that grid, which follows the tree's entries whether or not a pass examines through it (tests).
int32_t Collision_GridEntryCount();

inline constexpr int32_t COLLISION_TREE_BLOCK = 1024;
inline constexpr uint32_t COLLISION_EXCLUSION_DEFAULT = 0x108003;
inline constexpr int32_t EVENT_COLLISION = 4;

// The instance's collision sprite: mask_index when it is 0 or more, else sprite_index.
inline int32_t Collision_SpriteIndex(const CInstance* instance)
{
    return instance->m_maskIndex >= 0 ? instance->m_maskIndex : instance->m_spriteIndex;
}

// The order in which the collision pass pairs an examined instance with the instances it meets, and in which the
// queries report their hits: by id, the order the instances were made in, whatever the tree's layout. The layout
// depends on when each moved instance's entry was refreshed, which every query does first: were the hits reported in
// the layout's order, a query (a look at the game from outside it too) would change the order of the events and the
// queries' answers from then on.
inline bool Collision_Before(const CInstance* a, const CInstance* b)
{
    return a->m_id < b->m_id;
}

// CInstance::MarkCollisionDirty's work: instances of objects with flag 0x8 or 0x20, or solid ones, join the dirty
// list and (with flag 0x8) the event list.
void Collision_MarkDirty(CInstance* instance);
// Joins the event list when the object takes part in collision events.
void Collision_LinkEventList(CInstance* instance);
// Refreshes the instance's tree entry (previous box left, top, right, bottom) when it belongs in the tree.
void Collision_UpdateTreeEntry(CInstance* instance, const float previousBox[4]);
// An instance entering the room: tree made when absent, box recomputed with tree update, event list joined.
void Collision_AddInstance(CInstance* instance);
// An instance leaving: its tree entry removed, both lists left.
void Collision_RemoveInstance(CInstance* instance);
// Refreshes the box and tree entry of every instance on the dirty list, then empties it.
void Collision_UpdateDirtyInstances();
// A new empty tree, both lists emptied (room end, game end).
void Collision_ResetTree();
// Drops the tree without making a new one (before many instances are unlinked at once).
void Collision_DeleteTree();
// A new tree filled from the current room's active instances; optionally clears flag 0x20 on every object first.
void Collision_RebuildTree(bool clearObjectFlags);
// Rollback games: managed instances leave (or rejoin) the tree.
void Collision_ExcludeManagedInstances();
void Collision_IncludeManagedInstances();
// Before a query on a target: -1 nothing to find (object null when the target names none), 1 search the tree, 2 test
// the candidates directly.
int32_t Collision_PrepareTreeForTarget(int32_t target, CObject** object);
// The collision-event pass of one step.
void Collision_ProcessEvents();
// Everything back to its start state: no tree, empty lists, default mask, pass 0 (start-up, tests).
void Collision_Init();
