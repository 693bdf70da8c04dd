// The surface table and target stack on the recording null device.
#include "DrawingTestSupport.h"

#include "Base/DebugEventLog.h"
#include "Drawing/Draw_Builtins.h"
#include "Drawing/Draw_Surface.h"
#include "Drawing/Draw_Window.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics/Graphics_Targets.h"
#include "Graphics/StateManager.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Room/Room_Class.h"
#include "Texture/Texture_Blob.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"
#include "Run/Run_Main.h"
#include "Run/Run_Window.h"

#include <string>
#include <vector>

namespace
{

// Calls the surface functions by script name through Call and checks the returned number, the
// error text from TakeError and the device calls recorded by gpu. The surface table, the target
// stack, g_RunState and g_RoomLayersEnabled are shared by the whole process, so tests that change
// such a global put it back, and TearDown frees the surfaces before the base fixture goes down.
// Where device calls are counted, the record is cleared first so that only the step under test
// shows. Many checks come in pairs: the refusal or its message, then proof that the stack or table
// stayed as it was.
class SurfaceTest : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // GoogleTest builds a new fixture object for each test, so the flag is static: the
        // builtins are registered before the first test and not again.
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
    // Counts the target changes recorded since the last clear, then clears the record. Each call
    // therefore measures only the steps after the previous one, and a second call in a row gives
    // 0.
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
    // The first surface is already freed here, so a larger id shows that a freed id is not handed
    // out again.
    EXPECT_GT(b, a);
    EXPECT_EQ(Call("surface_exists", {ScopedValue(a)}).val, 0.0);
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(b)}).val, 64.0);
    EXPECT_EQ(Call("surface_get_height", {ScopedValue(b)}).val, 32.0);
    // A dead id answers -1 for its size, not an error and not the size it once had.
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(a)}).val, -1.0);
    // Target indices run from 0 to 3, so 4 is outside the range and answers -1.
    EXPECT_EQ(Call("surface_get_target_ext", {ScopedValue(4.0)}).val, -1.0);
    EXPECT_EQ(Call("surface_create", {ScopedValue(0.0), ScopedValue(10.0)}).val, -1.0);
    EXPECT_EQ(TakeError(),
              "Can't create a surface with either a width or height with a value less than or equal to zero");
    // One width at the lower end and one above 8192; both are refused with the same message, and
    // the surface is still there to be resized below.
    for (double w : {0.0, 8193.0})
    {
        Call("surface_resize", {ScopedValue(b), ScopedValue(w), ScopedValue(10.0)});
        EXPECT_EQ(TakeError(), "Invalid surface dimensions");
    }
    // A resize keeps the id: the same b answers with the new width afterwards.
    EXPECT_EQ(Call("surface_resize", {ScopedValue(b), ScopedValue(16.0), ScopedValue(8.0)}).val, 1.0);
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(b)}).val, 16.0);
    // Re-creating a lost device frees every surface.
    GR_D3D_RecoverLostDevice();
    EXPECT_EQ(Call("surface_exists", {ScopedValue(b)}).val, 0.0);
}

// Ids only grow while a game runs, across a lost device too (the old ids stay dead); the next game loaded in the same
// process counts its surfaces from 0 again, as a game that starts a process does.
TEST_F(SurfaceTest, ANewGameCountsItsSurfacesFromZeroAgain)
{
    const auto create = [] { return Call("surface_create", {ScopedValue(8.0), ScopedValue(8.0)}).val; };
    const double a = create();
    GR_D3D_RecoverLostDevice();
    // Only growth is checked, not that the id is exactly the next one.
    EXPECT_GT(create(), a) << "a lost device's ids are not given again";
    // Clearing the game data is what starts the count again; recovering the device above did not.
    Texture_ClearGameData();
    EXPECT_EQ(create(), 0.0) << "the next game's first surface";
    EXPECT_EQ(create(), 1.0);
}

// Games with room layers tell the debugger's event log about surfaces, unless they run quiet.
TEST_F(SurfaceTest, SurfacesMadeResizedAndFreedReachTheEventLog)
{
    // Drops whatever earlier tests left in the log, so the events taken at the end belong to this
    // test alone.
    Debug_TakeEvents();
    const bool layers = g_RoomLayersEnabled;
    g_RoomLayersEnabled = true;
    const double id = Call("surface_create", {ScopedValue(64.0), ScopedValue(32.0)}).val;
    Call("surface_resize", {ScopedValue(id), ScopedValue(16.0), ScopedValue(8.0)});
    Call("surface_free", {ScopedValue(id)});
    // With the quiet flag set, the create and the free on the next line must leave no event. That
    // is why three events are expected at the end and not five.
    g_LoadedGame.firstPass.header.quiet = true;
    Call("surface_free", {ScopedValue(Call("surface_create", {ScopedValue(4.0), ScopedValue(4.0)}).val)});
    g_LoadedGame.firstPass.header.quiet = false;
    g_RoomLayersEnabled = layers;
    const std::vector<DebugEvent> events = Debug_TakeEvents();
    const int n = int(id);
    const std::vector<std::string> expected = {"Create 64x32 surface (id " + std::to_string(n) + ")",
                                               "Resize surface to 16x8 (id " + std::to_string(n) + ")",
                                               "Free surface (id " + std::to_string(n) + ")"};
    // An ASSERT, because the loop below indexes events by the expected count and would read past
    // the end of a shorter list.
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
    // Making the surface may itself record device calls; they are dropped so that the first count
    // holds the push alone.
    gpu.ClearCalls();
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0);
    EXPECT_EQ(TargetChanges(), 1u);
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0); // an entry, no target change
    EXPECT_EQ(TargetChanges(), 0u);
    // Two entries for one surface, although the device changed its target only once.
    EXPECT_EQ(Surface_StackDepth(), 2);
    EXPECT_EQ(Call("surface_get_target").val, s);
    // The refused free leaves the surface alive, and the rest of the test goes on using it.
    Call("surface_free", {ScopedValue(s)});
    EXPECT_EQ(TakeError(), "Surface in use via surface_set_target(). It can not be freed until it has been removed "
                           "from the surface stack.");
    // The first pop uncovers the same surface, so the device has nothing to change. The second
    // empties the stack and moves the target back, which is the one change counted below.
    EXPECT_EQ(Call("surface_reset_target").val, 1.0);
    EXPECT_EQ(TargetChanges(), 0u);
    EXPECT_EQ(Call("surface_reset_target").val, 1.0);
    EXPECT_EQ(TargetChanges(), 1u);
    EXPECT_EQ(Call("surface_get_target").val, -1.0);
    // Popping an empty stack answers 0 and reports an error; the depth does not go below zero, as
    // the check after the next call shows.
    EXPECT_EQ(Call("surface_reset_target").val, 0.0);
    EXPECT_EQ(TakeError(), "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

    // Indices 1 to 3 make no entry.
    EXPECT_EQ(Call("surface_set_target_ext", {ScopedValue(1.0), ScopedValue(s)}).val, 1.0);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Call("surface_get_target_ext", {ScopedValue(1.0)}).val, s);

    // The same surface is pushed each time on purpose. Repeats add entries without taking a new
    // render-target level, so the surface stack's own limit is reached before the back end's
    // smaller one.
    for (int i = 0; i < SURFACE_STACK_LIMIT; ++i)
        ASSERT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0) << i;
    // The push over the limit answers 0 and adds no entry, so exactly SURFACE_STACK_LIMIT pops
    // empty the stack again.
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 0.0);
    EXPECT_EQ(TakeError(),
              "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(Surface_StackDepth(), SURFACE_STACK_LIMIT);
    for (int i = 0; i < SURFACE_STACK_LIMIT; ++i)
        Call("surface_reset_target");
    EXPECT_EQ(Surface_StackDepth(), 0);
    // No surface with this id was made, so both setting it as a target and drawing it must report
    // an error, each with its own text.
    Call("surface_set_target", {ScopedValue(s + 100)});
    EXPECT_EQ(TakeError(), "Trying to set a surface target that does not exist.");
    Call("draw_surface", {ScopedValue(s + 100), ScopedValue(0.0), ScopedValue(0.0)});
    EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");
}

TEST_F(SurfaceTest, TheGlobalTextureScaleTakesPowersOfTwoOnly)
{
    // Each pair is the value asked for and the scale in force afterwards. 4 is taken; 3, 0 and -2
    // are refused and leave 4 standing; 1 and 64 are taken. The order matters, since a refused
    // value shows the scale of the case before it.
    const std::pair<double, int32_t> kCases[] = {{4, 4}, {3, 4}, {0, 4}, {-2, 4}, {1, 1}, {64, 64}};
    for (const auto& [value, scale] : kCases)
    {
        Call("texture_global_scale", {ScopedValue(value)});
        EXPECT_EQ(Texture_GlobalScale(), scale) << value << ": the scale the page decoder reads";
        // Enough for the values in the table, where 3 is the only positive number that is not a
        // power of two.
        const bool refused = value <= 0 || value == 3;
        EXPECT_EQ(TakeError(), refused ? "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, "
                                         "4, 8....)"
                                       : "")
            << value;
    }
    // The scale is global, so it goes back to 1 before anything else is drawn or tested.
    Texture_SetGlobalScale(1);
    // Tiles cover the room from the tile through (x, y); nothing without a room.
    const double tile = Call("surface_create", {ScopedValue(10.0), ScopedValue(10.0)}).val;
    Call("draw_surface_tiled", {ScopedValue(tile), ScopedValue(5.0), ScopedValue(0.0)});
    EXPECT_TRUE(Drawn<TexturedVertex>().empty());
    CRoom room;
    room.width = 30;
    room.height = 20;
    // The room lives on this test's stack, so Room_Current must be cleared again before the test
    // returns.
    Room_Current = &room;
    Call("draw_surface_tiled", {ScopedValue(tile), ScopedValue(5.0), ScopedValue(0.0)});
    const auto tiles = Drawn<TexturedVertex>();
    Room_Current = nullptr;
    // With 10 x 10 tiles and x = 5, the columns start at -5, 5, 15 and 25 to cover a width of 30,
    // and the rows at 0 and 10 to cover 20. That is 8 tiles of two triangles, 48 vertices.
    EXPECT_EQ(tiles.size(), size_t(4 * 2 * 6)); // columns from -5 to 25, rows 0 and 10
    EXPECT_FLOAT_EQ(tiles[0].x, -5.0f);
    const double s = Call("surface_create", {ScopedValue(8.0), ScopedValue(8.0)}).val;
    // The destination exists and the source does not. The depth check below shows that the failed
    // copy leaves no target pushed.
    Call("surface_copy", {ScopedValue(s), ScopedValue(0.0), ScopedValue(0.0), ScopedValue(s + 7)});
    EXPECT_EQ(TakeError(), "Trying to use non-existing surface.");
    EXPECT_EQ(Surface_StackDepth(), 0);
}

// A surface's pixels are a render-target texture of the texture table: its id is what surface_get_texture gives, a
// target change moves the back end's render-target stack with the surface stack, and the texture goes with the
// surface.
TEST_F(SurfaceTest, SurfacesAreTextureTableRenderTargetsOnTheTargetStack)
{
    const double s = Call("surface_create", {ScopedValue(32.0), ScopedValue(16.0)}).val;
    const RValue texture = Call("surface_get_texture", {ScopedValue(s)});
    EXPECT_EQ(ValueKind(texture.kind), ValueKind::Ptr);
    const int32_t id = int32_t(texture.ToInt64());
    ASSERT_EQ(id, Surface_GetTexture(int32_t(s)));
    GRTexture* record = Texture_GetD3D(id);
    ASSERT_NE(record, nullptr);
    // Both bits must be set: by default a surface gets a depth buffer along with its colour
    // target.
    EXPECT_EQ(record->flags & (GRTEX_TARGET | GRTEX_DEPTH), GRTEX_TARGET | GRTEX_DEPTH);
    EXPECT_EQ(record->width, 32);
    EXPECT_EQ(Call("surface_get_texture", {ScopedValue(s + 50)}).ToInt64(), -1);
    // Without depth, the next surface's texture has none.
    Call("surface_depth_disable", {ScopedValue(1.0)});
    EXPECT_EQ(Call("surface_get_depth_disable").val, 1.0);
    const double flat = Call("surface_create", {ScopedValue(8.0), ScopedValue(8.0)}).val;
    // The setting is read when a surface is made, so turning it back at once does not give the
    // flat surface a depth buffer.
    Call("surface_depth_disable", {ScopedValue(0.0)});
    EXPECT_EQ(Texture_GetD3D(Surface_GetTexture(int32_t(flat)))->flags & GRTEX_DEPTH, 0u);
    // At a multisample level, the colour and depth textures of new surfaces take its sample count.
    gpu.ClearCalls();
    GR_D3D_SetAntialias(4);
    const double multi = Call("surface_create", {ScopedValue(8.0), ScopedValue(8.0)}).val;
    // Antialiasing goes back to 0 right after the create, so the surfaces made later are not
    // multisampled.
    GR_D3D_SetAntialias(0);
    const auto made = CallsOf(Host::NullGpu::Op::CreateTexture);
    // One texture for colour and one for depth; the d field of each recorded call holds the sample
    // count.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].d, 4);
    EXPECT_EQ(made[1].d, 4);
    Call("surface_free", {ScopedValue(multi)});

    // Levels are compared with the one in force here, so the checks do not depend on the starting
    // level.
    const int32_t level = GR_RenderTargetLevel();
    ASSERT_EQ(Call("surface_set_target", {ScopedValue(s)}).val, 1.0);
    EXPECT_EQ(GR_RenderTargetLevel(), level + 1);
    EXPECT_EQ(GR_RenderTarget(level + 1, 0), record);
    Call("surface_set_target", {ScopedValue(s)}); // the same target: an entry, no level
    EXPECT_EQ(GR_RenderTargetLevel(), level + 1);
    Call("surface_reset_target");
    // Two entries were pushed for this surface and one is popped. The other still needs the level,
    // so it stays.
    EXPECT_EQ(GR_RenderTargetLevel(), level + 1);
    // A second colour target joins the current level, bound with the first.
    gpu.ClearCalls();
    GRTexture* second = Texture_GetD3D(Surface_GetTexture(int32_t(flat)));
    ASSERT_EQ(Call("surface_set_target_ext", {ScopedValue(1.0), ScopedValue(flat)}).val, 1.0);
    EXPECT_EQ(GR_RenderTarget(level + 1, 1), second);
    const auto binds = CallsOf(Host::NullGpu::Op::SetRenderTargets);
    ASSERT_FALSE(binds.empty());
    // The b field of the recorded call is the number of colour targets; the last call is the one
    // in force.
    EXPECT_EQ(binds.back().b, 2) << "two colour targets";
    // The surfaces being drawn into cannot be textures at the same time.
    console.Take();
    GR_SetTexture(0, second);
    EXPECT_NE(gpu.BoundTexture(0), second->deviceTexture);
    EXPECT_NE(console.Take().find("Trying to set texture that is also bound as surface - bailing..."),
              std::string::npos);
    // This surface was made with a depth buffer, and it is refused with the depth-buffer message,
    // unlike the flat surface above.
    GR_SetTexture(1, record);
    EXPECT_NE(gpu.BoundTexture(1), record->deviceTexture);
    EXPECT_NE(console.Take().find("Trying to set texture that is also bound as depth buffer - bailing..."),
              std::string::npos);
    // The last entry goes, and its level goes with it, including the second target that was set
    // without an entry.
    Call("surface_reset_target");
    EXPECT_EQ(GR_RenderTargetLevel(), level);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(Call("surface_get_target_ext", {ScopedValue(1.0)}).val, -1.0) << "the targets as before the push";

    // Freeing the surface frees its texture; so does losing the device.
    Call("surface_free", {ScopedValue(flat)});
    EXPECT_EQ(Texture_Find(Surface_GetTexture(int32_t(flat))), nullptr);
    // Freeing one surface leaves the texture of the other in the table.
    EXPECT_EQ(Texture_GetD3D(id), record);
    GR_D3D_RecoverLostDevice();
    EXPECT_EQ(Texture_Find(id), nullptr);
    EXPECT_EQ(Call("surface_exists", {ScopedValue(s)}).val, 0.0);
}

// Nine different surfaces nested: the back end has eight levels above the frame's own, so the ninth is refused with
// its own message and the stack stays as it was.
TEST_F(SurfaceTest, TheNinthNestedSurfaceFindsTheBackEndFull)
{
    // Nine different surfaces, because pushing the same one again would not take a new back-end
    // level.
    std::vector<double> ids;
    for (int i = 0; i < 9; ++i)
        ids.push_back(Call("surface_create", {ScopedValue(4.0), ScopedValue(4.0)}).val);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(Call("surface_set_target", {ScopedValue(ids[size_t(i)])}).val, 1.0) << i;
    EXPECT_EQ(Call("surface_set_target", {ScopedValue(ids[8])}).val, 0.0);
    // This text starts with a small letter, while the surface stack's own message starts with a
    // capital one. The comparison thus tells which of the two limits refused the push.
    EXPECT_EQ(TakeError(),
              "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(Surface_StackDepth(), 8);
    EXPECT_EQ(Call("surface_get_target").val, ids[7]);
    // Each pop must uncover the surface pushed before it: popping ids[7] shows ids[6], and so on
    // until the last pop shows -1.
    for (int i = 7; i >= 0; --i)
    {
        EXPECT_EQ(Call("surface_reset_target").val, 1.0);
        EXPECT_EQ(Call("surface_get_target").val, i > 0 ? ids[size_t(i - 1)] : -1.0);
    }
    EXPECT_EQ(GR_RenderTargetLevel(), 0);
}

// surface_free leaves the application surface to the room drawing.
TEST_F(SurfaceTest, TheApplicationSurfaceIsNotFreedByScripts)
{
    const double s = Call("surface_create", {ScopedValue(8.0), ScopedValue(8.0)}).val;
    const uint32_t saved = g_RunState.applicationSurface;
    const int32_t savedWidth = g_RunState.applicationSurfaceWidth;
    // An ordinary surface stands in as the application surface, which is known only by the id kept
    // in g_RunState.
    g_RunState.applicationSurface = uint32_t(s);
    g_RunState.applicationSurfaceWidth = 5;
    // The surface was made 8 wide, so the 5 can only come from g_RunState: the application
    // surface's size is read there and not from the table.
    EXPECT_EQ(Call("surface_get_width", {ScopedValue(s)}).val, 5.0) << "its own size";
    g_RunState.applicationSurfaceWidth = savedWidth;
    Call("surface_free", {ScopedValue(s)});
    EXPECT_EQ(Call("surface_exists", {ScopedValue(s)}).val, 1.0);
    // Freeing everything makes no exception for the application surface, unlike the script call
    // above.
    Surface_FreeAll();
    EXPECT_EQ(g_RunState.applicationSurface, 0xfeeedeadu) << "every surface gone, the application surface too";
    g_RunState.applicationSurface = saved;
}

// Games with cameras see a surface through the default camera, made active and pointed at the surface; the pop gives
// it back its rectangle and matrices. During the GUI events, the last pop restores the GUI's viewport.
TEST_F(SurfaceTest, GamesWithCamerasSeeSurfacesThroughTheDefaultCamera)
{
    g_RoomLayersEnabled = true;
    CCameraManager& m = g_CameraManager;
    CCamera* camera = m.GetDefaultCamera();
    // A rectangle unlike the 64 x 32 surface, so the checks can tell whether the camera shows the
    // surface or its own view.
    Camera_SetViewRect(100, 50, 320, 240, 0, camera);
    m.SetActive(camera->GetId());
    float view[16], projection[16];
    // Copies of both matrices before the push, to compare with those after the pop.
    camera->GetViewMatrix(view);
    camera->GetProjection(projection);
    const int32_t surface = Surface_Create(64, 32);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    ASSERT_EQ(m.GetActiveCamera(), camera);
    EXPECT_EQ(camera->GetViewX(), 0.0f);
    EXPECT_EQ(camera->GetViewWidth(), 64.0f);
    EXPECT_EQ(camera->GetViewHeight(), 32.0f);
    // The viewport's third entry is its width, which must follow the surface too.
    EXPECT_EQ(g_Graphics.viewport[2], 64);
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_EQ(m.GetActiveCamera(), camera);
    EXPECT_EQ(camera->GetViewX(), 100.0f);
    EXPECT_EQ(camera->GetViewWidth(), 320.0f);
    float after[16];
    camera->GetViewMatrix(after);
    // Compared without a tolerance: the pop must give back exactly the same sixteen values.
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(view, view + 16));
    camera->GetProjection(after);
    EXPECT_EQ(std::vector<float>(after, after + 16), std::vector<float>(projection, projection + 16));

    // The flag is set for both the push and the pop. The viewport must then end at the window's
    // size, not at the surface's 64 x 32.
    InGui = true;
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    ASSERT_TRUE(Surface_ResetTarget());
    InGui = false;
    EXPECT_EQ(g_Graphics.viewport[2], Window_GetWidth());
    EXPECT_EQ(g_Graphics.viewport[3], Window_GetHeight());
    Surface_FreeAll();
    // Drops the cameras and turns the room layers off again, so later tests start without either.
    m.Clear();
    g_RoomLayersEnabled = false;
}

} // namespace
