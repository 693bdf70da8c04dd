// The sea's scenery on the game's own data file and world room, null device: one step and draw submission of 2,000
// parallax pieces, 200 swaying plants, 50 glowing plants (their lights kept on them) and a buoy whose net a hovering
// swimming cat pushes.
#include "InWorld.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "VM/VM_Exception.h"
#include "pwl/pwl.h"

#include <vector>

namespace scenery_bench
{

pwl::Var message{"message"}, x_v{"x"}, y_v{"y"};

CInstance* Make(const char* object, double x, double y)
{
    return Instance_CreateDepth(Object_Find(object), float(x), float(y), 0, nullptr, nullptr);
}

void StepAndDraw(benchmark::State& state, RunTestDriver&)
{
    std::vector<CInstance*> decor, weeds, glow;
    for (int32_t k = 0; k < 2000; ++k)
        decor.push_back(Make(k % 2 ? "Coral" : "CoralFG", 2000 + (k % 100) * 60, 2000 + (k / 100) * 60));
    for (int32_t k = 0; k < 200; ++k)
        weeds.push_back(Make("Weed", 2000 + k * 30, 3000));
    for (int32_t k = 0; k < 50; ++k)
        glow.push_back(Make("GlowPlant", 2000 + k * 100, 3500));
    CInstance* buoy = Make("BuoyAbstract", 2000, 1234);
    CInstance* cat = Make("ConpasFallback", 2000, 1234 + 300);
    Instance_Change(cat, Object_Find("CatSwim"), false);
    Instance_ProcessPending();
    // Through the event dispatch, as a frame runs them: an inherited call finds the handler of the running event.
    constexpr int32_t kStep = 3, kDraw = 8, kNormal = 0, kEnd = 2, kBegin = 72;
    const auto perform = [](CInstance* i, int32_t type, int32_t subtype)
    { PerformEventForInstance(i, i, type, subtype); };
    for (auto _ : state)
    {
        for (CInstance* i : decor)
        {
            perform(i, kStep, kEnd);
            perform(i, kDraw, kNormal);
        }
        for (CInstance* i : weeds)
        {
            perform(i, kStep, kNormal);
            perform(i, kStep, kEnd);
            perform(i, kDraw, kNormal);
        }
        for (CInstance* i : glow)
            perform(i, kDraw, kBegin);
        perform(buoy, kStep, kNormal);
        perform(buoy, kDraw, kNormal);
    }
}

void BM_SceneryStepAndDraw(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            try
                            {
                                StepAndDraw(state, driver);
                            }
                            catch (const QoPWLException& e)
                            {
                                state.SkipWithError(pwl::Value(pwl::Value(e.Value())[message]).text());
                            }
                        });
}
BENCHMARK(BM_SceneryStepAndDraw)->Unit(benchmark::kMillisecond);

} // namespace scenery_bench
