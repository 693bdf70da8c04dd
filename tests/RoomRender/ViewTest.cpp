// Views on the recording null device: the port scale of views drawn into the application surface, the letterbox of
// the surface in the window, the GUI matrices against GLM's inverse, the room camera's view cache and the draw depth.
#include "RoomRender/RoomRenderTestSupport.h"

#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Views.h"
#include "Function/Function_OS.h"
#include "Input/IO_Input.h"
#include "Graphics/Graphics_Gui.h"
#include "Graphics/Graphics_Matrix.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"
#include "RoomRender/RoomRender_State.h"
#include "Function/Function_Family.h"
#include "Run/Run_Window.h"
#include "Value/RValue.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string_view>

namespace
{

class ViewTest : public RoomRenderTest
{
  protected:
    void SetUp() override
    {
        RoomRenderTest::SetUp();
        g_RoomLayersEnabled = false;
        room.viewsEnabled = true;
        Room_Current = &room;
    }
    void TearDown() override
    {
        Room_Current = nullptr;
        if (surface >= 0) Surface_Free(surface);
        g_RunState.applicationSurface = 0xfeeedeadu;
        g_ViewMapping = ViewMapping{};
        g_GuiSettings = GuiSettings{};
        CameraViewCache_Reset();
        RoomRenderTest::TearDown();
    }
    void UseSurface(int32_t w, int32_t h)
    {
        surface = Surface_Create(w, h);
        ASSERT_GE(surface, 0);
        g_RunState.applicationSurface = uint32_t(surface);
        g_ViewMapping.surfaceInUse = true;
    }
    CRoom room;
    int32_t surface = -1;
};

TEST_F(ViewTest, PortScaleMapsTheViewsPortsOntoTheApplicationSurface)
{
    struct Port
    {
        bool visible;
        int32_t x, y, w, h;
    };
    struct Case
    {
        const char* what;
        int32_t surfaceW, surfaceH;
        std::vector<Port> ports;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {"two ports over 0..640, surface twice as wide",
         1280,
         480,
         {{true, 0, 0, 320, 480}, {true, 320, 0, 320, 480}},
         2.0f,
         1.0f},
        {"ports that do not start at 0", 640, 360, {{true, 100, 40, 320, 180}}, 2.0f, 2.0f},
        {"invisible ports do not count", 640, 480, {{false, 0, 0, 64, 64}, {true, 0, 0, 320, 240}}, 2.0f, 2.0f},
        {"no visible view", 640, 480, {{false, 0, 0, 320, 240}}, 1.0f, 1.0f},
        {"ports without extent", 640, 480, {{true, 10, 10, 0, 0}}, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        if (surface >= 0) Surface_Free(surface);
        UseSurface(c.surfaceW, c.surfaceH);
        for (CRoomView& v : room.views)
            v = CRoomView{};
        for (size_t i = 0; i < c.ports.size(); ++i)
        {
            CRoomView& v = room.views[i];
            v.visible = c.ports[i].visible;
            v.xport = c.ports[i].x, v.yport = c.ports[i].y, v.wport = c.ports[i].w, v.hport = c.ports[i].h;
        }
        Room_UpdateViews();
        EXPECT_FLOAT_EQ(g_ViewMapping.scaleX, c.scaleX) << c.what;
        EXPECT_FLOAT_EQ(g_ViewMapping.scaleY, c.scaleY) << c.what;
        EXPECT_EQ(g_ViewMapping.ports[0].inUse, c.ports[0].visible) << c.what;
    }
}

TEST_F(ViewTest, TheApplicationSurfaceKeepsItsAspectInTheWindow)
{
    struct Case
    {
        int32_t sw, sh;
        float W, H;
        bool keep;
        float x, y, w, h;
    };
    const Case cases[] = {
        {320, 240, 640, 480, true, 0, 0, 640, 480},   // same aspect
        {320, 240, 800, 480, true, 80, 0, 640, 480},  // wider window: bars left and right
        {320, 240, 640, 600, true, 0, 60, 640, 480},  // taller window: bars above and below
        {320, 240, 800, 480, false, 0, 0, 800, 480},  // stretched
        {100, 400, 640, 480, true, 260, 0, 120, 480}, // a tall surface
    };
    RenderStateManager::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateManager::SetRenderState(RS_CULLMODE, 2);
    const int32_t depth = RenderStateManager::StackDepth();
    const int32_t blend = RenderStateManager::GetRenderState(RS_ALPHABLENDENABLE);
    const int32_t cull = RenderStateManager::GetRenderState(RS_CULLMODE);
    for (const Case& c : cases)
    {
        if (surface >= 0) Surface_Free(surface);
        UseSurface(c.sw, c.sh);
        Drawn<TexturedVertex>();
        AppSurface_DrawToWindow(surface, 0, 0, c.W, c.H, c.keep, true);
        std::vector<TexturedVertex> v = Drawn<TexturedVertex>();
        ASSERT_EQ(v.size(), 6u);
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const TexturedVertex& p : v)
        {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        EXPECT_NEAR(minX, c.x, 1e-3) << c.sw << "x" << c.sh << " in " << c.W << "x" << c.H;
        EXPECT_NEAR(minY, c.y, 1e-3) << c.sw << "x" << c.sh << " in " << c.W << "x" << c.H;
        EXPECT_NEAR(maxX - minX, c.w, 1e-3) << c.sw << "x" << c.sh << " in " << c.W << "x" << c.H;
        EXPECT_NEAR(maxY - minY, c.h, 1e-3) << c.sw << "x" << c.sh << " in " << c.W << "x" << c.H;
    }
    // The managed state is as it was.
    EXPECT_EQ(RenderStateManager::StackDepth(), depth);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_ALPHABLENDENABLE), blend);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_CULLMODE), cull);
}

// The window position of a GUI point: the GUI view matrix, then the orthographic projection of the window (x grows
// right from the window's centre, y down) and the viewport.
glm::mat4 GuiToWindow(const GuiMatrices& m, float W, float H)
{
    glm::mat4 t(1.0f);
    t[0][0] = m.scaleX;
    t[1][1] = m.scaleY;
    t[3][0] = m.offsetX + W * 0.5f;
    t[3][1] = m.offsetY + H * 0.5f;
    return t;
}

// A GUI size set by a GUI event applies to the rest of the GUI events at once; set outside them it waits for the next.
TEST_F(ViewTest, AGuiSizeSetWhileTheGuiDrawsRebuildsTheProjectionAtOnce)
{
    Family_Register(Gui_SizeBuiltins());
    UseSurface(640, 480);
    g_Graphics.windowWidth = 640, g_Graphics.windowHeight = 480;
    Display_SetGuiProjection();
    ASSERT_EQ(CurrentViewRect.right, 640);
    Call("display_set_gui_size", {ScopedValue(320.0), ScopedValue(200.0)});
    EXPECT_EQ(CurrentViewRect.right, 640); // not drawing the GUI: nothing changes yet
    InGui = true;
    Call("display_set_gui_size", {ScopedValue(320.0), ScopedValue(200.0)});
    EXPECT_EQ(CurrentViewRect.right, 320);
    EXPECT_EQ(CurrentViewRect.bottom, 200);
    Call("display_set_gui_maximise", {ScopedValue(1.0), ScopedValue(1.0)});
    EXPECT_EQ(CurrentViewRect.right, 640);
    InGui = false;
}

TEST_F(ViewTest, TheGuiInverseMapsWindowPointsBackThroughTheGuiMatrix)
{
    struct Case
    {
        const char* what;
        GuiSettings settings;
        int32_t W, H;
    };
    GuiSettings sized;
    sized.width = 320, sized.height = 200;
    GuiSettings zero;
    zero.width = 0, zero.height = 0;
    GuiSettings maximised;
    maximised.maximise = true, maximised.scaleX = 2, maximised.scaleY = 3, maximised.offsetX = 10;
    GuiSettings flat;
    flat.maximise = true, flat.scaleX = 0, flat.scaleY = 2;
    const Case cases[] = {
        {"follows the surface", GuiSettings{}, 640, 480},  {"a set size", sized, 800, 600},
        {"a size of 0 counts as not set", zero, 640, 480}, {"maximised with one offset", maximised, 640, 480},
        {"a zero maximise scale", flat, 640, 480},         {"a minimised window", sized, 0, 0},
    };
    UseSurface(640, 480);
    for (const Case& c : cases)
    {
        g_GuiSettings = c.settings;
        g_Graphics.windowWidth = c.W, g_Graphics.windowHeight = c.H;
        GuiMatrices m;
        Display_BuildGuiMatrices(m, c.W, c.H);
        ASSERT_TRUE(std::isfinite(m.inverse[0]) && std::isfinite(m.inverse[5]) && std::isfinite(m.inverse[12]) &&
                    std::isfinite(m.inverse[13]))
            << c.what;
        const glm::mat4 inverse = glm::inverse(GuiToWindow(m, float(c.W), float(c.H)));
        for (glm::vec4 p : {glm::vec4(0, 0, 0, 1), glm::vec4(123, 45, 0, 1), glm::vec4(-7, 300, 0, 1)})
        {
            const glm::vec4 expected = inverse * p;
            // Row vectors on the left: x' = x m0 + y m4 + m12.
            const float x = p.x * m.inverse[0] + p.y * m.inverse[4] + m.inverse[12];
            const float y = p.x * m.inverse[1] + p.y * m.inverse[5] + m.inverse[13];
            EXPECT_NEAR(x, expected.x, 1e-3) << c.what;
            EXPECT_NEAR(y, expected.y, 1e-3) << c.what;
        }
    }
    // The GUI of the same size as the surface shows the surface's pixels one to one.
    g_GuiSettings = GuiSettings{};
    g_Graphics.windowWidth = 640, g_Graphics.windowHeight = 480;
    GuiMatrices m;
    Display_BuildGuiMatrices(m, 640, 480);
    const RoomViewRect r = Display_GuiRect(m, 640, 480);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
}

// The pointer's room position reads through the views drawn last, its GUI position through the inverse of the
// matrix the last GUI pass set.
TEST_F(ViewTest, PointerPositionsMapThroughTheViewsAndTheGuiLayer)
{
    UseSurface(640, 480);
    g_Graphics.windowWidth = 640, g_Graphics.windowHeight = 480;
    room.views[0].visible = true;
    room.views[0].surfaceId = -1;
    View_SetPortTransform(0, 0, 0, 640, 480, 100, 50, 320, 240, 0, -1, -1);
    IO_Reset();
    IO_OnPointerDevice(0, 120, 64, false);
    EXPECT_EQ(Mouse_GetRoomX(0), 160);
    EXPECT_EQ(Mouse_GetRoomY(0), 82);
    EXPECT_EQ(Mouse_GetRoomX(10), 0) << "outside the devices";

    auto toGui = [](const char* name)
    {
        for (const FamilyRow& row : OS_QueryBuiltins())
            if (std::string_view(row.name) == name)
            {
                RValue device(0.0), result;
                row.function(result, nullptr, nullptr, 1, &device);
                return result.ToReal();
            }
        ADD_FAILURE() << name;
        return -1.0;
    };
    g_GuiSettings.width = 320, g_GuiSettings.height = 240;
    Display_UpdateGuiProjection();
    EXPECT_EQ(toGui("device_mouse_x_to_gui"), 60);
    EXPECT_EQ(toGui("device_mouse_y_to_gui"), 32);
    g_GuiSettings = GuiSettings{};
    Display_UpdateGuiProjection();
    EXPECT_EQ(toGui("device_mouse_x_to_gui"), 120) << "a GUI the size of the window";
    IO_Reset();
}

TEST_F(ViewTest, TheRoomCameraRebuildsItsMatricesOnlyOnACacheMiss)
{
    CameraViewCache_Reset();
    CCamera camera;
    Camera_SetViewRect(0, 0, 640, 480, 0, &camera);
    float first[16];
    camera.GetViewMatrix(first);
    EXPECT_EQ(CameraViewCache_Misses(), 1);
    Camera_SetViewRect(0, 0, 640, 480, 0, &camera);
    Camera_SetViewRect(0.000001f, 0, 640, 480, 0, &camera); // within the tolerance
    EXPECT_EQ(CameraViewCache_Misses(), 1);
    float again[16];
    camera.GetViewMatrix(again);
    EXPECT_TRUE(std::equal(first, first + 16, again));
    // A hit still hands the matrices to the renderer: the view rectangle follows them.
    g_ViewRect = ViewRect{};
    Camera_SetViewRect(0, 0, 640, 480, 0, &camera);
    EXPECT_NEAR(g_ViewRect.x, 0, 1e-3);
    EXPECT_NEAR(g_ViewRect.w, 640, 1e-3);

    // Sixteen more rectangles push the oldest out (least recently used by frame).
    for (int i = 1; i <= 16; ++i)
    {
        ++g_Graphics.frames;
        Camera_SetViewRect(float(i * 10), 0, 640, 480, 0, &camera);
    }
    EXPECT_EQ(CameraViewCache_Misses(), 17);
    ++g_Graphics.frames;
    Camera_SetViewRect(0, 0, 640, 480, 0, &camera);
    EXPECT_EQ(CameraViewCache_Misses(), 18);
    EXPECT_FLOAT_EQ(camera.GetViewX(), 0);
    // The most recent one is still there.
    Camera_SetViewRect(160, 0, 640, 480, 0, &camera);
    EXPECT_EQ(CameraViewCache_Misses(), 18);
    EXPECT_FLOAT_EQ(camera.GetViewX(), 160);
}

TEST_F(ViewTest, TheDrawDepthStaysWithinItsLimits)
{
    for (auto [in, out] : {std::pair{20000.0f, 16000.0f}, std::pair{-20000.0f, -16000.0f},
                           std::pair{15999.5f, 15999.5f}, std::pair{-3.0f, -3.0f}})
    {
        Draw_SetDepth(in);
        EXPECT_EQ(g_DrawState.depth, out);
        EXPECT_EQ(Depth_Clamp(in), out);
    }
}

} // namespace
