// Backgrounds with a bitmap of their own, drawn on OpenGL (llvmpipe offscreen) through each of their three routines,
// once through the page entry made for them and once through their texture alone, against a CPU picture of where
// every bitmap pixel must land.
#include "support/GlPicture.h"
#include "support/GlWorld.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "RoomRender/RoomRender_State.h"
#include "Resource/Texture_Backgrounds.h"
#include "Texture/Texture_Bitmap.h"
#include "Texture/Texture_Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace background_draw
{

constexpr int kSize = GlWorld::kSize;
constexpr int kWidth = 4, kHeight = 2;
// No two alike, so a flipped, shifted or turned picture shows: red, green, blue, yellow; cyan, magenta, white, grey.
constexpr uint32_t kPixels[kWidth * kHeight] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu,
                                                0xFFFFFF00u, 0xFFFF00FFu, 0xFFFFFFFFu, 0xFF808080u};

CBitmap32* MakeBitmap()
{
    auto* pixels = new uint32_t[kWidth * kHeight];
    std::copy(std::begin(kPixels), std::end(kPixels), pixels);
    return CBitmap32::Adopt(pixels, kWidth, kHeight);
}

// The three draws of the test, and on the CPU the bitmap pixel each window pixel (centre) must show, or none.
void DrawAll(const CBackground& b)
{
    // Columns 1 and 2 four times as large at (8, 8).
    b.DrawPart(1, 0, 2, 2, 8, 8, 4, 4, 0xFFFFFF, 1.0f);
    // The whole bitmap twice as large, turned a quarter counter-clockwise about (24, 40).
    b.DrawGeneral(0, 0, kWidth, kHeight, 24, 40, 2, 2, 90, -1, -1, -1, -1, 1.0f);
    // Repeated across the window from x = 2, at y = 52.
    b.DrawTiled(2, 52, 1, 1, true, false, 0, 0, kSize, kSize, 0xFFFFFF, 1.0f);
}

uint32_t Expected(int px, int py)
{
    const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
    auto at = [](float u, float v) -> uint32_t
    {
        if (u < 0 || v < 0 || u >= kWidth || v >= kHeight) return 0;
        return kPixels[int(v) * kWidth + int(u)];
    };
    if (px >= 8 && px < 16 && py >= 8 && py < 16) return at(1 + (cx - 8) / 4, (cy - 8) / 4);
    // Turned: a bitmap step along u goes up the window, a step along v goes right.
    if (uint32_t p = at((40 - cy) / 2, (cx - 24) / 2)) return p;
    if (py >= 52 && py < 54) return at(float(((px - 2) % kWidth + kWidth) % kWidth), float(py - 52));
    return 0;
}

class BackgroundDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        Draw_ResetState();
        Draw_SetColourWord(0xFFFFFFFFu);
        RoomRender_SetViewRect({0, 0, float(kSize), float(kSize)});
    }
    void TearDown() override
    {
        if (!device) return;
        RoomRender_SetViewRect({});
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }
    // What the window shows after the three draws on black.
    std::vector<uint32_t> Drawn(const CBackground& b)
    {
        Draw_ClearAlpha(0x000000, 1.0f);
        DrawAll(b);
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        return pixels;
    }
    void ExpectPicture(std::vector<uint32_t> actual, const std::string& name)
    {
        std::vector<uint32_t> expected(kSize * kSize);
        int lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint32_t& a = actual[size_t(y * kSize + x)];
                a |= 0xFF000000u;
                lit += (a & 0xFFFFFF) != 0;
                expected[size_t(y * kSize + x)] = Expected(x, y) | 0xFF000000u;
            }
        EXPECT_GT(lit, 100) << name << ": nothing drawn";
        glpicture::Expect(actual, expected, 1, name);
    }

    Host::GpuDevice* device = nullptr;
};

TEST_F(BackgroundDrawTest, ABitmapBackgroundDrawsThroughItsOwnEntryAndThroughItsTextureAlike)
{
    CBackground withEntry;
    withEntry.bitmap = MakeBitmap();
    withEntry.CreateTexture();
    withEntry.BuildPageEntry();
    ASSERT_NE(withEntry.PageEntry(), nullptr);
    ExpectPicture(Drawn(withEntry), "background-entry");

    CBackground textureOnly;
    textureOnly.bitmap = MakeBitmap();
    textureOnly.CreateTexture();
    ASSERT_GE(textureOnly.textureId, 0);
    ASSERT_EQ(textureOnly.PageEntry(), nullptr);
    ExpectPicture(Drawn(textureOnly), "background-texture");

    // Without a bitmap nothing is made and nothing is drawn.
    CBackground empty;
    empty.CreateTexture();
    empty.BuildPageEntry();
    EXPECT_EQ(empty.textureId, -1);
    EXPECT_EQ(empty.PageEntry(), nullptr);
    const std::vector<uint32_t> nothing = Drawn(empty);
    EXPECT_EQ(std::count_if(nothing.begin(), nothing.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; }), 0);
}

} // namespace background_draw
