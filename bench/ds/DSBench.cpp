// Benchmarks of the containers: map set and get with number keys, the locked built-ins, list add and read.
#include "VM/VM_FunctionTable.h"
#include "Value/RValue.h"
#include "Function/Function_DS.h"
#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// Sets then gets every key of a map of n number keys; items = operations.
void MapSetGet(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CDS_Map map;
    RValue key, value(1.0);
    for (int i = 0; i < n; ++i)
    {
        key.val = i;
        map.Set(key, value, nullptr);
    }
    int i = 0;
    for (auto _ : state)
    {
        key.val = i;
        value.val = i;
        map.Set(key, value, nullptr);
        benchmark::DoNotOptimize(map.Find(key));
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(MapSetGet)->Arg(1000)->Arg(100000);

// The same through ds_map_set and ds_map_find_value (argument reads, the lock, the result copy).
void MapBuiltins(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RValue args[3];
    args[0] = RValue(static_cast<double>(DsMap_CreateMap()));
    args[1] = RValue(0.0);
    args[2] = RValue(1.0);
    RValue result;
    for (int i = 0; i < n; ++i)
    {
        args[1].val = i;
        F_DsMapSet(result, nullptr, nullptr, 3, args);
    }
    int i = 0;
    for (auto _ : state)
    {
        args[1].val = i;
        F_DsMapSet(result, nullptr, nullptr, 3, args);
        F_DsMapFindValue(result, nullptr, nullptr, 2, args);
        benchmark::DoNotOptimize(result.val);
        if (++i == n) i = 0;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    DS_DestroyAll();
}
BENCHMARK(MapBuiltins)->Arg(1000)->Arg(100000);

// 1,000 appends of a string and 1,000 reads, against std::vector<RValue> making the same copies.
void ListAddRead(benchmark::State& state)
{
    RValue text;
    text.SetString("a string value");
    for (auto _ : state)
    {
        CDS_List list;
        for (int i = 0; i < 1000; ++i)
            list.Add(text);
        RValue out;
        for (int i = 0; i < 1000; ++i)
        {
            out = *list.Get(i);
            benchmark::DoNotOptimize(out.pRefString);
        }
        out.Free();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    text.Free();
}
BENCHMARK(ListAddRead);

void VectorAddRead(benchmark::State& state)
{
    RValue text;
    text.SetString("a string value");
    for (auto _ : state)
    {
        std::vector<RValue> list;
        for (int i = 0; i < 1000; ++i)
            list.push_back(text);
        RValue out;
        for (int i = 0; i < 1000; ++i)
        {
            out = list[size_t(i)];
            benchmark::DoNotOptimize(out.pRefString);
        }
        out.Free();
        for (RValue& v : list)
            v.Free();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    text.Free();
}
BENCHMARK(VectorAddRead);

} // namespace

BENCHMARK_MAIN();
