// The sonar panel's radar picture at the scale of a full sea, on the game's own data file and world room, drawn on
// the null device as view 3 draws it: 3,000 fish in the room (300 inside the panel's catchment, the rest far off),
// and the lure's trail at its full 6,000 samples.
#include "Drawing/Draw_Views.h"
#include "Variable/Variable_RunState.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "VM/VM_Exception.h"
#include "pwl/pwl.h"

#include "InWorld.h"

#include <cmath>
#include <vector>

PWL_DECLARE_EVENT(SonarPanel, Step, 0);
PWL_DECLARE_EVENT(SonarPanel, Step, 1);
PWL_DECLARE_EVENT(SonarPanel, Draw, 0);

namespace sonar_bench
{

pwl::Var x_v{"x"}, y_v{"y"}, state_v{"state"}, active{"active"}, i_blip{"i_blip"}, blip_x{"blip_x"}, blip_y{"blip_y"},
    sonar_left{"sonar_left"}, sonar_right{"sonar_right"}, sonar_top{"sonar_top"}, sonar_bot{"sonar_bot"},
    on_sonar{"on_sonar"}, shouldDraw{"shouldDraw"}, message{"message"};
constexpr int32_t kFish = 3000, kInside = 300, kSamples = 6000, kSonarView = 3;

CInstance* First(const char* object)
{
    return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0);
}

double Real(CInstance* i, const pwl::Var& v)
{
    return pwl::Instance{i}[v].get().real();
}

void SonarDraw(benchmark::State& state, RunTestDriver&)
{
    CInstance* panel = First("SonarPanel");
    CInstance* lure = First("Lure");
    CInstance* keeper = First("Keeper");
    if (!panel || !lure || !keeper)
    {
        state.SkipWithError("the world room has no sonar panel, lure or Keeper");
        return;
    }
    // The lure in the water out at sea, the panel on: its step places the camera and the catchment.
    pwl::Instance l{lure}, p{panel};
    const double lx = Real(keeper, x_v) + 900, ly = 2200;
    l[x_v] = lx;
    l[y_v] = ly;
    l[state_v] = 2;
    p[active] = true;
    pwl_Object_SonarPanel_Step_0(panel, panel);
    const double left = Real(panel, sonar_left), right = Real(panel, sonar_right), top = Real(panel, sonar_top),
                 bottom = Real(panel, sonar_bot);
    // A tenth of the fish on a grid inside the catchment, the rest in a block far right of it.
    const int32_t species = Object_Find("Swooper");
    for (int32_t k = 0; k < kFish; ++k)
    {
        const bool inside = k < kInside;
        const double fx = inside ? left + 100 + (k % 20) * (right - left - 200) / 20 : right + 2000 + (k % 100) * 40;
        const double fy = inside ? top + 100 + (k / 20) * (bottom - top - 200) / 15 : 3000 + (k / 100) * 40;
        Instance_CreateDepth(species, float(fx), float(fy), 0, nullptr, nullptr);
    }
    // Every fish's sonar image, then the full trail: a spiral about the lure.
    pwl_Object_SonarPanel_Step_1(panel, panel);
    for (int32_t k = 0; k < kSamples; ++k)
    {
        p[blip_x][k] = lx + std::cos(k * 0.01) * (k % 600);
        p[blip_y][k] = ly + std::sin(k * 0.01) * (k % 600);
    }
    p[i_blip] = kSamples;
    if (!pwl::Value(p[shouldDraw]))
    {
        state.SkipWithError("the panel does not show the lure in the water");
        return;
    }
    g_ViewMapping.currentView = g_RunState.viewCurrent = kSonarView;
    for (auto _ : state)
        pwl_Object_SonarPanel_Draw_0(panel, panel);
    g_ViewMapping.currentView = g_RunState.viewCurrent = 0;
    int32_t shown = 0;
    for (int32_t n = 0; CInstance* f = Instance_FindNth(nullptr, nullptr, species, n); ++n)
        if (pwl::Value(pwl::Instance{f}[on_sonar]).real() > 0.5) ++shown;
    state.counters["fish_on_sonar"] = shown;
}

void BM_SonarDrawThreeThousandFishAndAFullTrail(benchmark::State& state)
{
    try
    {
        bench_game::InWorld(state, [&](RunTestDriver& driver) { SonarDraw(state, driver); });
    }
    catch (const QoPWLException& e)
    {
        state.SkipWithError(pwl::Value(pwl::Value(e.Value())[message]).text());
    }
}
BENCHMARK(BM_SonarDrawThreeThousandFishAndAFullTrail)->Unit(benchmark::kMicrosecond);

} // namespace sonar_bench
