// The giants of the deep as a player sees them in the real game: the game's own data file in the offscreen window on
// OpenGL, the world's fish and the Dragon's body taken away and the test's own posed before every frame in open water
// by day. The Dragon swimming (jaw shut, sulking) and caught (curled up, one arm of each pair hidden), the Abyssal
// with its eye and tail, the Problematicus just after a turn (its parts lagging), the Dunkan masked beside one
// bare with its mask's halves floating, and a hot Magmer with its glow. The pictures are compared with the stored
// ones; PW_WRITE_GOLDENS=1 writes them anew (look at them before committing).
#include "Road/PosedPictures.h"

#include "fish/Fish.h"

#include <functional>
#include <string>
#include <vector>

using namespace compat_test;

namespace giants_picture
{

constexpr double kHoldX = 9000, kHoldY = 1800;
// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class GiantsPicture : public road_game::PosedPictures
{
  protected:
    bool StartSea()
    {
        if (!StartWorld()) return false;
        Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
        for (const char* part : {"DragonNeck", "DragonSegment", "DragonTail", "DragonArmSmall", "DragonArmBig",
                                 "DragonJaw", "DunkanTJ", "DunkanBJ", "Egg"})
            Builtin("instance_destroy", nullptr, {Object_Find(part)});
        m_lighting = First("LightingSystem");
        return m_lighting != nullptr;
    }
    static void Pose(CInstance* f, double state, double x, double y, double angle)
    {
        Builtin("path_end", f, {});
        Set(f, "state", state);
        Set(f, "x", x);
        Set(f, "y", y);
        Set(f, "nothungry_x", x);
        Set(f, "nothungry_y", y);
        Set(f, "speed", 0);
        Set(f, "image_angle", angle);
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    void Day()
    {
        Set(m_lighting, "day_coefficient", 1);
        Set(m_lighting, "lightning", 0);
        Set(m_lighting, "lightning_flash", 0);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    }
    void Check(const char* name)
    {
        const int32_t differ = Shot(name);
        EXPECT_GE(differ, 0) << name << ": the stored picture has the shot's size";
        EXPECT_LE(differ, kTolerance) << name << ": pixels that differ from the stored picture";
    }

    CInstance* m_lighting = nullptr;
};

TEST_F(GiantsPicture, TheDragonSwimmingAndCaught)
{
    ASSERT_TRUE(StartSea());
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 10);
    const auto centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* dragon = Make("Dragon", cx - 420, cy);
    ASSERT_NE(dragon, nullptr);
    ASSERT_EQ(Count("DragonSegment"), 10);
    double state = game::fish::fs_nothungry;
    m_beforeFrame = [&]
    {
        Pose(dragon, state, cx - 420, cy - 40, 0);
        Set(dragon, "image_yscale", 0.2);
        Day();
    };
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 60);
    EXPECT_EQ(Count("DragonArmSmall") + Count("DragonArmBig"), 4);
    Check("giants-dragon.png");
    // Caught, it sticks where it lies (to itself, as on a deck).
    for (const char* field : {"stick_angle", "stick_dist", "stick_x_offset", "stick_y_offset"})
        Set(dragon, field, 0);
    Set(dragon, "stick_target", Get(dragon, "id"));
    Set(dragon, "stuck", true);
    state = game::fish::fs_caught;
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 60);
    Check("giants-dragon-caught.png");
    // While it lies caught, an egg anywhere in the sea is gone at its next End Step.
    ASSERT_NE(Make("Egg", cx + 3000, cy + 2000), nullptr);
    EXPECT_EQ(Count("Egg"), 1);
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 1);
    EXPECT_EQ(Count("Egg"), 0);
}

TEST_F(GiantsPicture, TheAbyssalAndTheProblematicusAfterATurn)
{
    ASSERT_TRUE(StartSea());
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 10);
    const auto centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* abyssal = Make("Abyssal", cx - 480, cy - 120);
    CInstance* problem = Make("Problematicus", cx + 20, cy + 60);
    ASSERT_TRUE(abyssal && problem);
    double turn = 0;
    m_beforeFrame = [&]
    {
        Pose(abyssal, game::fish::fs_nullstate, cx - 480, cy - 120, 0);
        Set(abyssal, "image_yscale", 0.4);
        Pose(problem, game::fish::fs_nullstate, cx + 20, cy + 60, turn);
        Set(problem, "image_yscale", 0.4);
        Day();
    };
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 60);
    turn = -30; // the head turns up at once; its parts follow, a tenth of the lag a step
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 6);
    Check("giants-abyssal-problematicus.png");
}

TEST_F(GiantsPicture, TheDunkanMaskedAndBareAndAHotMagmer)
{
    ASSERT_TRUE(StartSea());
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 10);
    const auto centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* masked = Make("Dunkan", cx - 380, cy - 150);
    CInstance* bare = Make("Dunkan", cx + 20, cy - 150);
    CInstance* magmer = Make("Magmer", cx + 360, cy + 170);
    ASSERT_TRUE(masked && bare && magmer);
    // Six bombs break the bare one's mask: its halves fly off and float about the water line.
    for (int32_t k = 0; k < 6; ++k)
    {
        Set(bare, "state", game::fish::fs_bombed);
        Builtin("script_execute", bare, {Builtin("asset_get_index", nullptr, {"fish_bombed_step"})});
    }
    EXPECT_FALSE(static_cast<bool>(Get(bare, "hasMask")));
    CInstance* top = First("DunkanTJ");
    CInstance* bottom = First("DunkanBJ");
    ASSERT_TRUE(top && bottom);
    m_beforeFrame = [&]
    {
        Pose(masked, game::fish::fs_nullstate, cx - 380, cy - 150, 0);
        Pose(bare, game::fish::fs_nullstate, cx + 20, cy - 150, 0);
        Pose(magmer, game::fish::fs_nullstate, cx + 360, cy + 170, 0);
        for (CInstance* f : {masked, bare, top, bottom})
            Set(f, "image_yscale", Get(f, "image_xscale"));
        Set(magmer, "image_yscale", 0.5);
        Set(magmer, "heat_level", 1);
        Pose(top, 0, cx - 200, cy + 140, 10);
        Pose(bottom, 0, cx - 40, cy + 160, -10);
        Day();
    };
    road_game::PosedPictures::Hold(kHoldX, kHoldY, 40);
    EXPECT_EQ(Get(masked, "image_index").real(), 0);
    EXPECT_EQ(Get(bare, "image_index").real(), 3);
    Check("giants-dunkan-magmer.png");
}

} // namespace giants_picture
