// The medium and large fish of the first run at the scale of a busy sea, on the game's own data file and world room:
// one frame with 40 of each species swimming (the Queenfish with their escorts, the Torby in pairs), and the hooked
// step of 50 hooked fish of each species with a fight of its own (the turn and pull they set before the base fight).
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <cmath>
#include <vector>

// Each line declares the pwl_Object_<name>_User_3 function whose address BM_HookedSteps puts in
// its table, so a species added there needs its declaration here too.
PWL_DECLARE_EVENT(Brimble, User, 3);
PWL_DECLARE_EVENT(Leofish, User, 3);
PWL_DECLARE_EVENT(Catfin, User, 3);
PWL_DECLARE_EVENT(Torby, User, 3);
PWL_DECLARE_EVENT(Ray, User, 3);
PWL_DECLARE_EVENT(Sourfish, User, 3);
PWL_DECLARE_EVENT(Garump, User, 3);
PWL_DECLARE_EVENT(Cowfish, User, 3);

namespace medium_bench
{

pwl::Var state_v{"state"}, dragging_v{"isDragging"}, angle_v{"image_angle"}, target_v{"target_angle"}, x_v{"x"},
    y_v{"y"}, stamina_v{"stamina"};

CInstance* Create(const char* object, double x, double y)
{
    return Instance_CreateDepth(Object_Find(object), float(x), float(y), 0, nullptr, nullptr);
}

// 14 species, so the frame benchmark adds 14 * 40 = 560 fish.
constexpr const char* kSpecies[] = {
    "Queenfish", "Cowfish", "Garump", "Trumble", "NodeSeraph", "Seraph_Old", "Yellow_Seraph_old",
    "Brimble",   "Leofish", "Catfin", "Catfin1", "Torby",      "Ray",        "Sourfish"};

void BM_MediumSeaFrame(benchmark::State& state)
{
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            // The count runs on across species, so the grid has no gaps or
                            // overlaps: 60 fish to a row, 150 apart, rows 300 apart. Fish 59
                            // stands at (12850, 2500), fish 60 at (4000, 2800).
                            int32_t made = 0;
                            for (const char* species : kSpecies)
                                for (int32_t k = 0; k < 40; ++k, ++made)
                                    Create(species, 4000 + (made % 60) * 150, 2500 + (made / 60) * 300);
                            // Two frames run before the timing starts, which keeps the first steps
                            // of the new fish out of the measurement.
                            driver.RunFrames(2);
                            for (auto _ : state)
                                driver.RunFrames(1);
                            // Counts the fish created here, not those the world already held.
                            state.counters["fish"] = made;
                        });
}
BENCHMARK(BM_MediumSeaFrame)->Unit(benchmark::kMillisecond);

// Pairs a fish with its species' handler, so the timed loop needs no lookup by name.
struct Hooked
{
    CInstance* fish;
    void (*step)(QoObjectBase*, QoObjectBase*);
};

void BM_HookedSteps(benchmark::State& state)
{
    // The driver goes unused: no frame runs after the fish are made, so the handlers are called on
    // them directly.
    bench_game::InWorld(
        state,
        [&](RunTestDriver&)
        {
            const struct
            {
                const char* species;
                void (*step)(QoObjectBase*, QoObjectBase*);
            } kinds[] = {{"Brimble", pwl_Object_Brimble_User_3}, {"Leofish", pwl_Object_Leofish_User_3},
                         {"Catfin", pwl_Object_Catfin_User_3},   {"Torby", pwl_Object_Torby_User_3},
                         {"Ray", pwl_Object_Ray_User_3},         {"Sourfish", pwl_Object_Sourfish_User_3},
                         {"Garump", pwl_Object_Garump_User_3},   {"Cowfish", pwl_Object_Cowfish_User_3}};
            std::vector<Hooked> hooked;
            for (const auto& kind : kinds)
                for (int32_t k = 0; k < 50; ++k)
                {
                    CInstance* f = Create(kind.species, 6000 + k * 20, 3000);
                    pwl::Instance fish{f};
                    fish[state_v] = 3;
                    // Even fish are dragging and odd ones are not, and the angles run from 0 to
                    // 343 against a target of 0, so the steps meet turns of many sizes.
                    fish[dragging_v] = k % 2 == 0;
                    fish[angle_v] = k * 7;
                    fish[target_v] = 0;
                    hooked.push_back({f, kind.step});
                }
            for (auto _ : state)
                for (const Hooked& h : hooked)
                {
                    // Position and stamina are put back before every step, so that no change to
                    // them builds up over the iterations. These three writes are part of the
                    // measured time.
                    pwl::Instance fish{h.fish};
                    fish[x_v] = 6000;
                    fish[y_v] = 3000;
                    fish[stamina_v] = 50;
                    h.step(h.fish, h.fish);
                }
            // Inverted rate: time divided by iterations and by the 400 fish, in seconds. A pass of
            // 100 microseconds gives 2.5e-7, or 250 ns per fish.
            state.counters["ns_per_fish"] = benchmark::Counter(
                double(hooked.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        });
}
BENCHMARK(BM_HookedSteps)->Unit(benchmark::kMicrosecond);

} // namespace medium_bench
