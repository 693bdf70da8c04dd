// Variable access benchmarks: instance variables read and written by id, an instance built-in through its getter, and
// Object.field reads through an object index and an instance id.
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Instance/Instance.h"
#include "Collector/Object_Kinds.h"
#include "Value/RValue.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "support/InstanceWorld.h"

#include <benchmark/benchmark.h>

#include <string>
#include <optional>
#include <vector>

namespace
{

constexpr int32_t kFishObject = 3;

// One object's instance list and an id map, as the instance code keeps them.
std::vector<CInstance*> g_fish;

bool GetX(QoObjectBase* self, int32_t, RValue* out)
{
    out->SetReal(static_cast<CInstance*>(self)->m_x);
    return true;
}

bool SetX(QoObjectBase* self, int32_t, const RValue* value)
{
    static_cast<CInstance*>(self)->m_x = static_cast<float>(BuiltinValue_Real(value));
    return true;
}

// A world of `count` fish, each with 40 instance variables (a typical game object), in the object table, the room and
// the id map.
struct World
{
    int32_t speed = 0;
    std::optional<InstanceWorld> instances;
    explicit World(int32_t count)
    {
        GC_Shutdown();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        static const BuiltinVariableDef defs[] = {{"x", GetX, SetX}};
        Variable_ProvideBuiltins(defs, 1);
        Variable_InitBuiltins();
        Variable_CreateGlobalObject(64);
        std::vector<int32_t> ids;
        for (int i = 0; i < 40; ++i)
            ids.push_back(Variable_FindOrAddMember(nullptr, ("var_" + std::to_string(i)).c_str()));
        speed = ids[17];
        g_fish.clear();
        instances.emplace();
        instances->AddObject(kFishObject, "Fish");
        for (int32_t n = 0; n < count; ++n)
        {
            CInstance* fish = instances->Spawn(kFishObject, 100001 + n);
            for (int32_t id : ids)
                fish->FindOrCreateMember(id)->SetReal(n);
            g_fish.push_back(fish);
        }
    }
    ~World()
    {
        instances.reset();
        g_fish.clear();
        GC_Shutdown();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        Variable_ResetNames();
    }
};

void BM_InstanceVariableGet(benchmark::State& state)
{
    World world(1);
    CInstance* fish = g_fish[0];
    RValue out;
    for (auto _ : state)
    {
        Variable_GetOnObject(fish, world.speed, ARRAY_INDEX_NONE, &out, false, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_InstanceVariableGet);

void BM_InstanceVariableSet(benchmark::State& state)
{
    World world(1);
    CInstance* fish = g_fish[0];
    RValue value(1.5);
    for (auto _ : state)
    {
        value.val += 1;
        Variable_SetOnObject(fish, world.speed, ARRAY_INDEX_NONE, &value);
    }
    benchmark::DoNotOptimize(fish->FindMember(world.speed)->val);
}
BENCHMARK(BM_InstanceVariableSet);

void BM_InstanceBuiltinGet(benchmark::State& state)
{
    World world(1);
    CInstance* fish = g_fish[0];
    int32_t x = Variable_FindBuiltin("x");
    RValue out;
    for (auto _ : state)
    {
        Variable_GetOnObject(fish, x, ARRAY_INDEX_NONE, &out, false, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_InstanceBuiltinGet);

// Fish.var_17: the first live instance of the object's list answers.
void BM_ObjectFieldRead(benchmark::State& state)
{
    World world(static_cast<int32_t>(state.range(0)));
    RValue out(0.0);
    for (auto _ : state)
    {
        Variable_GetOnTarget(kFishObject, world.speed, ARRAY_INDEX_NONE, &out, false, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_ObjectFieldRead)->Arg(1)->Arg(200);

// (100001).var_17: the instance found through the id map.
void BM_InstanceIdFieldRead(benchmark::State& state)
{
    World world(200);
    RValue out(0.0);
    for (auto _ : state)
    {
        Variable_GetOnTarget(100001, world.speed, ARRAY_INDEX_NONE, &out, false, false);
        benchmark::DoNotOptimize(out.val);
    }
}
BENCHMARK(BM_InstanceIdFieldRead);

} // namespace
