// Instance benchmarks: creating and destroying instances, one motion phase over many moving instances, and path
// following; each reports the time per instance.
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance_Main.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// A current room of one object's instances (an object without handlers), with every hook of the instance layer
// installed.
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
    }
    ~World()
    {
        Room_Current = nullptr;
        delete room;
        Instance_IdMapClear();
        Object_Shutdown();
        GC_ReleaseAllObjects();
    }
    // Instances spread over the room, moving in every direction with some friction and gravity.
    void Populate(int32_t n)
    {
        for (int32_t k = 0; k < n; ++k)
        {
            CInstance* i = room->CreateInstanceAtDepth(float(k % 640), float(k / 640 % 480), k % 7, object);
            i->SetDirection(float(k * 37 % 360));
            i->SetSpeed(1.0f + float(k % 5));
            i->m_friction = (k % 3) ? 0.01f : 0.0f;
            i->m_gravity = (k % 4) ? 0.0f : 0.1f;
        }
    }
};

void SetPerInstance(benchmark::State& state, int64_t instances)
{
    state.SetItemsProcessed(state.iterations() * instances);
    // Seconds per instance scaled by 1e9: the figure shown is nanoseconds.
    state.counters["ns_per_instance"] = benchmark::Counter(
        double(instances) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Instances of one object at depths 0 .. depths - 1 (1: all at one depth, so the room walks them in creation order).
void BM_CreateAndDestroy(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const int32_t depths = int32_t(state.range(1));
    World world;
    std::vector<CInstance*> made;
    made.reserve(size_t(n));
    for (auto _ : state)
    {
        for (int32_t k = 0; k < n; ++k)
            made.push_back(Instance_CreateDepth(world.object, float(k % 640), 0, k % depths, nullptr, nullptr));
        Instance_DestroyTarget(nullptr, nullptr, -3, true, false);
        world.room->RemoveDestroyedInstances(false);
        state.PauseTiming();
        for (CInstance* i : made)
            delete i;
        made.clear();
        state.ResumeTiming();
    }
    SetPerInstance(state, n);
}
BENCHMARK(BM_CreateAndDestroy)->Args({10000, 1})->Args({10000, 11})->Unit(benchmark::kMillisecond);

void BM_MotionPhase(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    World world;
    world.Populate(n);
    for (auto _ : state)
        Motion_Phase(world.room);
    SetPerInstance(state, n);
}
BENCHMARK(BM_MotionPhase)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PathFollowing(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    World world;
    // A closed smooth loop of eight points.
    const int32_t path = Path_Add();
    CPath* p = Path_Get(path);
    p->SetKind(CPath::Smooth);
    const float points[8][2] = {{0, 0}, {100, 0}, {200, 50}, {200, 150}, {100, 200}, {0, 200}, {-50, 100}, {0, 50}};
    for (auto& pt : points)
        p->AddPoint(pt[0], pt[1], 100);
    for (int32_t k = 0; k < n; ++k)
    {
        CInstance* i = world.room->CreateInstanceAtDepth(float(k % 400), float(k / 400 * 10), 0, world.object);
        i->StartPath(path, 2.0f + float(k % 4), 1.0f, float(k % 90), true, k % 4);
    }
    for (auto _ : state)
        Motion_Phase(world.room);
    SetPerInstance(state, n);
    Path_FreeAll();
}
BENCHMARK(BM_PathFollowing)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
