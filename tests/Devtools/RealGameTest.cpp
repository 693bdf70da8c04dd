// The developer tools in the game itself (data.win, headless), worked as the developer works them: with `debug` off
// the wheel opens no free camera, a left press on a fish plucks nothing and the Keeper's O writes only its test line;
// F9 held through J U N I P Y switches `debug` on, and then the wheel opens the free camera, a left press on a fish
// plucks it, the left button coming up puts it back, and O writes the species report.
#include "DevtoolsTest.h"

#include "Input/IO_Input.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "support/Files.h"

#include <cmath>

using namespace compat_test;
using namespace devtools_test;

namespace
{

using test_files::ReadBytes;

class RealGameTest : public compat_test::Run
{
  protected:
    CInstance* First(const char* object, int n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() < 0 ? nullptr : Instance_Find(id.int32());
    }
    void Press(int32_t key)
    {
        IO_OnKeyDown(key, false);
        Frames(1);
        IO_OnKeyUp(key);
        Frames(1);
    }
    // The fish nearest the middle of view 0 that is neither hooked nor caught.
    CInstance* FishInView()
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double cx = Builtin("camera_get_view_x", nullptr, {camera}).real() +
                          Builtin("camera_get_view_width", nullptr, {camera}).real() / 2;
        const double cy = Builtin("camera_get_view_y", nullptr, {camera}).real() +
                          Builtin("camera_get_view_height", nullptr, {camera}).real() / 2;
        CInstance* best = nullptr;
        double nearest = 1e18;
        for (int n = 0; CInstance* f = First("Fish", n); ++n)
        {
            const double state = Get(f, "state").real();
            const double d = std::hypot(Get(f, "x").real() - cx, Get(f, "y").real() - cy);
            if (state != 3 && state != 4 && d < nearest) best = f, nearest = d;
        }
        return best;
    }
    // Moves the pointer until the game puts it on the middle of the fish's box: each move is worked out from where
    // the pointer is, where the game says it points in the room and how far the room point went for a small first
    // move. False when it never gets there.
    bool PointAt(CInstance* fish, int32_t& wx, int32_t& wy)
    {
        wx = Builtin("window_get_width", nullptr).int32() / 2;
        wy = Builtin("window_get_height", nullptr).int32() / 2;
        Move(wx, wy);
        const double rx = RoomX(), ry = RoomY();
        Move(wx + 8, wy + 8);
        const double gx = (RoomX() - rx) / 8, gy = (RoomY() - ry) / 8;
        if (std::abs(gx) < 1e-6 || std::abs(gy) < 1e-6) return false;
        for (int32_t k = 0; k < 8; ++k)
        {
            wx = Builtin("window_mouse_get_x", nullptr).int32();
            wy = Builtin("window_mouse_get_y", nullptr).int32();
            if (Over(fish)) return true;
            const double ex = CentreX(fish) - RoomX(), ey = CentreY(fish) - RoomY();
            Move(wx + ex / gx, wy + ey / gy);
        }
        return Over(fish);
    }
    // The same in the free camera, which pans by the pointer's distance from the middle of the window in every frame:
    // the pointer kept in the middle, nudged for one frame at a time until the camera has the fish under it.
    bool PanOnto(CInstance* fish, int32_t& wx, int32_t& wy)
    {
        wx = Builtin("window_get_width", nullptr).int32() / 2;
        wy = Builtin("window_get_height", nullptr).int32() / 2;
        Move(wx, wy);
        const double rx = RoomX(), ry = RoomY();
        Nudge(wx, wy, 8, 8);
        const double gx = (RoomX() - rx) / 8, gy = (RoomY() - ry) / 8;
        if (std::abs(gx) < 1e-6 || std::abs(gy) < 1e-6) return false;
        for (int32_t k = 0; k < 8; ++k)
        {
            if (Over(fish)) return true;
            const double ex = CentreX(fish) - RoomX(), ey = CentreY(fish) - RoomY();
            Nudge(wx, wy, ex / gx, ey / gy);
        }
        return Over(fish);
    }
    static double CentreX(CInstance* i) { return (Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2; }
    static double CentreY(CInstance* i) { return (Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2; }
    static double RoomX() { return Mouse_GetRoomX(0); }
    // The pointer a few pixels inside the fish's box.
    static bool Over(CInstance* i)
    {
        return RoomX() > Get(i, "bbox_left").real() + 2 && RoomX() < Get(i, "bbox_right").real() - 2 &&
               RoomY() > Get(i, "bbox_top").real() + 2 && RoomY() < Get(i, "bbox_bottom").real() - 2;
    }
    static double RoomY() { return Mouse_GetRoomY(0); }
    void Move(double x, double y)
    {
        IO_OnMouseMove(int32_t(std::lround(x)), int32_t(std::lround(y)));
        Frames(1);
    }
    // The pointer moved by (dx, dy) from (x, y) for one frame and back.
    void Nudge(int32_t x, int32_t y, double dx, double dy)
    {
        Move(x + dx, y + dy);
        Move(x, y);
    }
    // A left press on the fish (the pointer put on it first), the button still down.
    bool PressOn(CInstance* fish, bool freeCamera)
    {
        int32_t wx = 0, wy = 0;
        if (!(freeCamera ? PanOnto(fish, wx, wy) : PointAt(fish, wx, wy))) return false;
        IO_OnMouseDown(1, wx, wy);
        Frames(1);
        return true;
    }
    void LetGo()
    {
        IO_OnMouseUp(1, int32_t(Builtin("window_get_width", nullptr).real() / 2),
                     int32_t(Builtin("window_get_height", nullptr).real() / 2));
        Frames(1);
    }
};

TEST_F(RealGameTest, OnlyDebugReachesTheFreeCameraAndThePluck)
{
    ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
    DebugOutput out;
    CInstance* camera = nullptr;
    // On to the world: its own camera (the title's fixed camera is one of the Camera family too).
    const auto worldCamera = [&] { return camera && Get(camera, "object_index").real() == Object_Find("Camera"); };
    for (int i = 0; i < 600 && !(worldCamera() && Builtin("instance_number", nullptr, {7}).real() > 0); ++i)
    {
        Frames(1);
        camera = First("Camera");
    }
    ASSERT_NE(camera, nullptr);
    CInstance* fac = First("FishActivationController");
    ASSERT_NE(fac, nullptr);
    ASSERT_FALSE(Builtin("variable_global_get", nullptr, {"debug"}));

    IO_OnKeyDown(79, false);
    IO_OnWheelUp();
    Frames(1);
    IO_OnKeyUp(79);
    Frames(1);
    EXPECT_FALSE(Get(camera, "free_cam"));
    CInstance* fish = FishInView();
    ASSERT_NE(fish, nullptr) << "a fish in view";
    ASSERT_TRUE(PressOn(fish, false)) << "the pointer on the fish";
    LetGo();
    Frames(1);
    EXPECT_EQ(Get(fac, "plucked_fish").real(), -1);
    EXPECT_NE(Get(fish, "state").real(), 16);
    EXPECT_EQ(out.text.find("=========="), std::string::npos);
    // O writes its test line in every mode.
    EXPECT_FALSE(out.text.empty());

    // F9 held through J U N I P Y.
    IO_OnKeyDown(120, false);
    Frames(1);
    for (int32_t key : {'J', 'U', 'N', 'I', 'P', 'Y'})
        Press(key);
    IO_OnKeyUp(120);
    Frames(1);
    ASSERT_TRUE(Builtin("variable_global_get", nullptr, {"debug"})) << "the developer keys switch debug on";
    IO_OnWheelUp();
    Frames(1);
    ASSERT_TRUE(Get(camera, "free_cam"));
    fish = FishInView();
    ASSERT_NE(fish, nullptr) << "a fish in view";
    const double depth = Get(fish, "depth").real();
    ASSERT_TRUE(PressOn(fish, true)) << "the camera panned onto the fish";
    EXPECT_EQ(Get(fac, "plucked_fish").real(), Get(fish, "id").real());
    Frames(1);
    EXPECT_EQ(Get(fish, "state").real(), 16);
    LetGo();
    Frames(1);
    EXPECT_EQ(Get(fac, "plucked_fish").real(), -1);
    EXPECT_EQ(Get(fish, "depth").real(), depth);
    EXPECT_NE(Get(fish, "state").real(), 16);

    // With `debug` on, O writes the species report.
    IO_OnKeyDown(79, false);
    Frames(1);
    IO_OnKeyUp(79);
    EXPECT_NE(out.text.find("=========="), std::string::npos);
}

} // namespace
