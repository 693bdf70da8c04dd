// Instance life cycle: the id map, the pending lists, creation and destruction with their events, object change,
// copying, deactivation and activation with the cached lists, and the searches that count and find live instances.
#pragma once

#include "Instance/Instance.h"

#include <cstdint>
#include <vector>

class CLayer;
class QoObjectBase;
struct RValue;

// ---- Instance id map: 512 chained buckets (bucket = id AND 511), nodes appended at the tail ----
CInstance* Instance_Find(int32_t id);
int32_t Instance_IdMapCount();
// Calls visit for every entry, bucket by bucket, each bucket from head to tail.
void Instance_ForEachInIdMap(void (*visit)(CInstance* instance, void* user), void* user);
// Shutdown: deletes every instance of the map and empties it.
void InstanceMap_DeleteAll();
// Empties the map without touching the instances (a game load, tests).
void Instance_IdMapClear();
// The first instance the instance iterator gives for a target id (-1 self, -2 other, object index, instance id),
// or null.
QoObjectBase* Instance_FindFirstForTarget(int32_t id, QoObjectBase* self, QoObjectBase* other);
// The id of an instance (its instance record's id field).
double Instance_GetId(QoObjectBase* instance);

// ---- Instance pointer lists ----
// A list made with a mark slot (0..2, one per pending list) tests membership through the instance's mark in that slot,
// so AddUnique and Contains take constant time; Clear starts a new generation instead of visiting the instances (some
// may be gone). A list without a slot scans.
class InstancePtrList
{
  public:
    static constexpr int32_t kNoMark = -1;
    explicit InstancePtrList(int32_t markSlot = kNoMark) : m_markSlot(markSlot) { m_items.reserve(32); }
    InstancePtrList(const InstancePtrList&) = delete;
    InstancePtrList& operator=(const InstancePtrList&) = delete;
    // Appends the instance unless it is on the list; true when it was appended.
    bool AddUnique(CInstance* instance);
    // Removes every occurrence, keeping the order of the others; true when it was there.
    bool Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
    void Clear();
    int32_t Count() const { return int32_t(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    CInstance* operator[](int32_t i) const { return m_items[size_t(i)]; }
    std::vector<CInstance*>::const_iterator begin() const { return m_items.begin(); }
    std::vector<CInstance*>::const_iterator end() const { return m_items.end(); }
    // Appends without a membership test (lists without a mark slot).
    void Append(CInstance* instance) { m_items.push_back(instance); }

  private:
    std::vector<CInstance*> m_items;
    int32_t m_markSlot;
    uint32_t m_generation = 1;
};

// The pending lists the pending-work pass applies after every phase.
extern InstancePtrList g_PendingActivation;
extern InstancePtrList g_PendingObjectChange;
extern InstancePtrList g_PendingDepthChange;

// Instances destroyed since the room's last destroyed-instance pass, and destroys waiting for a rollback frame.
extern int32_t Instance_DestroyedCount;
extern int32_t Instance_DeferredDestroyCount;
// Sets the flags a saved record holds; an instance that comes back marked destroyed is counted among the destroyed
// ones, so that the room's next pass takes it out.
void Instance_RestoreFlags(CInstance* instance, uint32_t flags);

// Removes an instance from the pending activation, depth and object-change lists; one that waited for activation
// is also unlinked from the current room's lists.
void Run_RemoveFromPending(CInstance* instance);
// Empties the object-change and depth-change lists (engine initialisation).
void Run_ClearPending();
// The instance part of the pending-work pass: activations (CRoom::ActivateInstances on the current room), object
// changes (CInstance::ApplyObjectChange, flag 0x40000 cleared), then depth changes (Run_ApplyDepthChanges); each
// list is emptied after it is applied.
void Instance_ProcessPending();
// With layers each listed instance moves to a layer of its new depth; without, every listed instance that is not
// deactivated is unlinked from the active list and all of them are filed again by depth, in list order.
void Run_ApplyDepthChanges();
// Queues a depth change (the `depth` setter): nothing when the value equals the depth (NaN always differs).
void Instance_SetDepth(CInstance* instance, float depth);

// ---- Cached lists of active and deactivated instances ----
// Both become stale whenever an instance's deactivated bit really changes (and at room end).
void Instance_MarkCachedListsStale();
void Instance_MarkActiveListStale();
void Instance_MarkDeactivatedListStale();
using InstanceListCallback = void (*)(CInstance* instance);
// The live instances of the room's active list (then, while activations are pending, those of the deactivated
// list); rebuilt when stale or when a callback is given (called on each before it is appended).
const InstancePtrList& Instance_GetActiveList(InstanceListCallback callback);
// The instances whose flags (AND 0x100003) are exactly 0x2: from the active list only while activations are
// pending, then from the deactivated list.
const InstancePtrList& Instance_GetDeactivatedList(InstanceListCallback callback);

// ---- Creation ----
// Null without a current room; "Creating instance for non-existing object: <n>" and null for an unknown object.
CInstance* Instance_CreateDepth(int32_t objectIndex, float x, float y, int32_t depth, QoObjectBase* sequenceOwner,
                                QoObjectBase* variables);
// Null with the console line "Specified layer does not exist\n" for a missing layer id.
CInstance* Instance_CreateLayer(int32_t objectIndex, float x, float y, int32_t layerId, QoObjectBase* sequenceOwner,
                                QoObjectBase* variables);
// Null with the runtime error "instance_create_layer :: specified layer \"%s\" does not exist" for a missing name.
CInstance* Instance_CreateLayerByName(int32_t objectIndex, float x, float y, const char* layerName,
                                      QoObjectBase* sequenceOwner, QoObjectBase* variables);
// The creating built-ins' struct of initial values: each of its variables (in its member map's order) written to the
// instance's variable of the same id (a refused write skips it). A method bound to the struct is stored as a new
// method object bound to the instance, and the struct's own method is re-bound to the instance too. Nothing happens
// without a struct.
void Instance_CopyStructVariables(CInstance* instance, QoObjectBase* variables);
// instance_copy: a reference to the copy (kind 15), or the number -1 without a room; "instance_copy : source is not
// an instance" when self is no instance.
void Instance_Copy(QoObjectBase* self, bool performEvents, RValue& result);

// ---- Destruction and object change ----
void Instance_DestroyTarget(QoObjectBase* self, QoObjectBase* other, int32_t target, bool performDestroyEvent,
                            bool immediate);
void Instance_DestroyAtPosition(float x, float y);
// instance_change on self: "Unable to change managed object: %s" first when the guard forbids it.
void Instance_Change(QoObjectBase* self, int32_t objectIndex, bool performEvents);
void Instance_ChangeAtPosition(float x, float y, int32_t objectIndex, bool performEvents);

// ---- Activation ----
void Instance_DeactivateObject(QoObjectBase* self, QoObjectBase* other, int32_t target);
void Instance_DeactivateAll(QoObjectBase* self, bool notMe);
void Instance_DeactivateRegion(QoObjectBase* self, float left, float top, float width, float height, bool inside,
                               bool notMe);
void Instance_ActivateAll();
void Instance_ActivateObject(QoObjectBase* self, QoObjectBase* other, int32_t target);
void Instance_ActivateRegion(float left, float top, float width, float height, bool inside);
// The per-instance step of instance_activate_region (the region set by Instance_ActivateRegion).
void Instance_ActivateIfInRegion(CInstance* instance);

// ---- Counting and finding ----
// Calls visit for every instance a target names (-1 self, -2 other, -3 the room's active list, an object index with
// its descendants, an instance id), dead or alive, from a snapshot taken first.
void Instance_ForEachOfTarget(int32_t target, QoObjectBase* self, QoObjectBase* other,
                              void (*visit)(CInstance* instance, void* user), void* user);
int32_t Instance_CountLive(int32_t target);
int32_t Instance_Number(QoObjectBase* self, QoObjectBase* other, int32_t target);
bool Instance_Exists(QoObjectBase* self, QoObjectBase* other, int32_t target);
// The n-th live instance (from 0) of a target, or null.
CInstance* Instance_FindNth(QoObjectBase* self, QoObjectBase* other, int32_t target, int32_t n);
CInstance* Instance_FindNearest(float x, float y, int32_t target);
CInstance* Instance_FindFurthest(float x, float y, int32_t target);
// The position of the instance a camera follows: an instance id, or the first instance of an object and its
// descendants that is neither destroyed, deactivated nor waiting for a rollback destroy; its bounding box is brought
// up to date. False when none is found.
bool Instance_FindFollowTarget(int32_t target, float& x, float& y);
// True when the instance's object is the index or has it among its ancestors.
bool Instance_IsOfObject(const CInstance* instance, int32_t objectIndex);

// A reference value (kind 15) holding an instance id.
void Instance_MakeReference(RValue& out, int32_t id);
