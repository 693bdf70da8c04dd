// Collector state: the five generations with remembered sets, root lists and slot ranges, the gray list, the mark
// bitmap, and the marking rule's helpers. All of it belongs to the main thread.
#pragma once

#include "Collector/MemberMap.h"
#include "Collector/GC_OwnersAndBarrier.h"

#include <cstdint>

struct RValue;
class QoObjectBase;

inline constexpr int GC_GENERATION_COUNT = 5;

// One generation. Collecting generation G collects generations 0 to G together.
struct GCGeneration
{
    // Objects referenced from older generations (and the owners, in the generations in between); roots of a collection
    // of this generation. Members carry OBJECT_FLAG_REMEMBERED.
    ObjectPointerSet m_remembered;
    QoObjectBase** m_roots = nullptr;
    int32_t m_rootCount = 0;
    int32_t m_rootCapacity = 0;
    int32_t m_number = 0;
    int32_t m_lowestSlot = 0x7fffffff;
    int32_t m_highestSlot = -1;
    int32_t m_lastCollectionFrame = -1;
    int32_t m_baselineMarked = 0;
    int32_t m_baselineFreed = 0;
    int32_t m_marked = 0; // "objects_touched"
    int32_t m_freed = 0;  // "objects_collected"
    float m_growthRatio = 4096.0f;
    int32_t m_baselineAge = 0;
    int32_t m_age = 0;
    int32_t m_baselineGeneration = 0;
    int64_t m_traversalTime = 0; // microseconds, "traversal_time"

    void ExtendSlotRange(int32_t slot)
    {
        if (slot < m_lowestSlot) m_lowestSlot = slot;
        if (slot > m_highestSlot) m_highestSlot = slot;
    }
    void EmptySlotRange()
    {
        m_lowestSlot = 0x7fffffff;
        m_highestSlot = -1;
    }
    // Sets OBJECT_FLAG_REMEMBERED and inserts the object in this generation's set.
    void Remember(QoObjectBase* object);
    void RemoveRemembered(QoObjectBase* object);
    bool IsRemembered(QoObjectBase* object) const { return m_remembered.Find(object) != nullptr; }
    // Empties the remembered set (same capacity) and the root list; restores the statistics to their start values.
    void Reset();
    // Appends to the root list; an unforced push accepts only objects of this generation.
    void PushRoot(QoObjectBase* object, bool forced);
};

extern GCGeneration g_GCGenerations[GC_GENERATION_COUNT];

// Collector switch: always on in this runtime; off, the barrier, owner stack and collections do nothing.
extern bool g_GCEnabled;
// The game data file is being read: new objects go to generation 4 (else 0).
extern bool g_GCLoadingGameData;
// Cycle counter (1 at start, + 1 when a marking starts): the stamp of objects marked in this cycle.
extern uint32_t g_GCCycle;
// Marking in progress, its generation and slot range [start, end).
extern int32_t g_GCMarking;
extern int32_t g_GCMarkGeneration;
extern int32_t g_GCRangeStart;
extern int32_t g_GCRangeEnd;
// Unforced gray pushes skip objects of a higher generation (G while marking, 5 otherwise).
extern int32_t g_GCPushThreshold;
// Set by the gray-list driver for a forced entry, cleared by the next QoObjectBase::Mark.
extern bool g_GCForce;
// Objects marked by the current marking.
extern int32_t g_GCMarkedCount;

// Gray list entry: an object, or a value record when isValue is set.
struct GCGrayEntry
{
    void* pointer;
    uint8_t isValue;
    uint8_t forced;
};
struct GCGrayList
{
    GCGrayEntry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t readPosition = 0;
};
extern GCGrayList g_GCGray;

// Mark bitmap: bit i for slot i.
extern uint32_t* g_GCMarkBitmap;
extern uint32_t g_GCMarkBitmapWords;

// Generation for new objects: 4 while the game data file is read, else 0.
int32_t GC_GetNewObjectGeneration();
// The barrier observer of tests (GC_SetWriteBarrierObserver); the barrier takes its full path while one is set.
extern GC_WriteBarrierObserver g_GCBarrierObserver;
void GC_UpdateBarrierPath();
// Starts or ends a marking (keeps the barrier's fast path in step).
void GC_SetMarking(int32_t marking);
// Puts an object on the gray list (nothing when already gray or marked this cycle; unforced pushes skip objects of
// a generation above the push threshold).
void GC_PushGray(QoObjectBase* object, bool forced);
// Pushes (unforced) the object of an array, struct or accessor value.
void GC_MarkValue(const RValue* value, QoObjectBase* owner);
// Clears the gray flag of every object entry from the read position on and empties the list.
void GC_ClearGrayList();
// Removes an object from the gray entries not yet processed (an explicit release during a marking).
void GC_RemoveFromGrayList(QoObjectBase* object);
// Removes the object from the remembered sets of generations 0 up to its own generation.
void GC_ForgetObject(QoObjectBase* object);
// Sizes the mark bitmap to the slot table; clear = clear every word (else only words added now are cleared).
void GC_SizeMarkBitmap(bool clear);
inline bool GC_IsMarked(int32_t slot)
{
    return slot >= 0 && static_cast<uint32_t>(slot) < g_GCMarkBitmapWords * 32u &&
           (g_GCMarkBitmap[slot >> 5] >> (slot & 31)) & 1u;
}
// The slot lies inside the range of the marking in progress.
inline bool GC_InMarkRange(int32_t slot)
{
    return slot >= g_GCRangeStart && slot < g_GCRangeEnd;
}
// Restores the generations and the marking state to their start values (tests, a new game).
void GC_ResetState();
