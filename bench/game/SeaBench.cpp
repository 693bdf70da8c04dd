// The living sea in the game's own data file, on the fake clock in the world room: the world start's layout (the
// seeded nodes, their tier spawners and schools) and the bulbfish field, one End Step of fish activation over 5,000
// fish of which 4,000 are culled, and one thinning over 2,000 eligible fish.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "VM/VM_FunctionTable.h"
#include "Variable/Variable_Access.h"
#include "Collector/MemberNames.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

PWL_DECLARE_EVENT(FishActivationController, Step, End);
PWL_DECLARE_EVENT(FishThinner, User, 0);

namespace
{
using bench_game::CallBuiltin;
using bench_game::First;
using bench_game::InWorld;

void Set(CInstance* instance, const char* name, const pwl::Value& value)
{
    Variable_SetOnObject(instance, Variable_FindOrAddMember(instance, name), ARRAY_INDEX_NONE, &value.raw());
}

// Takes everything the layout and the field made out of the room, so that the next start makes it afresh.
void ClearTheSea()
{
    CallBuiltin("instance_activate_all");
    for (const char* o : {"Fish", "Node", "Swarm", "TierOneSpawner", "TierTwoSpawner", "TierThreeSpawner",
                          "TierFourSpawner", "TierFiveSpawner", "TierSixSpawner", "TierSevenSpawner",
                          "TierEightSpawner", "ProceduralSpawner", "BulbfishSpawner"})
        CallBuiltin("instance_destroy", {Object_Find(o)});
}

// The layout's part of the world start (19 nodes, their spawners, 8 schools) and the field of 99 bulbfish.
void BM_WorldStart(benchmark::State& state)
{
    InWorld(state,
            [&](RunTestDriver&)
            {
                for (auto _ : state)
                {
                    state.PauseTiming();
                    ClearTheSea();
                    state.ResumeTiming();
                    Instance_CreateDepth(Object_Find("ProceduralSpawner"), 2400, 1500, 0, nullptr, nullptr);
                    Instance_CreateDepth(Object_Find("BulbfishSpawner"), 950, 3500, 0, nullptr, nullptr);
                }
                state.counters["fish"] = CallBuiltin("instance_number", {Object_Find("Fish")}).real();
            });
}
BENCHMARK(BM_WorldStart)->Unit(benchmark::kMillisecond);

// range(0) fish in all, range(1) of them culled far out of view; the camera and the Keeper stand still by the boat.
void BM_ActivationEndStep(benchmark::State& state)
{
    InWorld(state,
            [&](RunTestDriver&)
            {
                ClearTheSea();
                const int32_t all = int32_t(state.range(0)), culled = int32_t(state.range(1));
                const int32_t species = Object_Find("Roundfin");
                for (int32_t k = 0; k < all; ++k)
                {
                    const bool far = k < culled;
                    CInstance* f = Instance_CreateDepth(species, float((far ? 20000 : 1000) + (k % 100) * 90),
                                                        float(1500 + (k / 100) * 60), 0, nullptr, nullptr);
                    if (far) CallBuiltin("instance_deactivate_object", {f->m_id});
                }
                Instance_ProcessPending();
                CInstance* fac = First("FishActivationController");
                for (auto _ : state)
                    pwl_Object_FishActivationController_Step_End(fac, fac);
            });
}
BENCHMARK(BM_ActivationEndStep)->Args({5000, 4000})->Unit(benchmark::kMicrosecond);

// One thinning over range(0) eligible fish at the share of a quarter.
void BM_Thinning(benchmark::State& state)
{
    InWorld(state,
            [&](RunTestDriver&)
            {
                ClearTheSea();
                const int32_t n = int32_t(state.range(0));
                const int32_t species = Object_Find("Roundfin");
                std::vector<CInstance*> fish;
                for (int32_t k = 0; k < n; ++k)
                    fish.push_back(Instance_CreateDepth(species, float(20000 + (k % 100) * 90),
                                                        float(1500 + (k / 100) * 60), 0, nullptr, nullptr));
                CInstance* thinner = First("FishThinner");
                for (auto _ : state)
                {
                    state.PauseTiming();
                    CallBuiltin("instance_activate_all");
                    for (CInstance* f : fish)
                    {
                        Set(f, "thin_protected_timer", 0);
                        Set(f, "state", 0);
                    }
                    CallBuiltin("ds_list_clear", {CallBuiltin("variable_global_get", {"deactivated_fish"})});
                    // The fish brought back take their places as the frame's end makes them do, so that the thinning
                    // meets the sea as a step does.
                    Instance_ProcessPending();
                    state.ResumeTiming();
                    pwl_Object_FishThinner_User_0(thinner, thinner);
                }
            });
}
BENCHMARK(BM_Thinning)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
