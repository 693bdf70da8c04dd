// debug_event's commands and counts, and what debug output and commands leave in the debugger's event log.
#include "ServicesTestSupport.h"

#include "Base/DebugEventLog.h"
#include "Font/Font_Table.h"
#include "Run/Run_Error.h"
#include "Resource/Sprite_Table.h"
#include "VM/VM_Exec.h"
#include "support/ConsoleLines.h"

#include <string>

namespace
{

// Built-ins are run by name through Call, and their effects are read from the global switches, the
// returned struct, the console text and the event log. Debug_TakeEvents empties the log as it
// returns it, so each call yields only the events since the last. Log and switches are global,
// which is why both ends of a test clear them.
class DebugEventTest : public ServicesTest
{
  protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Drops whatever was logged before the test body, as the tests below count events exactly.
        Debug_TakeEvents();
    }
    void TearDown() override
    {
        g_VMTraceInstructions = g_VMIgnoreBadRefs = g_BreakOnError = false;
        g_LoadedGame.firstPass.header.quiet = false;
        Debug_TakeEvents();
        ServicesTest::TearDown();
    }
    // Answers -12345 when the value holds no object or the object lacks the member, so a missing
    // count cannot pass for a real one.
    static double Member(const RValue& record, const char* name)
    {
        RValue* member = record.pObj ? record.pObj->GetMemberByName(name) : nullptr;
        return member ? member->ToReal() : -12345;
    }
};

TEST_F(DebugEventTest, CommandsMatchTheirLeadingCharactersAndSetTheSwitches)
{
    Call("debug_event", {"VMTraceOn"});
    EXPECT_TRUE(g_VMTraceInstructions);
    Call("debug_event", {"VMTraceOff"});
    EXPECT_FALSE(g_VMTraceInstructions);
    Call("debug_event", {"VMBadRefsIgnore please"}); // longer texts with the same beginning match too
    EXPECT_TRUE(g_VMIgnoreBadRefs);
    Call("debug_event", {"VMBadRefsCrash"});
    EXPECT_FALSE(g_VMIgnoreBadRefs);
    Call("debug_event", {"BreakOnError"});
    EXPECT_TRUE(g_BreakOnError);
    Call("debug_event", {"VMTrace"}); // too short for either trace command
    EXPECT_FALSE(g_VMTraceInstructions);
    Value used = Call("debug_event", {"GetUsedMem"});
    EXPECT_GT(Member(used, "usedMem"), 0);
}

TEST_F(DebugEventTest, ResourceCountsFillTheStructAndWriteTheReportUnlessQuiet)
{
    // Lists may exist already, so this count is the baseline and the two created next must raise
    // it by exactly 2. The extra argument 1 asks for the struct without the report.
    Value quietCounts = Call("debug_event", {"ResourceCounts", 1});
    const double lists = Member(quietCounts, "listCount");
    Value a = Call("ds_list_create", {}), b = Call("ds_list_create", {});
    ConsoleLines lines;
    Value counts;
    {
        // Console output is captured only within this block, so the counts checked after it are
        // declared outside.
        DebugConsoleScope scope(lines);
        Value quiet = Call("debug_event", {"ResourceCounts", 1});
        EXPECT_EQ(Member(quiet, "listCount"), lists + 2);
        EXPECT_EQ(lines.text, "");
        counts = Call("debug_event", {"ResourceCounts"});
    }
    EXPECT_EQ(Member(counts, "listCount"), lists + 2);
    // The second list has the higher index. Indices start at 0, so the table needs at least one
    // slot more than that.
    EXPECT_EQ(Member(counts, "listMaxIndex"), b.val);
    EXPECT_GE(Member(counts, "listArrayAllocatedSize"), b.val + 1);
    EXPECT_EQ(Member(counts, "spriteCount"), Sprite_Count());
    EXPECT_EQ(Member(counts, "fontCount"), Font_CountUsed());
    EXPECT_EQ(Member(counts, "surfaceCount"), 0);
    EXPECT_EQ(Member(counts, "instanceCount"), -12345); // only while a room is current
    const std::string expected = "Resource Counts\nDS Lists: " + std::to_string(int(lists) + 2) + "\nDS Maps: ";
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // report begins.
    EXPECT_EQ(lines.text.rfind(expected, 0), 0u) << lines.text;
    for (const char* line : {"\nSurfaces: 0\n", "\nSprites: ", "\nFonts: ", "\nTimelines: "})
        EXPECT_NE(lines.text.find(line), std::string::npos) << line;
    Call("ds_list_destroy", {a});
    Call("ds_list_destroy", {b});
}

TEST_F(DebugEventTest, MessagesAndCommandsReachTheEventLogUnlessQuiet)
{
    Call("show_debug_message", {"the cat casts"});
    Call("debug_event", {"someone's own marker"});
    Call("show_error", {"the line snapped", 0});
    // Starts as true, so the false checked below must have been written by the call.
    bool dropped = true;
    std::vector<DebugEvent> events = Debug_TakeEvents(&dropped);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].category, DEBUG_EVENT_MESSAGES);
    EXPECT_EQ(events[0].text, "the cat casts");
    EXPECT_EQ(events[1].text, "someone's own marker");
    // The log records that an error was shown, not its text.
    EXPECT_EQ(events[2].text, "Show error");
    EXPECT_FALSE(dropped);

    // This header flag silences the log for the whole game, unlike the argument that silences a
    // single report.
    g_LoadedGame.firstPass.header.quiet = true;
    Call("show_debug_message", {"quiet"});
    EXPECT_TRUE(Debug_TakeEvents().empty());
}

TEST_F(DebugEventTest, TheLogKeepsAtMostItsLimitAndCutsLongTexts)
{
    const std::string longText(600, 'x');
    Debug_AddEvent(DEBUG_EVENT_GRAPHICS, "%s", longText.c_str());
    // With the long text first, five events more than the limit are added in all.
    for (size_t i = 1; i < DEBUG_EVENT_LOG_MAX + 5; ++i)
        Debug_AddEvent(DEBUG_EVENT_GAME_FLOW, "event %zu", i);
    bool dropped = false;
    std::vector<DebugEvent> events = Debug_TakeEvents(&dropped);
    ASSERT_EQ(events.size(), DEBUG_EVENT_LOG_MAX);
    EXPECT_TRUE(dropped);
    // The log cuts a text of 600 characters to its first 511.
    EXPECT_EQ(events[0].text, longText.substr(0, 511));
    // The log keeps the oldest events and drops the newest: the long text and events 1 to 4095
    // fill its 4096 places, and the last five are lost.
    EXPECT_EQ(events.back().text, "event 4095");
    Debug_TakeEvents(&dropped); // emptied: the drop is forgotten
    EXPECT_FALSE(dropped);
}

} // namespace
