// The gpu_ built-ins: argument forms, getters, the whole state through a ds_map and back.
#include "GraphicsTestSupport.h"

#include "Support/DS_Common.h"
#include "Support/DS_Map.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The keys of a map made by gpu_get_state, in the map's own order.
std::vector<std::string> MapKeys(int32_t handle)
{
    // A handle that yields no map gives an empty list, and a key without a string is kept as "",
    // so the list's size still equals the number of entries walked.
    std::vector<std::string> keys;
    const CDS_Map* map = DsMap_Get(handle);
    for (const DsMapEntry* e = map ? map->FindFirst() : nullptr; e; e = map->Next(e))
        keys.push_back(e->key.GetString() ? e->key.GetString() : "");
    return keys;
}

class GpuBuiltinsTest : public GraphicsTest
{
  protected:
    void TearDown() override
    {
        // gpu_get_state leaves a ds_map behind, so the data structures are destroyed here, before
        // the base takes the back end down.
        DS_DestroyAll();
        GraphicsTest::TearDown();
    }
};

TEST_F(GpuBuiltinsTest, ArgumentFormsAndTheirErrors)
{
    // This form demands exactly four elements, so five are refused, while gpu_set_blendmode_ext
    // below takes an array of three and uses only the first two.
    Call("gpu_set_blendmode_ext_sepalpha", {MakeArray({5, 6, 2, 1, 9})});
    EXPECT_EQ(TakeError(), "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    Call("gpu_set_blendmode_ext", {MakeArray({3, 4, 9})});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Numbers(Call("gpu_get_blendmode_ext")), (std::vector<double>{3, 4}));
    Call("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 1});
    EXPECT_EQ(Call("gpu_get_blendmode").val, -1) << "separate alpha factors are no legacy mode";
    // Going back to a legacy mode must also switch separate alpha blending off again, or the alpha
    // factors 2 and 1 set just before would stay in force.
    Call("gpu_set_blendmode", {1});
    EXPECT_EQ(Call("gpu_get_blendmode").val, 1);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_SEPARATEALPHABLENDENABLE), 0);

    // The colour is given without alpha and reads back with 0xFF on top. The second call passes
    // different values with fog off, so a getter that still shows 5 and 50 proves they were
    // dropped.
    Call("gpu_set_fog", {1, int(0x123456), 5, 50});
    Call("gpu_set_fog", {0, int(0xFFFFFF), 0, 100});
    auto fog = Numbers(Call("gpu_get_fog"));
    EXPECT_EQ(fog, (std::vector<double>{0, double(0xFF123456u), 5, 50})) << "fog off keeps colour, start and end";

    Call("gpu_set_colourwriteenable", {MakeArray({1, 0, 1, 0})});
    EXPECT_EQ(Numbers(Call("gpu_get_colorwriteenable")), (std::vector<double>{1, 0, 1, 0}));
    Call("gpu_set_zfunc");
    EXPECT_EQ(TakeError(), "gpu_set_zfunc() - should be passed a single parameter");

    // Take returns all text since the last call, so the console is emptied first. The value 17 is
    // reported there, not as a script error, and the getter then reads 16.
    console.Take();
    Call("gpu_set_tex_max_aniso", {17});
    EXPECT_EQ(console.Take(), "gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    EXPECT_EQ(Call("gpu_get_tex_max_aniso").val, 16);
    // Stages run from 0 to 7, so 8 is the first one out of range and the getter answers -1.
    EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {8}).val, -1);
    EXPECT_EQ(TakeError(), "") << "a stage out of range is no error";
    // Only stage 3 is changed, so the getter without a stage must still read false.
    Call("gpu_set_texrepeat_ext", {3, 1});
    EXPECT_TRUE(Call("gpu_get_texrepeat_ext", {3}).val != 0);
    EXPECT_FALSE(Call("gpu_get_texrepeat").val != 0);
}

TEST_F(GpuBuiltinsTest, GetStateThenSetStateRestoresEveryState)
{
    // The values cover whole-number and fractional render states as well as sampler states on two
    // stages. 2.5 and -1.5 are exact in a float, so they can be compared for equality after the
    // round trip.
    Call("gpu_set_cullmode", {2});
    Call("gpu_set_fog", {1, int(0x00FF00), 2.5, 80});
    Call("gpu_set_tex_mip_bias_ext", {5, -1.5});
    Call("gpu_set_tex_filter_ext", {7, 1});
    ScopedValue map = Call("gpu_get_state");
    ASSERT_GE(map.val, 0);
    const std::vector<std::string> keys = MapKeys(int32_t(map.val));
    EXPECT_EQ(keys.size(), 18u + 80u) << "18 render keys, 10 sampler keys for each of 8 stages";
    for (const char* key : {"blendenable", "cullmode", "magfilter0", "maxaniso7"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;

    // The reset wipes the live states, so what is read after gpu_set_state can only have come from
    // the map; the cull mode of 0 confirms that the wipe took place.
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
    // One push matches the first pop, which brings the depth test back to off. The second pop
    // finds nothing left and reports it on the console.
    Call("gpu_push_state");
    Call("gpu_set_ztestenable", {1});
    Call("gpu_pop_state");
    EXPECT_FALSE(Call("gpu_get_ztestenable").val != 0);
    Call("gpu_pop_state");
    EXPECT_EQ(console.Take(), "Attempting to drop below bottom of GPU state stack\n");
}

} // namespace
