// The texture table and texture records on the recording null device: ids, sizes, handed-out page entries, lazy
// device textures with CPU mips, flushing, and the render-target stack with stage binding.
#include "Texture/TextureTestSupport.h"
#include "support/ConsoleLines.h"

#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Platform/Console.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Value/RValue.h"

#include <cstdarg>
#include <cstring>

using namespace texture_test;
using Op = Host::NullGpu::Op;

namespace
{

// Each test starts with an empty texture table and no recorded calls, so Count() and Of() report
// what the test itself caused since the last ClearCalls(). Console output goes to a local object
// that tests can search.
class TextureTableTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &console;
        GR_ResetForTests();
        Texture_ClearGameData();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, GR_FLAG_VSYNC));
        GR_D3D_StartFrame();
        VertexBuilder_Flush();
        gpu.ClearCalls();
    }
    void TearDown() override
    {
        Texture_ClearGameData();
        GR_ResetForTests();
        // The global pointer must be put back before the console member is destroyed, or it would
        // dangle.
        g_DebugConsole = m_saved;
    }
    size_t Count(Op op) const
    {
        size_t n = 0;
        for (const auto& c : gpu.Calls())
            n += c.op == op;
        return n;
    }
    // Returns copies, so the result stays valid after the recorded calls are cleared.
    std::vector<Host::NullGpu::Call> Of(Op op) const
    {
        std::vector<Host::NullGpu::Call> out;
        for (const auto& c : gpu.Calls())
            if (c.op == op) out.push_back(c);
        return out;
    }

    Host::NullGpu gpu{{640, 480}, 60.0f};
    ConsoleLines console;
    tagIConsole* m_saved = nullptr;
};

TEST_F(TextureTableTest, RunTimeIdsAreReusedAndPageSlotsStay)
{
    std::vector<uint32_t> pixels(4 * 4, 0xFF00FF00u);
    // The size is in bytes: 16 pixels of 4 bytes make 64, exactly a raw 4x4 image.
    int32_t a = Texture_CreateFromData(4, 4, pixels.data(), pixels.size() * 4);
    int32_t b = Texture_CreateFromData(4, 4, pixels.data(), pixels.size() * 4);
    EXPECT_EQ(b, a + 1);
    Texture_Free(a);
    EXPECT_EQ(Texture_Find(a), nullptr);
    // The freed id is handed out again before the table grows.
    int32_t c = Texture_CreateFromData(4, 4, pixels.data(), pixels.size() * 4);
    EXPECT_EQ(c, a);
    std::vector<uint8_t> blob = gamedata::EncodeFioq({4, 4, pixels});
    int32_t page = Texture_CreateFromPage(blob.data(), uint32_t(blob.size()), false);
    // With a page index set, freeing drops the pixels but keeps the slot, so the id stays taken
    // and the next texture gets page + 1.
    Texture_Slot(page)->pageIndex = 0;
    Texture_Free(page);
    ASSERT_NE(Texture_Find(page), nullptr);
    EXPECT_FALSE(Texture_Find(page)->Resident());
    EXPECT_EQ(Texture_CreateFromData(4, 4, pixels.data(), pixels.size() * 4), page + 1);
    // A blob that is no texture makes no slot; a blob the caller frees is copied.
    std::vector<uint8_t> junk(20, 7);
    // 20 bytes are neither the 36 of a raw 3x3 image nor a known encoding, hence -1.
    EXPECT_EQ(Texture_CreateFromData(3, 3, junk.data(), junk.size()), -1);
    int32_t kept = Texture_CreateFromData(4, 4, blob.data(), blob.size());
    // The caller's bytes are wiped before the texture is prepared, so it can become current only
    // from its own copy.
    blob.assign(blob.size(), 0);
    ASSERT_NE(Texture_GetD3D(kept), nullptr);
    GR_Texture_Prepare(Texture_GetD3D(kept), true, -1);
    EXPECT_TRUE(GR_Texture_IsCurrent(Texture_GetD3D(kept)));
}

TEST_F(TextureTableTest, UvSizesAndOnlyHandedOutPageEntriesCount)
{
    GRTexture* t = GR_Texture_Create(128, 64, 0, 0, GRFMT_RGBA8);
    int32_t id = Texture_CreateFromGRTexture(t, 128, 64);
    Texture_SetSlotSizes(*Texture_Slot(id), 100, 50, 128, 64);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(id), 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(Texture_GetUVHeight(id), 50.0f / 64.0f);
    // An id without a texture gives 1, the share of a texture that is filled completely.
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(-1), 1.0f);
    auto* entry = new TexturePageEntry{0, 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(id)};
    // The stranger has the same contents at another address, which shows that registration goes by
    // pointer and not by value.
    auto* stranger = new TexturePageEntry(*entry);
    int64_t handed = int64_t(reinterpret_cast<uintptr_t>(entry));
    int64_t notHanded = int64_t(reinterpret_cast<uintptr_t>(stranger));
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(notHanded), 1.0f);
    TexturePage_Register(entry);
    EXPECT_FLOAT_EQ(Texture_GetUVWidth(handed), 100.0f / 128.0f);
    bool ok = false;
    // The pointer travels as a double, which holds integers exactly up to 2^53 and so fits usual
    // user-space addresses.
    EXPECT_EQ(Texture_ResolveValue(RValue(double(handed)), ok), t);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texture_ResolveValue(RValue(double(notHanded)), ok), nullptr);
    EXPECT_FALSE(ok);
    // -1 is a valid way to say no texture: the result is null but ok is true. An unregistered
    // pointer also gives null, with ok false.
    EXPECT_EQ(Texture_ResolveValue(RValue(-1.0), ok), nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Texture_ResolveValue(RValue(double(id)), ok), t);
    // Texture coordinates of an entry: its rectangle on the allocated texture, offsets and the frame's share.
    TexturePageEntry framed{8, 4, 10, 12, 1, 2, 10, 12, 20, 24, int16_t(id)};
    double uvs[8];
    TexturePage_UVs(&framed, uvs);
    // The corners are 8 and 8 + 10 over 128, and 4 and 4 + 12 over 64. Then come the offsets 1 and
    // 2, and the crop's share of the frame, 10 / 20 and 12 / 24.
    const double expected[8] = {8 / 128.0, 4 / 64.0, 18 / 128.0, 16 / 64.0, 1, 2, 0.5, 0.5};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(uvs[i], expected[i]) << i;
    // Without an entry the result describes a whole texture with no offset.
    TexturePage_UVs(nullptr, uvs);
    EXPECT_EQ(std::vector<double>(uvs, uvs + 8), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    // The entry leaves the registry before it is deleted; otherwise a later allocation at the same
    // address would pass as handed out.
    TexturePage_Unregister(entry);
    EXPECT_FALSE(TexturePage_IsHandedOut(entry));
    delete entry;
    delete stranger;
}

TEST_F(TextureTableTest, DeviceTexturesAreMadeOnFirstBindAndAgainAfterAFlush)
{
    gamedata::Image im = RandomImage(32, 16, 4, 1);
    std::vector<uint8_t> blob = gamedata::Encode2zoq(im);
    int32_t id = Texture_CreateFromPage(blob.data(), uint32_t(blob.size()), false);
    GRTexture* t = Texture_GetD3D(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Texture_Slot(id)->width, 32);
    // Creating the slot sets its size but makes no device texture; that waits for the first bind.
    EXPECT_EQ(Count(Op::CreateTexture), 0u);
    GR_SetTexture(0, t);
    ASSERT_EQ(Count(Op::CreateTexture), 1u);
    EXPECT_EQ(Of(Op::CreateTexture)[0].a, 32);
    EXPECT_EQ(gpu.BoundTexture(0), t->deviceTexture);
    GR_SetTexture(0, t);
    EXPECT_EQ(Count(Op::CreateTexture), 1u);
    // The flush destroys the device texture and zeroes its handle, while the record t stays valid
    // and can be bound again. The calls are not cleared in between, so the next count is 2.
    Texture_FlushAll(false);
    EXPECT_EQ(Count(Op::DestroyTexture), 1u);
    EXPECT_EQ(t->deviceTexture, 0u);
    GR_SetTexture(0, t);
    EXPECT_EQ(Count(Op::CreateTexture), 2u);
    EXPECT_EQ(gpu.BoundTexture(0), t->deviceTexture);
    // A device loss: the next bind makes it again without any walk over the records.
    gpu.LoseDevice();
    GR_D3D_StartFrame();
    gpu.ClearCalls();
    GR_SetTexture(0, t);
    EXPECT_TRUE(GR_Texture_IsCurrent(t));
    EXPECT_EQ(gpu.BoundTexture(0), t->deviceTexture);
}

TEST_F(TextureTableTest, WantedMipsAreBuiltOnTheCpuPerLevel)
{
    std::vector<uint32_t> pixels(256 * 256, 0xFF102030u);
    std::vector<uint8_t> blob = gamedata::EncodeRaw({256, 256, pixels});
    // mipLevels 0 asks for the full chain, 256 down to 1, which is 9 levels; 3 asks for three
    // levels below the base, 4 in total.
    for (auto [extra, levels] : {std::pair{0, 9}, {3, 4}})
    {
        gpu.ClearCalls();
        int32_t id = Texture_CreateFromPage(blob.data(), uint32_t(blob.size()), false);
        GRTexture* t = Texture_GetD3D(id);
        // The flag and level count are set before the first bind, because that is when the device
        // texture is built.
        t->flags |= GRTEX_WANTS_MIPS;
        t->mipLevels = extra;
        RenderStateManager::SetSamplerState(0, SS_MIPENABLE, 2);
        GR_SetTexture(0, t);
        // One write is recorded for each level below the base: 8 in the first case and 3 in the
        // second.
        EXPECT_EQ(Count(Op::WriteTexture), size_t(levels - 1));
        EXPECT_TRUE(t->mipmapped);
        RenderStateManager::SetSamplerState(0, SS_MIPENABLE, 0);
        // Unbinding first makes the next call a real change of texture, now with mips turned off
        // at the sampler.
        GR_SetTexture(0, nullptr);
        GR_SetTexture(0, t);
        EXPECT_FALSE(t->mipmapped);
    }
}

TEST_F(TextureTableTest, TargetStackHasNineLevelsAndRefusesBindingATarget)
{
    GRTexture* surface = GR_Texture_Create(64, 64, 0, 0x2, GRFMT_RGBA8);
    // Eight pushes on top of the base level fill the stack, and the ninth is refused without
    // changing it.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(GR_PushRenderTargets()) << i;
    EXPECT_FALSE(GR_PushRenderTargets());
    // Ten pops are two more than the pushes; the extra ones leave the level at 0.
    for (int i = 0; i < 10; ++i)
        GR_PopRenderTargets();
    EXPECT_EQ(GR_RenderTargetLevel(), 0);
    ASSERT_TRUE(GR_PushRenderTargets());
    ASSERT_TRUE(GR_SetRenderTarget(0, surface));
    EXPECT_FALSE(GR_SetRenderTarget(4, surface));
    int32_t w = 0, h = 0;
    GR_CurrentTargetSize(w, h);
    EXPECT_EQ(w, 64);
    // Earlier output is removed so that the search sees only the message from the next call.
    console.text.clear();
    GR_D3D_SetTextureStage(1, surface, false);
    EXPECT_NE(console.text.find("also bound as depth buffer"), std::string::npos) << console.text;
    EXPECT_NE(gpu.BoundTexture(1), surface->deviceTexture);
    // Once the pop has taken surface off the targets, the same bind succeeds.
    GR_PopRenderTargets();
    GR_D3D_SetTextureStage(1, surface, false);
    EXPECT_EQ(gpu.BoundTexture(1), surface->deviceTexture);
    EXPECT_TRUE(GR_Texture_Free(surface));
}

} // namespace
