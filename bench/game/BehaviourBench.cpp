// The fish behaviour scripts at the scale of a busy sea, on the game's own data file and road room: one step of 300
// fish that each steer by the spring, avoid walls in open water and keep apart from the other 299; and the optimized
// nearest search among 2,000 fish whose ten nearest are busy. Counter: nanoseconds per neighbour test ("ns_per_pair").
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

PWL_DECLARE_SCRIPT(fish_elast_towards_target)
PWL_DECLARE_SCRIPT(fish_avoid_wall)
PWL_DECLARE_SCRIPT(fish_avoid_fish)
PWL_DECLARE_SCRIPT(fish_target_nearest_fish_optimized)

namespace behaviour_bench
{

pwl::Var x_v{"x"}, y_v{"y"}, state_v{"state"}, target_x{"target_x"}, target_y{"target_y"}, hspeed{"hspeed"},
    vspeed{"vspeed"};

RValue Call(CompiledScriptFunction script, CInstance* self, std::initializer_list<double> args)
{
    RValue values[4];
    RValue* argv[4];
    int n = 0;
    for (double a : args)
    {
        values[n] = RValue(a);
        argv[n] = &values[n];
        ++n;
    }
    RValue result;
    script(self, self, &result, n, argv);
    return result;
}

// 300 Roundfins in a 20 x 15 grid 25 pixels apart in open water near the camera, each steering at a point 200 pixels
// to its right: one step of the spring, open-water wall avoidance and separation from the other 299.
void BM_SchoolStep(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            constexpr int32_t kFish = 300;
                            const int32_t species = Object_Find("Roundfin");
                            std::vector<CInstance*> school;
                            for (int32_t k = 0; k < kFish; ++k)
                            {
                                CInstance* f = Instance_CreateDepth(species, float(2400 + (k % 20) * 25),
                                                                    float(1800 + (k / 20) * 25), 0, nullptr, nullptr);
                                pwl::Instance fish{f};
                                fish[target_x] = fish[x_v] + 200;
                                school.push_back(f);
                            }
                            for (CInstance* f : school)
                            {
                                pwl::Instance fish{f};
                                fish[target_y] = 1800;
                            }
                            for (auto _ : state)
                                for (CInstance* f : school)
                                {
                                    Call(pwl_Script_fish_elast_towards_target, f, {0.015, 0.98});
                                    Call(pwl_Script_fish_avoid_wall, f, {100});
                                    Call(pwl_Script_fish_avoid_fish, f, {double(species), 300, 0.1});
                                    pwl::Instance fish{f};
                                    fish[hspeed] = 0; // every iteration starts from the same motion
                                    fish[vspeed] = 0;
                                }
                            state.counters["ns_per_pair"] = benchmark::Counter(
                                double(kFish) * kFish,
                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
                        });
}
BENCHMARK(BM_SchoolStep)->Unit(benchmark::kMillisecond);

// 2,000 Roundfins in a 50 x 40 grid; a large fish searches from the grid's corner, where its ten nearest are busy.
void BM_NearestAmongBusy(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            const int32_t species = Object_Find("Roundfin");
                            std::vector<CInstance*> fish;
                            for (int32_t k = 0; k < 2000; ++k)
                                fish.push_back(Instance_CreateDepth(species, float(3000 + (k % 50) * 20),
                                                                    float(2000 + (k / 50) * 20), 0, nullptr, nullptr));
                            CInstance* searcher =
                                Instance_CreateDepth(Object_Find("Cowfish"), 2990, 1990, 0, nullptr, nullptr);
                            std::vector<std::pair<double, CInstance*>> byDistance;
                            for (CInstance* f : fish)
                            {
                                pwl::Instance at{f};
                                const double dx = at[x_v].get().real() - 2990, dy = at[y_v].get().real() - 1990;
                                byDistance.push_back({dx * dx + dy * dy, f});
                            }
                            std::sort(byDistance.begin(), byDistance.end(),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
                            for (size_t k = 0; k < byDistance.size(); ++k)
                            {
                                pwl::Instance f{byDistance[k].second};
                                f[state_v] = k < 10 ? 1 : 0; // fs_lunging, fs_onpath
                            }
                            for (auto _ : state)
                                benchmark::DoNotOptimize(
                                    Call(pwl_Script_fish_target_nearest_fish_optimized, searcher, {double(species)}));
                        });
}
BENCHMARK(BM_NearestAmongBusy)->Unit(benchmark::kMicrosecond);

} // namespace behaviour_bench
