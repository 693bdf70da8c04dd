// The camera, view, layer, tile, tilemap and element built-ins as scripts call them: the registered families against
// their published order, argument-count messages, tile words and pixel-to-cell against independent references,
// colours of bars, cameras, layers and elements, built-ins aimed at another room, and sequence elements over a fake
// sequence manager.
#include "World/InstanceTestFixture.h"

#include "Drawing/Draw_Install.h"
#include "Drawing/Draw_State.h"
#include "Function/Function_RoomVars.h"
#include "Resource/Texture_Backgrounds.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Startup.h"
#include "Room/Room_Builtins.h"
#include "Scaffold/Scaffold.h"
#include "Sequence/Sequence_Instance.h"
#include "VM/VM_FunctionTable.h"
#include "Variable/Variable_Builtin.h"
#include "support/Values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <random>
#include <sstream>

namespace
{

// The families as published: "name (count)" in registration order.
const char* const kCameraFamily =
    "camera_create 0,camera_create_view 4,camera_destroy 1,camera_apply 1,camera_get_active 0,camera_get_default 0,"
    "camera_set_default 1,camera_set_view_mat 2,camera_set_proj_mat 2,camera_set_update_script 2,"
    "camera_set_begin_script 2,camera_set_end_script 2,camera_set_view_pos 3,camera_set_view_size 3,"
    "camera_set_view_speed 3,camera_set_view_border 3,camera_set_view_angle 2,camera_set_view_target 2,"
    "camera_get_view_mat 1,camera_get_proj_mat 1,camera_get_update_script 1,camera_get_begin_script 1,"
    "camera_get_end_script 1,camera_get_view_x 1,camera_get_view_y 1,camera_get_view_width 1,"
    "camera_get_view_height 1,camera_get_view_speed_x 1,camera_get_view_speed_y 1,camera_get_view_border_x 1,"
    "camera_get_view_border_y 1,camera_get_view_angle 1,camera_get_view_target 1,view_get_camera 1,"
    "view_get_visible 1,view_get_xport 1,view_get_yport 1,view_get_wport 1,view_get_hport 1,view_get_surface_id 1,"
    "view_set_camera 2,view_set_visible 2,view_set_xport 2,view_set_yport 2,view_set_wport 2,view_set_hport 2,"
    "view_set_surface_id 2";
// The literals join into one string, so a line that lost its closing comma would fuse two entries:
// "a 1" followed by "b 2" would read as "a 1b 2", which Parse turns into a single entry named a
// with count 1.
const char* const kLayerFamily =
    "layer_get_id 1,layer_get_id_at_depth 1,layer_get_depth 1,layer_create 2,layer_destroy 1,"
    "layer_destroy_instances 1,layer_add_instance 2,layer_has_instance 2,layer_set_visible 2,layer_get_visible 1,"
    "layer_exists 1,layer_x 2,layer_y 2,layer_get_x 1,layer_get_y 1,layer_hspeed 2,layer_vspeed 2,layer_get_hspeed 1,"
    "layer_get_vspeed 1,layer_script_begin 2,layer_script_end 2,layer_shader 2,layer_get_script_begin 1,"
    "layer_get_script_end 1,layer_get_shader 1,layer_set_target_room 1,layer_get_target_room 0,"
    "layer_reset_target_room 0,layer_get_all 0,layer_get_all_elements 1,layer_get_name 1,layer_depth 2,"
    "layer_get_element_layer 1,layer_get_element_type 1,layer_element_move 2,layer_force_draw_depth 2,"
    "layer_is_draw_depth_forced 0,layer_get_forced_depth 0,layer_background_get_id 1,layer_background_exists 2,"
    "layer_background_create 2,layer_background_destroy 1,layer_background_visible 2,layer_background_htiled 2,"
    "layer_background_vtiled 2,layer_background_xscale 2,layer_background_yscale 2,layer_background_stretch 2,"
    "layer_background_blend 2,layer_background_alpha 2,layer_background_index 2,layer_background_speed 2,"
    "layer_background_sprite 2,layer_background_change 2,layer_background_get_visible 1,"
    "layer_background_get_sprite 1,layer_background_get_htiled 1,layer_background_get_vtiled 1,"
    "layer_background_get_xscale 1,layer_background_get_yscale 1,layer_background_get_stretch 1,"
    "layer_background_get_blend 1,layer_background_get_alpha 1,layer_background_get_index 1,"
    "layer_background_get_speed 1,layer_sprite_get_id 2,layer_sprite_exists 2,layer_sprite_create 4,"
    "layer_sprite_destroy 1,layer_sprite_change 2,layer_sprite_index 2,layer_sprite_speed 2,layer_sprite_xscale 2,"
    "layer_sprite_yscale 2,layer_sprite_angle 2,layer_sprite_blend 2,layer_sprite_alpha 2,layer_sprite_x 2,"
    "layer_sprite_y 2,layer_sprite_get_sprite 1,layer_sprite_get_index 1,layer_sprite_get_speed 1,"
    "layer_sprite_get_xscale 1,layer_sprite_get_yscale 1,layer_sprite_get_angle 1,layer_sprite_get_blend 1,"
    "layer_sprite_get_alpha 1,layer_sprite_get_x 1,layer_sprite_get_y 1,instance_activate_layer 1,"
    "instance_deactivate_layer 1,layer_tilemap_get_id 1,layer_tilemap_exists 2,layer_tilemap_create 6,"
    "layer_tilemap_destroy 1,tilemap_tileset 2,tilemap_x 2,tilemap_y 2,tilemap_set 4,tilemap_set_at_pixel 4,"
    "tileset_get_texture 1,tileset_get_uvs 1,tileset_get_name 1,tilemap_get_tileset 1,tilemap_get_tile_width 1,"
    "tilemap_get_tile_height 1,tilemap_get_width 1,tilemap_get_height 1,tilemap_set_width 1,tilemap_set_height 1,"
    "tilemap_get_x 1,tilemap_get_y 1,tilemap_get 3,tilemap_get_at_pixel 3,tilemap_get_cell_x_at_pixel 3,"
    "tilemap_get_cell_y_at_pixel 3,tilemap_clear 2,draw_tilemap 3,draw_tile 5,tilemap_set_global_mask 1,"
    "tilemap_get_global_mask 0,tilemap_set_mask 2,tilemap_get_mask 1,tilemap_get_frame 1,tile_set_empty 1,"
    "tile_set_index 2,tile_set_flip 2,tile_set_mirror 2,tile_set_rotate 2,tile_get_empty 1,tile_get_index 1,"
    "tile_get_flip 1,tile_get_mirror 1,tile_get_rotate 1,layer_tile_exists 2,layer_tile_create 8,"
    "layer_tile_destroy 1,layer_tile_change 2,layer_tile_xscale 2,layer_tile_yscale 2,layer_tile_blend 2,"
    "layer_tile_alpha 2,layer_tile_x 2,layer_tile_y 2,layer_tile_region 5,layer_tile_visible 2,"
    "layer_tile_get_sprite 1,layer_tile_get_xscale 1,layer_tile_get_yscale 1,layer_tile_get_blend 1,"
    "layer_tile_get_alpha 1,layer_tile_get_x 1,layer_tile_get_y 1,layer_tile_get_region 1,layer_tile_get_visible 1,"
    "layer_instance_get_instance 1,layer_sequence_create 4,layer_sequence_destroy 1,layer_sequence_exists 2,"
    "layer_sequence_x 2,layer_sequence_y 2,layer_sequence_angle 2,layer_sequence_xscale 2,layer_sequence_yscale 2,"
    "layer_sequence_headpos 2,layer_sequence_headdir 2,layer_sequence_pause 1,layer_sequence_play 1,"
    "layer_sequence_speedscale 2,layer_sequence_get_x 1,layer_sequence_get_y 1,layer_sequence_get_angle 1,"
    "layer_sequence_get_xscale 1,layer_sequence_get_yscale 1,layer_sequence_get_headpos 1,"
    "layer_sequence_get_headdir 1,layer_sequence_get_sequence 1,layer_sequence_get_instance 1,"
    "layer_sequence_is_paused 1,layer_sequence_is_finished 1,layer_sequence_get_speedscale 1,"
    "layer_sequence_get_length 1,sequence_instance_exists 1";

// Splits at commas, then at the first space of each item, so "layer_x 2" becomes {"layer_x", 2}.
// The lists hold no blanks after commas, since a leading blank would give an empty name. An item
// without a space makes std::stoi throw on the name.
std::vector<std::pair<std::string, int32_t>> Parse(const char* list)
{
    std::vector<std::pair<std::string, int32_t>> out;
    std::stringstream s(list);
    std::string item;
    while (std::getline(s, item, ','))
    {
        const size_t space = item.find(' ');
        out.emplace_back(item.substr(0, space), std::stoi(item.substr(space + 1)));
    }
    return out;
}

// Runs built-ins by name against the current room, without a script or compiler. The layer
// settings, camera manager and function table are globals that outlive a test, so SetUp and
// TearDown both put shared state back.
class LayerBuiltinsTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        // These globals keep their value from one test to the next. LayersByNameIdAndDepth, for
        // one, ends with a forced draw depth still on, which would carry over into the following
        // test.
        g_RoomLayersEnabled = true;
        Layer_InitPools();
        Layer_TargetRoom = -1;
        Layer_ForceDrawDepth = false;
        TileGlobalMask = 0xFFFFFFFFu;
        object = AddObject();
        // The table is emptied before the two families register, so a name that Call resolves
        // belongs to the entries added here.
        Builtin_Clear();
        InitCameraFunctions();
        InitLayerFunctions();
        // Order matters: old variables and providers go first, the room variables are then
        // provided, and the table is built last from what has been provided.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        RoomVars_Provide();
        Variable_InitBuiltins();
    }
    void TearDown() override
    {
        // Sequences, kept results and cameras are released while the base fixture is still up; its
        // own teardown comes last.
        Sequence_FreeAll();
        m_kept.clear();
        g_CameraManager.Clear();
        Builtin_Clear();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        // SequenceElementsSteerTheirInstances finishes with another room still targeted, so the
        // target is dropped here as well as in SetUp.
        Layer_TargetRoom = -1;
        InstanceTest::TearDown();
    }
    // Looks the name up and calls the native function directly with whatever number of arguments
    // the test gives. The count registered in the table is not consulted, which lets tests pass
    // too few or too many. An unknown name records a failure and returns an untouched value
    // instead of calling through a bad index.
    ScopedValue& Call(const char* name, std::vector<ScopedValue> args = {})
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        m_kept.emplace_back();
        if (id < 0) return m_kept.back();
        // Seeds the result with a number that no test here expects, so a built-in that forgets to
        // write its result shows up as -99 rather than passing by chance as 0 or -1.
        m_kept.back() = RValue(-99.0);
        Builtin_Entry(id)->function(m_kept.back(), selfObject, nullptr, int(args.size()), args.data());
        return m_kept.back();
    }
    double Num(const char* name, std::vector<ScopedValue> args = {}) { return Call(name, std::move(args)).ToReal(); }
    // Anything but an array gives an empty vector, so a wrong result type fails the caller's
    // comparison instead of reading through a bad pointer.
    std::vector<double> Numbers(const RValue& v)
    {
        std::vector<double> out;
        if (!v.Is(ValueKind::Array)) return out;
        for (int32_t i = 0; i < Array_GetLength(v.pArray); ++i)
            out.push_back(v.pArray->m_Array[i].ToReal());
        return out;
    }
    // Matches a whole console line exactly, closing newline included: some messages carry "\n" and
    // others do not. Lines pile up during a test, so a check that something was not said must come
    // before the call that says it.
    bool DebugSaid(const std::string& line)
    {
        return std::find(m_debug.lines.begin(), m_debug.lines.end(), line) != m_debug.lines.end();
    }
    // Call returns references into this container. A list never moves its nodes, so an earlier
    // result stays valid while later calls add more; a vector would leave such references dangling
    // when it grew.
    std::list<ScopedValue> m_kept;
    // Passed as self to each built-in; it stays null in these tests, so the calls run with no
    // calling instance.
    QoObjectBase* selfObject = nullptr;
    int32_t object = -1;
};

// Registers each whole family alone and compares its tail with the published list, so entries
// ahead of that tail are not checked.
TEST_F(LayerBuiltinsTest, TheRunnersFamiliesEndWithTheCameraAndLayerBuiltinsInTheirPublishedOrder)
{
    Run_InstallRunner();
    for (auto [row, list] :
         {std::pair{BuiltinFamilyId::Graphic, kCameraFamily}, {BuiltinFamilyId::Platform, kLayerFamily}})
    {
        Builtin_Clear();
        ASSERT_NE(g_BuiltinFamilies[size_t(row)].registerFamily, nullptr);
        g_BuiltinFamilies[size_t(row)].registerFamily();
        const auto expected = Parse(list);
        // The list is lined up with the end of the table: with 200 entries registered and 183
        // expected, comparison starts at entry 17.
        const int32_t first = Builtin_Count() - int32_t(expected.size());
        // Fewer registered entries than expected would make the start negative, so the test stops
        // before reading any.
        ASSERT_GE(first, 0);
        for (size_t k = 0; k < expected.size(); ++k)
        {
            const char* name = nullptr;
            // No published count is negative, so an entry whose count is never filled in cannot
            // match.
            int32_t count = -2;
            Builtin_GetEntry(first + int32_t(k), &name, nullptr, &count);
            EXPECT_STREQ(name, expected[k].first.c_str()) << k;
            EXPECT_EQ(count, expected[k].second) << expected[k].first;
        }
    }
    // Guards the lists themselves. An entry lost from the front of a list would go unnoticed
    // above, because the shorter list would still match the end of the table.
    EXPECT_EQ(Parse(kCameraFamily).size(), 47u);
    EXPECT_EQ(Parse(kLayerFamily).size(), 183u);
    Builtin_Clear();
    InitCameraFunctions();
    InitLayerFunctions();
}

// The expected words are literal because they do not follow from the name: some quote the
// function, some use another name, as layer_background_change does, and one ends in a newline. The
// default differs too, such as 0 for layer_tile_exists and 1 for layer_sequence_get_headdir.
TEST_F(LayerBuiltinsTest, WrongArgumentCountsReportTheirOwnWordsAndLeaveTheDefault)
{
    struct Case
    {
        const char* builtin;
        int argc;
        const char* text;
        double result;
    };
    const Case cases[] = {
        {"camera_create", 1, "camera_create() - doesn't take any arguments", -1},
        {"camera_create_view", 3, "camera_create_view() - must have at least 4 arguments", -1},
        {"camera_get_view_x", 0, "camera_get_view_x() - wrong number of arguments", -1},
        {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments", -1},
        {"layer_depth", 1, "layer_depth() - wrong number of parameters", -1},
        {"layer_get_name", 2, "layer_get_name() - takes a layer name or ID", -1},
        {"layer_element_move", 1, "layer_element_move() - takes two parameters", -1},
        {"layer_tile_x", 1, "\"layer_tile_x\"() - wrong number of arguments", -1},
        {"layer_tile_get_alpha", 2, "\"layer_tile_get_alpha\"() - wrong number of arguments", -1},
        {"layer_tile_region", 2, "layer_tile_region() - wrong number of arguments", -1},
        {"layer_tile_exists", 3, "layer_tile_exists() - takes one or two parameters", 0},
        {"tile_get_index", 0, "tilemap_tile_get_index() - wrong number of arguments", -1},
        {"tile_get_empty", 2, "tilemap_tile_get_empty() - wrong number of arguments", -1},
        {"tilemap_set", 3, "tilemap_set() - wrong number of arguments\n", 0},
        {"tilemap_set_width", 1, "tilemap_set_width() - wrong number of arguments", -1},
        {"layer_background_change", 1, "layer_background_sprite() - wrong number of arguments", -1},
        {"layer_background_get_alpha", 2, "layer_background_get_alpha() - wrong number of arguments", -1},
        {"layer_sprite_index", 1, "layer_sprite_index() - wrong number of arguments", 0},
        {"layer_sequence_get_headdir", 0, "layer_sequence_get_headdir() - wrong number of arguments", 1},
        {"draw_tile", 4, "draw_tile() - wrong number of arguments", -1},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case so that the count of one below proves this call reported exactly
        // once.
        Reports().clear();
        std::vector<ScopedValue> args(size_t(c.argc), ScopedValue(0));
        EXPECT_EQ(Num(c.builtin, args), c.result) << c.builtin;
        // Has to be an ASSERT, since the next line reads the first report. A case that reports
        // nothing ends the test, and the cases after it do not run.
        ASSERT_EQ(Reports().size(), 1u) << c.builtin;
        EXPECT_EQ(Reports()[0], c.text);
    }
}

// Layout checked here: bits 0 to 18 hold the index, bit 28 mirror, bit 29 flip and bit 30 rotate.
// Each setter must leave the other bits as they were, which random words show better than tidy
// ones.
TEST_F(LayerBuiltinsTest, TileWordsMatchPlainBitOperations)
{
    std::mt19937 random(18);
    for (int k = 0; k < 300; ++k)
    {
        const uint32_t w = random(), index = random() & 0x7FFFF;
        // Same bits, seen as signed, because the word is handed over as a 32-bit integer. Results
        // go back through int32_t before uint32_t, as converting a negative double straight to an
        // unsigned type is undefined.
        const int32_t sw = int32_t(w);
        // Emptying clears the index and keeps the flags: 0x30000005 becomes 0x30000000.
        EXPECT_EQ(uint32_t(int32_t(Num("tile_set_empty", {I32(sw)}))), w & 0xFFF80000u);
        EXPECT_EQ(uint32_t(int32_t(Num("tile_set_index", {I32(sw), int(index)}))), (w & 0xFFF80000u) | index);
        // The pair 0.51 and 0.5 pins the truth rule for numbers: a value must be above one half to
        // count as true, so 0.5 itself clears the bit.
        EXPECT_EQ(uint32_t(int32_t(Num("tile_set_flip", {I32(sw), 0.51}))), w | (1u << 29));
        EXPECT_EQ(uint32_t(int32_t(Num("tile_set_flip", {I32(sw), 0.5}))), w & ~(1u << 29));
        EXPECT_EQ(uint32_t(int32_t(Num("tile_set_mirror", {I32(sw), 1}))), w | (1u << 28));
        EXPECT_EQ(uint32_t(int32_t(Num("tile_set_rotate", {I32(sw), 0}))), w & ~(1u << 30));
        // Emptiness depends on the index bits alone; a word with flags set and index 0 is still
        // empty.
        EXPECT_EQ(Num("tile_get_empty", {I32(sw)}), (w & 0x7FFFF) == 0 ? 1 : 0);
        EXPECT_EQ(Num("tile_get_index", {I32(sw)}), w & 0x7FFFF);
        EXPECT_EQ(Num("tile_get_flip", {I32(sw)}), (w >> 29) & 1);
        EXPECT_EQ(Num("tile_get_mirror", {I32(sw)}), (w >> 28) & 1);
        EXPECT_EQ(Num("tile_get_rotate", {I32(sw)}), (w >> 30) & 1);
    }
}

// The reference tests the point against every cell rectangle rather than dividing, so it cannot
// share a rounding or sign mistake with the function under test.
TEST_F(LayerBuiltinsTest, PixelToCellMatchesASearchOverTheCellRectangles)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> pos(-50.0f, 400.0f);
    // Origin in room units, then the size in cells, then the cell size in pixels.
    struct Map
    {
        float ox, oy;
        int32_t w, h, tw, th;
    };
    // The second map has a fractional origin and cells that are not square. The last two have a
    // zero width and a negative height, for which the answer must be outside, without a division
    // by zero.
    for (const Map& m : {Map{100, 0, 10, 10, 16, 16}, Map{-7.5f, 3.25f, 7, 3, 13, 50}, Map{0, 0, 4, 4, 0, 16},
                         Map{0, 0, 3, 3, 16, -2}})
        for (int k = 0; k < 400; ++k)
        {
            // The first six points sit on the edges of the first map, which spans x from 100 to
            // 260: 100 and 115.9 fall in column 0, 116 in column 1 and 259.99 in column 9, while
            // 99.9 and 260 are outside. Random points follow, from a range wide enough to miss the
            // maps as well as hit them.
            const float x = k < 6 ? std::array{100.0f, 115.9f, 116.0f, 260.0f, 99.9f, 259.99f}[size_t(k)] : pos(random);
            const float y = k < 6 ? 5.0f : pos(random);
            int32_t wantColumn = -1, wantRow = -1;
            // A cell size of zero or less skips the search, so the expected answer stays outside.
            for (int32_t r = 0; r < m.h && m.tw > 0 && m.th > 0; ++r)
                for (int32_t c = 0; c < m.w; ++c)
                {
                    const float l = m.ox + float(c * m.tw), t = m.oy + float(r * m.th);
                    // Left and top edges belong to the cell, right and bottom edges to the next
                    // one, so no point lies in two cells.
                    if (x >= l && x < l + float(m.tw) && y >= t && y < t + float(m.th)) wantColumn = c, wantRow = r;
                }
            int32_t column = -1, row = -1;
            const bool inside = Tilemap_PixelToCell(m.ox, m.oy, m.w, m.h, m.tw, m.th, x, y, column, row);
            EXPECT_EQ(inside, wantColumn >= 0) << x << "," << y;
            // Cells are compared when both sides agree on inside; a disagreement has already been
            // reported above.
            if (inside && wantColumn >= 0)
            {
                EXPECT_EQ(column, wantColumn) << x;
                EXPECT_EQ(row, wantRow) << y;
            }
        }
}

TEST_F(LayerBuiltinsTest, BarColoursRoundHalvesToEvenAndAlphaBytesClamp)
{
    EXPECT_EQ(Colour_Lerp(0x0000FF, 0xFF0000, 0.5f), 0x800080u); // 127.5 rounds up to 128
    EXPECT_EQ(Colour_Lerp(0x000001, 0x000002, 0.5f), 0x000002u); // 1.5 to 2
    EXPECT_EQ(Colour_Lerp(0x000003, 0x000002, 0.5f), 0x000002u); // 2.5 to 2
    // The top byte does not survive blending, even between two equal colours.
    EXPECT_EQ(Colour_Lerp(0xFF123456, 0xFF123456, 0.25f), 0x123456u);
    EXPECT_EQ(Colour_Lerp(0x102030, 0x405060, 1.0f), 0x405060u);
    EXPECT_EQ(Colour_UnitToByte(1.5f), 255u);
    EXPECT_EQ(Colour_UnitToByte(-0.2f), 0u);
    // 0.5 times 255 is 127.5, which gives 127 here but 128 in the blend above. The two conversions
    // round differently and are not interchangeable.
    EXPECT_EQ(Colour_UnitToByte(0.5f), 127u);
}

TEST_F(LayerBuiltinsTest, CamerasAndViews)
{
    const double id = Num("camera_create_view", {10, 20, 320, 240});
    ASSERT_GE(id, 0);
    // The four-argument form leaves speed at -1, border at 0 and no target.
    EXPECT_EQ(Num("camera_get_view_speed_x", {id}), -1);
    EXPECT_EQ(Num("camera_get_view_border_y", {id}), 0);
    EXPECT_EQ(Num("camera_get_view_target", {id}), -1);
    EXPECT_EQ(Num("camera_set_view_speed", {id, 4, 5}), -1);
    // A new speed leaves the view matrix valid, whereas a new position marks it stale.
    EXPECT_FALSE(g_CameraManager.GetCamera(int32_t(id))->IsViewDirty());
    Call("camera_set_view_pos", {id, 110, 20});
    EXPECT_TRUE(g_CameraManager.GetCamera(int32_t(id))->IsViewDirty());
    // The view matrix moves the view centre (270, 140) to the origin.
    const std::vector<double> view = Numbers(Call("camera_get_view_mat", {id}));
    // The centre is the position plus half the size: 110 + 320 / 2 = 270 and 20 + 240 / 2 = 140.
    // Entries 12 and 13 hold the translation, and the size check keeps those reads in range.
    ASSERT_EQ(view.size(), 16u);
    EXPECT_NEAR(view[12], -270.0, 1e-3);
    EXPECT_NEAR(view[13], -140.0, 1e-3);
    Call("camera_set_view_target", {id, 100005});
    const ScopedValue& target = Call("camera_get_view_target", {id});
    // The target was set as a plain number but comes back as a reference, with the id in its low
    // 32 bits.
    EXPECT_TRUE(target.Is(ValueKind::Ref));
    EXPECT_EQ(target.v64 & 0xFFFFFFFF, 100005);
    Reports().clear();
    Call("camera_set_proj_mat", {id, 3});
    EXPECT_EQ(Reports().back(), "camera_set_proj_mat() - array invalid (has it been created properly?)");

    RoomCameraId = int32_t(id);
    // No camera has id 999, so the default set just before must stay in place.
    Call("camera_set_default", {999});
    EXPECT_EQ(RoomCameraId, int32_t(id));
    EXPECT_EQ(Num("camera_get_default"), id);
    Call("camera_destroy", {id});
    EXPECT_EQ(Num("camera_get_view_x", {id}), -1);
    EXPECT_EQ(Num("camera_get_default"), -1);

    room->views[0].cameraId = 7;
    room->views[2].cameraId = 9;
    // The argument is a view index, not a camera id: 9 is out of range and falls back to view 0,
    // which holds camera 7, although view 2 holds camera 9.
    EXPECT_EQ(Num("view_get_camera", {9}), 7);
    EXPECT_EQ(Num("view_get_camera", {2}), 9);
    Call("view_set_wport", {2, 333});
    EXPECT_EQ(room->views[2].wport, 333);
}

TEST_F(LayerBuiltinsTest, LayersByNameIdAndDepth)
{
    // The two counters are set apart to show that a new id goes above the larger one: 9 + 1 gives
    // 10, not 3 + 1.
    Layer_MaxRoomLayerId = 9;
    Layer_LastId = 3;
    const double unnamed = Num("layer_create", {100});
    EXPECT_EQ(unnamed, 10);
    // An unnamed layer is named after its id in hexadecimal, so 10 becomes "a".
    EXPECT_EQ(Call("layer_get_name", {unnamed}).Text(), "_layer_a");
    const double named = Num("layer_create", {37, "Fish"});
    // Shares depth 37 with "Fish" but is a dynamic layer, so both the depth lookup and
    // layer_get_all below must leave it out.
    Layer_CreateDynamic(room, 37);
    EXPECT_EQ(Numbers(Call("layer_get_id_at_depth", {37})), std::vector<double>{named});
    // A depth without layers gives an array holding -1, not an empty array.
    EXPECT_EQ(Numbers(Call("layer_get_id_at_depth", {5})), std::vector<double>{-1});
    // Layer names match without regard to case.
    EXPECT_EQ(Num("layer_get_id", {"fish"}), named);
    EXPECT_EQ(Numbers(Call("layer_get_all")), (std::vector<double>{named, unnamed}));
    EXPECT_EQ(Num("layer_get_depth", {"nothing"}), -1);
    EXPECT_TRUE(DebugSaid("layer_get_depth() - layer not found in current room\n"));
    Call("layer_force_draw_depth", {1, 20000});
    // The forced depth is capped, so 20000 is stored as 16000.
    EXPECT_EQ(Num("layer_get_forced_depth"), 16000);
    EXPECT_EQ(Num("layer_is_draw_depth_forced"), 1);
}

TEST_F(LayerBuiltinsTest, ElementsMoveAndInstancesActivateByLayer)
{
    CLayer* a = Layer_Create(room, 10, "A");
    CLayer* b = Layer_Create(room, 20, "B");
    std::vector<CInstance*> on;
    for (int i = 0; i < 3; ++i)
    {
        on.push_back(Make(object));
        // Taken off its present layer first, so that A is the one layer holding it.
        room->RemoveInstanceFromLayer(on.back());
        Layer_AddInstance(room, a, on.back());
    }
    // A control instance outside A, which must stay active when A is deactivated.
    CInstance* elsewhere = Make(object);
    Call("instance_deactivate_layer", {a->id});
    for (CInstance* i : on)
        EXPECT_TRUE(i->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    EXPECT_FALSE(elsewhere->HasFlag(INSTANCE_FLAG_DEACTIVATED));
    Call("instance_activate_layer", {a->id});
    for (CInstance* i : on)
        EXPECT_FALSE(i->HasFlag(INSTANCE_FLAG_DEACTIVATED));

    // An instance element moves to B: the instance takes B's id, keeps its depth and its layer flag.
    const int32_t element = room->instanceElementMap.Find(on[0]->m_id)->value->id;
    Call("layer_element_move", {element, b->id});
    EXPECT_EQ(on[0]->m_layerId, b->id);
    // B lies at depth 20, yet the instance keeps the 10 it had on A.
    EXPECT_EQ(on[0]->m_depth, 10.0f);
    EXPECT_EQ(Num("layer_get_element_layer", {element}), b->id);
    EXPECT_TRUE(Num("layer_has_instance", {b->id, on[0]->m_id}));
    // The second argument may be an object index instead of an instance id; two instances of the
    // object are still on A after the move.
    EXPECT_TRUE(Num("layer_has_instance", {"a", object}));
    // The target is never looked up by name.
    Call("layer_element_move", {element, "B"});
    EXPECT_TRUE(DebugSaid("layer_element_move() - can't find target layer\n"));
    const double sprite = Num("layer_sprite_create", {"a", 5, 6, 3});
    // An element that holds no instance answers -4 rather than -1.
    EXPECT_EQ(Num("layer_instance_get_instance", {sprite}), -4);
    // The background getters give fixed answers for an element of another kind: alpha 0, yet
    // visible 1.
    EXPECT_EQ(Num("layer_background_get_alpha", {sprite}), 0);
    EXPECT_EQ(Num("layer_background_get_visible", {sprite}), 1);
    // Removal goes by element id, so the background call takes the sprite element away too.
    Call("layer_background_destroy", {sprite});
    EXPECT_EQ(Num("layer_sprite_exists", {"a", sprite}), 0);
}

TEST_F(LayerBuiltinsTest, TilemapsRefuseImpossibleSizesAndCheckIndices)
{
    CLayer* layer = Layer_Create(room, 0, "Tiles");
    // 65536 times 65536 is 2^32, which wraps to 0 in 32 bits, so the size test has to catch it
    // before the product is cut down.
    for (auto [w, h] : {std::pair{-1, 4}, {4, -2}, {65536, 65536}})
    {
        // Counted before the call, so that a refused tilemap is also shown to leave no layer
        // record in use.
        const int32_t records = Layer_RecordsInUse();
        EXPECT_EQ(Num("layer_tilemap_create", {"tiles", 0, 0, 0, w, h}), -1) << w << "x" << h;
        EXPECT_EQ(Layer_RecordsInUse(), records);
    }
    const double map = Num("layer_tilemap_create", {"tiles", 100, 0, 0, 10, 10});
    ASSERT_GE(map, 0);
    EXPECT_EQ(Num("tilemap_set_width", {map, -3}), -1);
    // 10 columns by 2^30 rows passes the 32-bit range as well. The refused resizes must leave the
    // map at its old size, as the width check below shows for the columns.
    EXPECT_EQ(Num("tilemap_set_height", {map, 1 << 30}), -1);
    EXPECT_EQ(Num("tilemap_get_width", {map}), 10);
    // Valid columns run from 0 to 9, so -1 and 10 are the nearest misses on either side.
    EXPECT_EQ(Num("tilemap_get", {map, -1, 0}), -1);
    EXPECT_EQ(Num("tilemap_get", {map, 10, 0}), -1);
    // Without a tile set the index test is skipped and the word is stored as given.
    EXPECT_TRUE(Call("tilemap_set", {map, I32(0x30000005), 2, 3}).ToBool());
    EXPECT_EQ(uint32_t(Num("tilemap_get", {map, 2, 3})), 0x30000005u);
    Call("tilemap_clear", {map, 7});
    // Cell 9,9 is the last one, so reading 7 there shows the clear reached the end of the map.
    EXPECT_EQ(Num("tilemap_get", {map, 9, 9}), 7);
    // Cells under a room position need a tile set; a missing one is an error.
    Reports().clear();
    EXPECT_EQ(Num("tilemap_get_cell_x_at_pixel", {map, 100, 0}), -1);
    EXPECT_EQ(Reports().back(), "tilemap_get_cell_x_at_pixel() - could not find tileset for this map");
    EXPECT_EQ(Num("layer_tilemap_get_id", {"tiles"}), -1);
    // With just an id, a tilemap element counts as existing; with a layer given, the same id gives
    // 0.
    EXPECT_EQ(Num("layer_tile_exists", {map}), 1);
    EXPECT_EQ(Num("layer_tile_exists", {"tiles", map}), 0);
    EXPECT_EQ(Num("tilemap_get_mask", {12345}), -1);
    EXPECT_TRUE(DebugSaid("tilemap_get_mask() - couldn't find specified tilemap\n"));
    (void)layer;
}

TEST_F(LayerBuiltinsTest, ScriptDrawnTilesAndTilemapsNeedWhatTheyName)
{
    Layer_Create(room, 0, "Map");
    const double map = Num("layer_tilemap_create", {"map", 0, 0, 0, 2, 2});
    // A tilemap without a tile set draws nothing and says nothing.
    Call("draw_tilemap", {map, 1, 2});
    // Must stay ahead of the call with the unknown id, which puts this very line on the console.
    EXPECT_FALSE(DebugSaid("draw_tilemap() - couldn't find specified tilemap\n"));
    Call("draw_tilemap", {12345, 1, 2});
    EXPECT_TRUE(DebugSaid("draw_tilemap() - couldn't find specified tilemap\n"));
    Call("draw_tile", {99, 0, 0, 0, 0});
    EXPECT_TRUE(DebugSaid("draw_tile() - couldn't find specified tilemap\n"));
}

TEST_F(LayerBuiltinsTest, BuiltinsAimedAtAnotherRoomChangeItForItsNextStart)
{
    // A room resource that is not the current room: the target of the built-ins until reset.
    const int32_t index = Room_Add();
    CRoom* resource = Room_Get(index);
    ASSERT_NE(resource, nullptr);
    Layer_Create(resource, 5, "Far");
    Call("layer_set_target_room", {index});
    const double sprite = Num("layer_sprite_create", {"far", 1, 2, 4});
    const double tile = Num("layer_tile_create", {"far", 1, 2, 4, 0, 0, 16, 16});
    ASSERT_GE(sprite, 0);
    CLayerElement* e = Layer_FindElement(resource, int32_t(sprite), nullptr);
    ASSERT_NE(e, nullptr);
    // Elements added to a room resource are not marked as created at run time, unlike what a
    // script adds to the running room; they become part of the resource.
    EXPECT_EQ(e->runtimeCreated, 0);
    EXPECT_EQ(Layer_FindElement(room, int32_t(sprite), nullptr), nullptr);
    EXPECT_EQ(Num("layer_tile_get_visible", {tile}), 1);
    Call("layer_reset_target_room");
    // The id is now looked up in the current room, which does not have it, so the getter falls
    // back to 0.
    EXPECT_EQ(Num("layer_tile_get_visible", {tile}), 0);

    // The room's next start copies the change.
    CRoom live;
    live.Assign(resource, false, false);
    CLayer* far = Layer_FindByName(&live, "Far");
    ASSERT_NE(far, nullptr);
    // The sprite and the tile created above both come across with the layer.
    EXPECT_EQ(far->elementCount, 2);
}

TEST_F(LayerBuiltinsTest, SequenceElementsSteerTheirInstances)
{
    CSequence* sequence = Sequence_Create();
    sequence->length = 60.0f;
    CSequenceInstance* s = SequenceInstance_Create();
    s->sequenceIndex = sequence->index;
    CLayer* layer = Layer_Create(room, 0, "Seq");
    CLayerSequenceElement* e = Layer_AllocSequenceElement();
    e->sequenceIndex = 0;
    const double id = Layer_AddElement(room, layer, e, false);
    // The slot index ties the element to its instance; the head position, direction and play calls
    // below reach s through it.
    e->instanceIndex = s->slotIndex;
    // Head positions are held between 0 and the sequence length, here 60.
    Call("layer_sequence_headpos", {id, 1000});
    EXPECT_EQ(s->headPosition, 60.0f);
    Call("layer_sequence_headpos", {id, -5});
    EXPECT_EQ(s->headPosition, 0.0f);
    // Just the sign counts: -0.1 is stored as -1, and the 0 that follows changes nothing.
    Call("layer_sequence_headdir", {id, -0.1});
    Call("layer_sequence_headdir", {id, 0});
    EXPECT_EQ(Num("layer_sequence_get_headdir", {id}), -1);
    // Set up as a finished sequence with its head at 0 and its direction at -1. Playing it again
    // must restart from the far end, at length minus one, 60 - 1 = 59, and clear both flags.
    s->finished = true;
    s->paused = true;
    Call("layer_sequence_play", {id});
    EXPECT_EQ(s->headPosition, 59.0f);
    EXPECT_FALSE(s->finished);
    EXPECT_FALSE(s->paused);
    EXPECT_EQ(Num("layer_sequence_get_length", {id}), 60);
    // The placement setters name a wrong element on the console.
    const double sprite = Num("layer_sprite_create", {"seq", 0, 0, 1});
    Call("layer_sequence_x", {sprite, 5});
    EXPECT_TRUE(DebugSaid("layer_sequence_x() - invalid sequence element specified"));
    Call("layer_sequence_x", {id, 5});
    EXPECT_EQ(e->x, 5.0f);
    // Setting x also records its own bit in the mask. The exact comparison shows that the earlier
    // head and play calls set no bit there.
    EXPECT_EQ(e->overrideMask, 0x4000u);
    EXPECT_TRUE(Call("sequence_instance_exists", {0}).ToBool() == false); // not started: no running element
    // A sequence created in another room has no instance.
    const int32_t other = Room_Add();
    // Same layer name as in the current room, so the name must be resolved in the targeted room.
    Layer_Create(Room_Get(other), 0, "Seq");
    Call("layer_set_target_room", {other});
    const double far = Num("layer_sequence_create", {"seq", 0, 0, 0});
    ASSERT_GE(far, 0);
    EXPECT_EQ(Num("layer_sequence_get_instance", {far}), -1);
}

} // namespace
