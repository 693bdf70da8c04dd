// The sea's records on the game's own data file and world room, filled up to 3,000 fish: 500 dead, 100 floating, 50
// stunned and 30 lying on a boat. One main save of that world (every section, the slot summary in "meta.ini"), and
// one load of that file back into it (the save manager's whole load, the records matched to their live fish). The
// save folder lies on a memory file system when there is one.
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Run/Run_TestDriver.h"
#include "VM/VM_Exception.h"

#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

PWL_DECLARE_EVENT(SaveManager, User, 3);
PWL_DECLARE_EVENT(SaveManager, User, 4);

namespace save_bench
{

pwl::Var state_v{"state"}, hollow{"hollow"}, associated{"associated"}, respawn_datetime{"respawn_datetime"},
    unbombed_datetime{"unbombed_datetime"}, life{"life"}, image_yscale{"image_yscale"}, onBoat{"onBoat"},
    stuck{"stuck"}, stick_target{"stick_target"}, stick_dist{"stick_dist"}, value{"value"}, id_v{"id"},
    object_v{"object"}, message{"message"}, saving_locked{"saving_locked"}, object_index{"object_index"};
pwl::Function date_current_datetime{"date_current_datetime"};

constexpr int32_t kWorldFish = 3000, kGone = 500, kFloating = 100, kStunned = 50, kOnBoat = 30;
// The fish states the records keep.
constexpr double kFree = 0, kCaught = 4, kDead = 6, kStunnedState = 8, kFloatingState = 14;

CInstance* First(const char* object)
{
    return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0);
}

// The world's fish, made up to 3,000 with more of the species the room already has, spread over the room.
std::vector<CInstance*> FillTheSea()
{
    std::vector<CInstance*> fish;
    std::vector<int32_t> species;
    const int32_t base = Object_Find("Fish");
    for (int32_t n = 0;; ++n)
    {
        CInstance* f = Instance_FindNth(nullptr, nullptr, base, n);
        if (!f) break;
        pwl::Instance at{f};
        if (static_cast<bool>(at[hollow].get()) || at[state_v].get().undefined() || at[state_v].get().real() != kFree)
            continue;
        const int32_t object = at[object_index].get().int32();
        const std::string name = Object_GetName(object);
        if (name == "Worm" || name == "Bird" || name == "Bulbfish") continue;
        fish.push_back(f);
        bool known = false;
        for (int32_t s : species)
            known = known || s == object;
        if (!known) species.push_back(object);
    }
    for (size_t k = 0; fish.size() < size_t(kWorldFish) && !species.empty(); ++k)
        fish.push_back(Instance_CreateDepth(species[k % species.size()], float(1000 + (k % 60) * 150),
                                            float(1500 + (k / 60) * 120), 0, nullptr, nullptr));
    return fish;
}

// The records: the first fish dead, the next floating, stunned and on the boat, each until a day from now.
void PutInTheirStates(const std::vector<CInstance*>& fish, const pwl::Value& boat)
{
    const double later = date_current_datetime().real() + 1;
    size_t k = 0;
    for (int32_t n = 0; n < kGone; ++n, ++k)
    {
        pwl::Instance f{fish[k]};
        f[state_v] = kDead;
        f[respawn_datetime] = later;
    }
    for (int32_t n = 0; n < kFloating; ++n, ++k)
    {
        pwl::Instance f{fish[k]};
        f[state_v] = kFloatingState;
        f[life] = 2;
        f[image_yscale] = -0.5;
        f[respawn_datetime] = later;
    }
    for (int32_t n = 0; n < kStunned; ++n, ++k)
    {
        pwl::Instance f{fish[k]};
        f[state_v] = kStunnedState;
        f[unbombed_datetime] = later;
    }
    for (int32_t n = 0; n < kOnBoat; ++n, ++k)
    {
        pwl::Instance f{fish[k]};
        f[state_v] = kCaught;
        f[onBoat] = true;
        f[stuck] = true;
        f[stick_target] = boat;
        f[stick_dist] = 10 + n;
        f[value] = 100;
    }
}

// The save folder on the memory file system while the body runs, when the machine has one.
void OnMemoryFileSystem(benchmark::State& state, const std::function<void(RunTestDriver&)>& body)
{
    const char* before = std::getenv("TMPDIR");
    const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
    if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
    bench_game::InWorld(state,
                        [&](RunTestDriver& driver)
                        {
                            try
                            {
                                body(driver);
                            }
                            catch (const QoPWLException& e)
                            {
                                state.SkipWithError(pwl::Value(pwl::Value(e.Value())[message]).text());
                            }
                        });
    if (kept)
        setenv("TMPDIR", kept->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// The world with its records in place and saved once; null when it could not be made.
CInstance* Prepare(benchmark::State& state, std::vector<CInstance*>& fish)
{
    CInstance* manager = First("SaveManager");
    CInstance* boatData = First("BoatData");
    if (!manager || !boatData)
    {
        state.SkipWithError("the world has no save manager or boat table");
        return nullptr;
    }
    if (!First("Boat"))
    {
        pwl::Instance table{boatData};
        Instance_CreateDepth(pwl::Value(table[object_v][1]).int32(), 0, 0, 0, nullptr, nullptr);
    }
    CInstance* boat = First("Boat");
    fish = FillTheSea();
    if (!boat || fish.size() < size_t(kWorldFish))
    {
        state.SkipWithError("the world has no boat or too few fish");
        return nullptr;
    }
    pwl::Instance{manager}[saving_locked] = false;
    PutInTheirStates(fish, pwl::Instance{boat}[id_v]);
    pwl_Object_SaveManager_User_4(manager, manager);
    return manager;
}

void BM_SaveTheSea(benchmark::State& state)
{
    OnMemoryFileSystem(state,
                       [&](RunTestDriver&)
                       {
                           std::vector<CInstance*> fish;
                           CInstance* manager = Prepare(state, fish);
                           if (!manager) return;
                           for (auto _ : state)
                               pwl_Object_SaveManager_User_4(manager, manager);
                           state.counters["fish"] = double(fish.size());
                       });
}
BENCHMARK(BM_SaveTheSea)->Unit(benchmark::kMillisecond);

// Each load finds the world as it was before the first: every fish free and not yet matched.
void BM_LoadTheSea(benchmark::State& state)
{
    OnMemoryFileSystem(state,
                       [&](RunTestDriver&)
                       {
                           std::vector<CInstance*> fish;
                           CInstance* manager = Prepare(state, fish);
                           if (!manager) return;
                           int64_t restored = 0;
                           for (auto _ : state)
                           {
                               state.PauseTiming();
                               for (CInstance* f : fish)
                               {
                                   pwl::Instance at{f};
                                   at[associated] = false;
                                   if (at[state_v].get().real() != kCaught) at[state_v] = kFree;
                               }
                               state.ResumeTiming();
                               pwl_Object_SaveManager_User_3(manager, manager);
                               state.PauseTiming();
                               restored = 0;
                               for (CInstance* f : fish)
                                   restored += pwl::Instance{f}[state_v].get().real() != kFree;
                               state.ResumeTiming();
                           }
                           state.counters["fish"] = double(fish.size());
                           state.counters["restored"] = double(restored);
                       });
}
BENCHMARK(BM_LoadTheSea)->Unit(benchmark::kMillisecond);

} // namespace save_bench
