// Pooled allocation against the C library's malloc: 16..512-byte blocks, one thread and four.
#include "Platform/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr int kBatch = 256; // blocks held at once per thread, so the free lists are really walked

// The list is built once, on the first call, and shared read-only afterwards; a static local's
// set-up is thread-safe, so the four benchmark threads may all arrive here together. Both
// benchmarks draw on it, so they ask for the same blocks in the same order.
const std::vector<size_t>& Sizes()
{
    static const std::vector<size_t> sizes = []
    {
        std::vector<size_t> s(kBatch);
        uint32_t r = 12345;
        for (auto& v : s)
        {
            // Unsigned overflow wraps, which the generator relies on. The shift drops the low
            // bits, which repeat soonest, and the remainder of 497 keeps sizes within 16..512: the
            // first r is 3554416254, shifted 13884438, remainder 246, so 262 bytes.
            r = r * 1103515245u + 12345u;
            v = 16 + (r >> 8) % (512 - 16 + 1);
        }
        return s;
    }();
    return sizes;
}

void BM_Pooled(benchmark::State& state)
{
    const auto& sizes = Sizes();
    void* held[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            held[i] = MemoryManager_Alloc(sizes[i], __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(held);
        for (int i = 0; i < kBatch; ++i)
            MemoryManager_Free(held[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Malloc(benchmark::State& state)
{
    const auto& sizes = Sizes();
    void* held[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            held[i] = std::malloc(sizes[i]);
        // Makes the pointers count as used; otherwise the compiler may remove malloc and free
        // pairs whose result nobody reads.
        benchmark::DoNotOptimize(held);
        for (int i = 0; i < kBatch; ++i)
            std::free(held[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// UseRealTime also puts "/real_time" into the run's name, which the look-ups in main depend on.
BENCHMARK(BM_Pooled)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->UseRealTime();

// Keeps every run's throughput so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
        {
            auto it = r.counters.find("items_per_second");
            // A later run of the same name replaces the earlier figure.
            if (it != r.counters.end()) rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* threads : {"threads:1", "threads:4"})
    {
        const std::string suffix = std::string("/real_time/") + threads;
        auto pooled = reporter.rates.find("BM_Pooled" + suffix);
        auto plain = reporter.rates.find("BM_Malloc" + suffix);
        // A command-line filter may have left one of the two out; then there is no ratio to print.
        if (pooled == reporter.rates.end() || plain == reporter.rates.end()) continue;
        std::printf("%s: pooled %.1f M blocks/s, malloc %.1f M blocks/s, pooled/malloc = %.2f\n", threads,
                    pooled->second / 1e6, plain->second / 1e6, pooled->second / plain->second);
    }
    // Rates are totals over the threads: 40 M blocks/s on one and 120 M on four print 3.00x.
    auto p1 = reporter.rates.find("BM_Pooled/real_time/threads:1");
    auto p4 = reporter.rates.find("BM_Pooled/real_time/threads:4");
    if (p1 != reporter.rates.end() && p4 != reporter.rates.end())
        std::printf("pooled scaling 1 -> 4 threads: %.2fx\n", p4->second / p1->second);
    benchmark::Shutdown();
    return 0;
}
