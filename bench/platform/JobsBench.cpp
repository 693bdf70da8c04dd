// The idle job pool as start-up makes it: workers sized to the processors the thread may run on (all of them, or
// the first 4 of its mask), then a second without jobs; counts the workers and the context switches they make.
#include "Platform/Jobs.h"
#include "support/WorkerSwitches.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <string>
#include <thread>

namespace
{

using pw_test::WorkerSwitches;

void IdlePoolWakeUps(benchmark::State& state)
{
    cpu_set_t given;
    sched_getaffinity(0, sizeof given, &given);
    if (state.range(0) > 0)
    {
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < state.range(0); ++cpu)
            if (CPU_ISSET(cpu, &given))
            {
                CPU_SET(cpu, &pinned);
                ++kept;
            }
        sched_setaffinity(0, sizeof pinned, &pinned);
    }
    JobManager pool;
    JobManager_Init(&pool);
    JobManager_StartWorkers(&pool);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long switches = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const long before = WorkerSwitches();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        switches += WorkerSwitches() - before;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["workers"] = double(pool.m_workerCount);
    state.counters["wakeups_per_s"] = double(switches) / seconds;
    JobManager_Shutdown(&pool);
    sched_setaffinity(0, sizeof given, &given);
}
BENCHMARK(IdlePoolWakeUps)->Arg(0)->Arg(4)->ArgName("cores")->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
