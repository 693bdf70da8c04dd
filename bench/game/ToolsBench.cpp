// The lure tools against a full sea, on the game's own data file and road room: one bomb blast over 5,000 fish (the
// stun test of every fish against the circle), and the trawler net's check for 5,000 fish while a net is out.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "VM/VM_Exception.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

PWL_DECLARE_SCRIPT(fish_check_trawler)
PWL_DECLARE_EVENT(Bomb, User, 0);

namespace tools_bench
{

pwl::Var state_v{"state"}, stacks{"stacks"}, upgrades{"upgrades"}, x_v{"x"}, y_v{"y"}, message{"message"};
constexpr int32_t kFish = 5000;

// 5,000 Swoopers in a 100 x 50 grid 40 pixels apart around the point (x, y), swimming free.
std::vector<CInstance*> Sea(double x, double y)
{
    const int32_t species = Object_Find("Swooper");
    std::vector<CInstance*> fish;
    for (int32_t k = 0; k < kFish; ++k)
    {
        CInstance* f = Instance_CreateDepth(species, float(x - 2000 + (k % 100) * 40), float(y - 1000 + (k / 100) * 40),
                                            0, nullptr, nullptr);
        pwl::Instance at{f};
        at[state_v] = 0;
        fish.push_back(f);
    }
    return fish;
}

using bench_game::First;

// One blast of a bomb with stacks to spare in the middle of the sea; the effect it makes is removed after it.
void BlastOverFiveThousandFish(benchmark::State& state);
void TrawlerCheckFiveThousandFish(benchmark::State& state);

// A script error ends the benchmark with its message.
template <void (*Body)(benchmark::State&)> void Guarded(benchmark::State& state)
{
    try
    {
        Body(state);
    }
    catch (const QoPWLException& e)
    {
        state.SkipWithError(pwl::Value(pwl::Value(e.Value())[message]).text());
    }
}

void BM_BlastOverFiveThousandFish(benchmark::State& state)
{
    Guarded<BlastOverFiveThousandFish>(state);
}
BENCHMARK(BM_BlastOverFiveThousandFish)->Unit(benchmark::kMillisecond);

void BM_TrawlerCheckFiveThousandFish(benchmark::State& state)
{
    Guarded<TrawlerCheckFiveThousandFish>(state);
}
BENCHMARK(BM_TrawlerCheckFiveThousandFish)->Unit(benchmark::kMicrosecond);

void BlastOverFiveThousandFish(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            pwl::Instance rod{First("Rod")};
                            rod[upgrades][18] = 1; // Bomb Stack: the bomb keeps its stacks
                            std::vector<CInstance*> fish = Sea(6000, 4000);
                            CInstance* bomb = Instance_CreateDepth(Object_Find("Bomb"), 0, 0, 0, nullptr, nullptr);
                            pwl::Instance b{bomb};
                            b[x_v] = 6000;
                            b[y_v] = 4000;
                            const int32_t explosion = Object_Find("Explosion");
                            for (auto _ : state)
                            {
                                b[stacks] = 1000;
                                pwl_Object_Bomb_User_0(bomb, bomb);
                                state.PauseTiming();
                                for (CInstance* f : fish)
                                {
                                    pwl::Instance at{f};
                                    at[state_v] = 0;
                                }
                                Instance_DestroyTarget(bomb, bomb, explosion, false, true);
                                state.ResumeTiming();
                            }
                        });
}

// A net out under the Keeper and 5,000 fish around it, a tenth of them within reach of its mouth: every fish's check.
void TrawlerCheckFiveThousandFish(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            CInstance* keeper = First("Keeper");
                            pwl::Instance k{keeper};
                            const double kx = k[x_v].get().real(), ky = k[y_v].get().real();
                            Instance_CreateDepth(Object_Find("Net"), 0, 0, 0, nullptr, nullptr);
                            std::vector<CInstance*> fish = Sea(kx, ky + 1400);
                            for (auto _ : state)
                                for (CInstance* f : fish)
                                {
                                    RValue result;
                                    pwl_Script_fish_check_trawler(f, f, &result, 0, nullptr);
                                }
                        });
}

} // namespace tools_bench
