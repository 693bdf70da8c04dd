// Collector and member-map benchmarks: incremental marking per step budget with large live sets, member get and set.
#include "Value/Value_Array.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collector/QoObjectBase.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Platform/Timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{

// Measures the collector's pauses on a large object tree and the cost of single member reads,
// member writes and write barriers. For the pauses, a tree is built under the global object, one
// warm-up cycle runs, and then each benchmark iteration drives a whole collection cycle to its end
// while its steps are timed one by one. The smaller benchmarks work on one or two fresh structs
// with member ids looked up before the loop. All of them share the collector's global heap, so
// each one releases its objects at the end. The constant is the number of elements in every array
// of the tree.
constexpr int32_t kFanOut = 100;

// Stores a new array in a slot that must belong to owner, because the barrier reports the
// reference as owner's. The array is resized before it is linked, so callers can take the address
// of its elements at once.
RefDynamicArrayOfRValue* NewArrayIn(RValue* slot, QoObjectBase* owner)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    array->Resize(kFanOut);
    slot->pArray = array;
    slot->kind = KindWord(ValueKind::Array);
    GC_WriteBarrier(owner, array);
    return array;
}

// A live set of about `live` objects: a three-level tree of arrays of kFanOut elements under the global object whose
// leaves are structs with a number member and a reference to their neighbour; one unreachable struct is made for every
// ten live ones.
void BuildWorld(int64_t live)
{
    // Empties the heap and makes a new global object first, so a run with another size does not
    // inherit the previous tree. The member ids are looked up after that.
    GC_Shutdown();
    Variable_DropGlobalObject();
    GC_ReleaseAllObjects();
    Variable_CreateGlobalObject(16);
    int32_t value = Variable_FindOrAddMember(nullptr, "value");
    int32_t next = Variable_FindOrAddMember(nullptr, "next");
    // Setting a number creates the member, which gives GetMemberByName a slot to return;
    // NewArrayIn then overwrites the number with the array.
    g_pGlobalObject->SetMemberReal("tree", 0, 7);
    RefDynamicArrayOfRValue* top = NewArrayIn(g_pGlobalObject->GetMemberByName("tree"), g_pGlobalObject);
    // The top array counts as the first object. A full middle array adds 1 + 100 * 101 = 10,101
    // objects, so a million live objects fill exactly 99 of them, and the tree can hold at most
    // 1,010,101. Members of the global object and the garbage structs are not counted.
    int64_t made = 1;
    for (int32_t a = 0; a < kFanOut && made < live; ++a)
    {
        RefDynamicArrayOfRValue* middle = NewArrayIn(&top->m_Array[a], top);
        ++made;
        for (int32_t b = 0; b < kFanOut && made < live; ++b)
        {
            RefDynamicArrayOfRValue* leaves = NewArrayIn(&middle->m_Array[b], middle);
            ++made;
            // Starts anew for each leaf array, so a chain of neighbours never leaves its array and
            // is at most 100 structs long.
            QoObjectBase* previous = nullptr;
            for (int32_t i = 0; i < kFanOut && made < live; ++i, ++made)
            {
                QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
                s->FindOrCreateMember(value)->SetReal(i);
                if (previous)
                {
                    RValue* link = s->FindOrCreateMember(next);
                    link->pObj = previous;
                    link->kind = KindWord(ValueKind::Object);
                    GC_WriteBarrier(s, previous);
                }
                RValue& element = leaves->m_Array[i];
                element.pObj = s;
                element.kind = KindWord(ValueKind::Object);
                GC_WriteBarrier(leaves, s);
                previous = s;
                if (i % 10 == 0) QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0); // garbage
            }
        }
    }
}

// Sums and maxima over all cycles run with the same object; the pauses are in microseconds.
struct CycleStats
{
    int64_t steps = 0, marked = 0, maxMarkingPause = 0, maxFinalPause = 0, totalPause = 0, overBudget = 0;
};

// Runs one collection of generation 0 step by step, each step under the default budget.
void RunCycle(CycleStats& stats)
{
    // Set before every cycle, so that each one collects generation 0.
    g_GCScheduledGeneration = 0;
    do
    {
        int64_t start = Timing_GetMicroseconds();
        GC_Collect(-1);
        int64_t pause = Timing_GetMicroseconds() - start;
        // The flag is read after the step: still set means more steps follow, cleared means this
        // step ended the cycle. Its pause is therefore kept apart from the marking pauses.
        if (g_GCMarking)
            stats.maxMarkingPause = std::max(stats.maxMarkingPause, pause);
        else
            stats.maxFinalPause = std::max(stats.maxFinalPause, pause);
        stats.totalPause += pause;
        // More than a tenth over the budget, in whole numbers: with a budget of 100, a pause of
        // 110 is not counted and one of 111 is.
        if (pause * 10 > g_GCTimeBudget * 11) ++stats.overBudget;
        ++stats.steps;
    } while (g_GCMarking);
    stats.marked += g_GCGenerations[0].m_marked;
}

// Incremental collections of generation 0 with the default 100 microsecond budget. The first cycle (which sweeps the
// garbage and grows the gray list) is a warm-up; the counters describe the cycles after it.
void BM_IncrementalMarking(benchmark::State& state)
{
    const int64_t live = state.range(0);
    BuildWorld(live);
    g_GCTimeBudget = 100;
    g_GCThreadedFreeing = false;
    CycleStats warmUp;
    RunCycle(warmUp);
    CycleStats stats;
    int64_t cycles = 0;
    for (auto _ : state)
    {
        RunCycle(stats);
        ++cycles;
    }
    // Marked objects and pauses are averaged per step, while steps_over_110us is a total over all
    // measured cycles. Its name holds only for the budget of 100 set above.
    state.counters["steps_per_cycle"] = double(stats.steps) / double(cycles);
    state.counters["marked_per_step"] = double(stats.marked) / double(stats.steps);
    state.counters["mean_pause_us"] = double(stats.totalPause) / double(stats.steps);
    state.counters["steps_over_110us"] = double(stats.overBudget);
    state.counters["max_marking_pause_us"] = double(stats.maxMarkingPause);
    state.counters["max_final_pause_us"] = double(stats.maxFinalPause);
    state.counters["warmup_max_pause_us"] = double(std::max(warmUp.maxMarkingPause, warmUp.maxFinalPause));
    // Must be read before the release below, which takes the tree away.
    state.counters["live"] = double(g_ObjectSlotTable.m_liveCount);
    Variable_DropGlobalObject();
    GC_ReleaseAllObjects();
    Variable_ResetNames();
}
// The fixed count of five cycles keeps the library from calling the function again with growing
// counts, which would rebuild the tree each time.
BENCHMARK(BM_IncrementalMarking)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every member holds 1. Nothing made here refers to the struct, and the callers free it with
// GC_ReleaseAllObjects.
QoObjectBase* MemberStruct()
{
    QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    const char* names[] = {"x", "y", "speed", "direction", "state", "timer", "depth", "weight"};
    for (const char* n : names)
        s->SetMemberReal(n, 1, 7);
    return s;
}

void BM_MemberRead(benchmark::State& state)
{
    QoObjectBase* s = MemberStruct();
    int32_t id = Variable_FindOrAddMember(nullptr, "depth");
    double sum = 0;
    for (auto _ : state)
        sum += s->GetMemberForRead(id)->val;
    benchmark::DoNotOptimize(sum);
    GC_ReleaseAllObjects();
}
BENCHMARK(BM_MemberRead);

void BM_MemberWrite(benchmark::State& state)
{
    QoObjectBase* s = MemberStruct();
    int32_t id = Variable_FindOrAddMember(nullptr, "timer");
    RValue v(2.5);
    for (auto _ : state)
    {
        // The assignment itself names no owner, so the struct is pushed as the current one around
        // it. Each push needs its pop, and both are part of the measured time.
        GC_PushCurrentOwner(s);
        *s->GetMemberForWrite(id) = v;
        GC_PopCurrentOwners(1);
    }
    GC_ReleaseAllObjects();
}
BENCHMARK(BM_MemberWrite);

void BM_MemberReadThroughPrototype(benchmark::State& state)
{
    QoObjectBase* proto = MemberStruct();
    QoObjectBase* s = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    s->m_prototype = proto;
    // A member of its own means the struct's lookup does not run on an empty map; "weight" is
    // found only on the prototype.
    s->SetMemberReal("own", 1, 7);
    int32_t id = Variable_FindOrAddMember(nullptr, "weight");
    double sum = 0;
    for (auto _ : state)
        sum += s->GetMemberForRead(id)->val;
    benchmark::DoNotOptimize(sum);
    GC_ReleaseAllObjects();
}
BENCHMARK(BM_MemberReadThroughPrototype);

void BM_WriteBarrierSameGeneration(benchmark::State& state)
{
    QoObjectBase* a = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    QoObjectBase* b = QoObjectBase::Alloc(0, MEMBER_KIND_UNSET, 0);
    for (auto _ : state)
    {
        GC_WriteBarrier(a, b);
        // Makes the compiler treat memory as read and changed, so the barrier's writes cannot be
        // dropped or merged between iterations.
        benchmark::ClobberMemory();
    }
    GC_ReleaseAllObjects();
}
BENCHMARK(BM_WriteBarrierSameGeneration);

} // namespace
