// One frame of the game's own road room (step and draw submission on the null device) with 500 swimming fish, the
// game's compiled code included: the data file the build makes, started on the fake clock at noon of a spring day,
// its start room left for the road's room and the mode menu closed with a click on Classic, as a player starts a new
// game, then the fish added in a band of the sea around the camera. Counters: the memory manager's
// allocations per frame once warm ("allocs"), the peak of live heap bytes over the room's frames ("peak_MB"), and the
// room's instances and fish once warm, the sea's own included ("instances", "all_fish"). A frame that autosaves is
// never measured: it runs apart and is counted ("autosaves").
// Warm is two seconds after the fish came: by then those the camera's region wakes have joined their lists and the
// schools' grids have their size.
#include "Host/Clock/Clock.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_FunctionTable.h"

#include "pwl/pwl.h"

#include "InWorld.h"
#include "../support/MainThreadAllocations.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#ifndef PW_DATA_WIN
#error "PW_DATA_WIN names the game data file the build makes"
#endif

PWL_DECLARE_EVENT(Boat, Step, Normal);

namespace
{

// n fish of a small species in rows below the surface around the road's start.
void AddFish(int32_t n)
{
    const int32_t species = Object_Find("Roundfin");
    for (int32_t k = 0; k < n; ++k)
        Instance_CreateDepth(species, float(1000 + (k % 50) * 80), float(1500 + (k / 50) * 120), 0, nullptr, nullptr);
}

constexpr int32_t kWarmFrames = 120;

// range(0) fish of a small species, in rows below the surface around the road's start.
void BM_RoadFrame(benchmark::State& state)
{
    const int32_t fish = int32_t(state.range(0));
    MemoryManager_ResetPeakBytes();
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            AddFish(fish);
                            driver.RunFrames(kWarmFrames);
                            if (!driver.Running())
                            {
                                state.SkipWithError("the game ended in the road room");
                                return;
                            }
                            const int64_t allocations = MemoryManager_GetAllocationCount();
                            int64_t autosaves = 0;
                            for (auto _ : state)
                                bench_game::RunMeasuredFrame(state, driver, autosaves);
                            state.counters["autosaves"] = double(autosaves);
                            state.counters["fish"] = fish;
                            state.counters["instances"] = Room_Current->activeInstances.count;
                            state.counters["all_fish"] = Object_Get(Object_Find("Fish"))->familyInstances.Count();
                            state.counters["allocs"] =
                                double(MemoryManager_GetAllocationCount() - allocations) / double(state.iterations());
                            state.counters["peak_MB"] = double(MemoryManager_GetPeakBytes()) / (1024.0 * 1024.0);
                        });
}
// The process's CPU time counts every thread (the idle job workers sleep); the main thread's CPU time is the step and
// the draw submission alone.
BENCHMARK(BM_RoadFrame)->ArgNames({"fish"})->Arg(500)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RoadFrame)
    ->Name("BM_RoadFrame/main_thread")
    ->ArgNames({"fish"})
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// One frame of the whole world with every instance active, as the long watches of the road tests run it: the room's
// instances all woken before each frame, none culled by the camera's region, no fish added. Counters as above.
void BM_WorldFrameAllActive(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            for (int32_t n = 0; n < kWarmFrames && driver.Running(); ++n)
                            {
                                Instance_ActivateAll();
                                driver.RunFrames(1);
                            }
                            if (!driver.Running())
                            {
                                state.SkipWithError("the game ended in the road room");
                                return;
                            }
                            const int64_t allocations = MemoryManager_GetAllocationCount();
                            int64_t autosaves = 0;
                            for (auto _ : state)
                            {
                                Instance_ActivateAll();
                                bench_game::RunMeasuredFrame(state, driver, autosaves);
                            }
                            state.counters["autosaves"] = double(autosaves);
                            state.counters["instances"] = Room_Current->activeInstances.count;
                            state.counters["all_fish"] = Object_Get(Object_Find("Fish"))->familyInstances.Count();
                            state.counters["allocs"] =
                                double(MemoryManager_GetAllocationCount() - allocations) / double(state.iterations());
                        });
}
BENCHMARK(BM_WorldFrameAllActive)->Unit(benchmark::kMicrosecond);

// The steady frame's allocations at an hour of the calendar (range(0), UTC, on 10 March 2026) and a time of the
// light (range(1)): 0 the day (minute 20), 1 the dusk (from minute 51 the light eases down from the day's, measured
// once the day coefficient is at 0.5), 2 the full night (the light settled at 0). The road's 500 fish and 60 members
// of a leader swarm, the Keeper at level 16 so that minutes 51 to 59 are night. The game starts at noon and the
// calendar moves to the hour in the world, as an evening comes (a game started inside the night's minutes keeps its
// day). Counters, per frame once warm: the memory manager's allocations ("allocs"), the blocks the C library hands the
// process's main thread ("mallocs": the engine's own allocator draws on it, and so does everything else the thread
// runs), the frames that allocate at all ("allocating"), and the day coefficient and night the frames had ("day",
// "night").
void BM_SteadyFrameAllocations(benchmark::State& state)
{
    const int64_t hour = state.range(0), light = state.range(1);
    const bool night = light != 0;
    const int64_t utc = as_a_player::SpringNoon() - 12 * 3600 + hour * 3600 + (night ? 51 : 20) * 60;
    bench_support::CountAllocationsOnThisThread();
    bench_game::InWorld(
        state,
        [&](RunTestDriver& driver)
        {
            if (!as_a_player::ReachTime(driver, bench_game::SetUtc, utc, 16, night))
            {
                state.SkipWithError(night ? "the night did not come" : "the day did not stay");
                return;
            }
            AddFish(500);
            const int32_t swarm = Object_Find("Gallina");
            for (int32_t k = 0; k < 60; ++k)
                Instance_CreateDepth(swarm, float(1200 + (k % 10) * 40), float(1600 + (k / 10) * 40), 0, nullptr,
                                     nullptr);
            CInstance* lighting = bench_game::First("LightingSystem");
            auto daylight = [&] { return as_a_player::Real(lighting, "day_coefficient"); };
            // The light eases by 0.0002 a step: the dusk's middle comes some 2,500 steps into the night,
            // the full night some 5,000.
            const double until = light == 1 ? 0.5 : light == 2 ? 0.0 : 1.0;
            for (int32_t k = 0; k < 20000 && driver.Running() && night && daylight() > until; ++k)
                driver.RunFrames(1);
            driver.RunFrames(light == 1 ? 1 : kWarmFrames);
            if (!driver.Running())
            {
                state.SkipWithError("the game ended in the road room");
                return;
            }
            const int64_t allocations = MemoryManager_GetAllocationCount(),
                          mallocs = bench_support::MainThreadAllocations();
            int64_t allocating = 0, last = allocations + mallocs;
            for (auto _ : state)
            {
                driver.RunFrames(1);
                const int64_t now = MemoryManager_GetAllocationCount() + bench_support::MainThreadAllocations();
                allocating += now != last;
                last = now;
            }
            const double frames = double(state.iterations());
            state.counters["allocs"] = double(MemoryManager_GetAllocationCount() - allocations) / frames;
            state.counters["mallocs"] = double(bench_support::MainThreadAllocations() - mallocs) / frames;
            state.counters["allocating"] = double(allocating);
            state.counters["day"] = daylight();
            state.counters["night"] = as_a_player::Real(bench_game::First("Keeper"), "night") != 0 ? 1 : 0;
        });
}
// Every hour of the day, by day, at dusk and at full night.
void EveryHourDayDuskAndNight(benchmark::internal::Benchmark* b)
{
    for (int64_t hour = 0; hour < 24; ++hour)
        for (int64_t light = 0; light < 3; ++light)
            b->Args({hour, light});
}
BENCHMARK(BM_SteadyFrameAllocations)
    ->ArgNames({"utc_hour", "light"})
    ->Apply(EveryHourDayDuskAndNight)
    ->Iterations(60)
    ->Unit(benchmark::kMicrosecond);

// A built-in called by name with no instance, numbers only.
void CallBuiltin(const char* name, std::initializer_list<double> args)
{
    int32_t id = -1;
    if (!Builtin_Resolve(name, &id)) return;
    std::vector<RValue> values;
    for (double a : args)
        values.emplace_back(a);
    RValue result;
    Builtin_Entry(id)->function(result, nullptr, nullptr, int(values.size()), values.data());
}

// One frame of the road room with range(0) lights in view 0 and the minimap view 1 shown: the lighting pass of both
// views and the lights' own draws, against the same frame with no lights (range 0).
void BM_LightingPass(benchmark::State& state)
{
    const int32_t lights = int32_t(state.range(0));
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            const int32_t light = Object_Find("Light");
                            for (int32_t k = 0; k < lights; ++k)
                                Instance_CreateDepth(light, float(1400 + (k % 30) * 40), float(920 + (k / 30) * 65), 0,
                                                     nullptr, nullptr);
                            CallBuiltin("view_set_visible", {1, 1});
                            driver.RunFrames(2);
                            for (auto _ : state)
                                driver.RunFrames(1);
                            state.counters["lights"] = lights;
                        });
}
BENCHMARK(BM_LightingPass)->ArgNames({"lights"})->Arg(0)->Arg(300)->Unit(benchmark::kMicrosecond);

// The Boat's Step alone with range(0) active fish in the room: its walk over every fish for the trawler's value, the
// sell huts, the ride on the sea, the capacity notice and the hooked fish's value.
void BM_BoatStep(benchmark::State& state)
{
    const int32_t fish = int32_t(state.range(0));
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            AddFish(fish);
                            CInstance* boat = Instance_CreateDepth(Object_Find("Boat7"), 0, 0, 0, nullptr, nullptr);
                            driver.RunFrames(2);
                            if (!driver.Running())
                            {
                                state.SkipWithError("the game ended in the road room");
                                return;
                            }
                            for (auto _ : state)
                                pwl_Object_Boat_Step_Normal(boat, boat);
                            state.counters["fish"] = fish;
                        });
}
BENCHMARK(BM_BoatStep)->ArgNames({"fish"})->Arg(5000)->Unit(benchmark::kMicrosecond);
} // namespace
