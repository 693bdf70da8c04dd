// The developer tools in the game itself (data.win, headless): with `debug` off the wheel opens no free camera and a
// press on a fish plucks nothing and the Keeper's O writes only its test line; with it on, the wheel opens the free
// camera, a press plucks a fish, the left button coming up puts it back, and O writes the species report.
#include "DevtoolsTest.h"

#include "Input/IO_Input.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"

PWL_DECLARE_EVENT(Fish, Mouse, 4);

using namespace compat_test;
using namespace devtools_test;

namespace
{

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RealGameTest : public compat_test::Run
{
  protected:
    CInstance* First(const char* object, int n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() < 0 ? nullptr : Instance_Find(id.int32());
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
    // A plain fish of the road (the first fish of the world is the ancient king, who keeps to his court).
    CInstance* fish = First("Swooper");
    ASSERT_NE(fish, nullptr);
    CInstance* fac = First("FishActivationController");
    ASSERT_NE(fac, nullptr);
    ASSERT_FALSE(Builtin("variable_global_get", nullptr, {"debug"}));

    IO_OnKeyDown(79, false);
    IO_OnWheelUp();
    Frames(1);
    IO_OnKeyUp(79);
    pwl_Object_Fish_Mouse_4(fish, fish);
    IO_OnMouseDown(1, 10, 10);
    Frames(1);
    IO_OnMouseUp(1, 10, 10);
    Frames(1);
    EXPECT_FALSE(Get(camera, "free_cam"));
    EXPECT_EQ(Get(fac, "plucked_fish").real(), -1);
    EXPECT_NE(Get(fish, "state").real(), 16);
    EXPECT_EQ(out.text.find("=========="), std::string::npos);
    // O writes its test line in every mode.
    EXPECT_FALSE(out.text.empty());

    Builtin("variable_global_set", nullptr, {"debug", true});
    IO_OnWheelUp();
    Frames(1);
    ASSERT_TRUE(Get(camera, "free_cam"));
    const double depth = Get(fish, "depth").real();
    pwl_Object_Fish_Mouse_4(fish, fish);
    EXPECT_EQ(Get(fac, "plucked_fish").real(), Get(fish, "id").real());
    Frames(2);
    EXPECT_EQ(Get(fish, "state").real(), 16);
    IO_OnMouseDown(1, 10, 10);
    Frames(1);
    IO_OnMouseUp(1, 10, 10);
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
