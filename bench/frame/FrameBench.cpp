// One frame of a room full of instances that each handle Begin Step, Step, End Step and an alarm, on the fake clock
// and the null device; reports the time per frame and per instance. The handlers only count, so the figure is the
// engine's own cost.
#include "VM/VM_Descriptor.h"
#include "Collector/GC_Collect.h"
#include "Instance/Instance.h"
#include "Run/Run_TestDriver.h"
#include "lib/GameDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

int64_t g_handled = 0;

void Count(QoObjectBase*, QoObjectBase*)
{
    ++g_handled;
}

// The alarm fires every frame: it sets itself again.
void Alarm(QoObjectBase* self, QoObjectBase*)
{
    ++g_handled;
    static_cast<CInstance*>(self)->SetAlarm(0, 1);
}

CompiledCodeRegistration g_codes[] = {
    {"pwl_Object_Mover_Create_0", reinterpret_cast<void*>(&Alarm)},
    {"pwl_Object_Mover_Step_1", reinterpret_cast<void*>(&Count)},
    {"pwl_Object_Mover_Step_0", reinterpret_cast<void*>(&Count)},
    {"pwl_Object_Mover_Step_2", reinterpret_cast<void*>(&Count)},
    {"pwl_Object_Mover_Alarm_0", reinterpret_cast<void*>(&Alarm)},
};

std::vector<uint8_t> Game(int32_t instances)
{
    gamedata::GameDataWriter w(15);
    w.header.gameName = "Frame Bench";
    w.header.gameSpeed = 60;
    w.options = gamedata::OptionsDesc{};
    gamedata::ObjectDesc mover{.name = "Mover"};
    const uint32_t types[] = {0, 3, 3, 3, 2};
    const int32_t subtypes[] = {0, 1, 0, 2, 0};
    for (int32_t k = 0; k < 5; ++k)
        mover.events.push_back({types[k], subtypes[k], w.AddCode(g_codes[k].name)});
    w.AddObject(mover);
    gamedata::RoomDesc room{.name = "rmCrowd", .width = 4096, .height = 4096};
    for (int32_t k = 0; k < instances; ++k)
        room.instances.push_back({.x = k % 4000, .y = k / 4000 * 8, .objectIndex = 0, .id = 100001 + k});
    w.header.lastInstanceId = 100000 + instances;
    w.AddRoom(room);
    w.header.roomOrder = {0};
    return w.Build();
}

// range(0) instances; range(1) 0 leaves the collector's step out of the frame, to show the main loop's own part.
void BM_Frame(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const bool collect = state.range(1) != 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-frame-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    CompiledGame_ClearRegistrations();
    for (CompiledCodeRegistration& c : g_codes)
        CompiledGame_RegisterCode(&c);
    {
        RunTestDriver driver;
        RunTestDriver::Options options;
        options.folder = folder.string();
        std::string error;
        if (!driver.Start(Game(n), options, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        driver.RunFrames(2);
        g_handled = 0;
        const bool wasCollecting = g_GCCollectionEnabled;
        g_GCCollectionEnabled = collect;
        for (auto _ : state)
            driver.RunFrames(1);
        g_GCCollectionEnabled = wasCollecting;
        state.counters["handlers_per_frame"] = double(g_handled) / double(state.iterations());
        state.counters["ns_per_instance"] = benchmark::Counter(
            double(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    CompiledGame_ClearRegistrations();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Frame)
    ->ArgNames({"instances", "collect"})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
