// Rollback state benchmarks: saving and restoring rooms of managed instances with 16 variables each, and a rollback
// of 8 frames (restore, then 8 times a trivial frame, a save and its checksum) over 500 of them.
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance_Main.h"
#include "Multiplayer/Lib/Sync.h"
#include "Multiplayer/Rollback_Game.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// Times saving and restoring the state of a room full of instances, alone and as a whole rollback.
// A World fills the global object table, variable names and current room; the save and load calls
// are given no room, so a World must exist before them, and only one at a time. A save fills two
// byte arrays, and a load needs both from the same save. Errors go to a handler that drops them.
void Quiet(const char*) {}

struct World
{
    CRoom* room = nullptr;
    int32_t object = -1;

    explicit World(int32_t n)
    {
        Error_SetHandler(&Quiet);
        Object_Init();
        object = Object_Add();
        Object_Get(object)->flags |= OBJECT_FLAG_MANAGED;
        // Names slots 0 to 15, the same slots the instances fill below through VARIABLE_ID_BASE +
        // v.
        for (int32_t v = 0; v < 16; ++v)
            Variable_PlaceName(v, ("v" + std::to_string(v)).c_str());
        room = new CRoom();
        Room_Current = room;
        for (int32_t k = 0; k < n; ++k)
        {
            CInstance* i = room->CreateInstanceAtDepth(float(k % 640), float(k / 640 % 480), 0, object);
            // Every variable gets its own value: instance 3, variable 5 holds 3 * 16 + 5 = 53.
            for (int32_t v = 0; v < 16; ++v)
                i->FindOrCreateMember(VARIABLE_ID_BASE + v)->SetReal(k * 16 + v);
        }
    }
    ~World()
    {
        // Cleared before the room is deleted, so that the global never points at a freed room. The
        // instances go with their room before the object table they were made from is shut down.
        Room_Current = nullptr;
        delete room;
        Instance_IdMapClear();
        Object_Shutdown();
        GC_ReleaseAllObjects();
    }
    // The trivial handler of every instance: a move and a counter.
    void Frame()
    {
        for (CInstance* i = room->activeInstances.first; i; i = i->m_pNext)
        {
            i->m_x += 1;
            // Adds to val directly, which is right because the constructor made this member a
            // real.
            i->FindOrCreateMember(VARIABLE_ID_BASE)->val += 1;
        }
    }
};

void BM_Save(benchmark::State& state)
{
    World world(int32_t(state.range(0)));
    std::vector<uint8_t> bytes, ids;
    for (auto _ : state)
    {
        Rollback_SaveState(&bytes, &ids);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_Save)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Restore(benchmark::State& state)
{
    World world(int32_t(state.range(0)));
    std::vector<uint8_t> bytes, ids;
    // A single save serves all iterations; each load puts the same state back over itself.
    Rollback_SaveState(&bytes, &ids);
    std::string why;
    for (auto _ : state)
        if (!Rollback_LoadState(bytes.data(), bytes.size(), ids.data(), ids.size(), &why)) state.SkipWithError("load");
}
BENCHMARK(BM_Restore)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The goal: at most 2 ms of CPU for 500 instances.
void BM_RollbackEightFrames(benchmark::State& state)
{
    World world(500);
    std::vector<uint8_t> bytes, ids, frame, frameIds;
    Rollback_SaveState(&bytes, &ids);
    std::string why;
    for (auto _ : state)
    {
        // Returns to the saved start each time, so the moves do not add up: instance 0 reaches x =
        // 8 and is put back to 0.
        Rollback_LoadState(bytes.data(), bytes.size(), ids.data(), ids.size(), &why);
        for (int f = 0; f < 8; ++f)
        {
            world.Frame();
            // Saved into arrays of its own, as writing to bytes and ids would overwrite the state
            // the next iteration restores.
            Rollback_SaveState(&frame, &frameIds);
            benchmark::DoNotOptimize(Rollback::StateChecksum(frame.data(), int32_t(frame.size())));
        }
    }
}
// Counts the CPU time of the whole process, so work done on other threads is included.
BENCHMARK(BM_RollbackEightFrames)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
