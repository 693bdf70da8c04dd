// Tests of the room, background and view built-in variables through the built-in variable table: reads without a
// room, record indices, conversions, the room-speed refusal and the transition kind.
#include "World/InstanceTestFixture.h"

#include "Variable/Variable_Builtin.h"
#include "Function/Function_RoomVars.h"
#include "Graphics/Graphics_Matrix.h"
#include "Room/Room_Main.h"
#include "Base/Pacing.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

namespace
{

// Reads and writes room, background and view variables by name through the built-in table, then
// compares the results with the fields of the fixture's room and with global run state. Each
// access looks up the name's index and calls the table's getter or setter with no instance. The
// table is rebuilt for each test, with the room variables provided before it is initialised.
// Setters also touch the timer, the pending room change and the cull mark, so the fixture resets
// or restores these.
class RoomVarsTest : public InstanceTest
{
  protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        // Clears the table and the provided entries left from earlier use, so that only what
        // RoomVars_Provide registers next goes into the new one.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        RoomVars_Provide();
        Variable_InitBuiltins();
        Room_TransitionKind = 0;
        g_CullBounds.stale = false;
        // The timer is global and one test changes its rate; TearDown puts this value back.
        m_previousSpeed = g_FrameRateTimer.GetFPS();
    }
    void TearDown() override
    {
        // Setting "room" only records a request, which would otherwise stay pending after the
        // test.
        g_RunState.newRoom = ROOM_CHANGE_NONE;
        g_FrameRateTimer.SetFPS(m_previousSpeed);
        Room_FreeAll();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        InstanceTest::TearDown();
    }
    static int32_t Index(const char* name)
    {
        int32_t index = Variable_FindBuiltin(name);
        // A failed EXPECT does not stop the test, so an unknown name is reported here and its
        // negative index is still returned.
        EXPECT_GE(index, 0) << name;
        return index;
    }
    static RValue Get(const char* name, int32_t element = ARRAY_INDEX_NONE)
    {
        RValue out;
        EXPECT_TRUE(Variable_GetBuiltin(nullptr, Index(name), element, &out)) << name;
        return out;
    }
    // Whether a setter marked the drawing cull rectangle out of date since the last call.
    static bool TakeCullMark()
    {
        const bool marked = g_CullBounds.stale;
        g_CullBounds.stale = false;
        return marked;
    }
    double m_previousSpeed = 0;

    // Reads the number straight from the value without conversion, so it suits numeric variables
    // only.
    static double Real(const char* name, int32_t element = ARRAY_INDEX_NONE) { return Get(name, element).val; }
    static bool Set(const char* name, const RValue& value, int32_t element = ARRAY_INDEX_NONE)
    {
        return Variable_SetBuiltin(nullptr, Index(name), element, &value);
    }
    static bool Set(const char* name, double value, int32_t element = ARRAY_INDEX_NONE)
    {
        return Set(name, RValue(value), element);
    }
};

TEST_F(RoomVarsTest, WithoutARoomReadsGiveTheirDefaultsAndWritesAreIgnored)
{
    // Only the global pointer is cleared; the fixture's room lives on, so it can be put back and
    // checked for stray writes.
    Room_Current = nullptr;
    struct
    {
        const char* name;
        double value;
    } reads[] = {{"room_width", -1},       {"room_persistent", -1}, {"instance_count", -1},  {"instance_id", -4},
                 {"background_color", -1}, {"background_x", -1},    {"background_width", 0}, {"view_enabled", -1},
                 {"view_current", -1},     {"view_xview", -1},      {"view_xport", -1},      {"view_camera", 0}};
    for (auto r : reads)
        EXPECT_EQ(Real(r.name, 0), r.value) << r.name;
    EXPECT_STREQ(Get("room_caption").GetString(), "");
    // An ignored write still returns true; false is kept for a refused value, as with room_speed.
    EXPECT_TRUE(Set("room_width", 100));
    EXPECT_TRUE(Set("background_x", 5, 2));
    // The view rectangle and port still mark the cull rectangle.
    Set("view_xview", 10);
    EXPECT_TRUE(TakeCullMark());
    Set("view_wport", 10);
    EXPECT_TRUE(TakeCullMark());
    Room_Current = room;
    // The width is still 640, so the write of 100 did not reach the room.
    EXPECT_EQ(room->width, 640);
}

TEST_F(RoomVarsTest, RoomSizeCaptionPersistenceAndChange)
{
    Set("room_width", 800.6);
    // Rounded to the nearest whole number, not cut to 800.
    EXPECT_EQ(room->width, 801);
    EXPECT_EQ(Real("room_height"), 480);
    Set("room_persistent", 0.7);
    EXPECT_TRUE(room->persistent);
    RValue text;
    text.SetString("Harbour");
    Set("room_caption", text);
    // Freed before the caption is checked, which shows that the room does not depend on the
    // caller's string.
    text.Free();
    EXPECT_EQ(room->caption, "Harbour");
    RValue caption = Get("room_caption");
    EXPECT_STREQ(caption.GetString(), "Harbour");
    caption.Free();
    // A number is not turned into text: the caption becomes empty, not "12".
    Set("room_caption", 12);
    EXPECT_EQ(room->caption, "");
    // No room has started in this process: the index is -1. Setting it asks for the room change, which happens later.
    EXPECT_EQ(Real("room"), -1);
    // Five rooms, so that index 4 exists for the request below.
    for (int k = 0; k < 5; ++k)
        Room_Add();
    // Starts from a nonzero kind so that the reset by setting "room" shows.
    Room_TransitionKind = 3;
    Set("room", 4.5);
    EXPECT_EQ(g_RunState.newRoom, 4);
    EXPECT_EQ(Room_TransitionKind, 0);
}

TEST_F(RoomVarsTest, RoomSpeedRefusesValuesThatRoundToZero)
{
    EXPECT_FALSE(Set("room_speed", 0.4));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Trying to set the room speed to a value <= 0."}));
    EXPECT_EQ(room->speed, 30);
    EXPECT_TRUE(Set("room_speed", 30.7));
    // 30.7 is accepted but stored as 30, where rounding would give 31.
    EXPECT_EQ(room->speed, 30);
    EXPECT_EQ(Real("room_speed"), 30);
    // Games with layers run at the frame-rate timer's rate.
    g_RoomLayersEnabled = true;
    g_FrameRateTimer.SetFPS(60);
    EXPECT_EQ(Real("room_speed"), 60);
    Set("room_speed", 45.5);
    // The timer keeps the fraction, and the room's own speed is left at 30.
    EXPECT_EQ(g_FrameRateTimer.GetFPS(), 45.5);
    EXPECT_EQ(room->speed, 30);
}

TEST_F(RoomVarsTest, TransitionKindAlwaysEndsAtZero)
{
    Set("transition_kind", 5);
    Set("transition_kind", 2);
    EXPECT_EQ(Real("transition_kind"), 0);
    // One message for each write, whatever the value.
    EXPECT_EQ(m_debug.lines.size(), 2u);
    EXPECT_EQ(m_debug.lines[0],
              "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() "
              ".\n");
    EXPECT_EQ(Real("transition_steps"), 0);
}

TEST_F(RoomVarsTest, InstanceIdsFollowTheActiveList)
{
    int32_t object = AddObject();
    // Made first but listed second: the active list puts the instance made with -5 ahead of the
    // one made with 5, so ids do not follow creation order.
    CInstance* b = Make(object, 0, 0, 5);
    CInstance* a = Make(object, 0, 0, -5);
    EXPECT_EQ(Real("instance_count"), 2);
    EXPECT_EQ(Real("instance_id", 0), a->m_id);
    EXPECT_EQ(Real("instance_id", 1), b->m_id);
    // Past either end of the list the answer is -4, the same as without a room.
    EXPECT_EQ(Real("instance_id", 2), -4);
    EXPECT_EQ(Real("instance_id", -1), -4);
}

TEST_F(RoomVarsTest, BackgroundAndViewRecordsByIndex)
{
    Set("background_hspeed", 1.5, 3);
    EXPECT_EQ(room->backgrounds[3].hspeed, 1.5f);
    Set("background_visible", 1, 9); // index 9 means record 0
    EXPECT_TRUE(room->backgrounds[0].visible);
    Set("background_index", -1, 1);
    // With no background assigned to the record, the width is 0.
    EXPECT_EQ(Real("background_width", 1), 0);
    Set("background_colour", 0x112233);
    EXPECT_EQ(Real("background_color"), 0x112233);
    // Both spellings reach the same colour but are separate entries in the table.
    EXPECT_NE(Index("background_colour"), Index("background_color"));

    Set("view_xview", 12.5, 9);
    EXPECT_EQ(room->views[0].xview, 12.5f);
    EXPECT_EQ(Real("view_xview", 9), 12.5);
    EXPECT_TRUE(TakeCullMark());
    Set("view_yport", 7.5, 2);
    // The view rectangle keeps fractions, as 12.5 above, while the port holds whole numbers: 7.5
    // becomes 8.
    EXPECT_EQ(room->views[2].yport, 8);
    EXPECT_TRUE(TakeCullMark());
    // Exactly 0.5 still counts as false; a value has to exceed it, as 0.6 does.
    Set("view_visible", 0.5, 4);
    EXPECT_FALSE(room->views[4].visible);
    Set("view_visible", 0.6, 4);
    EXPECT_TRUE(room->views[4].visible);
    Set("view_object", 3.2, 1);
    EXPECT_EQ(room->views[1].followObject, 3);
    EXPECT_EQ(Real("view_hspeed", 1), -1);
    g_RunState.viewCurrent = 2;
    EXPECT_EQ(Real("view_current"), 2);
    // The current view is global run state and TearDown does not reset it, so the test does.
    g_RunState.viewCurrent = 0;
}

} // namespace
