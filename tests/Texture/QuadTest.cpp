// Textured quads on the recording null device (vertices, texture coordinates, colours, tiling) and read-back, writes
// and copies on OpenGL (llvmpipe offscreen), pixel-exact for axis-aligned point-sampled quads.
#include "support/GlWorld.h"
#include "Texture/TextureTestSupport.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Host/Window/Window.h"
#include "Texture/Texture_Draw.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"

#include <cmath>
#include <cstring>
#include <memory>

using Op = Host::NullGpu::Op;

namespace
{

// Each test draws through the texture functions into a null device that records its calls, then
// reads the vertices back with Drawn(). The page it draws has 100x50 pixels of content on a 128x64
// texture, so full-content coordinates end at 100/128 and 50/64 rather than at 1.
class QuadTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GR_ResetForTests();
        Texture_ClearGameData();
        Draw_ResetState();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, GR_FLAG_VSYNC));
        GR_D3D_StartFrame();
        // Flushing and then clearing drops whatever start-up and the frame start recorded, so the
        // first Drawn() returns the test's own vertices.
        VertexBuilder_Flush();
        gpu.ClearCalls();
        GRTexture* t = GR_Texture_Create(128, 64, 0, 0, GRFMT_RGBA8);
        page = Texture_CreateFromGRTexture(t, 128, 64);
        Texture_SetSlotSizes(*Texture_Slot(page), 100, 50, 128, 64);
    }
    void TearDown() override
    {
        // gpu is a member and is destroyed after TearDown, so the device still exists while the
        // graphics state is reset.
        Texture_ClearGameData();
        GR_ResetForTests();
    }
    // The vertices of every batch drawn since the last call.
    std::vector<TexturedVertex> Drawn()
    {
        // Quads wait in the vertex builder until a flush; without this one the last batch would be
        // missing from the recorded calls.
        VertexBuilder_Flush();
        std::vector<TexturedVertex> out;
        // Only writes to a known vertex buffer count, and their size must be a whole number of
        // TexturedVertex. The lookup result is tested before its kind is read, because FindBuffer
        // can return null.
        for (const auto& c : gpu.Calls())
            if (c.op == Op::WriteBuffer && gpu.FindBuffer(c.id) &&
                gpu.FindBuffer(c.id)->kind == Host::GpuBufferKind::Vertex &&
                c.data.size() % sizeof(TexturedVertex) == 0)
            {
                size_t n = c.data.size() / sizeof(TexturedVertex);
                const auto* v = reinterpret_cast<const TexturedVertex*>(c.data.data());
                out.insert(out.end(), v, v + n);
            }
        // The vertices are copied out first, since v points into the data of the recorded calls.
        gpu.ClearCalls();
        return out;
    }

    Host::NullGpu gpu{{640, 480}, 60.0f};
    int32_t page = -1;
};

TEST_F(QuadTest, ExtDrawsTheContentWithItsTexelSizesAndAnEmptySlotAsEightByEight)
{
    // The origin (10, 5) is scaled before it is subtracted from the position: 200 - 10 * 2 = 180
    // and 100 - 5 * 1 = 95. The far corner is 180 + 100 * 2 = 380 and 95 + 50 = 145. The colour
    // bytes keep their order here, unlike in the tiled draw.
    ASSERT_TRUE(Texture_DrawExt(page, 10, 5, 200, 100, 2, 1, 0, 0x336699, 0.5f));
    std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 180);
    EXPECT_FLOAT_EQ(v[0].y, 95);
    EXPECT_FLOAT_EQ(v[2].x, 380);
    EXPECT_FLOAT_EQ(v[2].y, 145);
    EXPECT_FLOAT_EQ(v[2].u, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(v[2].v, 50.0f / 64.0f);
    EXPECT_EQ(v[0].colour, 0x7F336699u); // 0.5 truncates to 127
    EXPECT_FALSE(Texture_DrawExt(page + 7, 0, 0, 0, 0, 1, 1, 0, 0, 1));

    // A texture of size 0x0 is still drawable: the slot's width becomes 8 and the quad spans the
    // full texture range.
    GRTexture* empty = GR_Texture_Create(0, 0, 0, 0, GRFMT_RGBA8);
    int32_t id = Texture_CreateFromGRTexture(empty, 0, 0);
    ASSERT_TRUE(Texture_DrawExt(id, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].x, 8);
    EXPECT_FLOAT_EQ(v[2].u, 1);
    EXPECT_EQ(Texture_Slot(id)->width, 8);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
}

TEST_F(QuadTest, RotationThresholdsDifferBetweenMembers)
{
    // Texture_DrawExt treats this small angle as no rotation, while Texture_DrawGeneral applies
    // it.
    const float angle = 0.0005f;
    Texture_DrawExt(page, 0, 0, 0, 0, 1, 1, angle, 0xFFFFFF, 1);
    std::vector<TexturedVertex> ext = Drawn();
    EXPECT_FLOAT_EQ(ext[1].x, 100);
    EXPECT_FLOAT_EQ(ext[1].y, 0);
    Texture_DrawGeneral(page, 0, 0, 100, 50, 0, 0, 1, 1, angle, 0, 0, 0, 0, 1);
    std::vector<TexturedVertex> general = Drawn();
    // At this angle x moves by about 0.00001, which is inside the tolerance, so the y offset of
    // about -0.05 is what proves the rotation.
    EXPECT_NEAR(general[1].x, 100 * std::cos(angle), 1e-4);
    EXPECT_NEAR(general[1].y, -100 * std::sin(angle), 1e-6);
    EXPECT_NE(general[1].y, 0.0f);
    // A quarter turn: the right edge's offset (w, 0) goes to (0, -w) on screen (counter-clockwise, y down).
    Texture_DrawPart(page, 0, 0, 10, 20, 50, 50, 1, 1, float(M_PI / 2), 0, 1);
    std::vector<TexturedVertex> quarter = Drawn();
    // The part is 10 wide and sits at (50, 50), so its top right corner lands at (50, 50 - 10).
    EXPECT_NEAR(quarter[1].x, 50, 1e-4);
    EXPECT_NEAR(quarter[1].y, 40, 1e-4);
}

TEST_F(QuadTest, PartOfAnEntryIsClippedToItsCrop)
{
    // The source rectangle is 16x16 at (20, 10) on the texture. It sits 4 right and 2 down inside
    // a 24x20 frame, so a part given in frame pixels must be shifted and clipped before it becomes
    // texture coordinates.
    TexturePageEntry e{20, 10, 16, 16, 4, 2, 16, 16, 24, 20, int16_t(page)};
    ASSERT_TRUE(Texture_DrawPartEntry(&e, 0, 0, 24, 20, 100, 100, 2, 1, 0, 0xFFFFFF, 1));
    std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 108); // 4 frame pixels right, at x scale 2
    EXPECT_FLOAT_EQ(v[0].y, 102);
    EXPECT_FLOAT_EQ(v[2].x, 108 + 16 * 2); // 4 fewer pixels: the crop's 16
    EXPECT_FLOAT_EQ(v[0].u, 20.0f / 128.0f);
    EXPECT_FLOAT_EQ(v[2].u, 36.0f / 128.0f);
    // A part wholly outside the crop draws nothing but counts as drawn.
    EXPECT_TRUE(Texture_DrawPartEntry(&e, 20, 0, 4, 4, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_TRUE(Drawn().empty());
    // A page stored at half size maps the crop onto its smaller source rectangle.
    TexturePageEntry half{0, 0, 8, 8, 0, 0, 16, 16, 16, 16, int16_t(page)};
    // Frame pixels 4 to 12 of a 16 pixel crop stored in 8 texels become texels 2 to 6.
    Texture_DrawPartEntry(&half, 4, 4, 8, 8, 0, 0, 1, 1, 0, 0, 1);
    v = Drawn();
    EXPECT_FLOAT_EQ(v[0].u, 2.0f / 128.0f);
    EXPECT_FLOAT_EQ(v[2].u, 6.0f / 128.0f);
}

TEST_F(QuadTest, TilingStartsAndAlphaRounding)
{
    GRTexture* t = GR_Texture_Create(30, 30, 0, 0, GRFMT_RGBA8);
    int32_t tile = Texture_CreateFromGRTexture(t, 30, 30);
    // Tiling runs along x only. From x = 10 the 30 pixel tiles step back to -20 to cover the left
    // edge, then go on to 70; the next start, 100, is already the right edge.
    ASSERT_TRUE(Texture_DrawTiled(tile, 0, 0, 10, 0, 1, 1, true, false, 0, 0, 100, 100, 0x0000FF, 0.5f));
    std::vector<TexturedVertex> v = Drawn();
    ASSERT_EQ(v.size() % 3, 0u);
    std::vector<float> starts;
    // A vertex with u and v both 0 is a tile's top left corner. It may occur in both triangles of
    // a quad, so a repeat of the last start is dropped.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].u == 0 && v[i].v == 0 && (starts.empty() || starts.back() != v[i].x)) starts.push_back(v[i].x);
    EXPECT_EQ(starts, (std::vector<float>{-20, 10, 40, 70}));
    EXPECT_EQ(v[0].colour, 0x80FF0000u); // 0.5 rounds to 128; red and blue exchanged
    // At scale 0.01 a tile would be 0.3 pixels wide, and the draw is refused.
    EXPECT_FALSE(Texture_DrawTiled(tile, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 100, 100, 0, 1));
}

TEST_F(QuadTest, WritesGoToTheCpuCopyClipped)
{
    GRTexture* t = GR_Texture_Create(64, 64, 0, 0, GRFMT_RGBA8);
    // The background is set to zero so that a pixel written outside the block shows up.
    std::fill_n(t->cpuPixels, 64 * 64, 0u);
    std::vector<uint32_t> px(16 * 16, 0xFF00FF00u);
    GR_Texture_WritePixels(px.data(), t, 8, 8, 16, 16);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(t->cpuPixels[y * 64 + x], x >= 8 && x < 24 && y >= 8 && y < 24 ? 0xFF00FF00u : 0u)
                << x << "," << y;
    // This block hangs over the left and bottom edges: columns -8 to 7 and rows 60 to 75 leave
    // columns 0 to 7 and rows 60 to 63. Column 8 must not change.
    GR_Texture_WritePixels(px.data(), t, -8, 60, 16, 16);
    EXPECT_EQ(t->cpuPixels[63 * 64 + 7], 0xFF00FF00u);
    EXPECT_EQ(t->cpuPixels[63 * 64 + 8], 0u);
    GR_Texture_Free(t);
}

// ---- OpenGL ----

constexpr int kSize = GlWorld::kSize;

// These tests run on the one OpenGL device that GlWorld holds and compare real pixels. SetUp opens
// a frame and TearDown ends it, so drawing and read-back happen inside that frame.
class GlQuadTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GlWorld& w = GlWorld::Get();
        if (!w.device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << w.why);
        GR_ResetForTests();
        Texture_ClearGameData();
        Draw_ResetState();
        ASSERT_TRUE(GR_D3D_Init(w.device.get(), kSize, kSize, 0));
        GR_D3D_StartFrame();
        // With blending off a drawn texel replaces the target's pixel, which an exact comparison
        // needs.
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 0);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is no frame to end.
        if (!GlWorld::Get().device) return;
        GR_D3D_EndFrame(false);
        Texture_ClearGameData();
        GR_ResetForTests();
    }
    // Every pixel encodes its position, red for x and green for y, so a shifted or flipped result
    // is noticed. In a 16 wide image, index 37 is (5, 2) and holds 0xFF550205. Sides must stay
    // within 256 or x would spill into green.
    static gamedata::Image Numbered(int w, int h)
    {
        gamedata::Image im{w, h, std::vector<uint32_t>(size_t(w) * h)};
        for (int i = 0; i < w * h; ++i)
            im.pixels[size_t(i)] = uint32_t(i % w) | uint32_t(i / w) << 8 | 0x55u << 16 | 0xFFu << 24;
        return im;
    }
};

TEST_F(GlQuadTest, ReadBackClipsToTheTexture)
{
    gamedata::Image im = Numbered(100, 100);
    TextureDesc desc;
    GRTexture* t = GR_Texture_CreateFromPixels(im.pixels.data(), 100, 100, &desc);
    // The caller owns the returned array. The rectangle keeps its full 20x20 layout, with zeros in
    // the 10 rows and columns that lie outside the texture.
    std::unique_ptr<uint8_t[]> px(GR_Texture_ReadPixels(t, -10, -10, 20, 20));
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            uint32_t p;
            std::memcpy(&p, px.get() + (y * 20 + x) * 4, 4);
            uint32_t expected = x < 10 || y < 10 ? 0u : im.pixels[size_t(y - 10) * 100 + (x - 10)];
            ASSERT_EQ(p, expected) << x << "," << y;
        }
    // Column 100 is one past the last, so nothing overlaps and the result is null instead of a
    // block of zeros.
    EXPECT_EQ(GR_Texture_ReadPixels(t, 100, 0, 5, 5), nullptr);
    // Written pixels read back exactly, and only where written.
    std::vector<uint32_t> block(16 * 16, 0xFF123456u);
    GR_Texture_WritePixels(block.data(), t, 8, 8, 16, 16);
    std::unique_ptr<uint8_t[]> all(GR_Texture_ReadPixels(t, 0, 0, 100, 100));
    ASSERT_NE(all, nullptr);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            uint32_t p;
            std::memcpy(&p, all.get() + (y * 100 + x) * 4, 4);
            bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            ASSERT_EQ(p, inside ? 0xFF123456u : im.pixels[size_t(y) * 100 + x]) << x << "," << y;
        }
    GR_Texture_Free(t);
}

TEST_F(GlQuadTest, AnAxisAlignedQuadDrawsItsTexelsExactly)
{
    gamedata::Image im = Numbered(16, 8);
    std::vector<uint8_t> blob = gamedata::EncodeFioq(im);
    int32_t id = Texture_CreateFromPage(blob.data(), uint32_t(blob.size()), false);
    GRTexture* surface = GR_Texture_Create(kSize, kSize, 0, 0x2, GRFMT_RGBA8);
    // The push saves the current targets, so that the pop below can bring them back.
    ASSERT_TRUE(GR_PushRenderTargets());
    ASSERT_TRUE(GR_SetRenderTarget(0, surface));
    GR_D3D_SetViewport(0, 0, kSize, kSize);
    GR_SetDefaultView(0, 0, kSize, kSize, 0);
    GR_D3D_Clear(0, 1, 0, 1);
    ASSERT_TRUE(Texture_DrawExt(id, 0, 0, 5, 7, 1, 1, 0, 0xFFFFFF, 1));
    // The quad must be flushed while surface is still the target; after the pop it would go to the
    // restored one.
    VertexBuilder_Flush();
    GR_PopRenderTargets();
    std::unique_ptr<uint8_t[]> px(GR_Texture_ReadPixels(surface, 0, 0, kSize, kSize));
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint32_t p;
            std::memcpy(&p, px.get() + (y * kSize + x) * 4, 4);
            // The 16x8 image at (5, 7) covers columns 5 to 20 and rows 7 to 14, and the rest keeps
            // the cleared value 0.
            bool inside = x >= 5 && x < 21 && y >= 7 && y < 15;
            ASSERT_EQ(p, inside ? im.pixels[size_t(y - 7) * 16 + (x - 5)] : 0u) << x << "," << y;
        }
    GR_Texture_Free(surface);
}

} // namespace
