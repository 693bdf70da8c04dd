// Window points to room points and back through recorded port transforms (against matrices built with GLM), the
// window and display requests and their countdown, monitors, and the debug overlay's markers and taps.
#include "DrawingTestSupport.h"

#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_Views.h"
#include "Drawing/Draw_Window.h"
#include "Graphics/Graphics_Display.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Platform/Timing.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Window.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace
{

// Checks how window points map to room points and back, how window and display requests set a
// countdown, how a window divides over monitors, and how the debug overlay records time and reads
// taps. In the view tests, ShowView records a port transform, View_WindowToRoom picks a view and
// maps through it, and View_RoomToWindowForView maps back. The mapping reads the current room, the
// port transforms, the camera manager and g_Graphics, which are global, so the fixture sets or
// resets much of that state around each test. The overlay tests run on a clock that they move by
// hand, which makes their times exact.
class ViewTest : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        room = new CRoom();
        // A size unlike the 640 x 480 back buffer, so that scaling by the room's size shows in the
        // results.
        room->width = 1000;
        room->height = 800;
        Room_Current = room;
        View_ResetPortTransforms();
        g_ViewMapping.scaleX = g_ViewMapping.scaleY = 1.0f;
        g_Graphics.keepAspect = false;
        g_RoomLayersEnabled = false;
    }
    void TearDown() override
    {
        // Room_Current does not own the room; it is cleared first so that it never points at a
        // deleted one.
        Room_Current = nullptr;
        delete room;
        g_RoomLayersEnabled = false;
        g_CameraManager.Clear();
        View_ResetPortTransforms();
        DrawingTest::TearDown();
    }
    // Makes view i visible and records where its port lies in the window and which room rectangle
    // it shows. The surface goes to both the room's view and the transform so that the two agree.
    // The angle is in degrees, and -1 for surface or camera means none.
    void ShowView(int32_t i, float px, float py, float pw, float ph, float vx, float vy, float vw, float vh,
                  float angle = 0, int32_t surface = -1, int32_t camera = -1)
    {
        room->views[size_t(i)].visible = true;
        room->views[size_t(i)].surfaceId = surface;
        View_SetPortTransform(i, px, py, pw, ph, vx, vy, vw, vh, angle, surface, camera);
    }
    CRoom* room = nullptr;
};

// Old-format views: the window point goes to port space, is scaled into the view and turned about the view's centre.
// GLM builds that map independently; the room-to-window mapping must bring the point back.
TEST_F(ViewTest, OldFormatViewsRoundTripAgainstGlm)
{
    struct Case
    {
        float px, py, pw, ph, vx, vy, vw, vh, angle;
    };
    // An unchanged view, then one at half scale with an offset, then a quarter turn, then 30
    // degrees. In the second case the window point (320, 240) gives 320 / 2 + 100 = 260 and 240 /
    // 2 + 50 = 170.
    const Case kCases[] = {
        {0, 0, 640, 480, 0, 0, 640, 480, 0},
        {0, 0, 640, 480, 100, 50, 320, 240, 0},
        {0, 0, 640, 480, 200, 100, 320, 240, 90},
        {0, 0, 640, 480, 10, 20, 640, 480, 30},
    };
    for (const Case& c : kCases)
    {
        ShowView(0, c.px, c.py, c.pw, c.ph, c.vx, c.vy, c.vw, c.vh, c.angle);
        glm::mat4 m(1.0f);
        // GLM multiplies on the right, so the last call acts on the point first: scale port to
        // view, move the view's centre to the origin, turn, move to the room. In the quarter turn,
        // (0, 0) becomes (-160, -120), then (120, -160), then (480, 60).
        m = glm::translate(m, glm::vec3(c.vx + c.vw / 2, c.vy + c.vh / 2, 0));
        m = glm::rotate(m, glm::radians(c.angle), glm::vec3(0, 0, 1));
        m = glm::translate(m, glm::vec3(-c.vw / 2, -c.vh / 2, 0));
        m = glm::scale(m, glm::vec3(c.vw / c.pw, c.vh / c.ph, 1));
        for (int32_t wx : {0, 17, 320, 639})
            for (int32_t wy : {0, 99, 240, 479})
            {
                int32_t rx = 0, ry = 0;
                View_WindowToRoomForView(0, wx, wy, rx, ry);
                const glm::vec4 expected = m * glm::vec4(float(wx), float(wy), 0, 1);
                // The outputs are whole numbers, so they may differ from the exact value by up to
                // one.
                EXPECT_NEAR(rx, expected.x, 1.0) << c.angle << " " << wx << "," << wy;
                EXPECT_NEAR(ry, expected.y, 1.0) << c.angle << " " << wx << "," << wy;
                int32_t bx = 0, by = 0;
                View_RoomToWindowForView(0, float(rx), float(ry), bx, by);
                // A wider tolerance, because the way back starts from a rounded room point. Where
                // the view is half the port's size, one room unit is two window pixels.
                EXPECT_NEAR(bx, wx, 2.0) << c.angle;
                EXPECT_NEAR(by, wy, 2.0) << c.angle;
            }
    }
}

// New-format views go through the camera's inverse view-projection: GLM's inverse of the same orthographic camera
// gives the expected room point.
TEST_F(ViewTest, CameraViewsMapThroughTheInverseViewProjection)
{
    // Turns on the new-format path, in which the camera recorded with the view decides the
    // mapping.
    g_RoomLayersEnabled = true;
    CCamera* camera = g_CameraManager.CreateCamera();
    ASSERT_NE(camera, nullptr);
    camera->SetViewX(300);
    camera->SetViewY(200);
    camera->SetViewWidth(320);
    camera->SetViewHeight(240);
    // Build2D takes the centre of the view, hence half the width and half the height added to the
    // corner.
    camera->Build2D(300 + 160, 200 + 120);
    ShowView(0, 0, 0, 640, 480, 300, 200, 320, 240, 0, -1, camera->GetId());
    float vp[16];
    camera->GetViewProjection(vp);
    const glm::mat4 inverse = glm::inverse(glm::make_mat4(vp));
    for (int32_t wx : {0, 160, 320, 600})
        for (int32_t wy : {0, 120, 479})
        {
            int32_t rx = 0, ry = 0;
            View_WindowToRoom(wx, wy, rx, ry);
            // The port maps to -1 to 1 on both axes, so wx = 160 of 640 gives -0.5. Window y is
            // not flipped here: the top row is -1.
            const glm::vec4 ndc(float(wx) / 640 * 2 - 1, float(wy) / 480 * 2 - 1, 0, 1);
            // Hides the fixture's room inside this loop; the result is divided by w before it is
            // compared.
            const glm::vec4 room = inverse * ndc;
            EXPECT_NEAR(rx, room.x / room.w, 1.0) << wx << "," << wy;
            EXPECT_NEAR(ry, room.y / room.w, 1.0) << wx << "," << wy;
            int32_t bx = 0, by = 0;
            View_RoomToWindowForView(0, float(rx), float(ry), bx, by);
            EXPECT_NEAR(bx, wx, 2.0);
            EXPECT_NEAR(by, wy, 2.0);
        }
}

TEST_F(ViewTest, HigherViewsAreOnTopAndSurfaceViewsNeverTakeTheMouse)
{
    // View 1 covers the top left quarter of view 0's port. View 2 covers all of it and has the
    // highest index, but it draws into a surface.
    ShowView(0, 0, 0, 640, 480, 0, 0, 640, 480);
    ShowView(1, 0, 0, 320, 240, 500, 500, 320, 240);
    ShowView(2, 0, 0, 640, 480, 900, 900, 640, 480, 0, 3); // draws into surface 3
    int32_t rx = 0, ry = 0;
    View_WindowToRoom(100, 100, rx, ry);
    // Both view 0 and view 1 contain the point, and the higher one wins: 500 + 100 = 600. View 2
    // would have given 1000.
    EXPECT_EQ(rx, 600);
    EXPECT_EQ(ry, 600);
    EXPECT_EQ(View_FindAtWindowPoint(100, 100), 1);
    View_WindowToRoom(400, 300, rx, ry);
    // Past view 1's 320 x 240 port, so view 0 answers with its unscaled mapping.
    EXPECT_EQ(rx, 400);
    EXPECT_EQ(View_FindAtWindowPoint(400, 300), 0);
    // Outside every port: the lowest eligible view, extrapolated.
    View_WindowToRoom(-50, 300, rx, ry);
    EXPECT_EQ(rx, -50);
    // The search finds no view here, although the mapping above still gives a point.
    EXPECT_EQ(View_FindAtWindowPoint(-50, 300), -1);
}

TEST_F(ViewTest, LetterboxAndRoomsWithoutViews)
{
    // No views: scaled by room size over the back buffer.
    int32_t rx = 0, ry = 0;
    View_WindowToRoom(320, 240, rx, ry);
    // 320 * 1000 / 640 = 500, and 240 * 800 / 480 = 400.
    EXPECT_EQ(rx, 500);
    EXPECT_EQ(ry, 400);
    // Keep aspect with a window wider than the surface: bars left and right.
    g_Graphics.keepAspect = true;
    const int32_t savedW = g_Graphics.windowWidth;
    g_Graphics.windowWidth = 800;
    // A 640 x 480 surface in a window 800 wide leaves room to spare at the sides only, so x gets
    // an offset and y none.
    g_RunState.applicationSurfaceWidth = 640;
    g_RunState.applicationSurfaceHeight = 480;
    int32_t ox = 0, oy = 0;
    View_LetterboxOffsets(ox, oy);
    EXPECT_GT(ox, 0);
    EXPECT_EQ(oy, 0);
    int32_t l, t, r, b;
    AppSurface_GetPosition(l, t, r, b);
    // The rectangle starts where the left bar ends, so both functions must agree on the offset.
    EXPECT_EQ(l, ox);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(b, 480);
    g_Graphics.windowWidth = savedW;
    // The surface size goes back to -1, so that the later tests do not see the letterbox size.
    g_RunState.applicationSurfaceWidth = g_RunState.applicationSurfaceHeight = -1;
    g_Graphics.keepAspect = false;
    // No room: the window point as it is.
    Room_Current = nullptr;
    View_WindowToRoom(12, 34, rx, ry);
    EXPECT_EQ(rx, 12);
    EXPECT_EQ(ry, 34);
    // The fixture's own pointer still owns the room, so nothing was lost while Room_Current was
    // null.
    Room_Current = room;
}

TEST_F(ViewTest, AMinimisedWindowStillGivesAnAnswer)
{
    ShowView(0, 0, 0, 640, 480, 0, 0, 640, 480);
    const int32_t w = g_Graphics.screenLimitWidth, h = g_Graphics.screenLimitHeight;
    // The limits drop to zero, which leaves nothing to scale by. The answer must then be the
    // window point itself.
    g_Graphics.screenLimitWidth = g_Graphics.screenLimitHeight = 0;
    // -99 is no possible answer here, so a function that left its outputs alone would be noticed.
    int32_t rx = -99, ry = -99;
    View_WindowToRoomForView(0, 15, 25, rx, ry);
    EXPECT_EQ(rx, 15);
    EXPECT_EQ(ry, 25);
    View_WindowToRoom(15, 25, rx, ry);
    EXPECT_EQ(rx, 15);
    // A view without a record still writes its outputs.
    rx = ry = -99;
    View_WindowToRoomForView(5, 7, 8, rx, ry);
    EXPECT_EQ(rx, 7);
    EXPECT_EQ(ry, 8);
    g_Graphics.screenLimitWidth = w;
    g_Graphics.screenLimitHeight = h;
}

TEST_F(DrawingTest, WindowRequestsOnlySetTheCountdown)
{
    // The calls are expected only to schedule a change, so the countdown is the value to watch; it
    // starts at 0, with nothing scheduled.
    g_DisplayState.changeCountdown = 0;
    Call("window_set_size", {ScopedValue(640.0), ScopedValue(480.0)}); // the current size: nothing scheduled
    EXPECT_EQ(g_DisplayState.changeCountdown, 0);
    Call("window_set_size", {ScopedValue(800.0), ScopedValue(600.0)});
    EXPECT_EQ(g_DisplayState.changeCountdown, 10);
    // A display reset asks for the shortest wait, 1, even though 10 was pending; its second
    // argument turns on vsync.
    Call("display_reset", {ScopedValue(0.0), ScopedValue(1.0)});
    EXPECT_EQ(g_DisplayState.changeCountdown, 1);
    EXPECT_TRUE(g_DisplayState.vsync);
    Call("window_set_size", {ScopedValue(1024.0), ScopedValue(768.0)});
    // A new size would normally set 10, but a countdown already at 1 is not put off.
    EXPECT_EQ(g_DisplayState.changeCountdown, 1); // stays 1
    // A pending count above 1, in contrast, starts again at 10 when the mode really changes.
    g_DisplayState.changeCountdown = 3;
    Call("window_set_fullscreen", {ScopedValue(1.0)});
    EXPECT_EQ(g_DisplayState.changeCountdown, 10);
    g_DisplayState.changeCountdown = 4;
    Call("window_set_fullscreen", {ScopedValue(1.0)}); // unchanged: no restart
    EXPECT_EQ(g_DisplayState.changeCountdown, 4);
    EXPECT_EQ(Call("window_get_fullscreen").val, 1.0);
    Call("window_set_fullscreen", {ScopedValue(0.0)});
    // Going back to windowed mode is itself a change, so the countdown and the pending size are
    // cleared after it, not before.
    g_DisplayState.changeCountdown = 0;
    Display_ClearPendingSize();

    Call("display_set_timing_method", {ScopedValue(0.0)});
    EXPECT_EQ(Call("display_get_timing_method").val, 0.0);
    // The value 2 is not taken, and the method set before it stays.
    Call("display_set_timing_method", {ScopedValue(2.0)});
    EXPECT_EQ(Call("display_get_timing_method").val, 0.0);
    Call("display_set_timing_method", {ScopedValue(1.0)});
}

TEST_F(DrawingTest, WindowColourCursorAndCaption)
{
    Call("window_set_colour", {ScopedValue(double(0x7F123456))});
    // Only the low 24 bits count: the 7F on top is dropped for the script, and the stored colour
    // has FF in its place.
    EXPECT_EQ(Call("window_get_colour").val, double(0x123456));
    EXPECT_EQ(g_GameWindow.colour, 0xFF123456u);
    // Pairs of a script cursor number and its index. Several numbers share one index, such as 0
    // and -2, or -12 and -21. Those without a cursor index give -1, among them 1 and -23 outside
    // the range.
    const int32_t kIndex[][2] = {{0, 0},    {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-4, 3},   {-6, 4},
                                 {-7, 5},   {-8, 6},   {-9, 7},   {-10, 8},  {-11, 9},  {-12, 10}, {-21, 10},
                                 {-13, 11}, {-18, 11}, {-19, 12}, {-22, 14}, {-20, -1}, {1, -1},   {-23, -1}};
    for (const auto& c : kIndex)
        EXPECT_EQ(Window_CursorIndex(c[0]), c[1]) << c[0];
    Call("window_set_cursor", {ScopedValue(-20.0)});
    // -20 has no index in the table above, yet the script reads back the number it set and not -1.
    EXPECT_EQ(Call("window_get_cursor").val, -20.0);
    Call("window_set_caption", {ScopedValue("Brinemoor")});
    EXPECT_EQ(Window_GetCaption(), "Brinemoor");
    // Starts at a value that no check expects, so the 2 must have been written by the lookup. The
    // outputs that are not needed are passed as null.
    int32_t id = -1, count = -2;
    ASSERT_TRUE(Builtin_Resolve("display_reset", &id));
    Builtin_GetEntry(id, nullptr, nullptr, &count);
    EXPECT_EQ(count, 2);
}

TEST(Monitors, VisibleRectsInOnePass)
{
    // Four numbers for each monitor: left, top, width and height. The second lies to the left of
    // the first, so its left edge is negative.
    const std::vector<int32_t> monitors = {0, 0, 1920, 1080, -1280, 0, 1280, 1024};
    const auto rects = Display_GetVisibleRects(100, 100, 500, 400, monitors);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].visible[0], 100);
    EXPECT_EQ(rects[0].visible[3], 400);
    // The bounds hold edges and not sizes: the second monitor's right edge is -1280 + 1280 = 0, as
    // checked below.
    EXPECT_EQ(rects[0].bounds[2], 1920);
    // A monitor that the window does not touch keeps its place in the list with an empty
    // rectangle, so results match monitors by index.
    for (double v : rects[1].visible)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(rects[1].bounds[0], -1280);
    EXPECT_EQ(rects[1].bounds[2], 0);
    // The window runs from x = -100 to 100 and is cut at the shared edge, 0: the first monitor
    // sees 0 to 100, the second -100 to 0.
    const auto straddle = Display_GetVisibleRects(-100, 10, 100, 20, monitors);
    EXPECT_EQ(straddle[0].visible[0], 0);
    EXPECT_EQ(straddle[0].visible[2], 100);
    EXPECT_EQ(straddle[1].visible[0], -100);
    EXPECT_EQ(straddle[1].visible[2], 0);
}

class OverlayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_DebugOverlay = DebugOverlayState{};
        s_now = 1000;
        // The lambda captures nothing, because the clock is a plain function pointer. For that
        // reason the time it reads has to be a static member.
        g_DebugOverlayClock = [] { return s_now; };
    }
    void TearDown() override
    {
        // The real clock goes back in place, since the pointer outlives the fixture.
        g_DebugOverlayClock = &Timing_GetMicroseconds;
        g_DebugOverlay = DebugOverlayState{};
    }
    static int64_t s_now;
};
int64_t OverlayTest::s_now = 0;

TEST_F(OverlayTest, MarkersNestAndStopAtTheLimit)
{
    // Starting a frame opens the "Total" marker at depth 1, so the first bar pushed by the test
    // gets index 1.
    DebugOverlay_StartFrame();
    s_now += 10;
    DebugOverlay_PushTimeBar(0xFF0000FF, "Update");
    s_now += 100;
    DebugOverlay_PopTimeBar();
    DebugOverlay_PushTimeBar(0xFF00FFFF, "Draw");
    s_now += 50;
    DebugOverlay_PopTimeBar();
    DebugOverlay_PopTimeBar(); // depth 1 -> 0: Total ends
    DebugOverlay_PopTimeBar(); // depth 0: nothing
    ASSERT_EQ(g_DebugOverlay.count, 3);
    EXPECT_STREQ(g_DebugOverlay.markers[0].name, "Total");
    // Total spans everything until its own pop: 10 + 100 + 50 = 160.
    EXPECT_EQ(g_DebugOverlay.markers[0].end - g_DebugOverlay.markers[0].start, 160);
    EXPECT_EQ(g_DebugOverlay.markers[1].end - g_DebugOverlay.markers[1].start, 100);

    DebugOverlay_StartFrame();
    // More pushes than there are markers. The count and the depth stop together at the limit, so
    // the pops that follow still bring the depth to 0, and any left over do nothing.
    for (int i = 0; i < 2000; ++i)
        DebugOverlay_PushTimeBar(0xFFFFFFFF, "Text");
    EXPECT_EQ(g_DebugOverlay.count, TIMEBAR_MAX_MARKERS);
    EXPECT_EQ(g_DebugOverlay.depth, TIMEBAR_MAX_MARKERS);
    for (int i = 0; i < 2000; ++i)
        DebugOverlay_PopTimeBar();
    EXPECT_EQ(g_DebugOverlay.depth, 0);
}

TEST_F(OverlayTest, StatisticsStartAfterTheHundredthFrame)
{
    for (int f = 0; f < 103; ++f)
    {
        DebugOverlay_StartFrame();
        // The clock counts microseconds, so 10000 for a frame gives 1000000 / 10000 = 100 frames
        // per second.
        s_now += 10000; // 100 frames per second of work
        DebugOverlay_EndFrame(0);
        // Frames 0 to 100 must leave the figures at zero; the two frames after them are enough to
        // fill them in.
        if (f <= 100)
        {
            EXPECT_EQ(g_DebugOverlay.maxFps, 0) << f;
        }
    }
    EXPECT_EQ(g_DebugOverlay.frameCounter, 103);
    EXPECT_EQ(g_DebugOverlay.maxFps, 100);
    EXPECT_EQ(g_DebugOverlay.minFps, 100);
}

TEST_F(OverlayTest, TapSequencesOpenTheBannerAndTheMenu)
{
    const int32_t W = 1000, H = 500;
    // The window is read as a grid of 10 x 10 cells, here 100 x 50 pixels each, and the tap lands
    // in the middle of one. Cell (9, 9) is the point (950, 475).
    auto tapCell = [&](int32_t column, int32_t row)
    { DebugOverlay_HandleRelease(column * 100 + 50, row * 50 + 25, W, H); };
    // The four corners in turn, the first corner again, then the middle twice.
    const int32_t kBanner[7][2] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}, {5, 5}, {5, 5}};
    // A miss in between restarts the count; taps outside the window neither count nor reset.
    for (int i = 0; i < 3; ++i)
        tapCell(kBanner[i][0], kBanner[i][1]);
    // The fourth tap should be the bottom left cell, so this one breaks the sequence and the
    // counter falls to 0.
    tapCell(5, 5);
    EXPECT_EQ(g_DebugOverlay.tapCounter, 0);
    for (int i = 0; i < 3; ++i)
        tapCell(kBanner[i][0], kBanner[i][1]);
    DebugOverlay_HandleRelease(-500, 10, W, H);
    EXPECT_EQ(g_DebugOverlay.tapCounter, 3);
    // Carries on from the fourth step, because the tap outside the window kept the counter at 3.
    for (int i = 3; i < 7; ++i)
        tapCell(kBanner[i][0], kBanner[i][1]);
    EXPECT_TRUE(g_DebugOverlay.flags & OVERLAY_BANNER);
    // Tapped while the banner is showing: left and right middle cells twice, then top and bottom
    // middle cells twice.
    const int32_t kMenu[8][2] = {{0, 5}, {9, 5}, {0, 5}, {9, 5}, {5, 0}, {5, 9}, {5, 0}, {5, 9}};
    for (const auto& t : kMenu)
        tapCell(t[0], t[1]);
    ASSERT_TRUE(g_DebugOverlay.flags & OVERLAY_MENU);
    // With the menu open, a release is matched to a menu entry by its position: y = 20 reaches the
    // time bars and y = 40 the audio entry.
    DebugOverlay_HandleRelease(40, 20, W, H);
    EXPECT_TRUE(g_DebugOverlay.flags & OVERLAY_TIMEBARS);
    DebugOverlay_HandleRelease(40, 40, W, H);
    EXPECT_TRUE(g_DebugOverlay.flags & OVERLAY_AUDIO);
    DebugOverlay_HandleRelease(40, 60, W, H);
    EXPECT_TRUE(g_DebugOverlay.flags & OVERLAY_TIMEBARS);
    DebugOverlay_HandleRelease(W - 50, 90, W, H); // CLOSE
    // Neither flag may remain: closing the menu takes the banner away as well.
    EXPECT_FALSE(g_DebugOverlay.flags & (OVERLAY_BANNER | OVERLAY_MENU));
}

} // namespace
