// Collector behaviour: write barrier and remembered sets, incremental marking, dispose and resurrection, scheduling,
// promotion and compaction, and the hand-over of releases between the collector thread and the main thread.
#include "ObjectTestFixture.h"

#include "Run/Run_TestDriver.h"

#include <algorithm>
#include <thread>

namespace
{

// Drives the collector one GC_Collect call at a time and checks which objects live, their
// generations, their flags and the remembered sets after each call. The tests work on the
// collector's own global state, so the order of stores, promotions and collections inside a test
// is part of what it checks. Nearly every test calls MakeWorld first, since the helpers hang their
// objects on the global object it makes. The fixture builds reachable chains, raises objects to
// older generations, and uses a fake clock to leave a marking half done and later finish it.
class GCTest : public ObjectTest
{
  protected:
    // Holds the reachable objects made by the test: the global object's member "keep" leads to a chain.
    QoObjectBase* MakeReachableChain(int length)
    {
        // The head is anchored in the global object before the chain grows. A second call points
        // "keep" at the new head, so nothing here holds the earlier chain any longer. A length
        // below 1 still makes the head.
        QoObjectBase* head = Struct_New();
        SetRef(g_pGlobalObject, "keep", head);
        QoObjectBase* at = head;
        for (int i = 1; i < length; ++i)
        {
            QoObjectBase* next = Struct_New();
            SetRef(at, "next", next);
            at = next;
        }
        return head;
    }
    // A marking that stops at its first look at the clock (32 gray entries in).
    void StartIncrementalMarking(int32_t generation)
    {
        // With a budget of 0 and a clock that moves 1000 on each read, the first check finds the
        // budget spent. The test must have made enough reachable objects beforehand, such as a
        // chain of 100, or the marking would end before that check. Clock and budget stay set, so
        // later steps are cut short in the same way.
        m_clock.SetStepPerRead(1000);
        Host::SetClock(&m_clock);
        g_GCTimeBudget = 0;
        g_GCScheduledGeneration = generation;
        // The argument -1 leaves the choice to g_GCScheduledGeneration, which is why that is set
        // first; 0 or more forces a collection of that generation.
        GC_Collect(-1);
        // A failed ASSERT returns from this helper only, and the test that called it goes on.
        ASSERT_EQ(g_GCMarking, 1);
    }
    void FinishMarking()
    {
        // Each call advances the open marking by a bounded amount. The cap turns a marking that
        // never ends into a failed assertion instead of a hang.
        for (int i = 0; i < 10000 && g_GCMarking; ++i)
            GC_Collect(-1);
        ASSERT_EQ(g_GCMarking, 0);
    }
    // Raises a live object to a generation the legitimate way: collections that promote it.
    void Promote(QoObjectBase* object, int32_t generation)
    {
        // Each pair is the generation to collect and the generation the object is in afterwards.
        // From 0 to 3, the collections are 3, 3 and 4, taking the object through 1 and 2. An
        // object already in 1 skips the first row. The object must be reachable, and no row leads
        // beyond 3.
        const int32_t passes[][2] = {{3, 1}, {3, 2}, {4, 3}};
        for (const auto& p : passes)
            if (object->m_generation < generation && object->m_generation == p[1] - 1) GC_Collect(p[0]);
        ASSERT_EQ(object->m_generation, generation);
    }

    // A member, because Host::SetClock is given its address and the collector goes on reading it
    // after StartIncrementalMarking returns.
    Host::FakeClock m_clock;
};

// Native methods cannot carry test state, so the count is global, and each dispose test sets it to
// zero before it starts.
int g_disposeCalls = 0;
void ResurrectingDispose(RValue& result, QoObjectBase* self, QoObjectBase*, int, RValue*)
{
    ++g_disposeCalls;
    // Storing self under the global object makes the struct reachable again while it is being
    // disposed.
    ObjectTest::SetRef(g_pGlobalObject, "saved", self);
    result.SetUndefined();
}
void PlainDispose(RValue& result, QoObjectBase*, QoObjectBase*, int, RValue*)
{
    ++g_disposeCalls;
    result.SetUndefined();
}

// Notes which thread ran the destructor. The record is static because the instance is gone by the
// time the test looks, and s_deleted has to be reset before use.
struct ThreadRecorder : ValueOwnedObject
{
    static std::thread::id s_deletedOn;
    static int s_deleted;
    ~ThreadRecorder() override
    {
        s_deletedOn = std::this_thread::get_id();
        ++s_deleted;
    }
};
std::thread::id ThreadRecorder::s_deletedOn;
int ThreadRecorder::s_deleted = 0;

} // namespace

TEST_F(GCTest, YoungChildOfAnOldOwnerIsRememberedAndKeptAlive)
{
    MakeWorld();
    QoObjectBase* owner = MakeReachableChain(1);
    Promote(owner, 3);
    // The promotions may have left the owner in remembered sets, which would hide whether the
    // store adds it.
    GC_ForgetObject(owner); // only what the store below remembers
    QoObjectBase* child = Struct_New();
    EXPECT_EQ(child->m_generation, 0);
    SetRef(owner, "young", child);
    // The child is remembered in its own generation 0, and the owner of generation 3 in those
    // between the two, 1 and 2. Generation 3 needs no entry, since collecting it covers the owner
    // itself.
    EXPECT_TRUE(g_GCGenerations[0].IsRemembered(child));
    EXPECT_TRUE(g_GCGenerations[1].IsRemembered(owner));
    EXPECT_TRUE(g_GCGenerations[2].IsRemembered(owner));
    EXPECT_FALSE(g_GCGenerations[3].IsRemembered(owner));
    EXPECT_TRUE(child->m_flags & OBJECT_FLAG_REMEMBERED);
    QoObjectBase* garbage = Struct_New();
    // The owner lies outside a collection of generation 1, so the child survives through the
    // remembered sets. The unreferenced struct shows that the collection did free something.
    GC_Collect(1);
    EXPECT_TRUE(IsLive(child));
    EXPECT_FALSE(IsLive(garbage));
}

TEST_F(GCTest, SameGenerationStoresTouchNoRememberedSet)
{
    MakeWorld();
    QoObjectBase* a = MakeReachableChain(1);
    QoObjectBase* b = Struct_New();
    SetRef(a, "b", b);
    Promote(a, 2);
    Promote(b, 2);
    QoObjectBase* c = Struct_New();
    SetRef(c, "x", c);
    // The counts are taken after the promotions and earlier stores, so that only the one store
    // below can change them.
    int32_t before[GC_GENERATION_COUNT];
    for (int g = 0; g < GC_GENERATION_COUNT; ++g)
        before[g] = g_GCGenerations[g].m_remembered.m_numUsed;
    SetRef(a, "again", b);
    for (int g = 0; g < GC_GENERATION_COUNT; ++g)
        EXPECT_EQ(g_GCGenerations[g].m_remembered.m_numUsed, before[g]) << g;
}

TEST_F(GCTest, StoreIntoAMarkedOwnerDuringMarkingGraysTheChild)
{
    MakeWorld();
    QoObjectBase* unmarkedOwner = Struct_New(); // garbage, inside the range
    QoObjectBase* hidden = Struct_New();        // garbage until stored into a marked owner
    QoObjectBase* other = Struct_New();
    QoObjectBase* head = MakeReachableChain(100);
    StartIncrementalMarking(0);
    // The test means something only if the marking has passed the head, has not met the hidden
    // struct, and could free it because its slot is in range.
    ASSERT_EQ(head->m_markStamp, g_GCCycle);
    ASSERT_NE(hidden->m_markStamp, g_GCCycle);
    ASSERT_TRUE(GC_InMarkRange(hidden->m_slot));

    // The head is already marked, so the marking would not learn of this new reference by itself.
    // Without the barrier turning the child gray, the sweep would free a reachable object.
    SetRef(head, "late", hidden);
    EXPECT_TRUE(hidden->m_flags & OBJECT_FLAG_GRAY);
    SetRef(unmarkedOwner, "late", other); // the owner will mark it if the owner is reached
    EXPECT_FALSE(other->m_flags & OBJECT_FLAG_GRAY);

    FinishMarking();
    EXPECT_TRUE(IsLive(hidden));
    EXPECT_FALSE(IsLive(unmarkedOwner));
    EXPECT_FALSE(IsLive(other));
}

TEST_F(GCTest, ObjectsMadeDuringAMarkingAreOutsideItsRangeAndSurviveIt)
{
    MakeWorld();
    for (int i = 0; i < 20; ++i)
        Struct_New(); // garbage inside the range
    MakeReachableChain(100);
    StartIncrementalMarking(0);
    // Copied now because the globals may change once the marking ends. The range is half open: a
    // slot equal to the end is outside it.
    int32_t start = g_GCRangeStart, end = g_GCRangeEnd;
    std::vector<QoObjectBase*> late;
    for (int i = 0; i < 50; ++i)
    {
        late.push_back(Struct_New());
        EXPECT_TRUE(late.back()->m_slot < start || late.back()->m_slot >= end) << late.back()->m_slot;
    }
    FinishMarking();
    for (QoObjectBase* o : late)
        EXPECT_TRUE(IsLive(o));
    // Nothing refers to the late structs, so a fresh collection frees them. That shows they
    // outlived the first one by their slots and not by being reachable.
    GC_Collect(0);
    for (QoObjectBase* o : late)
        EXPECT_FALSE(IsLive(o));
}

TEST_F(GCTest, SlotTableGrowsPastTheRangeOfTheMarking)
{
    MakeWorld();
    MakeReachableChain(100);
    // Leaves four free slots, so the eight structs made during the marking must grow the table.
    while (g_ObjectSlotTable.m_liveCount < g_ObjectSlotTable.m_capacity - 4)
        Struct_New();
    int32_t capacity = g_ObjectSlotTable.m_capacity;
    StartIncrementalMarking(0);
    int32_t r = g_GCRangeEnd - g_GCRangeStart;
    for (int i = 0; i < 8; ++i)
        Struct_New();
    // Growth counts the marking's range on top of the old capacity. With a capacity of 1000 and a
    // range of 900 the new capacity would be 1900 * 3 / 2 = 2850.
    EXPECT_EQ(g_ObjectSlotTable.m_capacity, (capacity + r) * 3 / 2);
    FinishMarking();
}

TEST_F(GCTest, RequestedCollectionIsFullAndIgnoresTheBudget)
{
    MakeWorld();
    MakeReachableChain(300);
    // The same clock and budget that stop a scheduled marking at its first check; the requested
    // one has to finish within a single call.
    m_clock.SetStepPerRead(1000);
    Host::SetClock(&m_clock);
    g_GCTimeBudget = 0;
    GC_RequestCollect();
    GC_Collect(-1);
    EXPECT_EQ(g_GCMarking, 0);
    EXPECT_TRUE(g_GCFinished);
    // A full collection is one of generation 3, not of 4, where the global object and its
    // container live.
    EXPECT_EQ(g_GCLastCollectedGeneration, 3);
    EXPECT_FALSE(g_GCCollectionRequested);
    EXPECT_GE(g_GCGenerations[3].m_marked, 300);
    EXPECT_LE(g_GCScheduledGeneration, 3);
}

// A test run's clock stands still while a step runs; the budget is of the time the marking itself takes, so a marking
// far longer than its budget stops there and resumes at the next step, as it does in a player's runner.
TEST_F(GCTest, MarkingStopsAtItsBudgetWhileARunsClockStandsStill)
{
    MakeWorld();
    MakeReachableChain(30000);
    RunTestClock clock(1000000);
    // The current clock has to be fetched before the run's clock is installed, or the run's clock
    // would be given itself as its real clock.
    clock.SetRealClock(&Host::CurrentClock());
    Host::SetClock(&clock);
    GC_Collect(-1);
    EXPECT_EQ(g_GCMarking, 1) << "30,000 structs are marked within 100 microseconds";
    EXPECT_EQ(Host::NowMicroseconds(), 1000000) << "the run's time moved";
    FinishMarking();
}

TEST_F(GCTest, DisabledCollectionRunsOnlyWhenRequested)
{
    MakeWorld();
    QoObjectBase* garbage = Struct_New();
    g_GCCollectionEnabled = false;
    for (int i = 0; i < 5; ++i)
        GC_Collect(-1);
    EXPECT_TRUE(IsLive(garbage));
    // Calls made while collection is disabled do not count as frames, so the one requested
    // collection brings the count to 1.
    EXPECT_EQ(g_GCFrame, 0);
    GC_RequestCollect();
    GC_Collect(-1);
    EXPECT_FALSE(IsLive(garbage));
    EXPECT_EQ(g_GCFrame, 1);
}

TEST_F(GCTest, DisposeThatResurrectsKeepsTheStructAndItsNextMarkingClearsTheFlag)
{
    MakeWorld();
    g_RunnerGameStarted = true;
    g_disposeCalls = 0;
    QoObjectBase* doomed = Struct_New();
    auto* dispose = new CScriptRef();
    dispose->m_native = &ResurrectingDispose;
    SetRef(doomed, "@@Dispose@@", dispose);
    QoObjectBase* plain = Struct_New();

    // The first collection calls the dispose method instead of freeing. The struct is now held by
    // "saved", so the next marking reaches it and clears the flag, while the plain struct goes.
    GC_Collect(0);
    EXPECT_EQ(g_disposeCalls, 1);
    EXPECT_TRUE(IsLive(doomed));
    EXPECT_TRUE(IsLive(plain)); // the cycle ended before the sweep
    EXPECT_TRUE(doomed->m_flags & OBJECT_FLAG_DISPOSED);

    GC_Collect(0);
    EXPECT_TRUE(IsLive(doomed));
    EXPECT_FALSE(doomed->m_flags & OBJECT_FLAG_DISPOSED);
    EXPECT_FALSE(IsLive(plain));
    EXPECT_EQ(g_disposeCalls, 1);
}

TEST_F(GCTest, DisposeRunsOnceThenTheStructIsFreed)
{
    MakeWorld();
    g_RunnerGameStarted = true;
    g_disposeCalls = 0;
    QoObjectBase* doomed = Struct_New();
    auto* dispose = new CScriptRef();
    dispose->m_native = &PlainDispose;
    SetRef(doomed, "@@Dispose@@", dispose);
    GC_Collect(0);
    EXPECT_TRUE(IsLive(doomed));
    // The flag set by the first collection is still there, because no marking reached the struct.
    // It is therefore freed without a second dispose call.
    GC_Collect(0);
    EXPECT_FALSE(IsLive(doomed));
    EXPECT_EQ(g_disposeCalls, 1);

    // Before the game runs no dispose method is looked for.
    g_RunnerGameStarted = false;
    QoObjectBase* early = Struct_New();
    auto* other = new CScriptRef();
    other->m_native = &PlainDispose;
    SetRef(early, "@@Dispose@@", other);
    GC_Collect(0);
    EXPECT_FALSE(IsLive(early));
    EXPECT_EQ(g_disposeCalls, 1);
}

TEST_F(GCTest, SmallGenerationsAlwaysScheduleGenerationZero)
{
    Host::SetClock(&m_clock); // no time passes: traversal stays at 0
    MakeWorld();
    MakeReachableChain(150);
    for (int32_t g = 0; g < 4; ++g)
        for (int round = 0; round < 3; ++round)
        {
            GC_Collect(g);
            // Checks the premise: the chain of 150 and the world's own objects stay within 200
            // marked.
            EXPECT_LE(g_GCGenerations[g].m_marked, 200);
            EXPECT_EQ(g_GCScheduledGeneration, 0) << g;
        }
}

TEST_F(GCTest, PromotionNeverSchedulesGenerationFour)
{
    Host::SetClock(&m_clock);
    for (int32_t g : {2, 3})
    {
        // Each round starts from an empty world with default settings, so that survivor counts of
        // the round before cannot sway the schedule. The global object is dropped before all
        // objects are released.
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        ResetCollectorSettings();
        MakeWorld();
        MakeReachableChain(250);
        GC_Collect(g);
        MakeReachableChain(800); // survival grows more than twofold
        GC_Collect(g);
        // A collection of 2 moves the schedule up to 3, and a collection of 3 leaves it there,
        // since 4 is never scheduled.
        EXPECT_EQ(g_GCScheduledGeneration, 3) << g;
    }
}

TEST_F(GCTest, GenerationTwoCollectionPromotesYoungestAndCompacts)
{
    MakeWorld();
    QoObjectBase* old = MakeReachableChain(1);
    Promote(old, 2);
    std::vector<QoObjectBase*> middle, young;
    QoObjectBase* holder = Struct_New();
    // The holder is stored before it is promoted, as the promoting collection would free an
    // unreferenced struct.
    SetRef(old, "holder", holder);
    Promote(holder, 1);
    for (int i = 0; i < 30; ++i)
    {
        young.push_back(Struct_New());
        SetRef(holder, ("y" + std::to_string(i)).c_str(), young.back());
        Struct_New(); // garbage between them
    }
    // Only the youngest objects move up, from 0 to 1. The holder in 1 and the old object in 2 stay
    // where they are.
    GC_Collect(2);
    EXPECT_EQ(old->m_generation, 2);
    EXPECT_EQ(holder->m_generation, 1);
    for (QoObjectBase* y : young)
        EXPECT_EQ(y->m_generation, 1);

    std::vector<int32_t> slots;
    for (int32_t i = 0; i < g_ObjectSlotTable.m_capacity; ++i)
        if (QoObjectBase* o = g_ObjectSlotTable.m_entries[i]; o && o->m_generation <= 2)
        {
            // Compaction moves table entries, so each moved object must have its own slot number
            // updated too.
            EXPECT_EQ(o->m_slot, i);
            slots.push_back(i);
        }
    ASSERT_FALSE(slots.empty());
    // Packed slots span exactly as many places as they hold objects: slots 5 to 36 give 36 - 5 + 1
    // = 32. One gap left by the garbage would make the span larger than the count.
    EXPECT_EQ(slots.back() - slots.front() + 1, int32_t(slots.size())) << "live objects of generations 0-2 are packed";
}

TEST_F(GCTest, WeakReferenceLivesAsLongAsItsTarget)
{
    MakeWorld();
    QoObjectBase* target = MakeReachableChain(1);
    auto* weak = new CWeakRef();
    // A weak reference needs both halves: it names its target, and the target lists it. Here that
    // list is all that keeps it alive.
    weak->SetTarget(target);
    target->AddWeakReference(weak);
    GC_Collect(0);
    EXPECT_TRUE(IsLive(weak));
    ClearMember(g_pGlobalObject, "keep");
    // Generation 0's remembered set still names the target; a collection of generation 1 finds it unreachable.
    GC_Collect(1);
    EXPECT_FALSE(IsLive(target));
    EXPECT_FALSE(IsLive(weak));
}

TEST_F(GCTest, OwnerStackNeverGoesBelowZero)
{
    QoObjectBase* a = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    GC_PushCurrentOwner(a);
    EXPECT_EQ(GC_GetCurrentOwner(), a);
    // One owner is pushed and three are popped; the depth stops at 0 instead of reaching -2.
    EXPECT_EQ(GC_PopCurrentOwners(3), 0);
    EXPECT_EQ(GC_GetCurrentOwner(), nullptr);
}

TEST_F(GCTest, ThreadReleasesHandStringsAndOwnedObjectsBackToTheMainThread)
{
    MakeWorld();
    GC_StartThread();
    ASSERT_TRUE(GC_ThreadRunning());
    ThreadRecorder::s_deleted = 0;
    RValue keep;
    keep.SetString("shared text");
    QoObjectBase* doomed = Struct_New();
    RValue* text = doomed->GetMemberForWrite(Id("text"));
    *text = keep;
    RValue* owned = doomed->GetMemberForWrite(Id("owned"));
    owned->SetPtr(new ThreadRecorder());
    // The flag makes the value own the recorder, so releasing the value deletes it.
    owned->flags |= VALUE_FLAG_OWNS_OBJECT;
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(2);
    array->m_Array[0] = keep;
    SetRef(doomed, "array", array);
    // The three holders are keep, the member "text" and element 0 of the array.
    ASSERT_EQ(keep.pRefString->m_refCount, 3);

    GC_Collect(0);
    EXPECT_FALSE(IsLive(doomed));
    GC_WaitForBatch();
    // The thread has released the struct, but the references it dropped wait for the main thread.
    EXPECT_EQ(keep.pRefString->m_refCount, 3);
    EXPECT_EQ(ThreadRecorder::s_deleted, 0);
    EXPECT_NE(g_GCThreadFreeLists[0].head, nullptr);

    // Applies the waiting releases on this thread and moves the thread's freed objects to the main
    // free lists. Below, doomed is compared only as an address, for its object is gone.
    GC_FlushDeferred();
    EXPECT_EQ(keep.pRefString->m_refCount, 1);
    EXPECT_EQ(ThreadRecorder::s_deleted, 1);
    EXPECT_EQ(ThreadRecorder::s_deletedOn, std::this_thread::get_id());
    EXPECT_EQ(g_GCThreadFreeLists[0].head, nullptr);
    EXPECT_EQ(g_ObjectFreeLists[0], doomed);
    keep.Free();
    GC_Shutdown();
    EXPECT_FALSE(GC_ThreadRunning());
}

TEST_F(GCTest, FreeingWhileWaitingLeavesThePendingBatchAlone)
{
    MakeWorld();
    GC_StartThread();
    for (int i = 0; i < 40; ++i)
        Struct_New();
    GC_Collect(0);
    GC_WaitForBatch();
    ASSERT_NE(g_GCThreadFreeLists[0].head, nullptr);
    GC_Shutdown();

    // A batch the thread has not acknowledged: the lists are not touched.
    QoObjectBase* head = g_GCThreadFreeLists[0].head;
    // Posts an empty batch by hand, so the posted count runs ahead of what was acknowledged. All
    // 500 of the time offered comes back, because nothing may be freed yet.
    g_GCBatchSize.store(0);
    g_GCPosted.fetch_add(1);
    EXPECT_EQ(Run_FreeDeferredWhileWaiting(500), 500);
    EXPECT_EQ(g_GCThreadFreeLists[0].head, head);
    GC_WaitForBatch(); // without a thread the batch is released here

    EXPECT_GE(Run_FreeDeferredWhileWaiting(1000000), 0);
    EXPECT_EQ(g_GCThreadFreeLists[0].head, nullptr);
    // Head and tail must be cleared together, or the next append would link onto an object that
    // has left the list.
    EXPECT_EQ(g_GCThreadFreeLists[0].tail, nullptr);
}

TEST_F(GCTest, StatisticsDescribeTheLastFinishedStep)
{
    MakeWorld();
    MakeReachableChain(10);
    for (int i = 0; i < 5; ++i)
        Struct_New();
    GC_Collect(0);
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 0);
    // Counts just the five unreferenced structs. The chain survives and, after a collection of
    // generation 0, is still in generation 0.
    EXPECT_EQ(stats.objectsCollected, 5);
    EXPECT_GE(stats.objectsTouched, 10);
    EXPECT_EQ(stats.gcFrame, 1);
    EXPECT_EQ(stats.numGenerations, 5);
    EXPECT_GE(stats.numObjectsInGeneration[4], 2); // the global object and its container
    EXPECT_GE(stats.numObjectsInGeneration[0], 10);
}
