// The built-in variable table as the runner's start-up builds it (Runner_Init, as the process entry calls it): every
// family installed, every name at its fixed index, and the scaffolds' defaults in place.
#include "Run/Run_Shutdown.h"
#include "Run/Run_Startup.h"
#include "Scaffold/Scaffold.h"
#include "Value/RValue.h"
#include "Variable/Variable_Builtin.h"
#include "support/BuiltinVars.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The whole table in registration order: instance built-ins (through drawn_by_sequence), then the global ones, the
// platform and rollback variables last. Compiled code stores these indices, so none may move.
constexpr const char* kExpected[] = {"x",
                                     "y",
                                     "xprevious",
                                     "yprevious",
                                     "xstart",
                                     "ystart",
                                     "hspeed",
                                     "vspeed",
                                     "direction",
                                     "speed",
                                     "friction",
                                     "gravity",
                                     "gravity_direction",
                                     "in_collision_tree",
                                     "object_index",
                                     "id",
                                     "alarm",
                                     "solid",
                                     "visible",
                                     "managed",
                                     "persistent",
                                     "depth",
                                     "bbox_left",
                                     "bbox_right",
                                     "bbox_top",
                                     "bbox_bottom",
                                     "sprite_index",
                                     "image_index",
                                     "image_single",
                                     "image_number",
                                     "sprite_width",
                                     "sprite_height",
                                     "sprite_xoffset",
                                     "sprite_yoffset",
                                     "image_xscale",
                                     "image_yscale",
                                     "image_angle",
                                     "image_alpha",
                                     "image_blend",
                                     "image_speed",
                                     "mask_index",
                                     "path_index",
                                     "path_position",
                                     "path_positionprevious",
                                     "path_speed",
                                     "path_scale",
                                     "path_orientation",
                                     "path_endaction",
                                     "timeline_index",
                                     "timeline_position",
                                     "timeline_speed",
                                     "timeline_running",
                                     "timeline_loop",
                                     "async_load",
                                     "event_data",
                                     "phy_rotation",
                                     "phy_angular_velocity",
                                     "phy_position_x",
                                     "phy_position_y",
                                     "phy_position_xprevious",
                                     "phy_position_yprevious",
                                     "phy_linear_velocity_x",
                                     "phy_linear_velocity_y",
                                     "phy_speed_x",
                                     "phy_speed_y",
                                     "phy_speed",
                                     "phy_com_x",
                                     "phy_com_y",
                                     "phy_mass",
                                     "phy_inertia",
                                     "phy_angular_damping",
                                     "phy_linear_damping",
                                     "phy_bullet",
                                     "phy_fixed_rotation",
                                     "phy_active",
                                     "phy_sleeping",
                                     "phy_dynamic",
                                     "phy_kinematic",
                                     "phy_collision_points",
                                     "phy_collision_x",
                                     "phy_collision_y",
                                     "phy_col_normal_x",
                                     "phy_col_normal_y",
                                     "display_aa",
                                     "delta_time",
                                     "webgl_enabled",
                                     "layer",
                                     "in_sequence",
                                     "sequence_instance",
                                     "drawn_by_sequence",
                                     "argument_relative",
                                     "argument",
                                     "argument0",
                                     "argument1",
                                     "argument2",
                                     "argument3",
                                     "argument4",
                                     "argument5",
                                     "argument6",
                                     "argument7",
                                     "argument8",
                                     "argument9",
                                     "argument10",
                                     "argument11",
                                     "argument12",
                                     "argument13",
                                     "argument14",
                                     "argument15",
                                     "argument_count",
                                     "debug_mode",
                                     "pointer_invalid",
                                     "pointer_null",
                                     "undefined",
                                     "NaN",
                                     "infinity",
                                     "room",
                                     "room_first",
                                     "room_last",
                                     "transition_kind",
                                     "transition_steps",
                                     "score",
                                     "lives",
                                     "health",
                                     "game_id",
                                     "game_display_name",
                                     "game_project_name",
                                     "game_save_id",
                                     "working_directory",
                                     "temp_directory",
                                     "program_directory",
                                     "instance_count",
                                     "instance_id",
                                     "room_width",
                                     "room_height",
                                     "room_caption",
                                     "room_speed",
                                     "room_persistent",
                                     "background_color",
                                     "background_showcolor",
                                     "background_colour",
                                     "background_showcolour",
                                     "background_visible",
                                     "background_foreground",
                                     "background_index",
                                     "background_x",
                                     "background_y",
                                     "background_width",
                                     "background_height",
                                     "background_htiled",
                                     "background_vtiled",
                                     "background_xscale",
                                     "background_yscale",
                                     "background_hspeed",
                                     "background_vspeed",
                                     "background_blend",
                                     "background_alpha",
                                     "view_enabled",
                                     "view_current",
                                     "view_visible",
                                     "view_xview",
                                     "view_yview",
                                     "view_wview",
                                     "view_hview",
                                     "view_xport",
                                     "view_yport",
                                     "view_wport",
                                     "view_hport",
                                     "view_angle",
                                     "view_hborder",
                                     "view_vborder",
                                     "view_hspeed",
                                     "view_vspeed",
                                     "view_object",
                                     "view_surface_id",
                                     "view_camera",
                                     "mouse_x",
                                     "mouse_y",
                                     "mouse_button",
                                     "mouse_lastbutton",
                                     "keyboard_key",
                                     "keyboard_lastkey",
                                     "keyboard_lastchar",
                                     "keyboard_string",
                                     "cursor_sprite",
                                     "show_score",
                                     "show_lives",
                                     "show_health",
                                     "caption_score",
                                     "caption_lives",
                                     "caption_health",
                                     "fps",
                                     "fps_real",
                                     "current_time",
                                     "current_year",
                                     "current_month",
                                     "current_day",
                                     "current_weekday",
                                     "current_hour",
                                     "current_minute",
                                     "current_second",
                                     "event_type",
                                     "event_number",
                                     "event_object",
                                     "event_action",
                                     "error_occurred",
                                     "error_last",
                                     "application_surface",
                                     "font_texture_page_size",
                                     "os_type",
                                     "os_device",
                                     "os_version",
                                     "os_browser",
                                     "browser_width",
                                     "browser_height",
                                     "rollback_current_frame",
                                     "rollback_confirmed_frame",
                                     "rollback_event_id",
                                     "rollback_event_param",
                                     "rollback_game_running",
                                     "rollback_api_server"};
// Adjacent string literals join in C++, so a lost comma in the list would turn "x" "y" into one
// entry "xy" with no compile error and make this count one smaller. The division gives the number
// of pointers in the array: with 8-byte pointers, 1760 / 8 = 220. Keep it derived, so that it
// follows the list when a name is added at the end.
constexpr int32_t kExpectedCount = int32_t(sizeof kExpected / sizeof kExpected[0]);
// The first part of the list: "x" at index 0 up to "drawn_by_sequence" at index 89, which makes 90
// names. "argument_relative" at index 90 opens the global part, and the 130 names from there to
// index 219 make up the rest of the 220. A new instance name shifts every global index after it,
// so this number and the literal total in the test change together with the list.
constexpr int32_t kInstanceCount = 90;

// There is no SetUp because the start-up call is itself under test: the test body runs it and
// checks its result. The fixture exists for the way out, since the variable table and the runner's
// globals belong to the process and would otherwise still be filled when another test in the same
// binary starts.
class RunnerInitTest : public ::testing::Test
{
  protected:
    // GoogleTest runs this even when a failed ASSERT leaves the test body early, so the clean-up
    // does not depend on how far the test came. Clean-up written at the end of the body would be
    // skipped in that case.
    void TearDown() override
    {
        Runner_ResetGlobals();
        BuiltinVariable_Free();
    }
};

// The checks go from coarse to fine, each relying on the one before: the size of the list, the
// start-up result, the size of the table, the border between instance and global names, every name
// at its index, and last a few values read through the table. ASSERT is used where going on would
// make the later results meaningless, EXPECT where the next check still says something of its own.
TEST_F(RunnerInitTest, EveryBuiltinVariableIsRegisteredAtItsIndexWithItsFamilysGetter)
{
    // Checks the test's own list before anything is compared with it. The other side is a plain
    // literal on purpose: both sides derived from the array would agree even after a name was
    // dropped by mistake. With one name missing this reads 219 against 220 and stops.
    ASSERT_EQ(kExpectedCount, 220);
    // Everything below reads the table that this call fills. If it returned false, the lookups
    // would fail one after another and hide the real cause, so the test ends here instead.
    ASSERT_TRUE(Runner_Init());
    // Catches a variable that was registered but is not in the list: one extra at the end leaves
    // the first 220 names where they were, yet the count becomes 221. Running this before the
    // block check also means that the block check starts with two tables of equal length.
    ASSERT_EQ(Variable_BuiltinCount(), kExpectedCount);
    // The total alone cannot show where the instance part ends: 91 instance and 129 global names
    // also add up to 220. This pins the border itself, so a name moved from one part to the other
    // is noticed.
    EXPECT_EQ(InstanceBuiltinCount, kInstanceCount);
    // Equal counts say nothing about order, and two swapped names would pass all the checks above.
    // The whole list is handed over from index 0, so a name's position in the list is also its
    // index in the table: "os_type" is expected at 208, "rollback_api_server" at 219.
    ExpectBuiltinBlock(kExpected, kExpectedCount, 0);
    // A few families answer through their own getters: a global of the game family, the platform and rollback.
    RValue value;
    // Goes the way a read by name goes: the name is looked up to an index, the index selects the
    // variable, and its getter fills the value. No instance is passed, because index 208 lies
    // beyond the 90 instance variables, and no array index either, since the variable is read as a
    // whole. The call is asserted because the value means nothing if the getter did not run.
    ASSERT_TRUE(Variable_GetBuiltin(nullptr, Variable_FindBuiltin("os_type"), ARRAY_INDEX_NONE, &value));
    // Comparing doubles exactly is fine here: 0 and -1 both have an exact representation, so no
    // tolerance is needed.
    EXPECT_EQ(value.ToReal(), 0.0);
    ASSERT_TRUE(Variable_GetBuiltin(nullptr, Variable_FindBuiltin("os_browser"), ARRAY_INDEX_NONE, &value));
    // This default differs from the 0 left in the same value by the read before, so a getter that
    // reported success without writing its result would show up here as 0 instead of -1.
    EXPECT_EQ(value.ToReal(), -1.0);
    // Drops whatever start-up and the two reads above may have reported. The report checked below
    // must then come from the one read that follows, so this line has to stay directly in front of
    // it.
    Scaffold_ResetReports();
    // Index 215, the second of the six rollback names that close the table. This read has two
    // effects to check: the default it returns and the report it leaves behind.
    ASSERT_TRUE(
        Variable_GetBuiltin(nullptr, Variable_FindBuiltin("rollback_confirmed_frame"), ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.ToReal(), -1.0);
    // The read above succeeded and gave -1, so a subsystem that is not there does not make the
    // call fail; the report is the one sign that the number is a default. The text after << is
    // printed when the check fails.
    EXPECT_TRUE(Scaffold_Reported("Rollback play")) << "a scaffold says which subsystem is missing";
    value.Free();
}

} // namespace
