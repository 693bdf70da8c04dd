// The scenery in the real game, on OpenGL in the offscreen window: the reef under the first casts seen from two camera
// places (its decor slides by its depth while the rock stays and the stones rest on it). The pictures are stored in
// tests/Road/data/ (scenery-*.png); scripts/record-road makes them anew.
#include "RealGame.h"

#include "Base/WindowAccess.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"

#include <cmath>

using namespace compat_test;
using namespace road_game;

namespace
{

class SceneryPlayThrough : public RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }

    bool StartWorld()
    {
        if (!StartGame()) return false;
        const int32_t world = Room_Find("NewWorld");
        for (int32_t i = 0; i < 600 && Run_CurrentRoomIndex() != world; ++i)
            Frames(1);
        Frames(30);
        return Run_CurrentRoomIndex() == world;
    }

    // The camera held at a room position (the free camera; its drift from the window's mouse taken off).
    void Hold(double x, double y, int32_t frames)
    {
        CInstance* camera = First("Camera");
        ASSERT_NE(camera, nullptr);
        auto frame = [&](double fx, double fy)
        {
            Set(camera, "free_cam", true);
            Set(camera, "free_x", fx);
            Set(camera, "free_y", fy);
            Frame();
        };
        frame(x, y);
        const double driftX = Get(camera, "x").real() - x, driftY = Get(camera, "y").real() - y;
        for (int32_t i = 0; i < frames; ++i)
            frame(x - driftX, y - driftY);
        EXPECT_NEAR(Get(camera, "x").real(), x, 0.5);
        EXPECT_NEAR(Get(camera, "y").real(), y, 0.5);
    }

    void Picture(const char* name)
    {
        SCOPED_TRACE(name);
        Builtin("screen_save", nullptr, {name});
        const int32_t differ = CompareWithStored(name);
        EXPECT_GE(differ, 0) << "no stored picture to compare with";
        EXPECT_LE(differ, kPictureTolerance) << "pixels that differ (written beside it as -actual)";
    }

    static CInstance* Nearest(const char* object, double x, double y)
    {
        const pwl::Value id = Builtin("instance_nearest", nullptr, {x, y, Object_Find(object)});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
};

TEST_F(SceneryPlayThrough, ReefSlidesWithTheCameraWhileItsRockStays)
{
    ASSERT_TRUE(StartWorld());
    CInstance* coral = Nearest("CoralFG", 2900, 3100);
    CInstance* rock = Nearest("Rock", 3600, 2950);
    ASSERT_TRUE(coral && rock);
    Hold(3600, 2800, 150);
    const double coralX = Get(coral, "x").real();
    // The stones have come down onto the rock by now and rest there.
    for (int32_t k = 0; k < 2; ++k)
    {
        CInstance* stone = Instance_FindNth(nullptr, nullptr, Object_Find("Hookable"), k);
        ASSERT_NE(stone, nullptr);
        EXPECT_TRUE(static_cast<bool>(Get(stone, "settled"))) << k;
    }
    Picture("scenery-reef.png");
    Hold(4000, 2800, 5);
    // A coral in front of the play trails the camera by a tenth of its depth of the move; the rock stays.
    const double f = Get(coral, "scene_depth").real();
    EXPECT_NEAR(f, 0.1 * Get(coral, "depth").real(), 1e-6);
    EXPECT_GT(f, 0);
    EXPECT_NEAR(Get(coral, "x").real() - coralX, 400 * f, 0.5);
    EXPECT_EQ(Get(rock, "x").real(), 3600);
    Picture("scenery-reef-moved.png");
}

} // namespace
