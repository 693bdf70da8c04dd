// The swimming cat at the scale of a busy sea, on the game's own data file and world room: the chase check of 2,000
// free fish while the cat carries a small fish (most far off, a ring of 200 within reach), and the collider's touches
// of 200 large fish that overlap it in one step.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <cmath>
#include <vector>

// Times two of the game's scripted handlers directly, without running whole frames of the game.
// Each benchmark puts a swimming cat at the same place in the world room, makes its fish around
// that place and sets their variables by name. Only the calls inside the state loop are timed, so
// everything a handler reads must be in place before the loop starts. The chase check runs as a
// script on each fish, while the touches run as an event on the cat's collider with the fish as
// the other instance.
PWL_DECLARE_SCRIPT(check_lunge_catswim)
PWL_DECLARE_SCRIPT(catswim_pickup)
PWL_DECLARE_EVENT(CatSwimCollider, Collision, Fish);

namespace swim_bench
{

pwl::Var x_v{"x"}, y_v{"y"}, id_v{"id"}, state_v{"state"}, size_v{"size"}, life_v{"life"}, collider_v{"collider"},
    range_v{"LUNGE_RANGE_START"}, offset_v{"base_lunge_offset"}, shove_x{"shove_x"}, xprevious{"xprevious"};

// Calls a script with plain numbers, with self standing in for other as well. The raw result goes
// back to the caller, and both callers hand it to pwl::Value::Adopt.
RValue CallScript(CompiledScriptFunction script, CInstance* self, std::initializer_list<double> args)
{
    // Room for four arguments: a longer list would write past both arrays. The argv entries point
    // into values, so both must live until the script returns.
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

CInstance* Create(const char* object, double x, double y)
{
    return Instance_CreateDepth(Object_Find(object), float(x), float(y), 0, nullptr, nullptr);
}

constexpr double kCatX = 6000, kCatY = 2500;

// The pickup comes before the loop, so that every check meets a cat that already has its catch.
void BM_ChaseCheckWhileCarrying(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            CInstance* cat = Create("CatSwim", kCatX, kCatY);
                            CInstance* catch_ = Create("Swooper", kCatX + 40, kCatY);
                            pwl::Instance caught{catch_};
                            // Size and life are set before the pickup script runs on the fish, in
                            // place of what its creation gave it.
                            caught[size_v] = 1;
                            caught[life_v] = 3;
                            RValue picked =
                                CallScript(pwl_Script_catswim_pickup, cat, {pwl::Value(caught[id_v]).real()});
                            pwl::Value::Adopt(picked);
                            std::vector<CInstance*> sea;
                            for (int32_t k = 0; k < 2000; ++k)
                            {
                                const bool near = k < 200;
                                // Successive fish stand 0.7 radians apart, near ones 50 px from
                                // the cat and inside the range of 100 set below. The others stand
                                // 2,000 to 5,900 px away: k = 200 gives 2000 + 0 * 100, k = 239
                                // gives 2000 + 39 * 100.
                                const double a = k * 0.7, r = near ? 50 : 2000 + (k % 40) * 100;
                                CInstance* f = Create("Mustardfish", kCatX + r * std::cos(a), kCatY + r * std::sin(a));
                                pwl::Instance fish{f};
                                fish[state_v] = 0;
                                fish[size_v] = 2;
                                fish[range_v] = 100;
                                fish[offset_v] = 0;
                                sea.push_back(f);
                            }
                            // Counting the answers and passing the count to DoNotOptimize keeps
                            // each result in use.
                            int64_t yes = 0;
                            for (auto _ : state)
                                for (CInstance* f : sea)
                                {
                                    RValue r = CallScript(pwl_Script_check_lunge_catswim, f, {});
                                    yes += static_cast<bool>(pwl::Value::Adopt(r));
                                }
                            benchmark::DoNotOptimize(yes);
                            // The inverted rate is time divided by fish checked: 4 ms for one pass
                            // over 2,000 fish comes out as 2 microseconds each.
                            state.counters["ns_per_fish"] =
                                benchmark::Counter(double(sea.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
                        });
}
BENCHMARK(BM_ChaseCheckWhileCarrying)->Unit(benchmark::kMillisecond);

void BM_ColliderTouches(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            CInstance* cat = Create("CatSwim", kCatX, kCatY);
                            pwl::Instance swimmer{cat};
                            // The collider is looked up by the id the cat holds, so the touches
                            // land on this cat's own collider.
                            CInstance* collider = Instance_Find(pwl::Value(swimmer[collider_v]).int32());
                            std::vector<CInstance*> touching;
                            for (int32_t k = 0; k < 200; ++k)
                            {
                                // A block of 20 by 10 fish, one pixel apart: k = 0 stands at
                                // (5990, 2495) and k = 199 at (6009, 2504).
                                CInstance* f = Create("Cowfish", kCatX + (k % 20) - 10, kCatY + (k / 20) - 5);
                                pwl::Instance fish{f};
                                fish[state_v] = 0;
                                fish[size_v] = 3;
                                // Each fish looks as if it had moved 3 px to the right since the
                                // last step.
                                fish[xprevious] = fish[x_v] - 3;
                                touching.push_back(f);
                            }
                            for (auto _ : state)
                            {
                                for (CInstance* f : touching)
                                    pwl_Object_CatSwimCollider_Collision_Fish(collider, f);
                                // Cleared on the cat after each round, so that no shove carries
                                // over into the next one. This single write is timed along with
                                // the 200 touches.
                                swimmer[shove_x] = 0;
                            }
                            state.counters["ns_per_touch"] = benchmark::Counter(
                                double(touching.size()),
                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
                        });
}
BENCHMARK(BM_ColliderTouches)->Unit(benchmark::kMicrosecond);

} // namespace swim_bench
