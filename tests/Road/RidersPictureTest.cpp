// The riders of the surface as the real game draws them: the game's own data file in the offscreen window on OpenGL,
// the world's fish taken away and the test's own posed before every frame at the water line: a flying Airy with its
// wings up, a hurt Bird trailing its loose wing, a Blossip tilted in its sway on the surface. The picture is compared
// with the stored one; PW_WRITE_GOLDENS=1 writes it anew (look at it before committing).
#include "Road/PosedPictures.h"

#include "Platform/Timing.h"
#include "fish/Fish.h"

#include <cmath>
#include <numbers>

using namespace compat_test;

namespace riders_picture
{

// Where the camera is held: the water line off the shore.
constexpr double kHoldX = 9000, kHoldY = 1300;

// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class RidersPicture : public road_game::PosedPictures
{
  protected:
    static void Pose(CInstance* f, double x, double y, double angle, double yscale)
    {
        Builtin("path_end", f, {});
        Set(f, "state", game::fish::fs_nullstate);
        Set(f, "x", x);
        Set(f, "y", y);
        Set(f, "speed", 0);
        Set(f, "image_angle", angle);
        Set(f, "image_yscale", yscale);
    }
};

TEST_F(RidersPicture, AiryWingsBirdLooseWingAndASwayingBlossip)
{
    ASSERT_TRUE(StartWorld());
    Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    CInstance* lighting = First("LightingSystem");
    ASSERT_NE(lighting, nullptr);
    Hold(kHoldX, kHoldY, 40);
    const std::pair<double, double> centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* airy = Make("Airy", cx - 320, cy - 160);
    CInstance* bird = Make("Bird", cx, cy - 170);
    CInstance* blossip = Make("Blossip", cx + 320, 1300);
    ASSERT_TRUE(airy && bird && blossip);
    const double airyScale = std::abs(Get(airy, "image_xscale").real()),
                 birdScale = std::abs(Get(bird, "image_xscale").real()),
                 blossipScale = std::abs(Get(blossip, "image_xscale").real());
    m_beforeFrame = [&]
    {
        // Facing right, its wings at the top of their beat (the beat follows the clock: its phase is set for now).
        Pose(airy, cx - 320, cy - 160, 0, airyScale);
        Set(airy, "life", 3);
        const double now = double(Timing_GetMicroseconds() / 1000);
        Set(airy, "jitter", std::numbers::pi / 2 - now / 100);
        // Hurt and still, facing right: the wing hangs where it was left, trailing back and a little down.
        Pose(bird, cx, cy - 170, 0, birdScale);
        Set(bird, "life", 0);
        Set(bird, "wing_angle", 190);
        // Tilted in its sway on the surface.
        Pose(blossip, cx + 320, 1300, 15, blossipScale);
        Set(blossip, "image_index", 0);
        Set(lighting, "day_coefficient", 1);
        Set(lighting, "lightning", 0);
        Set(lighting, "lightning_flash", 0);
    };
    Hold(kHoldX, kHoldY, 30);
    EXPECT_EQ(Get(bird, "image_index").real(), 3 - 0) << "the hurt frame: bone_index 3 less its life";
    const int32_t differ = Shot("riders-surface.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "pixels that differ from the stored picture";
}

} // namespace riders_picture
