// The pointer in the game's own window: a point of the window is the point of the room that view 0 shows there, in a
// window of any size (the room is drawn to the application surface and the surface stretched over the window).
#include "Road/RealGame.h"

#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Graphics/Graphics_Device.h"
#include "Input/IO_Input.h"
#include "Run/Run_Window.h"

namespace
{

using road_game::PushPointer;

class PointerInTheWindow : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }
};

TEST_F(PointerInTheWindow, APointOfTheWindowIsThePointOfTheRoomShownThere)
{
    ASSERT_TRUE(StartGame());
    // Past the title screen, into the world and its views.
    RunUntil([] { return Run_CurrentRoomIndex() == Room_Find("NewWorld"); }, 600);
    for (int32_t n = 0; n < 3; ++n)
        Frame();
    const int32_t w = g_Graphics.windowWidth, h = g_Graphics.windowHeight;
    int32_t aw = 0, ah = 0;
    AppSurface_GetSize(aw, ah);
    ASSERT_GT(aw, 0);
    // The window must differ from the initial 640 x 480 for the check to mean anything.
    ASSERT_FALSE(w == 640 && h == 480);
    // The surface is stretched over the window, or, keeping its aspect, fills the window's width or its height,
    // centred.
    const double fit = std::min(double(w) / aw, double(h) / ah);
    const double scaleX = g_Graphics.keepAspect ? fit : double(w) / aw,
                 scaleY = g_Graphics.keepAspect ? fit : double(h) / ah;
    const double left = (w - aw * scaleX) / 2, top = (h - ah * scaleY) / 2;
    const PortTransform& port = g_ViewMapping.ports[0];
    ASSERT_TRUE(port.inUse);
    const struct
    {
        double fx, fy;
    } points[] = {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.3}, {0.25, 0.95}};
    for (const auto& p : points)
    {
        const int32_t wx = int32_t(left + p.fx * aw * scaleX), wy = int32_t(top + p.fy * ah * scaleY);
        PushPointer(wx, wy);
        Frame();
        // The surface holds the ports scaled to its size.
        const double sx = (wx - left) / scaleX / g_ViewMapping.scaleX, sy = (wy - top) / scaleY / g_ViewMapping.scaleY;
        const double rx = port.viewX + (sx - port.portX) * port.viewWidth / port.portWidth;
        const double ry = port.viewY + (sy - port.portY) * port.viewHeight / port.portHeight;
        EXPECT_NEAR(Mouse_GetRoomX(0), rx, 2) << "window point " << wx << ", " << wy << " of " << w << " x " << h;
        EXPECT_NEAR(Mouse_GetRoomY(0), ry, 2) << "window point " << wx << ", " << wy << " of " << w << " x " << h;
    }
}

} // namespace
