// A posed skeleton drawn on the OpenGL device (llvmpipe offscreen) against a stored picture: the chain fixture at a
// frame of its walk (a turned region, a weighted mesh over a turned atlas region, slot colours), 64 x 64 over black,
// on a gradient page. With PW_WRITE_GOLDENS=1 in the environment the test writes the picture from
// what it draws instead (check it by eye before committing); on a mismatch the drawn picture is written beside the
// test as skeleton_posed-actual.png.
#include "SkeletonFixtures.h"

#include "support/GlWorld.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Run/Run_Pacing.h"
#include "Skeleton/Skeleton.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"
#include "lib/TextureAssets.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef PW_SKELETON_GOLDEN_DIR
#error "PW_SKELETON_GOLDEN_DIR names the folder of the stored pictures"
#endif

namespace
{

constexpr int kSize = GlWorld::kSize;

TEST(SkeletonGl, APosedSkeletonMatchesItsPicture)
{
    Host::GpuDevice* device = GlWorld::BeginTest();
    if (!device) GTEST_SKIP() << "no OpenGL device: " << GlWorld::Get().why;
    Draw_ResetState();
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
    Draw_Clear(0xFF000000u);
    g_FrameRateTimer.SetFPS(30);

    // The 64 x 32 page as a gradient: red grows to the right, green downwards (0xAABBGGRR), so a turned or
    // mirrored region shows.
    std::vector<uint32_t> pixels(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] = 0xFF400000u | uint32_t(y * 8) << 8 | uint32_t(x * 4);
    const int32_t page = Texture_CreateFromData(64, 32, pixels.data(), pixels.size() * 4);
    ASSERT_GE(page, 0);
    CSkeletonSprite skeleton;
    const std::string json = kSkeletonText;
    ASSERT_TRUE(skeleton.LoadFromTexts(json.data(), json.size(), kAtlasText, std::strlen(kAtlasText)))
        << skeleton.Error();
    const_cast<Kit::Atlas*>(skeleton.Atlas())->pages[0].texture = page;
    // Frame 9 of walk at 30 a second: 0.3 s, the body turned by 27 degrees, the arm still shown.
    skeleton.Draw("walk", nullptr, 9, 14, 60, 1.25f, 1.25f, 20, 0xFFFFFF, 1, nullptr);
    VertexBuilder_Flush();

    gamedata::Image actual{kSize, kSize, std::vector<uint32_t>(size_t(kSize * kSize))};
    ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, actual.pixels.data()));
    for (uint32_t& p : actual.pixels)
        p |= 0xFF000000u;
    Texture_Free(page);
    GR_D3D_EndFrame(false);
    GR_ResetForTests();

    const std::string path = std::string(PW_SKELETON_GOLDEN_DIR) + "/skeleton_posed.png";
    if (const char* write = std::getenv("PW_WRITE_GOLDENS"); write && *write == '1')
    {
        const std::vector<uint8_t> png = gamedata::EncodePng(actual, 2);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(stored.empty()) << path << " is missing (PW_WRITE_GOLDENS=1 writes it)";
    int32_t width = 0, height = 0;
    uint32_t* expected = Image_DecodePNG(stored.data(), stored.size(), width, height, false);
    ASSERT_TRUE(expected && width == kSize && height == kSize) << path;
    // Channels may differ by a few levels (rasteriser rounding); a misplaced slot or a wrong colour differs by far
    // more pixels than the handful allowed.
    int bad = 0, lit = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i)
    {
        const uint32_t a = actual.pixels[i], e = expected[i];
        lit += (a & 0xFFFFFF) != 0;
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(a >> shift & 255) - int(e >> shift & 255)) > 8)
            {
                ++bad;
                break;
            }
    }
    Image_FreePixels(expected);
    EXPECT_GT(lit, 100) << "nothing drawn";
    EXPECT_LE(bad, 8) << bad << " pixels differ; see skeleton_posed-actual.png";
    if (bad > 8)
    {
        const std::vector<uint8_t> png = gamedata::EncodePng(actual, 2);
        std::ofstream("skeleton_posed-actual.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
}

} // namespace
