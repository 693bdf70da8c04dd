// The route followers at the scale of a busy sea, on the game's own data file and world room: one step of 500
// followers of the plain species (their swimming step: the spring to the pather, the lunge decision) and of their
// 500 pathers (the marker's end step), the shared lunge decision of the same 500 alone (the part of the step that
// is not the following), and one whole frame of the world with them swimming.
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <vector>

PWL_DECLARE_EVENT(Rare_Fruit, User, 0);
PWL_DECLARE_EVENT(Remi, User, 0);
PWL_DECLARE_EVENT(Feen, User, 0);
PWL_DECLARE_EVENT(Newk, User, 0);
PWL_DECLARE_EVENT(Swoosher, User, 0);
PWL_DECLARE_EVENT(Primitive, User, 0);
PWL_DECLARE_EVENT(Pather, Step, End);
PWL_DECLARE_SCRIPT(fish_lunge)

namespace route_bench
{

pwl::Var pather_v{"pather"};

CInstance* Create(const char* object, double x, double y)
{
    return Instance_CreateDepth(Object_Find(object), float(x), float(y), 0, nullptr, nullptr);
}

struct Follower
{
    CInstance* fish;
    CInstance* pather;
    void (*step)(QoObjectBase*, QoObjectBase*);
};

const struct
{
    const char* species;
    void (*step)(QoObjectBase*, QoObjectBase*);
} kKinds[] = {{"Rare_Fruit", pwl_Object_Rare_Fruit_User_0},
              {"Remi", pwl_Object_Remi_User_0},
              {"Feen", pwl_Object_Feen_User_0},
              {"Newk", pwl_Object_Newk_User_0},
              {"Swoosher", pwl_Object_Swoosher_User_0},
              {"Primitive", pwl_Object_Primitive_User_0}};

std::vector<Follower> Make500()
{
    std::vector<Follower> made;
    for (int32_t k = 0; k < 500; ++k)
    {
        const auto& kind = kKinds[k % std::size(kKinds)];
        CInstance* f = Create(kind.species, 4000 + (k % 50) * 200, 3000 + (k / 50) * 300);
        pwl::Instance fish{f};
        made.push_back({f, Instance_Find(pwl::Value(fish[pather_v]).int32()), kind.step});
    }
    return made;
}

void BM_RouteFollowerStep(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            const std::vector<Follower> followers = Make500();
                            driver.RunFrames(2);
                            for (auto _ : state)
                                for (const Follower& f : followers)
                                {
                                    f.step(f.fish, f.fish);
                                    if (f.pather) pwl_Object_Pather_Step_End(f.pather, f.pather);
                                }
                            state.counters["followers"] = double(followers.size());
                        });
}
BENCHMARK(BM_RouteFollowerStep)->Unit(benchmark::kMicrosecond);

void BM_LungeOnly(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            const std::vector<Follower> followers = Make500();
                            driver.RunFrames(2);
                            for (auto _ : state)
                                for (const Follower& f : followers)
                                {
                                    RValue r;
                                    pwl_Script_fish_lunge(f.fish, f.fish, &r, 0, nullptr);
                                }
                        });
}
BENCHMARK(BM_LungeOnly)->Unit(benchmark::kMicrosecond);

void BM_RouteSeaFrame(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            const std::vector<Follower> followers = Make500();
                            driver.RunFrames(2);
                            for (auto _ : state)
                                driver.RunFrames(1);
                            state.counters["followers"] = double(followers.size());
                        });
}
BENCHMARK(BM_RouteSeaFrame)->Unit(benchmark::kMillisecond);

} // namespace route_bench
