// The catalogue's choice of the next catch quest's fish over the whole roster of 204 entries, as the quest button
// asks it while the lure lies in the water: on the catalogue of a new game (nothing caught yet: the first pass walks
// every entry, the second takes the first one) and with everything caught undamaged (every pass walks every entry and
// finds nothing, the longest walk there is).
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_Exception.h"

#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

PWL_DECLARE_EVENT(CatalogData, User, 0);

namespace quest_bench
{

pwl::Var count{"count"}, life{"life"}, quest_chosen{"quest_chosen"}, message{"message"};
pwl::Function array_height_2d{"array_height_2d"}, array_length_2d{"array_length_2d"};

void BM_QuestFishChoice(benchmark::State& state)
{
    const bool everythingCaught = state.range(0) != 0;
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            CInstance* found = Instance_FindNth(nullptr, nullptr, Object_Find("CatalogData"), 0);
                            if (!found)
                            {
                                state.SkipWithError("the world has no catalogue");
                                return;
                            }
                            try
                            {
                                pwl::Instance catalog{found};
                                int32_t entries = 0;
                                const pwl::Value classes = array_height_2d(catalog[count]);
                                for (int32_t s = 0; s < classes.int32(); ++s)
                                {
                                    const int32_t n = array_length_2d(catalog[count], s).int32();
                                    entries += n;
                                    for (int32_t k = 0; k < n && everythingCaught; ++k)
                                    {
                                        catalog[count][s][k] = 1;
                                        catalog[life][s][k] = 3;
                                    }
                                }
                                for (auto _ : state)
                                    pwl_Object_CatalogData_User_0(found, found);
                                state.counters["entries"] = entries;
                                state.counters["chosen"] = static_cast<bool>(catalog[quest_chosen]) ? 1 : 0;
                            }
                            catch (const QoPWLException& e)
                            {
                                state.SkipWithError(pwl::Value(pwl::Value(e.Value())[message]).text());
                            }
                        });
}
BENCHMARK(BM_QuestFishChoice)->ArgNames({"all_caught"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace quest_bench
