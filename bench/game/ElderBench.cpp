// The Elder Orwellian's ascent over a crowded sea, on the game's own data file and world room: 5,000 fish around a
// released Orwellian, every one of them within the strike's 2,500 pixels, and one ascent (the region woken, the strike
// with its dead-float kills and respawn times, the lightning and the dark sky, the rank and the props, the take-over).
// The sea is set back between ascents outside the timing.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <vector>

// Fills a patch of sea with a grid of fish, then times one script call per iteration with the
// Keeper as both self and other. The grid remembers where each fish was placed, and that record
// drives both the untimed reset before a call and the untimed count after it. The loop runs no
// frame of its own, so what changes between two ascents is the script's work and the reset.
RValue* pwl_Script_orwellian_ascend(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);

namespace elder_bench
{

pwl::Var state_v{"state"}, x_v{"x"}, y_v{"y"}, speed_v{"speed"}, id_v{"id"}, rank_v{"orwell_rank"},
    stunned_v{"superstunned"};

constexpr double kX = 30000, kY = 6000;
// 5000 fish in columns of 100 make 50 rows.
constexpr int32_t kFish = 5000, kColumns = 100;
constexpr double fs_onpath = 0, fs_nullstate = 11;

CInstance* Create(const char* object, double x, double y)
{
    return Instance_CreateDepth(Object_Find(object), float(x), float(y), 0, nullptr, nullptr);
}

void BM_AscentOverFiveThousandFish(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            // A fish with its starting place, kept because the reset writes the
                            // same instances back instead of creating new ones.
                            struct Placed
                            {
                                CInstance* fish;
                                double x, y;
                            };
                            std::vector<Placed> sea;
                            for (int32_t k = 0; k < kFish; ++k)
                            {
                                // Columns run from x 28000 to 31960 and rows from y 5000 to 6960.
                                // Fish 0 at (28000, 5000) is the farthest from the Orwellian at
                                // (30000, 6000): 2000 across and 1000 up, about 2236 pixels, so a
                                // wider grid or spacing can push corners past 2500.
                                const double x = kX - 2000 + (k % kColumns) * 40, y = kY - 1000 + (k / kColumns) * 40;
                                sea.push_back({Create("Swooper", x, y), x, y});
                            }
                            CInstance* orwellian = Create("Orwellian", kX, kY);
                            CInstance* elder = bench_game::First("Elder_Orwellian");
                            CInstance* keeper = bench_game::First("Keeper");
                            // Checked before the loop, since the reset writes through all three
                            // pointers.
                            if (!orwellian || !elder || !keeper)
                            {
                                state.SkipWithError("no Orwellian, Elder or Keeper");
                                return;
                            }
                            driver.RunFrames(1);
                            const double orwellianId = pwl::Value(pwl::Instance{orwellian}[id_v]).real();
                            double struck = 0;
                            for (auto _ : state)
                            {
                                // Every iteration must meet the same sea: fish still in the state
                                // the last strike gave them, or a rank already raised, would make
                                // later ascents measure different work.
                                state.PauseTiming();
                                for (const Placed& p : sea)
                                {
                                    pwl::Instance f{p.fish};
                                    f[state_v] = fs_onpath;
                                    f[x_v] = p.x;
                                    f[y_v] = p.y;
                                    f[speed_v] = 0;
                                    f[stunned_v] = false;
                                }
                                pwl::Instance o{orwellian}, e{elder}, k{keeper};
                                o[state_v] = fs_onpath;
                                o[x_v] = kX;
                                o[y_v] = kY;
                                e[state_v] = fs_nullstate;
                                k[rank_v] = 0;
                                state.ResumeTiming();
                                RValue args[1];
                                args[0].SetReal(orwellianId);
                                RValue* argv[1] = {&args[0]};
                                RValue result;
                                pwl_Script_orwellian_ascend(keeper, keeper, &result, 1, argv);
                                state.PauseTiming();
                                // Cleared each time, so the counter reports the last ascent's fish
                                // in state 14, not a sum over iterations.
                                struck = 0;
                                for (const Placed& p : sea)
                                    struck += pwl::Value(pwl::Instance{p.fish}[state_v]).real() == 14 ? 1 : 0;
                                // The timer runs again before the loop's own check, which expects
                                // it running.
                                state.ResumeTiming();
                            }
                            state.counters["fish"] = kFish;
                            state.counters["struck"] = struck;
                        });
}
BENCHMARK(BM_AscentOverFiveThousandFish)->Unit(benchmark::kMillisecond);

} // namespace elder_bench
