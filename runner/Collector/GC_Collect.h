// Collection steps, the sweep and its hand-over to the collector thread, deferred release, statistics.
#pragma once

#include "Platform/Bucket.h"

#include <atomic>
#include <cstdint>

struct RValue;
class QoObjectBase;
class RefDynamicArrayOfRValue;
struct GCGeneration;
struct MemberBlock;

// Releases that the collector thread hands back to the main thread. Used by one side only while the other waits.
struct GCDeferredList
{
    MemberValueDeferredList members{nullptr, nullptr}; // member records to recycle
    RValue** values = nullptr;                         // values whose reference the main thread must drop
    uint8_t* valueIsMember = nullptr;                  // 1: the record is a member record (recycle it afterwards)
    int32_t valueCount = 0;
    int32_t valueCapacity = 0;
    RefDynamicArrayOfRValue** arrays = nullptr; // arrays to delete once their queued elements are released
    int32_t arrayCount = 0;
    int32_t arrayCapacity = 0;

    void QueueValue(RValue* value, bool isMemberRecord);
    // Chains a member record for recycling (linked through its first word; the main thread recycles the chain).
    void ChainRecord(void* record)
    {
        *static_cast<void**>(record) = members.head;
        if (!members.head) members.tail = record;
        members.head = record;
    }
    void QueueArray(RefDynamicArrayOfRValue* array);
    MemberBlock** blocks = nullptr; // member blocks whose records hold queued values; freed with the arrays
    int32_t blockCount = 0;
    int32_t blockCapacity = 0;
    void QueueBlock(MemberBlock* block);
    // Values taken out of records that go away with their object (an instance's own member storage): released by the
    // main thread like the queued ones.
    RValue* moved = nullptr;
    int32_t movedCount = 0;
    int32_t movedCapacity = 0;
    void QueueMovedValue(const RValue& value);
};
extern GCDeferredList g_GCDeferred;

// True for a value whose release must happen on the main thread: strings, arrays, and pointers that own an engine
// object (its destructor may touch main-thread state).
bool GC_ReleaseIsMainThreadOnly(const RValue& value);

// Settings and counters (main thread).
extern bool g_GCCollectionEnabled;      // gc_enable; the headless mode turns it off
extern bool g_GCCollectionRequested;    // gc_collect: the next step is a full collection
extern int32_t g_GCScheduledGeneration; // G of the next cycle
extern int32_t g_GCLastCollectedGeneration;
extern int32_t g_GCFrame;         // finished collection cycles
extern int64_t g_GCTimeBudget;    // microseconds of marking per step (gc_target_frame_time)
extern bool g_GCFinished;         // the last step finished its work
extern bool g_GCThreadedFreeing;  // debug_event "MultithreadGCOn" / "MultithreadGCOff"
extern bool g_GCHeadless;         // headless mode: GC_CollectAll does nothing
extern bool g_GCArrayRefCounting; // game option: deferred array releases drop a reference count

// The free queue the last sweep filled for the collector thread, and the hand-over counters.
struct GCFreeQueue
{
    QoObjectBase** objects = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern GCFreeQueue g_GCFreeQueue;
extern std::atomic<int32_t> g_GCBatchSize;
extern std::atomic<uint32_t> g_GCPosted;
extern std::atomic<uint32_t> g_GCAcknowledged;
extern std::atomic<int32_t> g_GCCollectionTime; // microseconds the thread spent on its last batch
inline bool GC_BatchPending()
{
    return g_GCAcknowledged.load(std::memory_order_acquire) != g_GCPosted.load(std::memory_order_acquire);
}

// Free lists filled on the collector thread, one chain per object kind (head and tail).
struct GCThreadFreeList
{
    QoObjectBase* head = nullptr;
    QoObjectBase* tail = nullptr;
};
extern GCThreadFreeList g_GCThreadFreeLists[26];

// One collection step; -1 means the scheduled generation. Once per game step; 4 when the game ends.
void GC_Collect(int32_t generation);
// What gc_collect asks: the next step is a full collection of generation 3.
void GC_RequestCollect();
// A complete collection of all five generations, with the released references handed back before it returns.
void GC_CollectAll();
// The core of a step: incremental marking within the time budget, then dispose pass, sweep, promotion.
void GC_MarkAndSweep(int32_t generation, int32_t frame, bool forced);
// Releases one queued object (collector thread, or main thread when freeing is not threaded).
void GC_FreeQueued(QoObjectBase* object, bool keepMap, GCDeferredList* deferred);
// Main thread, no batch pending: recycled objects, dropped references and member records come back.
void GC_FlushDeferred();
// Deletes the arrays whose elements the last flush released.
void GC_DeleteDeferredArrays(GCDeferredList* deferred);
// Waits until the collector thread has acknowledged every posted batch.
void GC_WaitForBatch();
// Waits for and flushes a pending batch, drops the collector's roots (global object, current container).
void GC_FinishForShutdown();
// Forgets the live count and the minimum-work estimate that pace marking (a new world of objects).
void GC_ResetPacing();
// Waits for and flushes a pending batch, schedules generation 0, resets the five generations.
void GC_ResetGenerations();

// Statistics of gc_get_stats.
struct GCStats
{
    int32_t objectsTouched;
    int32_t objectsCollected;
    int64_t traversalTime;
    int32_t collectionTime;
    int32_t gcFrame;
    int32_t generationCollected;
    int32_t numGenerations;
    int32_t numObjectsInGeneration[5];
};
void GC_GetStats(GCStats* stats);

// The collector thread ("GC Thread"): started once per process while the game data is read; stopped and joined by
// GC_Shutdown (after it has acknowledged any batch handed to it).
void GC_StartThread();
bool GC_ThreadRunning();
void GC_Shutdown();
// Wakes the collector thread early (a batch is waiting for it).
void GC_WakeThread();
// Main thread, while it waits: deletes objects of the collector's thread free lists until they are empty or the
// budget (microseconds) is spent; returns the budget left. Touches the lists only when no batch is pending.
int64_t Run_FreeDeferredWhileWaiting(int64_t budget);
