// Text on the OpenGL device (llvmpipe offscreen): a line of a run-time font drawn at whole-pixel positions against a
// CPU oracle made from the glyph cache's own texels (each glyph quad maps its cell one texel to one pixel, so the
// picture is the cells' coverage blended over black). On a mismatch both images are written as PPM files.
#include "support/GlPicture.h"
#include "support/GlWorld.h"

#include "Drawing/Draw_Install.h"
#include "Drawing/Draw_State.h"
#include "Font/Font_Class.h"
#include "Font/Font_RunTime.h"
#include "Font/Font_Table.h"
#include "Font/Text.h"
#include "Graphics/GRTexture.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Texture/Texture_Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int kSize = GlWorld::kSize;
using Image = std::vector<uint32_t>;

} // namespace

TEST(GlText, ARunTimeFontLineMatchesItsCacheCellsPixelForPixel)
{
    Host::GpuDevice* device = GlWorld::BeginTest();
    if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
    Draw_ResetState();
    Draw_SetColourWord(0xFFFFFFFFu);
    Texture_ClearGameData();
    Font_Init();
    Font_ResetSettings();
    Font_SetSystemFolders({"/usr/share/fonts/truetype"});
    const int32_t index = Font_AddFromFile("DejaVuSans", 12, false, false, 32, 127);
    ASSERT_GE(index, 0);
    Text_SetFont(index);
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);  // source alpha
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6); // one minus source alpha
    Draw_Clear(0xFF000000u);
    const char* text = "Hi!";
    Text_Draw(4, 20, text, -1, -1);
    VertexBuilder_Flush();
    Image actual(kSize * kSize);
    ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, actual.data()));

    // The oracle: every glyph's box (with its border) copied from the cache at the pen position.
    CFontPW* f = Font_Get(index);
    const GRTexture* cache = Texture_Slot(f->cacheTexture)->texture;
    Image expected(kSize * kSize, 0);
    float x = 4;
    for (const char* p = text; *p; ++p)
    {
        const FontGlyph* g = f->GetGlyph(uint8_t(*p));
        ASSERT_NE(g, nullptr);
        for (int r = 0; r < g->height + 2; ++r)
            for (int c = 0; c < g->width + 2; ++c)
            {
                const int px = int(x) + g->xOffset - 1 + c, py = 20 - 1 + r;
                if (px < 0 || py < 0 || px >= kSize || py >= kSize) continue;
                const uint32_t texel = cache->cpuPixels[size_t(g->y - 1 + r) * size_t(cache->width) + g->x - 1 + c];
                const uint32_t a = texel >> 24;
                expected[size_t(py * kSize + px)] |= a | a << 8 | a << 16;
            }
        x += float(g->advance);
    }
    int bad = 0, lit = 0;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        lit += (actual[i] & 0xFF) > 128;
        for (int shift = 0; shift < 24; shift += 8)
            bad += std::abs(int(actual[i] >> shift & 255) - int(expected[i] >> shift & 255)) > 2;
    }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(bad, 0) << "see gltext-actual.ppm and gltext-expected.ppm";
    if (bad)
    {
        glpicture::WritePpm(actual, "gltext-actual.ppm");
        glpicture::WritePpm(expected, "gltext-expected.ppm");
    }
    Text_Shutdown();
    Font_Shutdown();
    Texture_ClearGameData();
    GR_D3D_EndFrame(false);
    GR_ResetForTests();
}
