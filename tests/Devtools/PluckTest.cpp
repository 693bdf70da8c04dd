// The developer fish pluck through the Fish press handler and the controller's release handler, one step of motion,
// and the self-test and timing scripts.
#include "DevtoolsTest.h"

#include "Input/IO_Input.h"
#include "Object/Object_Main.h"

// Calls the fish's press handler and the controller's release handler directly, with no mouse
// button fed in, and reads the outcome from the instances' variables. Both handlers share the
// controller's plucked_fish: a press stores the fish's id there and a release puts back -1. A held
// fish is in state 16 at depth -25, and fish_do_plucked is called by hand for one step of its
// motion. A press takes hold only with the global debug and the camera's free_cam both on, so
// SetUp turns them on and single tests turn them off.
PWL_DECLARE_EVENT(Fish, Mouse, 4);
PWL_DECLARE_EVENT(FishActivationController, Mouse, GlobalLeftReleased);

using namespace compat_test;
using namespace devtools_test;

namespace
{

class PluckTest : public DevtoolsRun
{
  protected:
    // A room twice the window's size: room points are twice the window's.
    void Prepare() override
    {
        // The size has to be set here because Prepare runs before the world starts; the halving in
        // Pointer relies on this ratio.
        m_world.Room().width = 1280;
        m_world.Room().height = 960;
    }
    // Takes room coordinates and halves them for the window, so room (600, 1300) goes in as (300,
    // 650). The division is on integers, so only even values arrive exactly. The frame steps the
    // whole game, which is why the tests call this before making the fish whose single step they
    // measure.
    void Pointer(int x, int y)
    {
        IO_OnMouseMove(x / 2, y / 2);
        Frames(1);
    }
    void SetUp() override
    {
        DevtoolsRun::SetUp();
        Debug(true);
        m_fac = Make(Object_Find("FishActivationController"));
        Set(m_fac, "plucked_fish", -1);
        m_camera = Make(Object_Find("Camera"));
        Set(m_camera, "free_cam", true);
    }
    void Debug(bool on) { Builtin("variable_global_set", nullptr, {"debug", on}); }
    // Depth 7 is a marker: plucking changes it to -25, so finding 7 again shows that the release
    // restored it. By default life equals MAX_LIFE, which makes an unhurt fish.
    CInstance* NewFish(const char* object, double state = 0, double life = 3)
    {
        CInstance* f = Make(Object_Find(object), 500, 1300);
        Set(f, "state", state);
        Set(f, "life", life);
        Set(f, "MAX_LIFE", 3);
        Set(f, "depth", 7);
        Set(f, "image_angle", 0);
        Set(f, "bombed_angle", 0);
        return f;
    }
    void Press(CInstance* f) { pwl_Object_Fish_Mouse_4(f, f); }
    void Release() { pwl_Object_FishActivationController_Mouse_GlobalLeftReleased(m_fac, m_fac); }
    double Num(CInstance* i, const char* n) { return Get(i, n).real(); }
    int32_t Id(CInstance* f) { return int32_t(Num(f, "id")); }

    CInstance* m_fac = nullptr;
    CInstance* m_camera = nullptr;
};

TEST_F(PluckTest, PressAndRelease)
{
    // States 3 and 4 refuse the pluck. For the others, life and the earlier state decide what the
    // release gives: an unhurt Swooper goes to 2, and so does one short by only 0.000005, while
    // life 2 of 3 gives 14. Puff reaches 2 even with life 0.5 and gets 14 only at 0. Bulbfish
    // taken in state 7 goes back to 7.
    const struct
    {
        const char* object;
        double state, life;
        bool freeCam;
        bool plucked;
        double after;
        const char* lines;
    } cases[] = {
        {"Swooper", 0, 3, false, false, 0, ""},
        {"Swooper", 3, 3, true, false, 3, ""},
        {"Swooper", 4, 3, true, false, 4, ""},
        {"Swooper", 8, 3, true, true, 2, "Returned to: fs_returning\n"},
        {"Swooper", 0, 3 - 0.000005, true, true, 2, "Returned to: fs_returning\n"},
        {"Swooper", 0, 2, true, true, 14, ""},
        {"Bulbfish", 7, 3, true, true, 7, "Plucked special state Bulbfish.\nReturned to: fs_special\n"},
        {"Bulbfish", 0, 3, true, true, 2, "Returned to: fs_returning\n"},
        {"Puff", 0, 0.5, true, true, 2, "Returned to: fs_returning\n"},
        {"Puff", 0, 0, true, true, 14, ""},
    };
    for (const auto& c : cases)
    {
        // Written for every row because the first one turns it off; the last row leaves it on,
        // which the presses after the loop need.
        Set(m_camera, "free_cam", c.freeCam);
        CInstance* f = NewFish(c.object, c.state, c.life);
        // A new capture for each row, so the text compared below holds this fish's lines alone.
        DebugOutput out;
        Press(f);
        EXPECT_EQ(Num(m_fac, "plucked_fish"), c.plucked ? Id(f) : -1) << c.object << " " << c.state;
        if (c.plucked)
        {
            EXPECT_EQ(Num(f, "state"), 16);
            EXPECT_EQ(Num(f, "depth"), -25);
            EXPECT_EQ(Num(f, "bombed_angle"), -10000);
        }
        Release();
        EXPECT_EQ(Num(f, "state"), c.after) << c.object << " " << c.state << " " << c.life;
        EXPECT_EQ(Num(f, "depth"), 7);
        EXPECT_EQ(out.text, c.lines) << c.object << " " << c.state;
        EXPECT_EQ(Num(m_fac, "plucked_fish"), -1);
    }

    // Two fish under the pointer: the first pressed is held; the second is left alone.
    CInstance* a = NewFish("Swooper");
    CInstance* b = NewFish("Swooper");
    Press(a);
    Press(b);
    EXPECT_EQ(Num(m_fac, "plucked_fish"), Id(a));
    EXPECT_EQ(Num(b, "state"), 0);
    // Destroyed while held: the release only forgets it, and the next press plucks another fish.
    Builtin("instance_destroy", a);
    Release();
    EXPECT_EQ(Num(m_fac, "plucked_fish"), -1);
    Press(b);
    EXPECT_EQ(Num(m_fac, "plucked_fish"), Id(b));
    Release();

    // With debug off nothing is plucked.
    Debug(false);
    Press(b);
    EXPECT_EQ(Num(m_fac, "plucked_fish"), -1);
}

// With debug off the release handler leaves the fish in state 16. The fish's own plucked step then
// does the letting go: it sets state 2, restores the depth and clears plucked_fish.
TEST_F(PluckTest, AHeldFishIsLetGoOnceDebugIsOff)
{
    CInstance* f = NewFish("Swooper");
    Press(f);
    Debug(false);
    Release();
    EXPECT_EQ(Num(f, "state"), 16);
    Call(pwl_Script_fish_do_plucked, f);
    EXPECT_EQ(Num(f, "state"), 2);
    EXPECT_EQ(Num(f, "depth"), 7);
    EXPECT_EQ(Num(m_fac, "plucked_fish"), -1);

    // A fish left plucked that the controller does not hold swims home; the held one stays held.
    Debug(true);
    CInstance* held = NewFish("Swooper");
    Press(held);
    // Made directly in state 16 without a press, so the controller never stored its id. Its step
    // must not clear plucked_fish, which belongs to the other fish.
    CInstance* stray = NewFish("Swooper", 16);
    Debug(false);
    Call(pwl_Script_fish_do_plucked, stray);
    EXPECT_EQ(Num(stray, "state"), 2);
    EXPECT_EQ(Num(m_fac, "plucked_fish"), Id(held));
}

TEST_F(PluckTest, OneStepTowardThePointer)
{
    // 100 pixels to the right of a fish that stood still: 99 pixels in one step, pointing back along the motion.
    Pointer(600, 1300);
    ASSERT_EQ(Builtin("device_mouse_x", nullptr, {0}).real(), 600);
    ASSERT_EQ(Builtin("device_mouse_y", nullptr, {0}).real(), 1300);
    CInstance* f = NewFish("Swooper");
    Press(f);
    // The previous position equals the present one, so the step starts with no earlier motion to
    // add to the angle.
    Set(f, "xprevious", 500);
    Set(f, "yprevious", 1300);
    Call(pwl_Script_fish_do_plucked, f);
    EXPECT_DOUBLE_EQ(Num(f, "x"), 599);
    EXPECT_EQ(Num(m_fac, "pluck_angle"), 180);
    EXPECT_NEAR(Num(f, "image_angle"), -18, 1e-4);
    Release();

    // Held still at the pointer: the higher the pointer above room y 1204, the more it turns toward straight down.
    const struct
    {
        // The turn is not proportional over the whole range: y 954 is 250 above 1204 and gives
        // -49.5, while 704 is 500 above and gives -90, not -99. In this one step image_angle
        // covers a tenth of the way from 0, so -49.5 gives -4.95.
        int y;
        double angle, image;
    } hang[] = {{704, -90, -9}, {954, -49.5, -4.95}, {1204, 0, 0}};
    for (const auto& h : hang)
    {
        Pointer(500, h.y);
        CInstance* g = NewFish("Swooper");
        Set(g, "y", h.y);
        Press(g);
        Set(g, "xprevious", 500);
        Set(g, "yprevious", h.y);
        Call(pwl_Script_fish_do_plucked, g);
        EXPECT_NEAR(Num(m_fac, "pluck_angle"), h.angle, 1e-4) << h.y;
        EXPECT_NEAR(Num(g, "image_angle"), h.image, 1e-4) << h.y;
        Release();
    }
}

TEST_F(PluckTest, SelfTestsAndTiming)
{
    DebugOutput out;
    // SetUp makes no fish, so this first run covers the empty case and must still write its
    // closing line.
    Call(pwl_Script_test_fish_object_ids, nullptr);
    CInstance* own = NewFish("Swooper");
    Set(own, "object_id", Object_Find("Swooper"));
    CInstance* other = NewFish("Kingfish");
    // An id that is present but names another species: it gets a line of its own, while the
    // closing line stays the same because both fish have some object_id.
    Set(other, "object_id", Object_Find("Swooper"));
    Call(pwl_Script_test_fish_object_ids, nullptr);
    EXPECT_EQ(Lines(out.text), (std::vector<std::string>{
                                   "Beginning object ID test.", "Checked 0 fish. They all had an object_id assigned.",
                                   "Beginning object ID test.", "Kingfish has the object_id: Swooper",
                                   "Checked 2 fish. They all had an object_id assigned."}));

    CInstance* keeper = Make(Object_Find("Keeper"));
    // Both totals start at zero so that the averages come from these two calls alone: 5 / 1 = 5,
    // then (5 + 10) / 2 = 7.5, shown with two decimals as 7.50.
    Set(keeper, "total_time", 0);
    Set(keeper, "n_times", 0);
    testing::internal::CaptureStderr();
    Call(pwl_Script_debug_clock_time, nullptr, {5});
    Call(pwl_Script_debug_clock_time, nullptr, {10});
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("5 (Average: 5)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("10 (Average: 7.50)"), std::string::npos) << shown;
    EXPECT_EQ(Builtin("array_length", nullptr, {Get(keeper, "times")}).real(), 2);
}

} // namespace
