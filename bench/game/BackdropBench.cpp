// The night sea's own work per frame in the game's own data file on the null device, in the world room: the backdrop's
// main pass for one view (depth fills, sky bands, five layers of tiles in the day and the night set at half light,
// submitted and flushed), the swim step of the world's bulbfish field (99 bulbfish) pushed off 20 Felish, and both
// together.
#include "Graphics/VertexBuilder.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "VM/VM_FunctionTable.h"
#include "Variable/Variable_Access.h"
#include "Collector/MemberNames.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <benchmark/benchmark.h>

#include <vector>

PWL_DECLARE_EVENT(ParallaxBackground, User, 15);

namespace
{

// A built-in by its index (resolved once: the lookup by name is not the game's cost).
int32_t Resolve(const char* name)
{
    int32_t id = -1;
    return Builtin_Resolve(name, &id) ? id : -1;
}

pwl::Value Call(int32_t id, CInstance* self, std::initializer_list<pwl::Value> args = {})
{
    return game_builtins::CallBuiltinId(id, self, args);
}

void Set(CInstance* instance, const char* name, const pwl::Value& value)
{
    Variable_SetOnObject(instance, Variable_FindOrAddMember(instance, name), ARRAY_INDEX_NONE, &value.raw());
}

using bench_game::First;

std::vector<CInstance*> All(const char* object)
{
    std::vector<CInstance*> out;
    for (int32_t n = 0;; ++n)
    {
        CInstance* i = Instance_FindNth(nullptr, nullptr, Object_Find(object), n);
        if (!i) return out;
        out.push_back(i);
    }
}

enum Part : int64_t
{
    kBackdrop = 1,
    kBulbfish = 2,
};

// range(0): what one iteration runs (1 the backdrop pass, 2 the bulbfish steps, 3 both).
void BM_NightSea(benchmark::State& state)
{
    const int64_t parts = state.range(0);
    bench_game::InWorld(state,
                        [&](RunTestDriver&)
                        {
                            // The field, thinned out of view, is brought back into play (or made when absent).
                            Call(Resolve("instance_activate_object"), nullptr, {Object_Find("Bulbfish")});
                            if (!First("Bulbfish"))
                                Instance_CreateDepth(Object_Find("BulbfishSpawner"), 950, 3500, 0, nullptr, nullptr);
                            CInstance* backdrop = First("ParallaxBackground");
                            const std::vector<CInstance*> bulbfish = All("Bulbfish");
                            if (!backdrop || bulbfish.empty())
                            {
                                state.SkipWithError("no backdrop or no bulbfish field in the world room");
                                return;
                            }
                            // Half light: both tile sets are drawn.
                            Set(First("LightingSystem"), "day_coefficient", 0.5);
                            const int32_t felish = Object_Find("Felish");
                            for (int32_t k = 0; k < 20; ++k)
                            {
                                const CInstance* near = bulbfish[size_t(k * 5) % bulbfish.size()];
                                Instance_CreateDepth(felish, near->m_x + 60, near->m_y, 0, nullptr, nullptr);
                            }
                            for (CInstance* b : bulbfish)
                                Set(b, "lungeCooldown", 1e12); // the swim step alone, no lunge at the lure
                            // A frame's steps meet no activation or creation still pending: the frame before applied
                            // them.
                            Instance_ProcessPending();
                            const int32_t eventUser = Resolve("event_user");
                            for (auto _ : state)
                            {
                                if (parts & kBackdrop)
                                {
                                    pwl_Object_ParallaxBackground_User_15(backdrop, backdrop);
                                    VertexBuilder_Flush();
                                }
                                if (parts & kBulbfish)
                                    for (CInstance* b : bulbfish)
                                        Call(eventUser, b, {0});
                            }
                            state.counters["bulbfish"] = double(bulbfish.size());
                        });
}
BENCHMARK(BM_NightSea)
    ->ArgNames({"parts"})
    ->Arg(kBackdrop)
    ->Arg(kBulbfish)
    ->Arg(kBackdrop | kBulbfish)
    ->Unit(benchmark::kMicrosecond);

} // namespace
