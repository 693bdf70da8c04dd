// Call benchmarks of the runtime interface: a built-in with 0 to 4 arguments called directly, through VM_CallBuiltin
// and through the game-code façade; a `with` over 1,000 instances; method calls (compiled bound, native, façade).
#include "VM/VM_Descriptor.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_StructBuiltins.h"
#include "VM/VM_MethodObjects.h"
#include "Value/Value_Conversions.h"
#include "VM/VM_Runtime.h"
#include "VM/VM_With.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance.h"
#include "Collector/Object_Kinds.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Function/Function_Method.h"
#include "Function/Function_Type.h"
#include "pwl/pwl.h"
#include "support/InstanceWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// The measured built-in: adds its real arguments.
void BenchSum(RValue& result, QoObjectBase*, QoObjectBase*, int argc, RValue* args)
{
    double sum = 0;
    for (int i = 0; i < argc; ++i)
        sum += args[i].val;
    result.SetReal(sum);
}

pwl::Function bench_sum{"bench_sum"};
// Real built-ins of the core family with 1 to 4 arguments, each checking and converting its arguments.
pwl::Function sqr{"sqr"}, random_range{"random_range"}, clamp{"clamp"}, point_distance{"point_distance"};
const pwl::Function* const kRealBuiltins[] = {&sqr, &random_range, &clamp, &point_distance};

RValue* CompiledMethod(QoObjectBase* self, QoObjectBase*, RValue* result, int argc, RValue** args)
{
    result->SetReal(argc > 0 ? args[0]->val + 1 : 0);
    return result;
}

std::vector<CInstance*> g_room;

// The runtime and one bound game: the built-ins, the façade's handles, a room of instances for `with`.
struct Runtime
{
    CompiledGameDescriptor descriptor;
    QoObjectBase* self = nullptr;
    std::optional<InstanceWorld> world;

    explicit Runtime(int instances)
    {
        GC_Shutdown();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        Variable_InitBuiltins();
        Builtin_Clear();
        InitMathFunctions();
        Method_SetFunctionIndexMaker(&Method_FromFunctionIndex); // as the runner's start-up fills it
        Struct_RegisterBuiltins();
        Builtin_Register("bench_sum", BenchSum, -1);
        char error[256];
        CompiledGameDescriptor_Init(&descriptor, error, sizeof error);
        CompiledGame_BindGlobals(descriptor);
        Variable_CreateGlobalObject(16);
        if (!CompiledGame_BindNames(descriptor, error, sizeof error)) std::abort();
        self = Struct_New();
        g_room.clear();
        world.emplace();
        world->AddObject(0, "Fish");
        for (int i = 0; i < instances; ++i)
            g_room.push_back(world->Spawn(0, 100000 + i));
    }
    ~Runtime()
    {
        world.reset();
        CompiledGameDescriptor_Free(&descriptor);
        g_room.clear();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Method_ForgetShared();
        Struct_ForgetShared();
    }
};

RValue g_args[4] = {RValue(1.0), RValue(2.0), RValue(3.0), RValue(4.0)};
RValue* g_pointers[4] = {&g_args[0], &g_args[1], &g_args[2], &g_args[3]};

void BM_DirectCall(benchmark::State& state)
{
    Runtime runtime(0);
    int argc = static_cast<int>(state.range(0));
    BuiltinFunctionPtr function = BenchSum;
    benchmark::DoNotOptimize(function);
    for (auto _ : state)
    {
        RValue result;
        function(result, runtime.self, runtime.self, argc, g_args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DirectCall)->DenseRange(0, 4);

void BM_VMCallBuiltin(benchmark::State& state)
{
    Runtime runtime(0);
    int argc = static_cast<int>(state.range(0));
    int32_t index = bench_sum.id();
    for (auto _ : state)
    {
        RValue result;
        VM_CallBuiltin(runtime.self, runtime.self, &result, argc, index, g_pointers);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_VMCallBuiltin)->DenseRange(0, 4);

// Through the façade from inside a compiled function: the handle, values as arguments, the value result.
void BM_FacadeCall(benchmark::State& state)
{
    Runtime runtime(0);
    pwl::Frame frame("pwl_Script_bench", runtime.self, runtime.self);
    pwl::Value a(1.0), b(2.0), c(3.0), d(4.0);
    switch (state.range(0))
    {
    case 0:
        for (auto _ : state)
            benchmark::DoNotOptimize(bench_sum());
        break;
    case 1:
        for (auto _ : state)
            benchmark::DoNotOptimize(bench_sum(a));
        break;
    case 2:
        for (auto _ : state)
            benchmark::DoNotOptimize(bench_sum(a, b));
        break;
    case 3:
        for (auto _ : state)
            benchmark::DoNotOptimize(bench_sum(a, b, c));
        break;
    default:
        for (auto _ : state)
            benchmark::DoNotOptimize(bench_sum(a, b, c, d));
        break;
    }
}
BENCHMARK(BM_FacadeCall)->DenseRange(0, 4);

// The same comparison with real built-ins (sqr, random_range, clamp, point_distance for 1 to 4 arguments): the direct
// call through the function pointer, then the façade.
void BM_DirectCallReal(benchmark::State& state)
{
    Runtime runtime(0);
    int argc = static_cast<int>(state.range(0));
    BuiltinFunctionPtr function = Builtin_Entry(kRealBuiltins[argc - 1]->id())->function;
    benchmark::DoNotOptimize(function);
    for (auto _ : state)
    {
        RValue result;
        function(result, runtime.self, runtime.self, argc, g_args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DirectCallReal)->DenseRange(1, 4);

void BM_FacadeCallReal(benchmark::State& state)
{
    Runtime runtime(0);
    pwl::Frame frame("pwl_Script_bench", runtime.self, runtime.self);
    pwl::Value a(1.0), b(2.0), c(3.0), d(4.0);
    switch (state.range(0))
    {
    case 1:
        for (auto _ : state)
            benchmark::DoNotOptimize(sqr(a));
        break;
    case 2:
        for (auto _ : state)
            benchmark::DoNotOptimize(random_range(a, b));
        break;
    case 3:
        for (auto _ : state)
            benchmark::DoNotOptimize(clamp(a, b, c));
        break;
    default:
        for (auto _ : state)
            benchmark::DoNotOptimize(point_distance(a, b, c, d));
        break;
    }
}
BENCHMARK(BM_FacadeCallReal)->DenseRange(1, 4);

// A with statement over every instance of a room of 1,000 (per statement, body included).
void BM_WithAll1000(benchmark::State& state)
{
    Runtime runtime(1000);
    pwl::Frame frame("pwl_Script_bench", runtime.self, runtime.self);
    for (auto _ : state)
    {
        int visited = 0;
        for (pwl::Instance& instance : pwl::with(pwl::all))
        {
            benchmark::DoNotOptimize(instance.object);
            ++visited;
        }
        benchmark::DoNotOptimize(visited);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WithAll1000);

// A façade read of an instance variable (`self[speed]`) on instances with 40 variables each: one instance over and
// over, and a walk over 500 (the frame's pattern, where the instances' variables are not all in cache).
pwl::Var bench_speed{"bench_speed"};

// The loop both member reads run in, step for step: the object's pointer read from the room and hidden from the
// compiler, its member added to a sum whose only escape is the result. It is a function of its own, with nothing in
// scope that has a destructor: there, a call that may throw after the loop (the benchmark's own bookkeeping) would
// make the compiler keep the sum in memory for the whole function, read or no read, and the figure would measure
// that store and reload rather than the read.
template <class Object, class Read>
[[gnu::noinline]] double SumOverRoom(benchmark::State& state, Object* const* room, int count, Read read)
{
    double sum = 0;
    int i = 0;
    for (auto _ : state)
    {
        Object* object = room[i];
        benchmark::DoNotOptimize(object);
        sum += read(object);
        if (++i == count) i = 0;
    }
    return sum;
}

void BM_FacadeMemberRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Runtime runtime(count);
    pwl::Frame frame("pwl_Script_bench", runtime.self, runtime.self);
    const int32_t speed = bench_speed.id();
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 40; ++k)
        {
            const int32_t id =
                k == 17 ? speed : Variable_FindOrAddMember(nullptr, ("bench_var_" + std::to_string(k)).c_str());
            g_room[i]->FindOrCreateMember(id)->SetReal(i + k);
        }
    double total = SumOverRoom(state, g_room.data(), count,
                               [](CInstance* object) { return pwl::Instance{object}[bench_speed].get().real(); });
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_FacadeMemberRead)->Arg(1)->Arg(500);

// The plain C++ read the façade read is measured against, in the same loop: one object over and over, and a walk over
// 500, each object a record of its own on the heap with 40 numbers, the 18th read.
struct PlainObject
{
    double members[40];
};

void BM_PlainMemberRead(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainObject>> objects;
    for (int i = 0; i < count; ++i)
    {
        objects.push_back(std::make_unique<PlainObject>());
        for (int k = 0; k < 40; ++k)
            objects.back()->members[k] = i + k;
    }
    std::vector<PlainObject*> room;
    for (const auto& object : objects)
        room.push_back(object.get());
    double total = SumOverRoom(state, room.data(), count, [](PlainObject* object) { return object->members[17]; });
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_PlainMemberRead)->Arg(1)->Arg(500);

// The same over an object's instance list (pending lists empty).
void BM_WithObject1000(benchmark::State& state)
{
    Runtime runtime(1000);
    QoObjectBase* self = runtime.self;
    QoObjectBase* other = runtime.self;
    RValue target(0.0);
    for (auto _ : state)
    {
        WithIterator it;
        if (VM_WithBegin(&it, &self, &other, &target) > 0)
        {
            do
                benchmark::DoNotOptimize(self);
            while (VM_WithNext(&it, &self));
        }
        VM_WithEnd(&it, &self, &other);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_WithObject1000);

void BM_MethodCompiledBound(benchmark::State& state)
{
    Runtime runtime(0);
    RValue method;
    VM_MakeMethod(&method, CompiledMethod, Struct_New());
    for (auto _ : state)
    {
        RValue result;
        VM_CallMethod(runtime.self, runtime.self, &result, 1, &method, g_pointers);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MethodCompiledBound);

void BM_MethodNative(benchmark::State& state)
{
    Runtime runtime(0);
    RValue method;
    method.pObj = JS_NewBuiltinFunction(BenchSum, 1, false);
    method.kind = KindWord(ValueKind::Object);
    for (auto _ : state)
    {
        RValue result;
        VM_CallMethod(runtime.self, runtime.self, &result, 1, &method, g_pointers);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MethodNative);

void BM_MethodFacade(benchmark::State& state)
{
    Runtime runtime(0);
    pwl::Frame frame("pwl_Script_bench", runtime.self, runtime.self);
    pwl::Value method = pwl::method(frame.self(), CompiledMethod);
    pwl::Value a(1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(method(a));
}
BENCHMARK(BM_MethodFacade);

} // namespace
