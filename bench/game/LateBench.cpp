// The late large fish at the scale of a busy sea, on the game's own data file and world room: the steering step of
// 200 late large fish that all choose a target in the same step (the worst case: each search runs once every 150
// steps, staggered: argument 0 runs them so) and chase it, pushed by the large fish about them near the camera, in a
// room of 1,500 fish.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <vector>

PWL_DECLARE_EVENT(FishLargeLate, User, 0);

namespace late_bench
{

pwl::Var timer_v{"target_timer"}, x_v{"x"}, y_v{"y"}, target_v{"target"};

CInstance* Create(const char* object, double x, double y)
{
    return Instance_CreateDepth(Object_Find(object), float(x), float(y), 0, nullptr, nullptr);
}

// state.range(0): 1 when every fish chooses its target in the step, 0 when their countdowns run as in play (a fish
// chooses once in 150 steps).
void BM_LateSteeringStep(benchmark::State& state)
{
    const bool everyoneChooses = state.range(0) != 0;
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            std::vector<CInstance*> late;
                            for (int32_t k = 0; k < 200; ++k)
                                late.push_back(Create("Gorbon", 2500 + (k % 20) * 200, 2000 + (k / 20) * 200));
                            // The large fish they may chase and keep off, and the small fish of the rest of the sea.
                            for (int32_t k = 0; k < 300; ++k)
                                Create("Cowfish", 2400 + (k % 30) * 150, 1900 + (k / 30) * 220);
                            const int32_t world =
                                bench_game::CallBuiltin("instance_number", {Object_Find("Fish")}).int32();
                            for (int32_t k = 0; k < 1500 - world; ++k)
                                Create("Swooper", 1000 + (k % 73) * 400, 1500 + (k / 73) * 500);
                            driver.RunFrames(2);
                            const int32_t fish =
                                bench_game::CallBuiltin("instance_number", {Object_Find("Fish")}).int32();
                            // In play the countdowns are staggered: one fish in 150 chooses in a step.
                            if (!everyoneChooses)
                                for (size_t k = 0; k < late.size(); ++k)
                                    pwl::Instance{late[k]}[timer_v] = double(k % 150);
                            for (auto _ : state)
                                for (CInstance* f : late)
                                {
                                    pwl::Instance one{f};
                                    if (everyoneChooses) one[timer_v] = -1;
                                    pwl_Object_FishLargeLate_User_0(f, f);
                                }
                            int32_t chasing = 0;
                            for (CInstance* f : late)
                                chasing += pwl::Instance{f}[target_v] > 0;
                            state.counters["fish"] = fish;
                            state.counters["chasing"] = chasing;
                        });
}
BENCHMARK(BM_LateSteeringStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace late_bench
