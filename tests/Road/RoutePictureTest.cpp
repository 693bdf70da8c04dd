// The lit route followers in the real game: the game's own data file in the offscreen window on OpenGL, the world's
// fish taken away and a Lumos and a Volteen posed in dark water with their lights, then the Volteen scared, its light
// out. The pictures are compared with the stored ones; PW_WRITE_GOLDENS=1 writes them anew (look at them before
// committing).
#include "Road/PosedPictures.h"

#include "fish/Fish.h"

#include <cmath>

using namespace compat_test;

namespace route_picture
{

// Where the camera is held: dark open water, where a light shows.
constexpr double kHoldX = 17000, kHoldY = 6000;
// No pixel of a picture may differ from the stored one: a replay on one device draws the same pixels.
constexpr int32_t kTolerance = road_game::kPictureTolerance;

class RoutePicture : public road_game::PosedPictures
{
  protected:
    // A fish held at (x, y) off its path in the null state.
    static void Pose(CInstance* f, double x, double y)
    {
        Set(f, "state", game::fish::fs_nullstate);
        Set(f, "x", x);
        Set(f, "y", y);
        Set(f, "speed", 0);
        Set(f, "image_angle", 0);
        Set(f, "image_index", 0);
    }
};

TEST_F(RoutePicture, LumosAndVolteenCarryTheirLightsAndTheScaredVolteenGoesDark)
{
    ASSERT_TRUE(StartWorld());
    Builtin("instance_destroy", nullptr, {Object_Find("Fish")});
    CInstance* lighting = First("LightingSystem");
    ASSERT_NE(lighting, nullptr);
    Hold(kHoldX, kHoldY, 40);
    const auto centre = Centre();
    const double cx = centre.first, cy = centre.second;
    CInstance* lumos = Make("Lumos", cx - 180, cy);
    CInstance* volteen = Make("Volteen", cx + 180, cy);
    ASSERT_NE(lumos, nullptr);
    ASSERT_NE(volteen, nullptr);
    CInstance* light = Instance_Find(Get(volteen, "light").int32());
    ASSERT_NE(light, nullptr);
    bool scared = false;
    m_beforeFrame = [&]
    {
        Pose(lumos, cx - 180, cy);
        Pose(volteen, cx + 180, cy);
        Set(lighting, "day_coefficient", 1);
        Set(lighting, "lightning", 0);
        Set(lighting, "lightning_flash", 0);
        if (!scared) return;
        // A swimming step of the scared fish puts its light out; it is posed again at once.
        Set(volteen, "state", game::fish::fs_onpath);
        Set(volteen, "lungeCooldown", 100000);
        Builtin("event_perform", volteen, {7, 10});
        Pose(volteen, cx + 180, cy);
    };
    Hold(kHoldX, kHoldY, 20);
    EXPECT_EQ(Get(light, "add_blend").real(), 4210752) << "lit from its Create";
    int32_t differ = Shot("route-lit.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "route-lit.png: pixels that differ from the stored picture";

    Set(volteen, "scared", true);
    Set(volteen, "scared_x", cx + 180);
    Set(volteen, "scared_y", cy);
    scared = true;
    Hold(kHoldX, kHoldY, 20);
    EXPECT_EQ(Get(light, "add_blend").real(), 0);
    EXPECT_EQ(Get(light, "sub_blend").real(), 0);
    differ = Shot("route-volteen-dark.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    EXPECT_LE(differ, kTolerance) << "route-volteen-dark.png: pixels that differ from the stored picture";
}

} // namespace route_picture
