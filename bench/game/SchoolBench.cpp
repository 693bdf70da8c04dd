// The small fish that swim together, in the game's own data file on the fake clock in the world room: one step of 600
// members of the three shared force models (200 cuddlefish of the cuddle school, 200 gallinas of the leader swarm, 200
// trillows of the home-bound school) plus 50 Bullfish on their patrol and 50 Curby on their swarm, among 1,500 fish.
// Counter: nanoseconds per member stepped ("ns_per_member").
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "VM/VM_FunctionTable.h"
#include "fish/schools/Nearest.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

PWL_DECLARE_EVENT(CuddlefishAbstract, User, 0);
PWL_DECLARE_EVENT(FishSmallSwarm, User, 0);
PWL_DECLARE_EVENT(Trillow, User, 0);
PWL_DECLARE_EVENT(Bullfish, User, 0);
PWL_DECLARE_EVENT(Curby, User, 0);

namespace
{
using bench_game::CallBuiltin;
using bench_game::InWorld;

using Step = void (*)(QoObjectBase*, QoObjectBase*);

void BM_SchoolsStep(benchmark::State& state)
{
    InWorld(state,
            [&](RunTestDriver&)
            {
                // Every fish of the world room is woken (at once, not at the end of the frame) and taken away.
                CallBuiltin("instance_activate_all");
                Instance_ProcessPending();
                CallBuiltin("instance_destroy", {Object_Find("Fish")});
                const std::pair<const char*, int> kinds[] = {{"Cuddlefish", 200}, {"Gallina", 200}, {"Trillow", 200},
                                                             {"Bullfish", 50},    {"Curby", 50},    {"Roundfin", 800}};
                const Step steps[] = {pwl_Object_CuddlefishAbstract_User_0, pwl_Object_FishSmallSwarm_User_0,
                                      pwl_Object_Trillow_User_0, pwl_Object_Bullfish_User_0, pwl_Object_Curby_User_0};
                std::vector<std::pair<CInstance*, Step>> members;
                int k = 0;
                for (int kind = 0; kind < 6; ++kind)
                    for (int n = 0; n < kinds[kind].second; ++n, ++k)
                    {
                        // Spread over the sea off the shore, 60 px apart in rows of 50.
                        CInstance* f = Instance_CreateDepth(Object_Find(kinds[kind].first), float(3000 + (k % 50) * 60),
                                                            float(1500 + (k / 50) * 60), 0, nullptr, nullptr);
                        if (kind < 5) members.push_back({f, steps[kind]});
                    }
                // The fish made and woken here join the room as at the end of a frame: a step meets them settled.
                Instance_ProcessPending();
                for (auto _ : state)
                {
                    // Each step takes the fish's places anew, as a frame does.
                    game::fish::schools::NewSearchStep();
                    for (const auto& [f, step] : members)
                        step(f, f);
                }
                state.counters["ns_per_member"] =
                    benchmark::Counter(double(members.size()),
                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
                state.counters["fish"] = double(CallBuiltin("instance_number", {Object_Find("Fish")}).real());
            });
}
BENCHMARK(BM_SchoolsStep)->Unit(benchmark::kMillisecond);

} // namespace
