// Depth filing benchmarks: filing instances into a room's active list over a few depths, and a step in which every
// instance sets its depth from its position (`depth = -y`) and the pending pass files them again. Both report the
// time per instance, which stays flat in the number of instances when filing does not walk the list.
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// A current room without layers and one object.
struct World
{
    CRoom* room = nullptr;
    int32_t object = -1;

    World()
    {
        Object_Init();
        object = Object_Add();
        room = new CRoom();
        Room_Current = room;
        g_RoomLayersEnabled = false;
    }
    ~World()
    {
        Room_Current = nullptr;
        delete room;
        Instance_IdMapClear();
        Object_Shutdown();
        GC_ReleaseAllObjects();
    }
};

void SetPerInstance(benchmark::State& state, int64_t instances)
{
    state.SetItemsProcessed(state.iterations() * instances);
    // Seconds per instance scaled by 1e9: the figure shown is nanoseconds.
    state.counters["ns_per_instance"] = benchmark::Counter(
        double(instances) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Files n instances whose depths cycle through 11 values (each filing passes every deeper instance when the list is
// walked), then takes them out again.
void BM_FileByDepth(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    World world;
    std::vector<CInstance*> made;
    for (int32_t k = 0; k < n; ++k)
    {
        auto* i = new CInstance(0.0f, float(k), 100001 + k, world.object, false);
        i->m_depth = float(k % 11);
        made.push_back(i);
    }
    for (auto _ : state)
    {
        for (CInstance* i : made)
            world.room->InsertActiveByDepth(i);
        state.PauseTiming();
        for (CInstance* i : made)
            world.room->UnlinkFromList(i);
        state.ResumeTiming();
    }
    for (CInstance* i : made)
        delete i;
    SetPerInstance(state, n);
}
BENCHMARK(BM_FileByDepth)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// One step of n moving instances that each set `depth = -y`, then the pending pass that files them again.
void BM_DepthFromYEveryStep(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    World world;
    std::vector<CInstance*> made;
    for (int32_t k = 0; k < n; ++k)
        made.push_back(world.room->CreateInstanceAtDepth(float(k % 640), float(k), 0, world.object));
    float step = 0.0f;
    for (auto _ : state)
    {
        step += 1.0f;
        for (CInstance* i : made)
            Instance_SetDepth(i, -(i->m_y + step));
        Instance_ProcessPending();
    }
    SetPerInstance(state, n);
}
BENCHMARK(BM_DepthFromYEveryStep)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
