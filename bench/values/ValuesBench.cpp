// Benchmarks of the value record: assignment, copy and free by kind, comparison, element writes, concatenation.
#include "Value/Value_Array.h"
#include "Value/Value_Operators.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RValue.h"
#include "Value/RefString.h"

#include <benchmark/benchmark.h>

namespace
{

RValue MakeKind(int which)
{
    RValue v;
    switch (which)
    {
    case 0:
        v.SetReal(3.25);
        break;
    case 1:
        v.SetString("a string of moderate length");
        break;
    case 2:
    {
        RefDynamicArrayOfRValue* array = Array_Create();
        array->Resize(4);
        v.pArray = array;
        v.kind = KindWord(ValueKind::Array);
        break;
    }
    case 3:
        v.SetInt32(42);
        break;
    default:
        v.SetInt64(1LL << 40);
        break;
    }
    return v;
}

const char* KindLabel(int which)
{
    static const char* labels[] = {"real", "string", "array", "int32", "int64"};
    return labels[which];
}

void BM_Assign(benchmark::State& state)
{
    int which = static_cast<int>(state.range(0));
    RValue source = MakeKind(which);
    RValue destination = MakeKind(which);
    for (auto _ : state)
    {
        destination = source;
        benchmark::DoNotOptimize(destination);
    }
    destination.Free();
    source.Free();
    GC_ReleaseAllObjects();
    state.SetLabel(KindLabel(which));
}
BENCHMARK(BM_Assign)->DenseRange(0, 4);

void BM_CopyAndFree(benchmark::State& state)
{
    int which = static_cast<int>(state.range(0));
    RValue source = MakeKind(which);
    for (auto _ : state)
    {
        RValue copy(source);
        benchmark::DoNotOptimize(copy);
        copy.Free();
    }
    source.Free();
    GC_ReleaseAllObjects();
    state.SetLabel(KindLabel(which));
}
BENCHMARK(BM_CopyAndFree)->DenseRange(0, 4);

void BM_CompareReals(benchmark::State& state)
{
    RValue a(0.1 + 0.2), b(0.3);
    for (auto _ : state)
        benchmark::DoNotOptimize(RValue::Compare(a, b, g_MathEpsilon, true));
}
BENCHMARK(BM_CompareReals);

void BM_CompareStrings(benchmark::State& state)
{
    RValue a, b;
    a.SetString("catalogue_entry_alpha");
    b.SetString("catalogue_entry_beta");
    for (auto _ : state)
        benchmark::DoNotOptimize(RValue::Compare(a, b, g_MathEpsilon, true));
    a.Free();
    b.Free();
}
BENCHMARK(BM_CompareStrings);

// a[i] = x through the copy-on-write check, the array held once and owned by the running object.
void BM_ArrayElementWrite(benchmark::State& state)
{
    RValue array;
    RValue x(1.0);
    for (int i = 0; i < 64; ++i)
        *Array_GetElementForWrite(&array, i) = x;
    int i = 0;
    for (auto _ : state)
    {
        *Array_GetElementForWrite(&array, i) = x;
        i = (i + 1) & 63;
    }
    array.Free();
    GC_ReleaseAllObjects();
}
BENCHMARK(BM_ArrayElementWrite);

// The same through the variable slot writer.
void BM_VariableSlotElementWrite(benchmark::State& state)
{
    RValue array;
    RValue x(1.0);
    Variable_WriteSlot(&array, &x, nullptr, 63);
    int i = 0;
    for (auto _ : state)
    {
        Variable_WriteSlot(&array, &x, nullptr, i);
        i = (i + 1) & 63;
    }
    array.Free();
    GC_ReleaseAllObjects();
}
BENCHMARK(BM_VariableSlotElementWrite);

void BM_StringConcatenation(benchmark::State& state)
{
    RValue left, right;
    right.SetString("_suffix");
    for (auto _ : state)
    {
        left.SetString("fish_name");
        left += right;
        benchmark::DoNotOptimize(left);
    }
    left.Free();
    right.Free();
}
BENCHMARK(BM_StringConcatenation);

} // namespace
