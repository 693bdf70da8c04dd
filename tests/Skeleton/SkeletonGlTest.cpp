// A posed skeleton drawn on the OpenGL device (llvmpipe offscreen) against a stored picture: the chain fixture at a
// frame of its walk (a turned region, a weighted mesh over a turned atlas region, slot colours), 64 x 64 over black,
// on a gradient page. With PW_WRITE_GOLDENS=1 in the environment the test writes the picture from
// what it draws instead (check it by eye before committing); on a mismatch the drawn picture is written beside the
// test as skeleton_posed-actual.png.
#include "SkeletonFixtures.h"

#include "support/GlWorld.h"
#include "support/Golden.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuilder.h"
#include "Base/Pacing.h"
#include "Resource/Skeleton.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"
#include "lib/TextureAssets.h"

#include <algorithm>
#include <string>
#include <utility>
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
    if (!device) PW_SKIP_WITHOUT_GL("no OpenGL device: " << GlWorld::Get().why);
    Draw_ResetState();
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_SRCBLEND, 5);
    RenderStateManager::SetRenderState(RS_DESTBLEND, 6);
    Draw_Clear(0xFF000000u);
    g_FrameRateTimer.SetFPS(30);

    // The 64 x 32 page as a bright, steep gradient over the regions (x 2 to 28, y 2 to 12): red grows to the right,
    // green downwards (0xAABBGGRR), so a turned or mirrored region shows, and the slots, tinted darker by walk's
    // colour keys, stay far above the tolerance.
    std::vector<uint32_t> pixels(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            pixels[size_t(y * 64 + x)] =
                0xFF800000u | uint32_t(std::min(255, 128 + y * 8)) << 8 | uint32_t(std::min(255, 112 + x * 8));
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

    std::vector<uint32_t> drawn(size_t(kSize * kSize));
    ASSERT_TRUE(device->ReadPixels({0, 0, kSize, kSize}, drawn.data()));
    Texture_Free(page);
    GR_D3D_EndFrame(false);
    GR_ResetForTests();
    // A misplaced slot or a wrong colour differs by far more pixels than the handful allowed.
    golden::Expect(PW_SKELETON_GOLDEN_DIR, "skeleton_posed", kSize, kSize, std::move(drawn), 8, 8, 100);
}

} // namespace
