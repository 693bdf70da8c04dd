// The Maw as a player sees it in the game's own world, in the offscreen window: held still by day in open water with
// a bulbfish before its mouth (the game's title message cleared), compared with tests/Road/data/huge-maw.png
// (PW_WRITE_GOLDENS=1 writes it anew).
#include "Road/RealGame.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <functional>

using namespace compat_test;

namespace huge_maw_picture
{

class HugeMawPicture : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        if (m_beforeFrame) m_beforeFrame();
        Window_ProcessMessages();
        Frames(1);
    }

    std::function<void()> m_beforeFrame;
};

TEST_F(HugeMawPicture, TheMawHangsInOpenWaterBeforeABulbfish)
{
    ASSERT_TRUE(StartGame());
    const int32_t world = Room_Find("NewWorld");
    for (int32_t k = 0; k < 600 && Run_CurrentRoomIndex() != world; ++k)
        Frame();
    for (int32_t k = 0; k < 30; ++k)
        Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), world);
    if (CInstance* ambiance = First("AmbianceController")) Builtin("instance_destroy", ambiance, {});
    const double cx = 6000, cy = 2600;
    auto make = [&](const char* object, double x)
    {
        const pwl::Value id = Builtin("instance_create_depth", nullptr, {x, cy, -17, Object_Find(object)});
        return Instance_Find(id.int32());
    };
    CInstance* maw = make("Maw", cx - 60);
    CInstance* bulb = make("Bulbfish", cx + 140);
    ASSERT_TRUE(maw && bulb);
    CInstance* camera = First("Camera");
    CInstance* lighting = First("LightingSystem");
    ASSERT_TRUE(camera && lighting);
    // Both held still facing right, in full daylight, no message over them.
    m_beforeFrame = [&]
    {
        for (CInstance* f : {maw, bulb})
        {
            Set(f, "state", 11);
            Set(f, "x", f == maw ? cx - 60 : cx + 140);
            Set(f, "y", cy);
            Set(f, "speed", 0);
            Set(f, "image_angle", 0);
            Set(f, "image_index", 0);
            Set(f, "image_yscale", 0.5);
        }
        Set(lighting, "day_coefficient", 1);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    };
    // The free camera on them, its drift from the unmoved mouse measured and taken off.
    auto hold = [&](double x, double y)
    {
        Set(camera, "free_cam", true);
        Set(camera, "free_x", x);
        Set(camera, "free_y", y);
        Frame();
    };
    hold(cx, cy);
    const double driftX = Get(camera, "x").real() - cx, driftY = Get(camera, "y").real() - cy;
    for (int32_t k = 0; k < 30; ++k)
        hold(cx - driftX, cy - driftY);
    Builtin("screen_save", nullptr, {"huge-maw.png"});
    const int32_t differ = road_game::CompareWithStored("huge-maw.png");
    EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
    // The Maw covers some 5000 pixels of the shot: far more than the allowance.
    EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
}

} // namespace huge_maw_picture
