// The standard fish drawing: skeleton frames, the alpha rules and the light that follows a fish.
#include "Compat/CompatWorld.h"

#include "Object/Object_Main.h"
#include "fish/Fish.h"

using namespace compat_test;

namespace
{

// Calls pwl_Script_fish_basicdraw on one fish at a time and checks the alpha, frame and light it
// leaves behind. SetUp places a Lure 100 pixels from where Fish puts its fish and a LightingSystem
// with a flash of 0.25, and both feed the alpha rule. The lamp object's user event 10 only counts
// its calls, so a draw of the light shows up in m_lampDraws.
class FishDrawTest : public Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        m_lamp = m_world.Object("TestC", -1, 0, {"pwl_Object_TestC_Other_20"});
        On("pwl_Object_TestC_Other_20", [this](pwl::Instance&) { ++m_lampDraws; });
        ASSERT_TRUE(Start(m_world));
        m_lure = Make(Object_Find("Lure"), 600, 100);
        m_lighting = Make(Object_Find("LightingSystem"));
        Set(m_lighting, "lightning_flash", 0.25);
    }

    // A dead-looking fish that draws nothing itself (life 0, no bone frame), so only the rules run.
    CInstance* Fish(double size, double alphaOverride)
    {
        CInstance* f = Make(Object_Find("Cowfish"), 500, 100);
        Set(f, "life", 0);
        Set(f, "size", size);
        Set(f, "bone_index", -1);
        Set(f, "alpha_override", alphaOverride);
        Set(f, "translucent", false);
        Set(f, "light", -1);
        return f;
    }

    World m_world;
    int32_t m_lamp = -1;
    int32_t m_lampDraws = 0;
    CInstance* m_lure = nullptr;
    CInstance* m_lighting = nullptr;
};

TEST_F(FishDrawTest, AlphaFollowsTheLightningNearTheLureAndTheOverride)
{
    const struct
    {
        // Near the lure, size 1 gives 1 - 0.25 = 0.75 while size 3 stays at 1. An override of 0.4
        // replaces the flash result, -0.3 counts by its magnitude, and 1 still leaves 0.75.
        double size, override;
        double alpha;
    } rows[] = {{1, 2, 0.75}, {3, 2, 1}, {1, 0.4, 0.4}, {1, -0.3, 0.3}, {1, 1, 0.75}};
    for (const auto& row : rows)
    {
        CInstance* f = Fish(row.size, row.override);
        Call(pwl_Script_fish_basicdraw, f);
        EXPECT_NEAR(Get(f, "image_alpha").real(), row.alpha, 1e-6) << row.size << " " << row.override;
    }
    CInstance* far = Fish(1, 2);
    // Now 1400 pixels from the lure; size, override and flash match the first row, so distance
    // alone lifts 0.75 to 1.
    Set(far, "x", 2000);
    Call(pwl_Script_fish_basicdraw, far);
    EXPECT_EQ(Get(far, "image_alpha").real(), 1) << "far from the lure";
}

TEST_F(FishDrawTest, SkeletonFramesAndTheLightThatFollows)
{
    CInstance* f = Fish(3, 2);
    Set(f, "bone_index", 3);
    Set(f, "life", 0);
    Set(f, "image_angle", 30);
    Set(f, "image_xscale", 1.5);
    Set(f, "image_yscale", -1.5);
    CInstance* lamp = Make(m_lamp, 0, 0);
    Set(lamp, "image_scale", 2);
    Set(lamp, "visible", false);
    Set(f, "light", double(lamp->m_id));
    Call(pwl_Script_fish_basicdraw, f);
    EXPECT_EQ(Get(f, "image_index").real(), 3) << "bone_index - life";
    EXPECT_EQ(Get(lamp, "x").real(), 500);
    EXPECT_EQ(Get(lamp, "y").real(), 100);
    EXPECT_EQ(Get(lamp, "image_angle").real(), 30);
    // The fish's scale times the lamp's own image_scale: 1.5 * 2 = 3 and -1.5 * 2 = -3, so a
    // flipped fish flips its light.
    EXPECT_EQ(Get(lamp, "image_xscale").real(), 3);
    EXPECT_EQ(Get(lamp, "image_yscale").real(), -3);
    EXPECT_EQ(Get(lamp, "image_index").real(), 3);
    EXPECT_EQ(m_lampDraws, 1) << "drawn through its user event 10 though it is not visible";
}

} // namespace
