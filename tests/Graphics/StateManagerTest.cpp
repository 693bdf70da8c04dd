// Render-state manager: dirty bits, application to the device description, the state stack.
#include "GraphicsTestSupport.h"

#include "Graphics/Graphics_StateDesc.h"
#include "Graphics/Graphics_Targets.h"

namespace
{

using StateManagerTest = GraphicsTest;

// A dirty bit means that the pending value differs from the applied one, not that a setter was
// called.
TEST_F(StateManagerTest, DirtyBitsFollowTheAppliedValue)
{
    // The flush makes pending and applied values equal, so the masks checked below show only this
    // test's changes.
    RenderStateManager::ApplyAllStates();
    ASSERT_EQ(RenderStateManager::AnyDirty(), 0u);

    RenderStateManager::SetRenderState(RS_SRCBLEND, 5); // the value it has
    EXPECT_EQ(RenderStateManager::AnyDirty(), 0u) << "setting the current value changes nothing";

    RenderStateManager::SetRenderState(RS_SRCBLEND, 2);
    EXPECT_EQ(RenderStateManager::RenderDirtyMask(), 1ull << RS_SRCBLEND);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
    EXPECT_EQ(RenderStateManager::AnyDirty(), 0u) << "a change undone before the flush is not dirty";

    // The bit index is k = stage * 10 + state, so 4 * 10 + 9 = 49. Eight stages need 80 bits,
    // hence the two words; 7 * 10 + 0 = 70 lands in the second word at 70 - 64 = 6.
    RenderStateManager::SetSamplerState(4, SS_MIPENABLE, 1); // k = 49: bit 49 of the first word
    EXPECT_EQ(RenderStateManager::SamplerDirtyMask(0), 1ull << 49);
    EXPECT_EQ(RenderStateManager::SamplerDirtyMask(1), 0u);
    EXPECT_EQ(RenderStateManager::AnyDirty(), 1u);
    RenderStateManager::SetSamplerState(7, SS_MAGFILTER, 1); // k = 70: bit 6 of the second word
    EXPECT_EQ(RenderStateManager::SamplerDirtyMask(1), 1ull << 6);
    RenderStateManager::SetSamplerState(4, SS_MIPENABLE, 2);
    EXPECT_EQ(RenderStateManager::SamplerDirtyMask(0), 0u) << "only that stage's bit is cleared";
    EXPECT_EQ(RenderStateManager::SamplerDirtyMask(1), 1ull << 6);

    // Stage 8 and state 10 are each one past the end. Unchecked, state 10 of stage 0 would give k
    // = 10, the slot of state 0 in stage 1.
    RenderStateManager::SetSamplerState(8, SS_MAGFILTER, 0);
    RenderStateManager::SetSamplerState(0, 10, 0);
    EXPECT_EQ(RenderStateManager::GetSamplerState(8, SS_MAGFILTER), 0) << "out of range reads as 0";
}

TEST_F(StateManagerTest, ApplyDirtyReachesTheDescriptionAndRaisesObjectFlags)
{
    RenderStateManager::ApplyAllStates();
    // Cleared after the full apply, so that the exact comparison at the end sees only flags raised
    // by the flush.
    g_StateObjects.flags = 0;
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    RenderStateManager::SetRenderState(RS_FOGENABLE, 1);
    RenderStateManager::SetRenderStateFloat(RS_FOGEND, 100.0f);
    EXPECT_EQ(g_StateDesc.cullMode, 0) << "nothing reaches the device before the flush";
    VertexBuilder_Flush();
    EXPECT_EQ(g_StateDesc.cullMode, 2);
    EXPECT_TRUE(g_StateDesc.fogEnable);
    EXPECT_EQ(g_StateDesc.fogEnd, 100.0f);
    EXPECT_EQ(g_StateObjects.flags, STATEOBJ_RASTERIZER | STATEOBJ_PIXELCONSTANTS | STATEOBJ_FOGLIGHTING);
}

TEST_F(StateManagerTest, StackOverflowLosesThePushAndUnderflowReappliesTheBottom)
{
    // Pushes 1 to 31 land in entries 0 to 30, so the value of an entry is its index plus one and a
    // restored value tells which entry it came from.
    for (int i = 1; i <= 31; ++i)
    {
        RenderStateManager::SetRenderState(RS_ALPHAREF, i);
        RenderStateManager::PushStates();
    }
    EXPECT_EQ(console.Take(), "");
    RenderStateManager::SetRenderState(RS_ALPHAREF, 32);
    RenderStateManager::PushStates();
    EXPECT_EQ(console.Take(), "GPU state stack has run out of space\n");
    EXPECT_EQ(RenderStateManager::StackDepth(), 31);
    // The failed push left the depth at 31, so this pop takes entry 30, which holds 31, and the
    // pending 32 is gone.
    RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHAREF), 31) << "the 32nd push was lost";

    while (RenderStateManager::StackDepth() > 0)
        RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHAREF), 1);
    // Without a different value here the last check would pass even if the extra pop applied
    // nothing, because 1 is already set.
    RenderStateManager::SetRenderState(RS_ALPHAREF, 99);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(console.Take(), "Attempting to drop below bottom of GPU state stack\n");
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHAREF), 1) << "entry 0 applied again";
}

TEST_F(StateManagerTest, PopRestoresStatesButNotTexturesUnlessAsked)
{
    GRTexture a{1, 1, 1}, b{1, 1, 1};
    GR_SetTexture(1, &a);
    RenderStateManager::PushStates();
    GR_SetTexture(1, &b);
    RenderStateManager::PopStates(false);
    EXPECT_EQ(RenderStateManager::StageTexture(1), &b);
    RenderStateManager::PushStates();
    RenderStateManager::ForgetTexture(&b); // freed while saved in the stack
    // Binding another texture first proves that the null below comes from the saved entry, which
    // ForgetTexture must have cleared, and not from the current binding.
    GR_SetTexture(1, &a);
    RenderStateManager::PopStates(true);
    EXPECT_EQ(RenderStateManager::StageTexture(1), nullptr) << "a freed texture is never bound again";
}

TEST_F(StateManagerTest, BlendModesAndInterpolation)
{
    struct Case
    {
        int32_t mode, source, destination;
    };
    // Mode 9 is unknown and gets the factors of mode 0. It follows mode 3, so 5 and 6 must really
    // be set and can't be left over.
    for (Case c : {Case{0, 5, 6}, Case{1, 5, 2}, Case{2, 5, 4}, Case{3, 1, 4}, Case{9, 5, 6}})
    {
        GR_SetBlendMode(c.mode);
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_SRCBLENDALPHA), c.source) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLEND), c.destination) << c.mode;
        EXPECT_EQ(RenderStateManager::GetRenderState(RS_DESTBLENDALPHA), c.destination) << c.mode;
    }
    GR_SetTextureInterpolation(false);
    EXPECT_FALSE(GR_IsTextureInterpolation());
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(RenderStateManager::GetSamplerState(s, SS_MINFILTER), 0);
}

TEST(StateDescCodes, MapsFollowTheDeviceNumbering)
{
    // The alpha slot of a Direct3D blend description takes no colour factors, so 3, 4, 9 and 10
    // are replaced by their alpha counterparts 5, 6, 7 and 8.
    EXPECT_EQ(GR_D3D_AlphaBlendFactor(3), 5) << "source colour for alpha becomes source alpha";
    EXPECT_EQ(GR_D3D_AlphaBlendFactor(4), 6);
    EXPECT_EQ(GR_D3D_AlphaBlendFactor(9), 7);
    EXPECT_EQ(GR_D3D_AlphaBlendFactor(10), 8);
    EXPECT_EQ(GR_D3D_AlphaBlendFactor(12), 1);
    EXPECT_EQ(GR_D3D_BlendFactor(12), 1);
    EXPECT_EQ(GR_D3D_BlendFactor(15), 15);
    // Compare functions and stencil operations are numbered 1 to 8; an input just outside that
    // range still yields a valid code.
    EXPECT_EQ(GR_D3D_CompareFunc(0), 8);
    EXPECT_EQ(GR_D3D_StencilOp(9), 1);
}

} // namespace
