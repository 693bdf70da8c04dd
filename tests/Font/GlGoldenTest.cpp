// Text on the OpenGL device (llvmpipe offscreen) against stored pictures: a wrapped paragraph in a font of the game
// file, the four-colour and the scaled and rotated variants, a run-time font and a sprite font, each in a 64 x 64
// frame over black. The pictures are PNG files under golden/; with PW_WRITE_GOLDENS=1 in the environment the test
// writes them from what it draws instead (check them by eye before committing). On a mismatch the drawn picture is
// written beside the test as <name>-actual.png.
#include "Font/FontTestSupport.h"
#include "support/GlWorld.h"
#include "support/Golden.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Texture/Texture_Blob.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#ifndef PW_FONT_GOLDEN_DIR
#error "PW_FONT_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

constexpr int kSize = GlWorld::kSize;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Four 8 x 8 sprite frames on the page at (0, 100): a solid block, a ring, a cross and a diagonal, in four colours.
uint32_t FramePixel(int frame, int x, int y)
{
    static const uint32_t kColours[4] = {0xFF2040FFu, 0xFF40FF40u, 0xFFFF8020u, 0xFFFFFFFFu};
    bool on = false;
    switch (frame)
    {
    case 0:
        on = x >= 1 && x <= 6 && y >= 1 && y <= 6;
        break;
    case 1:
        on = (x == 1 || x == 6 || y == 1 || y == 6) && x >= 1 && x <= 6 && y >= 1 && y <= 6;
        break;
    case 2:
        on = x == 3 || x == 4 || y == 3 || y == 4;
        break;
    default:
        on = x == y || x == y + 1;
        break;
    }
    return on ? kColours[frame] : 0u;
}

} // namespace

class GlGolden : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = GlWorld::BeginTest();
        if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
        Draw_ResetState();
        Draw_SetColourWord(0xFFFFFFFFu);
        Texture_ClearGameData();
        Sprite_Reset();
        Font_Init();
        Font_ResetSettings();
        Font_SetSystemFolders({"/usr/share/fonts/truetype"});
        Text_Shutdown();
        GR_SetCullRectFromView(0, 0, kSize, kSize, 0);
        g_SpriteNoCull = 0;
        RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
        RenderStateManager::SetRenderState(RS_SRCBLEND, 5);  // source alpha
        RenderStateManager::SetRenderState(RS_DESTBLEND, 6); // one minus source alpha
        Draw_Clear(0xFF000000u);
        LoadGame();
    }
    void TearDown() override
    {
        if (!device) return;
        Text_Shutdown();
        Font_Shutdown();
        Sprite_Reset();
        Texture_ClearGameData();
        GR_D3D_EndFrame(false);
        GR_ResetForTests();
    }

    // Font 0: DejaVu Sans at 8 points rasterised by the writer onto the page; sprite 0: the four frames.
    void LoadGame()
    {
        gamedata::RasterisedFont raster = gamedata::RasteriseFontFile(kDejaVu, 8.0f, 32, 127, 72, 256);
        ASSERT_LE(raster.sheet.height, 96);
        gamedata::Image page{256, 128, std::vector<uint32_t>(256 * 128, 0u)};
        for (int y = 0; y < raster.sheet.height; ++y)
            for (int x = 0; x < raster.sheet.width; ++x)
                page.pixels[size_t(y * 256 + x)] = raster.sheet.pixels[size_t(y * raster.sheet.width + x)];
        for (int f = 0; f < 4; ++f)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    page.pixels[size_t((100 + y) * 256 + 8 * f + x)] = FramePixel(f, x, y);
        gamedata::GameDataWriter w(17);
        w.texturePages = {{.blob = gamedata::EncodeRaw(page)}};
        gamedata::TexturePageEntryDesc sheet;
        sheet.width = sheet.cropWidth = sheet.frameWidth = int16_t(raster.sheet.width);
        sheet.height = sheet.cropHeight = sheet.frameHeight = int16_t(raster.sheet.height);
        w.pageEntries.push_back(sheet);
        gamedata::SpriteDesc s;
        s.name = "spr_marks";
        s.width = s.height = 8;
        s.xOrigin = s.yOrigin = 4;
        for (int16_t f = 0; f < 4; ++f)
        {
            gamedata::TexturePageEntryDesc e;
            e.x = int16_t(8 * f), e.y = 100;
            e.width = e.cropWidth = e.frameWidth = 8;
            e.height = e.cropHeight = e.frameHeight = 8;
            w.pageEntries.push_back(e);
            s.frames.push_back(f + 1);
        }
        w.sprites = {s};
        raster.desc.name = "fnt_body";
        raster.desc.pageEntry = 0;
        w.fonts = {raster.desc};
        std::string error;
        ASSERT_TRUE(font_test::Load(w, file, &error)) << error;
    }

    // The frame drawn so far, compared with the stored picture of that name (or stored, when asked to).
    void ExpectPicture(const std::string& name)
    {
        VertexBuilder_Flush();
        std::vector<uint32_t> pixels(size_t(kSize * kSize));
        ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, pixels.data()));
        // A misplaced or missing glyph differs by far more pixels than the handful allowed.
        golden::Expect(PW_FONT_GOLDEN_DIR, name, kSize, kSize, std::move(pixels), 8, 8, 40);
    }

    Host::GpuDevice* device = nullptr;
    font_test::LoadedFile file;
};

TEST_F(GlGolden, AWrappedParagraphInAGameFileFont)
{
    Text_SetFont(0);
    Text_Draw(2, 2, "The quick brown fox jumps over it.", -1, 58);
    ExpectPicture("wrapped");
}

TEST_F(GlGolden, FourColourAndTransformedLines)
{
    Text_SetFont(0);
    Text_DrawColour(2, 2, "Gradient", -1, -1, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFFFF, 1.0f);
    Text_SetHalign(1);
    Text_DrawTransformed(32, 20, "Tilt", -1, -1, 1.5f, 1.5f, 25.0f);
    Text_DrawTransformedColour(32, 40, "Spin", -1, -1, 1.0f, 1.5f, -15.0f, 0x00FFFF, 0x00FFFF, 0xFF00FF, 0xFF00FF,
                               0.8f);
    ExpectPicture("variants");
}

TEST_F(GlGolden, ARunTimeFont)
{
    const int32_t index = Font_AddFromFile("DejaVuSans", 11, false, false, 32, 127);
    ASSERT_GE(index, 0);
    Text_SetFont(index);
    Text_Draw(2, 4, "Run-time", -1, -1);
    Text_DrawTransformed(4, 30, "42 fish", -1, -1, 1.0f, 1.0f, 10.0f);
    ExpectPicture("runtime");
}

TEST_F(GlGolden, ASpriteFont)
{
    const int32_t index = Font_AddSpriteExt(0, "#o+/", true, 1);
    ASSERT_GE(index, 0);
    Text_SetFont(index);
    Text_Draw(4, 4, "#o+/ #", -1, -1);
    Text_DrawTransformed(8, 24, "o+#", -1, -1, 2.0f, 2.0f, 0.0f);
    Text_DrawTransformed(8, 56, "#+#", -1, -1, 1.0f, 1.0f, 45.0f);
    Text_DrawColour(36, 40, "##", -1, -1, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF, 1.0f);
    ExpectPicture("sprite");
}
