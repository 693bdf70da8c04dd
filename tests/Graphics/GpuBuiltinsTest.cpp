// The gpu_ built-ins: argument forms, getters, the whole state through a ds_map and back.
#include "GraphicsTestSupport.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A ds_map stand-in that keeps insertion order.
std::vector<std::vector<std::pair<std::string, double>>> g_maps;

void InstallMaps()
{
    g_maps.clear();
    DataStructureServices& ds = g_DataStructureServices;
    ds.mapCreate = []
    {
        g_maps.emplace_back();
        return int32_t(g_maps.size()) - 1;
    };
    ds.mapExists = [](int32_t m) { return m >= 0 && m < int32_t(g_maps.size()); };
    ds.mapAdd = [](int32_t m, const char* key, double value)
    {
        for (auto& [k, v] : g_maps[size_t(m)])
            if (k == key) return false;
        g_maps[size_t(m)].emplace_back(key, value);
        return true;
    };
    ds.mapForEach = [](int32_t m, void (*visit)(const RValue&, const RValue&, void*), void* user)
    {
        for (auto& [k, v] : g_maps[size_t(m)])
        {
            ScopedValue key(k.c_str()), value(v);
            visit(key, value, user);
        }
    };
}

class GpuBuiltinsTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        InstallMaps();
    }
};

TEST_F(GpuBuiltinsTest, ArgumentFormsAndTheirErrors)
{
    Call("gpu_set_blendmode_ext_sepalpha", {MakeArray({5, 6, 2, 1, 9})});
    EXPECT_EQ(TakeError(), "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    Call("gpu_set_blendmode_ext", {MakeArray({3, 4, 9})});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Numbers(Call("gpu_get_blendmode_ext")), (std::vector<double>{3, 4}));
    Call("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 1});
    EXPECT_EQ(Call("gpu_get_blendmode").val, -1) << "separate alpha factors are no legacy mode";
    Call("gpu_set_blendmode", {1});
    EXPECT_EQ(Call("gpu_get_blendmode").val, 1);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_SEPARATEALPHABLENDENABLE), 0);

    Call("gpu_set_fog", {1, int(0x123456), 5, 50});
    Call("gpu_set_fog", {0, int(0xFFFFFF), 0, 100});
    auto fog = Numbers(Call("gpu_get_fog"));
    EXPECT_EQ(fog, (std::vector<double>{0, double(0xFF123456u), 5, 50})) << "fog off keeps colour, start and end";

    Call("gpu_set_colourwriteenable", {MakeArray({1, 0, 1, 0})});
    EXPECT_EQ(Numbers(Call("gpu_get_colorwriteenable")), (std::vector<double>{1, 0, 1, 0}));
    Call("gpu_set_zfunc");
    EXPECT_EQ(TakeError(), "gpu_set_zfunc() - should be passed a single parameter");

    console.Take();
    Call("gpu_set_tex_max_aniso", {17});
    EXPECT_EQ(console.Take(), "gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    EXPECT_EQ(Call("gpu_get_tex_max_aniso").val, 16);
    EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {8}).val, -1);
    EXPECT_EQ(TakeError(), "") << "a stage out of range is no error";
    Call("gpu_set_texrepeat_ext", {3, 1});
    EXPECT_TRUE(Call("gpu_get_texrepeat_ext", {3}).val != 0);
    EXPECT_FALSE(Call("gpu_get_texrepeat").val != 0);
}

TEST_F(GpuBuiltinsTest, GetStateThenSetStateRestoresEveryState)
{
    Call("gpu_set_cullmode", {2});
    Call("gpu_set_fog", {1, int(0x00FF00), 2.5, 80});
    Call("gpu_set_tex_mip_bias_ext", {5, -1.5});
    Call("gpu_set_tex_filter_ext", {7, 1});
    ScopedValue map = Call("gpu_get_state");
    ASSERT_EQ(map.val, 0);
    EXPECT_EQ(g_maps[0].size(), 18u + 80u);
    EXPECT_EQ(g_maps[0][0].first, "blendenable");
    EXPECT_EQ(g_maps[0][18].first, "magfilter0") << "render keys, then the sampler keys of stage 0 on";

    RenderStateManager::Reset();
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_CULLMODE), 0);
    Call("gpu_set_state", {map});
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_CULLMODE), 2);
    EXPECT_EQ(RenderStateManager::GetRenderStateFloat(RS_FOGSTART), 2.5f);
    EXPECT_EQ(uint32_t(RenderStateManager::GetRenderState(RS_FOGCOLOR)), 0xFF00FF00u);
    EXPECT_EQ(RenderStateManager::GetSamplerStateFloat(5, SS_MIPBIAS), -1.5f);
    EXPECT_EQ(RenderStateManager::GetSamplerState(7, SS_MAGFILTER), 1);
    EXPECT_EQ(RenderStateManager::GetSamplerState(6, SS_MAGFILTER), 0) << "point sampling, as the map held it";

    Call("gpu_set_state", {42});
    EXPECT_EQ(TakeError(), "gpu_set_state() - ds_map index is invalid");
}

TEST_F(GpuBuiltinsTest, PushAndPopKeepStatesNotTextures)
{
    Call("gpu_push_state");
    Call("gpu_set_ztestenable", {1});
    Call("gpu_pop_state");
    EXPECT_FALSE(Call("gpu_get_ztestenable").val != 0);
    Call("gpu_pop_state");
    EXPECT_EQ(console.Take(), "Attempting to drop below bottom of GPU state stack\n");
}

} // namespace
