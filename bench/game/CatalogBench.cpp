// The species catalogue screen on its longest tab: every Medium species (66 rows) caught, each with its wrapped
// description, the screen open on that tab; one Step and one Draw of the screen (the list drawn through its surface on
// the null device), on the game's own data file in its world room.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"

#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

PWL_DECLARE_EVENT(Fishalog, Step, 0);
PWL_DECLARE_EVENT(Fishalog, Draw, 0);

namespace
{

pwl::Var count_v{"count"}, life_v{"life"}, hide_v{"hide"}, selected_v{"selected"}, scroll_y_v{"scroll_y"};
constexpr int32_t kMedium = 1, kMediumSpecies = 66;

using bench_game::First;

void BM_SpeciesScreen(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            CInstance* data = First("CatalogData");
                            if (!data) return state.SkipWithError("no catalogue");
                            pwl::Instance d{data};
                            for (int32_t j = 0; j < kMediumSpecies; ++j)
                            {
                                d[count_v][kMedium][j] = 1 + j % 4;
                                d[life_v][kMedium][j] = j % 4;
                                d[hide_v][kMedium][j] = false;
                            }
                            CInstance* screen =
                                Instance_CreateDepth(Object_Find("Fishalog"), 0, 0, -24, nullptr, nullptr);
                            pwl::Instance s{screen};
                            s[selected_v] = kMedium;
                            driver.RunFrames(1);
                            if (!driver.Running()) return state.SkipWithError("the game ended");
                            int64_t frame = 0;
                            for (auto _ : state)
                            {
                                // Half way down the list, where the wrapped rows fill the surface.
                                s[scroll_y_v] = -3000 - (frame++ % 2);
                                pwl_Object_Fishalog_Step_0(screen, screen);
                                pwl_Object_Fishalog_Draw_0(screen, screen);
                            }
                            state.counters["rows"] = kMediumSpecies;
                        });
}
BENCHMARK(BM_SpeciesScreen)->Unit(benchmark::kMicrosecond);

} // namespace
