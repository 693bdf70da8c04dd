// Collection: the step driver, incremental marking, dispose pass, sweep, promotion and compaction, deferred release.
#include "Collector/GC_Collect.h"

#include "Value/Value_Array.h"
#include "Collector/Object_Method.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_Roots.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

#include <algorithm>
#include <bit>

// Frees unreachable objects of the younger generations in small timed steps. GC_Collect picks a
// generation and calls GC_MarkAndSweep, which drains the gray list until it is empty or the time
// budget runs out; a cut-short cycle keeps g_GCMarking set, and the next call resumes it. After
// marking come dispose methods, then the sweep, which moves dead objects into g_GCFreeQueue for
// the collector thread or for release on the spot. Work that belongs to the main thread collects
// in g_GCDeferred and the per-kind free lists until GC_FlushDeferred. A new sweep needs the
// previous batch back first, because both use the same queue.
GCDeferredList g_GCDeferred;
bool g_GCCollectionEnabled = true;
bool g_GCCollectionRequested = false;
int32_t g_GCScheduledGeneration = 0;
int32_t g_GCLastCollectedGeneration = 0;
int32_t g_GCFrame = 0;
// Microseconds of marking allowed per unforced step, added to the step's start time to form its
// deadline.
int64_t g_GCTimeBudget = 100;
bool g_GCFinished = false;
bool g_GCThreadedFreeing = true;
bool g_GCHeadless = false;
bool g_GCArrayRefCounting = true;
GCFreeQueue g_GCFreeQueue;
std::atomic<int32_t> g_GCBatchSize{0};
// Raised once per batch with release order, after the queue and g_GCBatchSize are filled.
std::atomic<uint32_t> g_GCPosted{0};
std::atomic<uint32_t> g_GCAcknowledged{0};
std::atomic<int32_t> g_GCCollectionTime{0};
// Recycled objects wait here by kind, apart from g_ObjectFreeLists, until GC_FlushDeferred joins
// the two on the main thread.
GCThreadFreeList g_GCThreadFreeLists[26];

namespace
{

constexpr const char* kFile = "Files/Code/GC_Collect";
constexpr int32_t kClockCheckInterval = 32;
constexpr int32_t kClockCheckWork = 32;

float g_minWorkEstimate = 0.0f;
// -1 means no earlier step to compare with, so the work estimate is left unchanged for one step.
int32_t g_previousLiveCount = -1;
// Tells the next sweep whether a batch may still be in flight; after a main-thread sweep there is
// nothing to wait for.
bool g_lastSweepThreaded = false;

// Doubles from the current capacity, or from 1 when empty, until needed fits: capacity 8 with 9
// needed becomes 16. The block may move, so pointers into the old array must not be kept across a
// call.
template <class T> void GrowArray(T*& items, int32_t& capacity, int32_t needed, int line)
{
    if (needed <= capacity) return;
    int32_t grown = capacity ? capacity * 2 : 1;
    while (grown < needed)
        grown *= 2;
    items = static_cast<T*>(MemoryManager_ReAlloc(items, sizeof(T) * size_t(grown), kFile, line));
    capacity = grown;
}

// Rounds up by doubling from 1: 17 gives 32, 16 stays 16, and zero or less gives 1.
int32_t PowerOfTwoAtLeast(int32_t n)
{
    int32_t c = 1;
    while (c < n)
        c <<= 1;
    return c;
}

// Rebuilds a set that has become mostly empty, since every walk over it visits all slots, used or
// not. With 1,024 slots and 40 used, 16 * 40 = 640 is below 1,024, so wanted is 66 and the set
// shrinks to 128 slots. Sets of 16 slots or fewer are left alone.
void ShrinkRememberedSet(GCGeneration& g)
{
    ObjectPointerSet& set = g.m_remembered;
    if (set.m_curSize <= 16 || set.m_curSize <= 16 * set.m_numUsed) return;
    int32_t wanted = std::max(16, static_cast<int32_t>(static_cast<float>(set.m_numUsed) * 1.6666666f));
    int32_t capacity = PowerOfTwoAtLeast(wanted);
    if (capacity <= set.m_curSize) set.Rebuild(capacity);
}

// The next generation to collect, from the statistics of the one just collected.
int32_t ChooseNextGeneration(int32_t G)
{
    GCGeneration& gen = g_GCGenerations[G];
    // One generation up, capped at 3, so scheduling by statistics does not reach generation 4.
    int32_t promoted = G + 1 >= 4 ? 3 : G + 1;
    if (gen.m_baselineMarked == 0) return 0;
    // A small, quick collection gives no reason to go older: at most 200 marked and at most 500
    // microseconds keep the schedule at generation 0.
    if (!(gen.m_marked > 200 || gen.m_traversalTime > 500)) return 0;
    double divisor = double(gen.m_baselineMarked) - double(gen.m_baselineFreed);
    // Compares marked minus freed with the same difference at the baseline. With 900 marked, 100
    // freed and a baseline of 400 and 50, 800 / 350 is about 2.29, above 2, so the older
    // generation is next. A divisor of zero or less counts as no growth.
    double growth = divisor > 0 ? (double(gen.m_marked) - double(gen.m_freed)) / divisor : 0.0;
    if (growth > 2.0) return promoted;
    if (G < 3 && gen.m_marked > 0)
    {
        float& r = gen.m_growthRatio;
        if (r == 0.0f) return promoted;
        if (r > 0.0f)
        {
            // Promotes when the freed share has dropped below half of the recorded ratio: r = 0.5
            // and q = 0.2 give 0.4, which promotes. The test uses r before it is scaled to 0.55;
            // each visit raises r by a tenth, so promotion gets easier the longer the ratio goes
            // without being set again.
            float q = static_cast<float>(gen.m_freed) / static_cast<float>(gen.m_marked);
            bool promote = q < 4.0f && q / r < 0.5f;
            r *= 1.1f;
            if (promote) return promoted;
        }
    }
    // Also moves up when this generation took more than twice as long to traverse as the one
    // below, for example 900 against 400 microseconds. Requiring at least 1 keeps the divisor from
    // being zero.
    if ((G == 1 || G == 2) && g_GCGenerations[G - 1].m_traversalTime >= 1)
    {
        double t = static_cast<double>(g_GCGenerations[G - 1].m_traversalTime);
        if (static_cast<double>(gen.m_traversalTime) / t > 2.0) return promoted;
    }
    return 0;
}

// Releases every queued object now, on the main thread, through the same two-phase path as the collector thread,
// so that no release reads an object that an earlier release of the same sweep has freed.
void FreeQueueOnMainThread()
{
    for (int32_t i = 0; i < g_GCFreeQueue.count; ++i)
        GC_FreeQueued(g_GCFreeQueue.objects[i], false, &g_GCDeferred);
    // The flush writes through queued RValue pointers, so arrays and member blocks are deleted
    // after it, not before.
    GC_FlushDeferred();
    GC_DeleteDeferredArrays(&g_GCDeferred);
}

// Moves each remembered set up one generation, in step with the aging in PromoteAndCompact. It
// goes from the top down so that an entry moves one step: for G = 3, set 1 goes into set 2, then
// set 0 into set 1. Ascending order would carry the entries of set 0 on into set 2. For G below 2
// the loop does nothing.
void PromoteRememberedSets(int32_t G)
{
    for (int32_t g = G - 2; g >= 0; --g)
    {
        ObjectPointerSet& set = g_GCGenerations[g].m_remembered;
        // A zero hash marks an unused slot.
        for (int32_t i = 0; i < set.m_curSize; ++i)
            if (set.m_elements[i].hash) g_GCGenerations[g + 1].Remember(set.m_elements[i].value);
        set.ClearAll();
    }
}

// Ages the survivors and closes the gaps in the table between the lowest and highest slot of
// generations 0 to G. Must run after the sweep, because the mark bitmap is indexed by slot and the
// slots change here.
void PromoteAndCompact(int32_t G)
{
    int32_t lo = 0x7fffffff, hi = -1;
    for (int32_t g = 0; g <= G; ++g)
    {
        lo = std::min(lo, g_GCGenerations[g].m_lowestSlot);
        hi = std::max(hi, g_GCGenerations[g].m_highestSlot);
        // The range is emptied and then rebuilt from the final slots below; otherwise it would
        // keep covering slots its objects have left.
        g_GCGenerations[g].EmptySlotRange();
    }
    if (lo > hi) return;
    ObjectSlotTable& table = g_ObjectSlotTable;
    if (hi >= table.m_capacity) hi = table.m_capacity - 1;
    int32_t destination = lo;
    for (int32_t m = lo; m <= hi; ++m)
    {
        QoObjectBase* object = table.m_entries[m];
        if (!object) continue;
        // Aging stops at G - 1: when G is 3, generation 0 becomes 1 and 1 becomes 2, while 2 and 3
        // stay. Objects older than G that lie in the range are moved but not aged.
        if (object->m_generation < G - 1) ++object->m_generation;
        // Destination never passes m, so the target slot is free. Objects in slots 5, 7 and 10 end
        // up in 5, 6 and 7, and m_slot must follow, as the sweep expects it to match the table
        // index.
        if (m != destination)
        {
            table.m_entries[destination] = object;
            table.m_entries[m] = nullptr;
            object->m_slot = destination;
        }
        g_GCGenerations[object->m_generation].ExtendSlotRange(destination);
        ++destination;
    }
    // Recorded free slots could now name positions that hold moved objects, so none are kept.
    table.m_freeCount = 0;
}

} // namespace

void GCDeferredList::QueueValue(RValue* value, bool isMemberRecord)
{
    if (valueCount == valueCapacity)
    {
        // Both arrays share valueCapacity, so each grows through its own copy of the old value.
        // Updating the field after the first growth would make the second look large enough
        // already and leave valueIsMember too short.
        int32_t capacity = valueCapacity;
        GrowArray(values, capacity, valueCount + 1, 60);
        int32_t markCapacity = valueCapacity;
        GrowArray(valueIsMember, markCapacity, valueCount + 1, 61);
        valueCapacity = capacity;
    }
    values[valueCount] = value;
    valueIsMember[valueCount] = isMemberRecord ? 1 : 0;
    ++valueCount;
}

void GCDeferredList::QueueArray(RefDynamicArrayOfRValue* array)
{
    GrowArray(arrays, arrayCapacity, arrayCount + 1, 70);
    arrays[arrayCount++] = array;
}

void GCDeferredList::QueueMovedValue(const RValue& value)
{
    GrowArray(moved, movedCapacity, movedCount + 1, 72);
    // Fields are set one by one because the grown memory holds no constructed RValue. No reference
    // is counted: the entry stands for the one the source value held, and GC_FlushDeferred drops
    // it.
    RValue* at = &moved[movedCount++];
    at->v64 = value.v64;
    at->flags = value.flags;
    at->kind = value.kind;
}

void GCDeferredList::QueueBlock(MemberBlock* block)
{
    GrowArray(blocks, blockCapacity, blockCount + 1, 71);
    blocks[blockCount++] = block;
}

// True for strings (1), arrays (2) and non-null objects the value owns (3), the same kinds
// ReleaseQueuedValue can release. A kind 3 value without the ownership flag holds nothing to
// release.
bool GC_ReleaseIsMainThreadOnly(const RValue& value)
{
    switch (value.kind & KIND_MASK)
    {
    case 1:
    case 2:
        return true;
    case 3:
        return (value.flags & VALUE_FLAG_OWNS_OBJECT) && value.ptr;
    default:
        return false;
    }
}

// ---- The step ----

void GC_Collect(int32_t generation)
{
    g_GCFinished = false;
    if (!g_GCEnabled) return;
    // A pending request gets through even while collection is switched off; an explicit generation
    // alone does not, which is why GC_CollectAll switches it on first.
    if (!g_GCCollectionEnabled && !g_GCCollectionRequested) return;
    bool forced = false;
    if (g_GCCollectionRequested || generation >= 0)
    {
        // A forced collection drops the unfinished cycle and starts over, so that it marks for its
        // own generation and from current roots.
        if (g_GCMarking) GC_SetMarking(0);
        forced = true;
        g_GCCollectionRequested = false;
    }
    if (!g_GCMarking)
    {
        int32_t G = generation >= 0 ? generation : g_GCScheduledGeneration;
        g_GCScheduledGeneration = G;
        for (int32_t g = 0; g < G && g < GC_GENERATION_COUNT; ++g)
            ShrinkRememberedSet(g_GCGenerations[g]);
    }
    GC_MarkAndSweep(g_GCScheduledGeneration, g_GCFrame, forced);
    // Marking ran out of time or waits for the previous batch; the schedule and frame number stay
    // put until the cycle ends.
    if (g_GCMarking) return;
    int32_t G = g_GCScheduledGeneration;
    g_GCLastCollectedGeneration = G;
    if (G >= 0 && G < GC_GENERATION_COUNT) g_GCScheduledGeneration = ChooseNextGeneration(G);
    ++g_GCFrame;
}

void GC_MarkAndSweep(int32_t G, int32_t frame, bool forced)
{
    ObjectSlotTable& table = g_ObjectSlotTable;
    if (table.m_capacity == 0) table.Init();
    const int32_t n = table.m_liveCount;
    int64_t start;
    if (g_GCMarking)
    {
        GC_SizeMarkBitmap(false);
        // A resumed cycle keeps the generation it began with, whatever the caller passes.
        G = g_GCMarkGeneration;
        start = Timing_GetWorkMicroseconds();
    }
    else
    {
        if (G > 4 || G < 0) return;
        GC_SizeMarkBitmap(true);
        ++g_GCCycle;
        g_GCMarkGeneration = G;
        g_GCGenerations[G].m_traversalTime = 0;
        start = Timing_GetWorkMicroseconds();
        int32_t lo = 0x7fffffff, hi = -1;
        for (int32_t g = 0; g <= G; ++g)
        {
            lo = std::min(lo, g_GCGenerations[g].m_lowestSlot);
            hi = std::max(hi, g_GCGenerations[g].m_highestSlot);
        }
        // The range is half open, so hi + 1 is its end; no slots at all gives 0 to 0, and the
        // sweep visits nothing.
        if (lo > hi)
            g_GCRangeStart = g_GCRangeEnd = 0;
        else
        {
            g_GCRangeStart = lo;
            g_GCRangeEnd = hi + 1;
        }
        GC_ClearGrayList();
        GC_SetMarking(1);
        g_GCMarkedCount = 0;
        g_GCPushThreshold = G;
        // Remembered objects serve as roots for the collected generations; they are pushed as
        // forced so that g_GCForce is set while they are marked.
        ObjectPointerSet& remembered = g_GCGenerations[G].m_remembered;
        for (int32_t i = 0; i < remembered.m_curSize; ++i)
            if (remembered.m_elements[i].hash) GC_PushGray(remembered.m_elements[i].value, true);
    }
    const int64_t deadline = start + g_GCTimeBudget;
    GCGeneration& gen = g_GCGenerations[G];

    // Roots are gathered again on resumed steps too, so one that appeared between two steps is
    // still marked before the sweep.
    gen.m_rootCount = 0;
    // Engine-held roots that nothing else references.
    if (GC_EngineRootsSource engineRoots = GC_GetEngineRootsSource()) engineRoots();
    for (int32_t i = 0; i < gen.m_rootCount; ++i)
        GC_PushGray(gen.m_roots[i], true);

    int32_t minimumWork = 0;
    if (g_previousLiveCount >= 0)
    {
        // Smoothed estimate that settles at three entries per newly added live object, so marking
        // keeps pace with allocation even on a tight budget. With 500 more objects each step it
        // goes 30, 59.4 and on towards 1,500. A shrinking count adds zero.
        g_minWorkEstimate =
            0.02f * 3.0f * static_cast<float>(std::max(n - g_previousLiveCount, 0)) + 0.98f * g_minWorkEstimate;
        minimumWork = static_cast<int32_t>(g_minWorkEstimate);
    }
    g_previousLiveCount = n;

    // Drain the gray list; marking pushes more entries behind the read position.
    GCGrayList& gray = g_GCGray;
    int32_t processed = 0;
    int32_t workSinceCheck = 0;
    while (gray.readPosition < gray.count)
    {
        int32_t countBefore = gray.count;
        // Copied by value, since marking can push entries and move the array.
        GCGrayEntry entry = gray.entries[gray.readPosition++];
        if (entry.pointer)
        {
            if (entry.isValue)
                GC_MarkValue(static_cast<RValue*>(entry.pointer), nullptr);
            else
            {
                auto* object = static_cast<QoObjectBase*>(entry.pointer);
                if (entry.forced) g_GCForce = true;
                object->Mark(g_GCMarkBitmap, g_GCMarkBitmapWords * 32u);
                g_GCForce = false;
                object->m_flags &= ~OBJECT_FLAG_GRAY;
            }
        }
        ++processed;
        // Entries that push many children (arrays, containers) count as that much work, so that a run of them
        // cannot carry a step far past its budget between two looks at the clock.
        workSinceCheck += 1 + (gray.count - countBefore);
        // Forced runs skip the clock altogether. Otherwise an entry that pushes 40 children counts
        // as 41 units, past 32, and the clock is read at once, provided the minimum work is done.
        if (!forced && processed >= minimumWork &&
            ((processed % kClockCheckInterval) == 0 || workSinceCheck >= kClockCheckWork))
        {
            workSinceCheck = 0;
            int64_t now = Timing_GetWorkMicroseconds();
            if (now > deadline)
            {
                gen.m_traversalTime += now - start;
                // Returns with marking still on and the read position after the last finished
                // entry, so the next step continues from there.
                return;
            }
        }
    }

    // Marking is complete. The previous batch must be back before this sweep queues another.
    if (g_lastSweepThreaded && GC_BatchPending())
    {
        // The gray list is drained but the queue is still in use, so an unforced step returns with
        // marking on and tries again next time.
        if (!forced)
        {
            gen.m_traversalTime += Timing_GetWorkMicroseconds() - start;
            return;
        }
        GC_WaitForBatch();
    }
    GC_FlushDeferred();

    bool threaded = g_GCThreadedFreeing && GC_ThreadRunning();
    g_lastSweepThreaded = threaded;
    // One above the highest generation this function accepts.
    g_GCPushThreshold = 5;
    const int32_t rangeStart = g_GCRangeStart;
    const int32_t rangeEnd = g_GCRangeEnd;

    // Dispose pass: unreachable objects get one chance to run "@@Dispose@@"; any that ran end the cycle unswept.
    if (Object_DisposeVariableId() >= 0)
    {
        bool anyRan = false;
        for (int32_t slot = rangeStart; slot < rangeEnd; ++slot)
        {
            // Looked up afresh for each slot, because a dispose method can create objects and
            // change the table.
            QoObjectBase* object = table.At(slot);
            if (!object || GC_IsMarked(slot) || object->m_generation > G) continue;
            if (object->m_flags & OBJECT_FLAG_DISPOSED) continue;
            RValue* method = object->GetDisposeMethod();
            if (!method || method->Is(ValueKind::Unset)) continue;
            // The call uses its own copy, so it stays valid if the method changes the object's
            // members.
            RValue callee(*method);
            RValue result;
            Method_CallValue(object, &result, callee, 0, nullptr);
            result.Free();
            callee.Free();
            // The flag keeps a later collection from running the method again.
            object->m_flags |= OBJECT_FLAG_DISPOSED;
            anyRan = true;
        }
        // A dispose method may have stored a reference to an unmarked object, so the marks can no
        // longer be relied on. A later cycle marks again and frees what is still unreachable;
        // g_GCFinished stays false, so the statistics report zeros for this one.
        if (anyRan)
        {
            GC_SetMarking(0);
            g_GCRangeStart = g_GCRangeEnd = 0;
            return;
        }
    }

    // Sweep: unmarked objects of generation G or younger leave the table and go to the free queue.
    gen.m_freed = 0;
    g_GCFreeQueue.count = 0;
    int32_t seen = 0;
    // Works through the bitmap 32 slots at a time and stops early once n objects are accounted
    // for. Fully marked words are skipped without being counted in seen, which can only lengthen
    // the scan.
    for (int32_t word = rangeStart >> 5; word * 32 < rangeEnd && seen < n; ++word)
    {
        uint32_t bits = static_cast<uint32_t>(word) < g_GCMarkBitmapWords ? g_GCMarkBitmap[word] : 0u;
        if (bits == 0xffffffffu) continue;
        // Marked slots hold objects; only the clear bits need a look at the table.
        uint32_t inRange = 0xffffffffu;
        // Masks off slots outside the range: with a start of 37, word 1 drops bits 0 to 4; with an
        // end of 50, it keeps bits 0 to 17, slots 32 to 49. Both shifts stay between 1 and 31.
        if (word * 32 < rangeStart) inRange &= 0xffffffffu << (rangeStart - word * 32);
        if (word * 32 + 32 > rangeEnd) inRange &= 0xffffffffu >> (word * 32 + 32 - rangeEnd);
        seen += std::popcount(bits & inRange);
        // Visits clear bits from lowest to highest; clear &= clear - 1 removes the one just
        // handled.
        for (uint32_t clear = ~bits & inRange; clear; clear &= clear - 1)
        {
            int32_t slot = word * 32 + std::countr_zero(clear);
            QoObjectBase* object = table.m_entries[slot];
            if (!object) continue;
            ++seen;
            // An unmarked older object is merely outside this collection, not known to be dead.
            if (object->m_generation > G) continue;
            if (object->m_slot != slot)
                g_DebugConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", object->m_slot, slot);
            // Remembered sets hold plain pointers, so an entry left behind would be pushed as a
            // root after its object was freed.
            if (object->m_flags & OBJECT_FLAG_REMEMBERED)
            {
                for (int32_t g = 0; g <= G; ++g)
                    g_GCGenerations[g].RemoveRemembered(object);
                object->m_flags &= ~OBJECT_FLAG_REMEMBERED;
            }
            object->PreFree();
            table.ReleaseSlot(slot);
            object->m_slot = -1;
            GrowArray(g_GCFreeQueue.objects, g_GCFreeQueue.capacity, g_GCFreeQueue.count + 1, 300);
            g_GCFreeQueue.objects[g_GCFreeQueue.count++] = object;
            ++gen.m_freed;
        }
    }

    if (threaded)
    {
        if (g_GCFreeQueue.count > 0)
        {
            // The size is stored before the release increment, so a thread that reads g_GCPosted
            // with acquire order sees both the size and the filled queue. An empty queue posts no
            // batch.
            g_GCBatchSize.store(g_GCFreeQueue.count, std::memory_order_relaxed);
            g_GCPosted.fetch_add(1, std::memory_order_release);
        }
        else
            g_GCCollectionTime.store(0, std::memory_order_relaxed);
    }
    else
    {
        g_GCCollectionTime.store(0, std::memory_order_relaxed);
        FreeQueueOnMainThread();
    }

    // Sets move up before objects do, and both leave everything in place for G below 2.
    PromoteRememberedSets(G);
    if (G >= 2) PromoteAndCompact(G);

    int64_t elapsed = Timing_GetWorkMicroseconds() - start;
    // The first collection of a generation supplies the baseline that ChooseNextGeneration
    // measures growth against.
    if (gen.m_lastCollectionFrame == -1)
    {
        gen.m_baselineFreed = gen.m_freed;
        gen.m_baselineMarked = g_GCMarkedCount;
    }
    else if (frame > gen.m_lastCollectionFrame + 1)
    {
        // If an older generation was collected since this one last ran, the old comparison no
        // longer fits. With the last run at frame 10, now 14, and an older one at 13, the marked
        // baseline is replaced; 300 freed of 1,200 marked gives a ratio of 0.25. With nothing
        // marked, 4,096 avoids the division and lets any later q below 4 promote.
        for (int32_t h = G + 1; h < GC_GENERATION_COUNT; ++h)
        {
            if (g_GCGenerations[h].m_lastCollectionFrame > gen.m_lastCollectionFrame)
            {
                gen.m_baselineMarked = g_GCMarkedCount;
                gen.m_growthRatio =
                    g_GCMarkedCount < 1 ? 4096.0f : static_cast<float>(gen.m_freed) / float(g_GCMarkedCount);
            }
        }
    }
    gen.m_lastCollectionFrame = frame;
    gen.m_marked = g_GCMarkedCount;
    gen.m_traversalTime += elapsed;
    GC_SetMarking(0);
    g_GCRangeStart = g_GCRangeEnd = 0;
    g_GCFinished = true;
}

// ---- Releases handed back to the main thread ----

void GC_FreeQueued(QoObjectBase* object, bool keepMap, GCDeferredList* deferred)
{
    // Read before FreeDeferred, which may leave the object unusable.
    int32_t kind = object->KindIndex();
    object->FreeDeferred(keepMap, deferred);
    if (!Object_IsRecycledKind(kind)) return;
    GCThreadFreeList& list = g_GCThreadFreeLists[kind];
    // Recycled objects go in at the head; the tail, set by the first one, lets GC_FlushDeferred
    // append the whole list without walking it.
    object->m_prevFree = nullptr;
    object->m_nextFree = list.head;
    if (list.head)
        list.head->m_prevFree = object;
    else
        list.tail = object;
    list.head = object;
}

namespace
{

// Drops the reference a queued value holds (main thread).
void ReleaseQueuedValue(RValue* v)
{
    switch (v->kind & KIND_MASK)
    {
    case 2:
        // With array reference counting off, the array is left alone here.
        if (g_GCArrayRefCounting && v->pArray) Array_Release(v->pArray);
        break;
    case 1:
        if (v->pRefString) v->pRefString->Release();
        break;
    case 3:
        // An engine object owned by a value is destroyed here, on the main thread that may still use it.
        v->Free();
        break;
    default:
        g_DebugConsole->Output("Invalid rval found in decref list\n");
        break;
    }
}

} // namespace

// Main thread only, and with no batch in flight, since the lists it empties are the ones the
// release path fills. Recycled objects are joined first, then moved values, values in place and
// member records are handled.
void GC_FlushDeferred()
{
    for (int kind = 0; kind < OBJECT_KIND_COUNT; ++kind)
    {
        GCThreadFreeList& list = g_GCThreadFreeLists[kind];
        if (!list.head) continue;
        // Splices the whole list in front of the main one in constant time, fixing the back link
        // of the old head if there is one.
        list.tail->m_nextFree = g_ObjectFreeLists[kind];
        if (g_ObjectFreeLists[kind]) g_ObjectFreeLists[kind]->m_prevFree = list.tail;
        g_ObjectFreeLists[kind] = list.head;
        list.head = list.tail = nullptr;
    }
    GCDeferredList& d = g_GCDeferred;
    for (int32_t i = d.movedCount - 1; i >= 0; --i)
        ReleaseQueuedValue(&d.moved[i]);
    d.movedCount = 0;
    for (int32_t i = d.valueCount - 1; i >= 0; --i)
    {
        RValue* v = d.values[i];
        ReleaseQueuedValue(v);
        // The value is reset where it lies, so nothing reading it later finds the dropped
        // reference; a member record then goes back to its pool.
        v->v64 = 0;
        v->flags = 0;
        v->kind = KindWord(ValueKind::Unset);
        if (d.valueIsMember[i]) MemberValuePool_Release(v, nullptr);
    }
    d.valueCount = 0;
    // The pool's recycled list and its count belong to the main thread: records come back here, one by one.
    for (void* r = d.members.head; r;)
    {
        // The link sits in the first bytes of the record itself, so it is read before the pool
        // takes the record back.
        void* next = *static_cast<void**>(r);
        MemberValuePool_Release(r, nullptr);
        r = next;
    }
    d.members.head = d.members.tail = nullptr;
    g_GCFreeQueue.count = 0;
}

// Deletes queued arrays, then frees member blocks. Call it after GC_FlushDeferred for the same
// list, because queued value pointers may lead into this memory.
void GC_DeleteDeferredArrays(GCDeferredList* deferred)
{
    for (int32_t i = deferred->arrayCount - 1; i >= 0; --i)
    {
        RefDynamicArrayOfRValue* array = deferred->arrays[i];
        if (!array)
            g_DebugConsole->Output("NULL array found in free list\n");
        else
            delete array;
    }
    deferred->arrayCount = 0;
    for (int32_t i = 0; i < deferred->blockCount; ++i)
        MemoryManager_Free(deferred->blocks[i]);
    deferred->blockCount = 0;
}

// Forgetting the previous live count keeps a sudden jump, such as a bulk load, from being taken
// for ordinary allocation.
void GC_ResetPacing()
{
    g_minWorkEstimate = 0.0f;
    g_previousLiveCount = -1;
}

// Nothing is collected yet: the next GC_Collect drops any unfinished cycle and, given a negative
// generation, runs generation 3 without a time limit.
void GC_RequestCollect()
{
    g_GCCollectionRequested = true;
    g_GCScheduledGeneration = 3;
}

// Runs a forced collection of generation 4 and waits until its releases are complete, then
// restores the enabled state. If a dispose method runs, the cycle ends unswept and those objects
// wait for a later collection.
void GC_CollectAll()
{
    if (!g_GCEnabled || g_GCHeadless) return;
    bool wasEnabled = g_GCCollectionEnabled;
    g_GCCollectionEnabled = true;
    GC_Collect(4);
    GC_WaitForBatch();
    GC_FlushDeferred();
    g_GCCollectionEnabled = wasEnabled;
}

void GC_FinishForShutdown()
{
    if (!g_GCEnabled) return;
    // The collector thread must be done with its batch before the global object and roots are
    // dropped.
    GC_WaitForBatch();
    GC_FlushDeferred();
    if (g_pGlobalObject) GC_ForgetObject(g_pGlobalObject);
    g_pGlobalObject = nullptr;
    g_GCCurrentContainer = nullptr;
    for (GCGeneration& g : g_GCGenerations)
        g.m_rootCount = 0;
}

void GC_ResetGenerations()
{
    if (!g_GCEnabled) return;
    // Outstanding releases are finished before the statistics, slot ranges and schedule start
    // afresh.
    GC_WaitForBatch();
    GC_FlushDeferred();
    g_GCScheduledGeneration = 0;
    g_GCFrame = 0;
    for (GCGeneration& g : g_GCGenerations)
        g.Reset();
}

void GC_GetStats(GCStats* stats)
{
    const GCGeneration& g = g_GCGenerations[g_GCLastCollectedGeneration];
    // Zero unless the latest GC_Collect call completed a sweep, so an unfinished step does not
    // show old figures as new.
    stats->objectsTouched = g_GCFinished ? g.m_marked : 0;
    stats->objectsCollected = g_GCFinished ? g.m_freed : 0;
    stats->traversalTime = g_GCFinished ? g.m_traversalTime : 0;
    stats->collectionTime = g_GCCollectionTime.load(std::memory_order_relaxed);
    stats->gcFrame = g_GCFrame;
    stats->generationCollected = g_GCLastCollectedGeneration;
    stats->numGenerations = GC_GENERATION_COUNT;
    for (int32_t& c : stats->numObjectsInGeneration)
        c = 0;
    const ObjectSlotTable& table = g_ObjectSlotTable;
    // Counts by walking the whole table, so the cost grows with its capacity rather than with the
    // number of live objects.
    for (int32_t i = 0; i < table.m_capacity; ++i)
    {
        QoObjectBase* object = table.m_entries[i];
        if (object && object->m_generation >= 0 && object->m_generation < GC_GENERATION_COUNT)
            ++stats->numObjectsInGeneration[object->m_generation];
    }
}
