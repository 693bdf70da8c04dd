// The late fish as a player sees them in the real game: the game's own data file in the offscreen window on OpenGL,
// the world's fish taken away and the test's own posed before every frame, by day in open water: a Koin whose
// whiskers swing behind a turn, a Chompy holding a Crayfin in its opened jaw, and the Bonefish asleep with its eye
// shut. Compared with tests/Road/data/late-fish.png; PW_WRITE_GOLDENS=1 writes it anew (look at it before committing).
#include "Road/PosedPictures.h"

#include "fish/Fish.h"

#include <cmath>

using namespace compat_test;

namespace late_picture
{

constexpr double kHoldX = 9000, kHoldY = 1800;
// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class LatePicture : public road_game::PosedPictures
{
  protected:
    static void Pose(CInstance* f, double x, double y, double angle)
    {
        Builtin("path_end", f, {});
        Set(f, "x", x);
        Set(f, "y", y);
        Set(f, "speed", 0);
        Set(f, "image_angle", angle);
        Set(f, "image_yscale", 0.5);
    }
};

TEST_F(LatePicture, KoinsWhiskersAfterATurnAChompyHoldingACrayfinAndTheSleepingBonefish)
{
    ASSERT_TRUE(StartWorld());
    Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    CInstance* lighting = First("LightingSystem");
    ASSERT_NE(lighting, nullptr);
    Hold(kHoldX, kHoldY, 40);
    const auto centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* koin = Make("Koin", cx - 300, cy);
    CInstance* chompy = Make("Chompy", cx, cy);
    CInstance* bone = Make("Bonefish", cx + 300, cy);
    ASSERT_TRUE(koin && chompy && bone);
    CInstance* hope = Instance_Find(int32_t(Get(chompy, "hope").real()));
    ASSERT_NE(hope, nullptr);
    // The Koin turned 45 degrees clockwise from where its whiskers point: they swing after it.
    Set(koin, "whisker_angle", 0);
    Set(koin, "whisker_angle_vel", 0);
    Set(chompy, "jaw_fish", Get(hope, "id"));
    m_beforeFrame = [&]
    {
        Pose(koin, cx - 300, cy, -45);
        Set(koin, "state", game::fish::fs_nullstate);
        Pose(chompy, cx, cy, 0);
        Set(chompy, "state", game::fish::fs_nullstate);
        Set(chompy, "worry_timer", 100);
        Set(hope, "state", game::fish::fs_nullstate);
        Set(hope, "image_angle", 0);
        Set(hope, "image_yscale", 0.5);
        Pose(bone, cx + 300, cy, 0);
        Set(lighting, "day_coefficient", 1);
        Set(lighting, "lightning", 0);
        Set(lighting, "lightning_flash", 0);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    };
    Hold(kHoldX, kHoldY, 12);
    EXPECT_LT(Get(koin, "whisker_angle").real(), -5) << "the whiskers follow the turn";
    EXPECT_GT(Get(koin, "whisker_angle").real(), -45) << "and lag behind it";
    EXPECT_NEAR(Get(chompy, "jaw_offset").real(), 0.33, 1e-9);
    EXPECT_TRUE(static_cast<bool>(Get(bone, "sleeping")));
    const int32_t differ = Shot("late-fish.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

} // namespace late_picture
