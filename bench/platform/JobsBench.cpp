// The idle job pool as start-up makes it: workers sized to the processors the thread may run on (all of them, or
// the first 4 of its mask), then a second without jobs; counts the workers and the context switches they make.
#include "Platform/Jobs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sched.h>
#include <string>
#include <thread>

namespace
{

// Voluntary and involuntary context switches of this process's threads named as job workers.
long WorkerSwitches()
{
    long total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        char comm[64] = {};
        if (FILE* f = std::fopen((dir + "/comm").c_str(), "r"))
        {
            if (!std::fgets(comm, sizeof comm, f)) comm[0] = 0;
            std::fclose(f);
        }
        if (std::strncmp(comm, "Job Worker", 10) != 0) continue;
        if (FILE* f = std::fopen((dir + "/status").c_str(), "r"))
        {
            char line[256];
            long n = 0;
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1 ||
                    std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &n) == 1)
                    total += n;
            std::fclose(f);
        }
    }
    closedir(tasks);
    return total;
}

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
