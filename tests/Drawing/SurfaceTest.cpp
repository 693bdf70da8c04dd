// The surface table and target stack on the recording null device.
#include "DrawingTestSupport.h"

#include "Debug/Debug_EventLog.h"
#include "Drawing/Draw_Builtins.h"
#include "Drawing/Draw_Surface.h"
#include "Graphics/Graphics_Device.h"
#include "Room/Room_Class.h"
#include "Texture/Texture_Blob.h"
#include "Room/Room_Main.h"
#include "Run/Run_Main.h"

#include <string>
#include <vector>

namespace
{

class SurfaceTest : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Surface_RegisterBuiltins();
        }
    }
    void TearDown() override
    {
        Surface_FreeAll();
        DrawingTest::TearDown();
    }
    size_t TargetChanges()
    {
        const size_t n = CallsOf(Host::NullGpu::Op::SetRenderTargets).size();
        gpu.ClearCalls();
        return n;
    }
};

TEST_F(SurfaceTest, IdsGrowAndSizesAnswer)
{
    const double a = Call("surface_create", {ScopedValue(64.0), ScopedValue(32.0)}).val;
    Call("surface_free", {ScopedValue(a)});
    const double b = Call("surface_create", {ScopedValue(64.0), ScopedValue(32.0)}).val;
    EXPECT_GT(b, a);
    EXPECT_EQ(Call("surface_exists", {ScopedValue(a)}).val, 0.0);
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(b)}).val, 64.0);
    EXPECT_EQ(Call("surface_get_height", {ScopedValue(b)}).val, 32.0);
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(a)}).val, -1.0);
    EXPECT_EQ(Call("surface_get_target_ext", {ScopedValue(4.0)}).val, -1.0);
    EXPECT_EQ(Call("surface_create", {ScopedValue(0.0), ScopedValue(10.0)}).val, -1.0);
    EXPECT_EQ(TakeError(),
              "Can't create a surface with either a width or height with a value less than or equal to zero");
    for (double w : {0.0, 8193.0})
    {
        Call("surface_resize", {ScopedValue(b), ScopedValue(w), ScopedValue(10.0)});
        EXPECT_EQ(TakeError(), "Invalid surface dimensions");
    }
    EXPECT_EQ(Call("surface_resize", {ScopedValue(b), ScopedValue(16.0), ScopedValue(8.0)}).val, 1.0);
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(b)}).val, 16.0);
    // Re-creating a lost device frees every surface.
    GR_D3D_RecoverLostDevice();
    EXPECT_EQ(Call("surface_exists", {ScopedValue(b)}).val, 0.0);
}

// Games with room layers tell the debugger's event log about surfaces, unless they run quiet.
TEST_F(SurfaceTest, SurfacesMadeResizedAndFreedReachTheEventLog)
{
    Debug_TakeEvents();
    const bool layers = g_RoomLayersEnabled;
    g_RoomLayersEnabled = true;
    const double id = Call("surface_create", {ScopedValue(64.0), ScopedValue(32.0)}).val;
    Call("surface_resize", {ScopedValue(id), ScopedValue(16.0), ScopedValue(8.0)});
    Call("surface_free", {ScopedValue(id)});
    g_LoadedGame.firstPass.header.quiet = true;
    Call("surface_free", {ScopedValue(Call("surface_create", {ScopedValue(4.0), ScopedValue(4.0)}).val)});
    g_LoadedGame.firstPass.header.quiet = false;
    g_RoomLayersEnabled = layers;
    const std::vector<DebugEvent> events = Debug_TakeEvents();
    const int n = int(id);
    const std::vector<std::string> expected = {"Create 64x32 surface (id " + std::to_string(n) + ")",
                                               "Resize surface to 16x8 (id " + std::to_string(n) + ")",
                                               "Free surface (id " + std::to_string(n) + ")"};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(events[i].category, DEBUG_EVENT_GRAPHICS);
        EXPECT_EQ(events[i].text, expected[i]);
    }
}

TEST_F(SurfaceTest, TheStackMovesTargetsOnlyOnChangeAndStopsAtSeventeen)
{
    const double s = Call("surface_create", {ScopedValue(32.0), ScopedValue(32.0)}).val;
    gpu.ClearCalls();
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0);
    EXPECT_EQ(TargetChanges(), 1u);
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0); // an entry, no target change
    EXPECT_EQ(TargetChanges(), 0u);
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(Call("surface_get_target").val, s);
    Call("surface_free", {ScopedValue(s)});
    EXPECT_EQ(TakeError(), "Surface in use via surface_set_target(). It can not be freed until it has been removed "
                           "from the surface stack.");
    EXPECT_EQ(Call("surface_reset_target").val, 1.0);
    EXPECT_EQ(TargetChanges(), 0u);
    EXPECT_EQ(Call("surface_reset_target").val, 1.0);
    EXPECT_EQ(TargetChanges(), 1u);
    EXPECT_EQ(Call("surface_get_target").val, -1.0);
    EXPECT_EQ(Call("surface_reset_target").val, 0.0);
    EXPECT_EQ(TakeError(), "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

    // Indices 1 to 3 make no entry.
    EXPECT_EQ(Call("surface_set_target_ext", {ScopedValue(1.0), ScopedValue(s)}).val, 1.0);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Call("surface_get_target_ext", {ScopedValue(1.0)}).val, s);

    for (int i = 0; i < SURFACE_STACK_LIMIT; ++i)
        ASSERT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0) << i;
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 0.0);
    EXPECT_EQ(TakeError(),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(Surface_StackDepth(), SURFACE_STACK_LIMIT);
    for (int i = 0; i < SURFACE_STACK_LIMIT; ++i)
        Call("surface_reset_target");
    EXPECT_EQ(Surface_StackDepth(), 0);
    Call("surface_set_target", {ScopedValue(s + 100)});
    EXPECT_EQ(TakeError(), "Trying to set a surface target that does not exist.");
    Call("draw_surface", {ScopedValue(s + 100), ScopedValue(0.0), ScopedValue(0.0)});
    EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");
}

TEST_F(SurfaceTest, TheGlobalTextureScaleTakesPowersOfTwoOnly)
{
    const std::pair<double, int32_t> kCases[] = {{4, 4}, {3, 4}, {0, 4}, {-2, 4}, {1, 1}, {64, 64}};
    for (const auto& [value, scale] : kCases)
    {
        Call("texture_global_scale", {ScopedValue(value)});
        EXPECT_EQ(Texture_GlobalScale(), scale) << value << ": the scale the page decoder reads";
        const bool refused = value <= 0 || value == 3;
        EXPECT_EQ(TakeError(), refused ? "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, "
                                         "4, 8....)"
                                       : "")
            << value;
    }
    Texture_SetGlobalScale(1);
    // Tiles cover the room from the tile through (x, y); nothing without a room.
    const double tile = Call("surface_create", {ScopedValue(10.0), ScopedValue(10.0)}).val;
    Call("draw_surface_tiled", {ScopedValue(tile), ScopedValue(5.0), ScopedValue(0.0)});
    EXPECT_TRUE(Drawn<TexturedVertex>().empty());
    CRoom room;
    room.width = 30;
    room.height = 20;
    Room_Current = &room;
    Call("draw_surface_tiled", {ScopedValue(tile), ScopedValue(5.0), ScopedValue(0.0)});
    const auto tiles = Drawn<TexturedVertex>();
    Room_Current = nullptr;
    EXPECT_EQ(tiles.size(), size_t(4 * 2 * 6)); // columns from -5 to 25, rows 0 and 10
    EXPECT_FLOAT_EQ(tiles[0].x, -5.0f);
    const double s = Call("surface_create", {ScopedValue(8.0), ScopedValue(8.0)}).val;
    Call("surface_copy", {ScopedValue(s), ScopedValue(0.0), ScopedValue(0.0), ScopedValue(s + 7)});
    EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");
    EXPECT_EQ(Surface_StackDepth(), 0);
}

} // namespace
