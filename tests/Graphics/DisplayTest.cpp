// Display changes: the requests that start the countdown, the frames it keeps, and the change it applies.
#include "GraphicsTestSupport.h"

#include "Graphics/Graphics_Display.h"
#include "Run/Run_FrameState.h"

namespace
{

// Both the pending change and its countdown are globals that outlive a test, so each test starts
// with them at rest and then steps Display_FrameTick by hand to see in which frame a request takes
// effect.
class DisplayTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        // The base goes first because it starts the null device at 640 x 480, the size the tests
        // count as current and later expect back.
        GraphicsTest::SetUp();
        g_DisplayChange = DisplayChange{};
        g_DisplayState.changeCountdown = 0;
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            Display_FrameTick();
    }
};

TEST_F(DisplayTest, WindowSizeRequestsCountDownThenResizeEverything)
{
    Display_RequestWindowSize(0, 300);
    EXPECT_EQ(g_DisplayChange.pendingWidth, -1) << "sizes of 0 or below change nothing";
    Display_RequestWindowSize(640, 480);
    EXPECT_EQ(g_DisplayChange.pendingWidth, 640);
    EXPECT_EQ(g_DisplayCountdown(), 0) << "the current size starts no countdown";

    Display_RequestWindowSize(800, 600);
    EXPECT_EQ(g_DisplayCountdown(), 10);
    // With one frame left, the next request must keep the countdown at 1 yet still replace the
    // pending size: 900 x 700, not 800 x 600, is what the device ends up with.
    g_DisplayState.changeCountdown = 1;
    Display_RequestWindowSize(900, 700);
    EXPECT_EQ(g_DisplayCountdown(), 1) << "a change due next frame is not put off";
    g_DisplayState.changeCountdown = 10;
    int64_t resizes = gpu.Count().resizes;
    // From 10, nine ticks leave 1, and the tenth reaches 0 and resizes within that same tick.
    Ticks(9);
    EXPECT_EQ(g_DisplayCountdown(), 1);
    EXPECT_EQ(gpu.Count().resizes, resizes) << "the device keeps its size while the countdown runs";
    Ticks(1);
    EXPECT_EQ(g_DisplayCountdown(), 0);
    EXPECT_EQ(gpu.Count().resizes, resizes + 1);
    int32_t w, h;
    GR_GetSize(w, h);
    EXPECT_EQ(w, 900);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(g_Graphics.windowWidth, 900);
    EXPECT_EQ(g_DisplayChange.pendingWidth, -1);
}

TEST_F(DisplayTest, FullScreenAndBackRestoresTheWindowedSize)
{
    // Full screen takes its size from these two fields, so they are set by hand to differ from the
    // 640 x 480 window.
    g_Graphics.displayWidth = 1920;
    g_Graphics.displayHeight = 1080;
    Display_RequestFullscreen(true);
    EXPECT_EQ(g_DisplayCountdown(), 10);
    Ticks(10);
    EXPECT_TRUE(g_Graphics.fullscreenAchieved);
    EXPECT_EQ(g_SharedBlock.fullscreenActive, 1);
    EXPECT_EQ(g_Graphics.windowWidth, 1920) << "the monitor's size";
    Display_RequestFullscreen(false);
    Ticks(10);
    EXPECT_FALSE(g_Graphics.fullscreenAchieved);
    EXPECT_EQ(g_SharedBlock.fullscreenActive, 0);
    EXPECT_EQ(g_Graphics.windowWidth, 640);
    EXPECT_EQ(g_Graphics.windowHeight, 480);
}

TEST_F(DisplayTest, ResetSettingsAndTimingMethod)
{
    // The mask is 14: 32 & 14 is 0, so that request falls back to 0, while 4 & 14 keeps 4.
    g_Graphics.aaSupported = 2 | 4 | 8;
    Display_Reset(32, false);
    EXPECT_EQ(g_Graphics.aaRequested, 0) << "no bit shared with the supported levels";
    EXPECT_EQ(g_DisplayCountdown(), 1);
    Display_Reset(4, true);
    EXPECT_EQ(g_Graphics.aaRequested, 4);
    EXPECT_TRUE(g_Graphics.vsync);
    // Setting 0 first gives the getter a known value, so reading 0 after the 2 proves that the 2
    // was ignored.
    Display_SetTimingMethod(0);
    Display_SetTimingMethod(2);
    EXPECT_EQ(Display_GetTimingMethod(), 0) << "2 changes nothing";
}

} // namespace
