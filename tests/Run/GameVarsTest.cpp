// Game, system and input built-in variables: registration and read-only entries, arguments, score, lives and health
// with their events, captions and the last error, identity and folders, input state, time, events, engine values.
#include "TimeSourceTestSupport.h"
#include "support/BuiltinVars.h"

#include "VM/VM_RunCode.h"
#include "Instance/Instance.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Builtin.h"
#include "Graphics/Graphics_Device.h"
#include "Function/Function_Date.h"
#include "Host/Clock/Clock.h"
#include "Input/IO_Input.h"
#include "Platform/Timing.h"
#include "Run/Run_Error.h"
#include "Instance/Instance_Dispatch.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Main.h"
#include "Base/Pacing.h"
#include "Run/Run_StepPhases.h"
#include "Run/Run_Window.h"
#include "Scaffold/Scaffold.h"
#include "VM/VM_Exec.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{

// Runs each test against a freshly registered set of built-in variables. Those variables read and
// write process globals such as g_RunState, g_LoadedGame, g_EventData and the current argument
// vector, so SetUp brings them to a known state and TearDown puts them back. A test that changes
// other globals, such as the clock, the frame loop or the interpreter pointer, has to restore them
// itself before it ends.
class GameVarsTest : public RunWorldTest, protected BuiltinVarAccess
{
  protected:
    void SetUp() override
    {
        RunWorldTest::SetUp();
        // The order matters: the old table and the provided entries go first, then the game
        // variables are provided, and only then is the table initialised, so it starts from the
        // entries this fixture provided and not from what another test left.
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        GameVars_Provide();
        Variable_InitBuiltins();
        GameVars_Reset();
        IO_Reset();
        g_EventData = -1;
        Runner_InitRunState();
        // Kept because UseArguments points these two globals at vectors owned by the fixture.
        m_savedArgc = g_CurrentArgc;
        m_savedArgv = g_CurrentArgv;
    }
    void TearDown() override
    {
        // The globals stop pointing into m_args before its values are freed and the vector is
        // emptied below.
        g_CurrentArgc = m_savedArgc;
        g_CurrentArgv = m_savedArgv;
        for (RValue& v : m_args)
            v.Free();
        m_args.clear();
        FreeKept();
        // A caption can share a string record with other values, so each one is set to undefined
        // before the whole state is overwritten.
        g_RunState.captionScore.SetUndefined();
        g_RunState.captionLives.SetUndefined();
        g_RunState.captionHealth.SetUndefined();
        g_RunState = RunState();
        // The identity test writes straight into this global header, so a default one goes back
        // for the next test.
        g_LoadedGame.firstPass.header = GameHeader();
        Error_SetLastText("");
        GameVars_Reset();
        IO_Reset();
        g_EventData = -1;
        Variable_ResetWorkingDirectory();
        BuiltinVariable_Free();
        Variable_ClearProvidedBuiltins();
        RunWorldTest::TearDown();
    }

    static RValue Str(const char* text)
    {
        RValue v;
        v.SetString(text);
        return v;
    }
    // The running call's arguments (the code runner's argument vector).
    void UseArguments(std::vector<RValue> values)
    {
        // The values move into the vector before their addresses are taken. Adding to m_args later
        // could move its elements and leave m_argPointers dangling, so the pointers are rebuilt on
        // every call.
        m_args = std::move(values);
        m_argPointers.clear();
        for (RValue& v : m_args)
            m_argPointers.push_back(&v);
        // Count and pointers change together. An empty list gives a count of 0 and a pointer that
        // must not be read.
        g_CurrentArgc = static_cast<int>(m_args.size());
        g_CurrentArgv = m_argPointers.data();
    }

    // Holds the argument values themselves. Writes to the argument variables land here through the
    // pointers, so tests inspect this vector to see what a write did.
    std::vector<RValue> m_args;
    // One pointer for each element of m_args, in the same order, because the argument vector is an
    // array of pointers and not of values.
    std::vector<RValue*> m_argPointers;
    int m_savedArgc = 0;
    RValue** m_savedArgv = nullptr;
};

TEST_F(GameVarsTest, EveryBuiltinIsRegisteredWithASetterExactlyWhenItMayBeWritten)
{
    struct Case
    {
        const char* name;
        bool settable;
    };
    const Case cases[] = {
        {"argument_relative", false},
        {"argument", true},
        {"argument0", true},
        {"argument15", true},
        {"argument_count", false},
        {"debug_mode", false},
        {"score", true},
        {"lives", true},
        {"health", true},
        {"game_id", false},
        {"game_display_name", false},
        {"game_project_name", false},
        {"game_save_id", false},
        {"working_directory", false},
        {"temp_directory", false},
        {"program_directory", false},
        {"mouse_x", false},
        {"mouse_y", false},
        {"mouse_button", true},
        {"mouse_lastbutton", true},
        {"keyboard_key", true},
        {"keyboard_lastkey", true},
        {"keyboard_lastchar", true},
        {"keyboard_string", true},
        {"cursor_sprite", true},
        {"show_score", true},
        {"show_lives", true},
        {"show_health", true},
        {"caption_score", true},
        {"caption_lives", true},
        {"caption_health", true},
        {"fps", false},
        {"fps_real", false},
        {"current_time", false},
        {"current_year", false},
        {"current_month", false},
        {"current_day", false},
        {"current_weekday", false},
        {"current_hour", false},
        {"current_minute", false},
        {"current_second", false},
        {"event_type", false},
        {"event_number", false},
        {"event_object", false},
        {"event_action", false},
        {"error_last", true},
        {"application_surface", false},
        {"font_texture_page_size", true},
        {"async_load", false},
        {"event_data", false},
        {"display_aa", false},
        {"delta_time", false},
    };
    for (const Case& c : cases)
    {
        const BuiltinVariable* entry = Variable_GetBuiltinEntry(Variable_FindBuiltin(c.name));
        // Stops the test at a name that is not registered, since the next line reads through the
        // entry.
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(entry->settable, c.settable) << c.name;
    }
    // The argument block follows argument_relative in numeric order.
    int32_t first = Variable_FindBuiltin("argument_relative");
    // With argument_relative at offset 0, argument sits at 1 and argument0 at 2. That puts
    // argument7 at 2 + 7 = 9, argument15 at 17 and argument_count right behind it at 18.
    EXPECT_EQ(Variable_FindBuiltin("argument"), first + 1);
    EXPECT_EQ(Variable_FindBuiltin("argument7"), first + 9);
    EXPECT_EQ(Variable_FindBuiltin("argument_count"), first + 18);
}

TEST_F(GameVarsTest, InstanceRegisteredBuiltinsRefuseWritesThroughAnInstance)
{
    auto* instance = new CInstance(0, 0, 100001, 0, false);
    for (const char* name : {"async_load", "event_data", "delta_time", "display_aa"})
    {
        // Cleared on each pass, so the single error expected below belongs to this name's write.
        Errors().clear();
        RValue one(1.0);
        EXPECT_FALSE(Variable_SetOnObject(instance, Index(name), ARRAY_INDEX_NONE, &one)) << name;
        ASSERT_EQ(Errors().size(), 1u) << name;
        EXPECT_EQ(Errors()[0], std::string("unable to set built in variable ") + name + "\n");
    }
    // They ignore the instance they are read through.
    RValue out;
    EXPECT_TRUE(Variable_GetOnObject(instance, Index("async_load"), ARRAY_INDEX_NONE, &out, false, false));
    // -1 is the idle value of the async map index; the frame and map test sets the index back to
    // it for this reason.
    EXPECT_EQ(out.val, -1);
}

// ---- Arguments ----

TEST_F(GameVarsTest, ArgumentsOfACallWithoutArgumentsReadUndefinedOrReport)
{
    // With a count of 0 the numbered names read as undefined without a report, while indexing
    // argument fails with one. The error count of 1 further down therefore also shows that the two
    // numbered reads stayed silent.
    UseArguments({});
    EXPECT_TRUE(Get("argument0").Is(ValueKind::Undefined));
    EXPECT_TRUE(Get("argument15").Is(ValueKind::Undefined));
    EXPECT_EQ(Real("argument_count"), 0);

    // Starts as true so that the false checked below can only come from the read.
    bool ok = true;
    RValue& v = Get("argument", 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(v.Is(ValueKind::Unset)); // left as the access path made it
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "illegal access of argument, argument is not provided to script");
}

TEST_F(GameVarsTest, ArgumentsReadWholeOrInsideAnArrayArgument)
{
    RValue list;
    // Fills the array with 10, 20 and 30, so element 1 of argument2 reads 20 below.
    for (int i = 0; i < 3; ++i)
    {
        RValue element(10.0 * (i + 1));
        Variable_WriteSlot(&list, &element, nullptr, i);
    }
    RValue flagged(4.0);
    flagged.flags = 7;
    UseArguments({RValue(1.0), Str("two"), list, flagged});
    // Drops the test's own hold on the array. The copy in m_args must keep the elements alive for
    // the reads below, and TearDown frees that copy.
    list.Free();

    EXPECT_EQ(Real("argument_count"), 4);
    EXPECT_EQ(Get("argument0").val, 1);
    EXPECT_STREQ(Get("argument1").GetString(), "two");
    EXPECT_EQ(Get("argument2", 1).val, 20);             // an element of the array argument
    EXPECT_TRUE(Get("argument2").Is(ValueKind::Array)); // the whole array
    RValue& copy = Get("argument", 3);
    EXPECT_EQ(copy.val, 4);
    EXPECT_EQ(copy.flags, 7u); // the copy keeps the argument's flags
    EXPECT_STREQ(Get("argument", 1).GetString(), "two");
    EXPECT_TRUE(Get("argument4").Is(ValueKind::Undefined));
    bool ok = true;
    Get("argument", 4, &ok);
    EXPECT_FALSE(ok);
    Get("argument", -1, &ok);
    EXPECT_FALSE(ok);
    // Index 4, one past the last of four arguments, and index -1 leave one error each. Reading
    // argument4 by name gives undefined and adds none.
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(GameVarsTest, ArgumentWritesMapStrayIndicesToArgumentZeroAndRefuseMissingSlots)
{
    UseArguments({RValue(1.0), RValue(2.0)});
    // The stray index is mapped before the check against the count: 20 lands on slot 0, which
    // exists, and the write succeeds. Index 3, tried at the end, keeps its own slot, which lies
    // beyond the two arguments given, and is refused.
    EXPECT_TRUE(Set("argument", RValue(9.0), 20)); // index 20 means argument 0
    EXPECT_EQ(m_args[0].val, 9);
    EXPECT_TRUE(Set("argument", RValue(8.0), 1));
    EXPECT_EQ(m_args[1].val, 8);
    EXPECT_TRUE(Set("argument1", RValue(5.0)));
    EXPECT_EQ(m_args[1].val, 5);
    EXPECT_TRUE(Set("argument0", RValue(6.0), 2)); // an element write makes the argument an array
    EXPECT_TRUE(m_args[0].Is(ValueKind::Array));
    EXPECT_EQ(Get("argument0", 2).val, 6);
    EXPECT_TRUE(Errors().empty());

    // Past the end of the argument array nothing may be written.
    EXPECT_FALSE(Set("argument5", RValue(1.0)));
    EXPECT_FALSE(Set("argument", RValue(1.0), 3));
    // The error list was still empty before the two refused writes, so each of them reported once.
    EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(GameVarsTest, ArgumentsComeFromTheInterpreterWhileItRuns)
{
    // The interpreter's arguments are a plain array of values, unlike the array of pointers that
    // UseArguments sets up.
    RValue slots[3] = {RValue(7.0), RValue(8.0), RValue(9.0)};
    VMExec exec;
    exec.args = slots;
    exec.argc = 3;
    // While this pointer is set, the argument variables read from exec. It points at a local, so
    // it must be null again before the test returns; the checks in between are EXPECT, which do
    // not leave early.
    g_pCurrentVMExec = &exec;
    g_ArgumentRelative = true;
    EXPECT_EQ(Real("argument_count"), 3);
    EXPECT_EQ(Get("argument2").val, 9);
    EXPECT_EQ(Real("argument_relative"), 1);
    g_ArgumentRelative = false;
    EXPECT_EQ(Real("argument_relative"), 0);
    g_pCurrentVMExec = nullptr;
}

// ---- Score, lives, health ----

TEST_F(GameVarsTest, HealthKeepsFractions)
{
    // Without a room nothing is performed when health runs out.
    EXPECT_TRUE(Set("health", -1));
    // Health is stored unrounded, unlike score and lives. 2.75 is exact in binary, so comparing
    // for equality is sound.
    Set("health", 2.75);
    EXPECT_EQ(Real("health"), 2.75);
}

TEST_F(GameVarsTest, WholeNumberSettersRoundTiesToEven)
{
    // The ties show the rule: 2.5 goes down to 2 and 3.5 goes up to 4, where rounding half up
    // would turn 2.5 into 3.
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {7.49, 7}, {-0.5, 0}};
    for (const char* name : {"score", "lives", "cursor_sprite"})
        for (auto [in, rounded] : cases)
        {
            EXPECT_TRUE(Set(name, in));
            EXPECT_EQ(Real(name), rounded) << name << " = " << in;
        }
    Set("score", Str("12"));
    EXPECT_EQ(Real("score"), 12); // other kinds convert to a real
}

TEST_F(GameVarsTest, ShowFlagsAreSetByValuesThatRoundToAtLeastOne)
{
    // The state before any write: the score is shown, lives and health are not.
    EXPECT_EQ(Real("show_score"), 1);
    EXPECT_EQ(Real("show_lives"), 0);
    EXPECT_EQ(Real("show_health"), 0);
    // The value is rounded first, with ties to even, and then compared with one. So 0.5 rounds to
    // 0 and clears the flag, 0.51 rounds to 1 and sets it, and -3 clears it although it is not
    // zero.
    const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 1}, {0.51, 1}, {-3, 0}, {1, 1}, {2.5, 1}};
    for (const char* name : {"show_score", "show_lives", "show_health"})
        for (auto [in, flag] : cases)
        {
            Set(name, in);
            EXPECT_EQ(Real(name), flag) << name << " = " << in;
        }
    EXPECT_TRUE(g_ScoreDisplaySet);
}

TEST_F(GameVarsTest, OnlyShowScoreMarksTheScoreDisplayAsSet)
{
    Set("show_lives", 1);
    Set("show_health", 1);
    // Other tests leave this flag set, so the check depends on the fixture having reset it.
    EXPECT_FALSE(g_ScoreDisplaySet);
    // Writing 0 marks it too: the write itself counts, not the value.
    Set("show_score", 0);
    EXPECT_TRUE(g_ScoreDisplaySet);
}

// ---- Captions and the last error ----

TEST_F(GameVarsTest, CaptionsReadTheirTextAndAnEmptyTextBeforeAnyIsSet)
{
    // Health alone has a default text. The other two read as empty text, not as the word
    // "undefined" that writing an undefined value gives in the next test.
    EXPECT_EQ(Text("caption_health"), "Health: ");
    EXPECT_EQ(Text("caption_score"), "");
    EXPECT_EQ(Text("caption_lives"), "");
}

TEST_F(GameVarsTest, CaptionAndLastErrorWritesShareStringsAndConvertEverythingElse)
{
    RValue points = Str("Points: ");
    EXPECT_TRUE(Set("caption_score", points));
    // One reference is held by points and one by the caption; a caption with its own copy of the
    // text would leave the count at 1.
    EXPECT_EQ(points.pRefString->m_refCount, 2); // the caption shares the record
    EXPECT_EQ(Text("caption_score"), "Points: ");
    // The caption keeps its own reference, which TearDown drops.
    points.Free();

    struct Case
    {
        RValue value;
        const char* text;
    };
    // A whole real is written without decimals, a fractional one with two, so 2.5 becomes "2.50".
    Case cases[] = {{RValue(5.0), "5"}, {RValue(), "undefined"}, {RValue(2.5), "2.50"}}; // the text form of a real
    for (const char* name : {"caption_lives", "caption_health", "error_last"})
        for (Case& c : cases)
        {
            EXPECT_TRUE(Set(name, c.value));
            EXPECT_EQ(Text(name), c.text) << name;
        }
    // Depends on the order of both loops: error_last is the last name and 2.5 the last case, so
    // this text is the one that remains.
    EXPECT_EQ(Error_LastText(), "2.50");
    EXPECT_TRUE(Set("error_last", Str("boom")));
    EXPECT_EQ(Error_LastText(), "boom");
}

TEST_F(GameVarsTest, LastErrorReadsTheReportedText)
{
    // Empty because TearDown clears the text after each test; otherwise the text written by an
    // earlier test would show here.
    EXPECT_EQ(Text("error_last"), "");
    Error_SetLastText("something failed");
    EXPECT_EQ(Text("error_last"), "something failed");
}

// ---- Identity and folders ----

TEST_F(GameVarsTest, IdentityComesFromTheHeader)
{
    // A reference to the global header, so each assignment below must be visible to the very next
    // read. A variable that cached its value would fail here.
    GameHeader& h = g_LoadedGame.firstPass.header;
    // The default header has bit 0 of quiet clear, and debug_mode is the inverse of that bit.
    // Further down, 3 has the bit set and gives 0, while 2 has it clear and gives 1 again.
    EXPECT_EQ(Real("debug_mode"), 1);
    EXPECT_EQ(Text("game_display_name"), "Made with Plinthwork");
    EXPECT_EQ(Text("game_project_name"), "");
    h.quiet = 3;
    h.gameId = 123456;
    h.gameName = "Brinemoor";
    h.displayName = "Brinemoor Deluxe";
    EXPECT_EQ(Real("debug_mode"), 0);
    EXPECT_EQ(Real("game_id"), 123456);
    EXPECT_EQ(Text("game_project_name"), "Brinemoor");
    EXPECT_EQ(Text("game_display_name"), "Brinemoor Deluxe");
    h.quiet = 2; // only bit 0 counts
    EXPECT_EQ(Real("debug_mode"), 1);
}

TEST_F(GameVarsTest, FolderTextsEndInASeparatorAndAnEmptyFolderStaysEmpty)
{
    // A trailing backslash counts as a separator, so no slash is added after it. The empty folder
    // must stay empty, because adding a separator would turn it into the root folder.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/cat/games", "/home/cat/games/"},
        {"/home/cat/games/", "/home/cat/games/"},
        {"C:\\games\\", "C:\\games\\"},
        {"", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(GameVars_FolderText(in), out) << in;

    const char* previous = std::getenv("TMPDIR");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(Text("temp_directory"), "/var/tmp/");
    setenv("TMPDIR", "relative", 1);
    EXPECT_EQ(Text("temp_directory"), "/tmp/") << "only an absolute $TMPDIR counts";
    // The variable is put back before the ASSERT below, which could end the test early and leave
    // the changed folder in force for the whole process. A variable that was not set before is
    // removed, not set to empty text.
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    std::string program = Text("program_directory");
    // Calling back() on an empty string is undefined, so the test stops here in that case.
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
}

TEST_F(GameVarsTest, WorkingDirectoryIsTheGameFilesFolderWithItsOwnSeparator)
{
    struct Case
    {
        const char* path;
        const char* directory;
        bool logged;
    };
    // The directory is the path up to and including its last separator. A path with no separator,
    // or with its only one at index 0, gives an empty directory and logs nothing.
    const Case cases[] = {
        {"/home/cat/brinemoor/data.win", "/home/cat/brinemoor/", true},
        {"C:\\games\\brinemoor\\data.win", "C:\\games\\brinemoor\\", true},
        {"/games\\odd/data.win", "/games\\odd/", true}, // the last "/" wins over any "\"
        {"data.win", "", false},
        {"/data.win", "", false}, // a separator only at the first character
    };
    for (const Case& c : cases)
    {
        // The directory is taken only once, so without this reset each later case would still see
        // the first path's folder.
        Variable_ResetWorkingDirectory();
        m_debug.Clear();
        Variable_InitWorkingDirectory(c.path);
        EXPECT_EQ(Text("working_directory"), c.directory) << c.path;
        EXPECT_EQ(m_debug.Contains(std::string("####!!!!$$$$$$ pwd - ") + c.directory + "\n"), c.logged) << c.path;
    }
    Variable_ResetWorkingDirectory();
    m_debug.Clear();
    Variable_InitWorkingDirectory("/a/b/data.win");
    // The whole log entry is the directory line between two rows of 73 hash signs.
    EXPECT_EQ(m_debug.Text(), std::string(73, '#') + "\n####!!!!$$$$$$ pwd - /a/b/\n" + std::string(73, '#') + "\n");
    Variable_InitWorkingDirectory("/other/data.win"); // set once
    EXPECT_EQ(Variable_WorkingDirectory(), "/a/b/");
}

// ---- Input ----

TEST_F(GameVarsTest, MouseButtonsTakeOnlyButtonsOneToFive)
{
    EXPECT_EQ(Real("mouse_button"), 0);
    // The order matters, because a refused value expects the button left by the case before it. 0
    // and 6 leave the 3 in place, 1.5 rounds to 2, -1 leaves that 2, and 5 is the highest button
    // taken. Refused writes still report success.
    const std::pair<double, double> cases[] = {{3, 3}, {0, 3}, {6, 3}, {1.5, 2}, {-1, 2}, {5, 5}};
    for (const char* name : {"mouse_button", "mouse_lastbutton"})
        for (auto [in, now] : cases)
        {
            EXPECT_TRUE(Set(name, in));
            EXPECT_EQ(Real(name), now) << name << " = " << in;
        }
    EXPECT_EQ(IO_GetMouseButton(0), 5u);
    EXPECT_EQ(IO_GetMouseButton(1), 0u); // device 0 only
}

TEST_F(GameVarsTest, KeyWritesKeepTheOldKeyForCodesOutsideTheKeyRange)
{
    // Read in order: 300 and 256 leave 65 in place, 255 is the highest code accepted, -1 leaves
    // 255, and 32.5 rounds to the even 32.
    const std::pair<double, double> cases[] = {{65, 65}, {300, 65}, {256, 65}, {255, 255}, {-1, 255}, {32.5, 32}};
    for (const char* name : {"keyboard_key", "keyboard_lastkey"})
        for (auto [in, now] : cases)
        {
            EXPECT_TRUE(Set(name, in));
            EXPECT_EQ(Real(name), now) << name << " = " << in;
        }
}

TEST_F(GameVarsTest, MousePositionIsTheRoomPositionOfDeviceZero)
{
    EXPECT_EQ(Real("mouse_x"), 0);
    // No room is current: the room position is the window position (no letterbox).
    IO_OnPointerDevice(0, 120, 64, false);
    EXPECT_EQ(Real("mouse_x"), 120);
    EXPECT_EQ(Real("mouse_y"), 64);
}

TEST_F(GameVarsTest, LastCharReadsAsUtf8AndTakesTheFirstCharacterOfAString)
{
    EXPECT_EQ(Text("keyboard_lastchar"), "");
    struct Case
    {
        const char* written;
        uint32_t code;
        const char* read;
    };
    // The character is stored as its code point and encoded again when read. The bytes C3 A9 give
    // (0x03 << 6) | 0x29 = 0xE9. An empty string stores 0, which reads back as empty text.
    const Case cases[] = {
        {"a", 'a', "a"},
        {"xyz", 'x', "x"},
        {"\xC3\xA9t\xC3\xA9", 0xE9, "\xC3\xA9"},  // é: the whole character, not its first byte
        {"\xE2\x98\xBA", 0x263A, "\xE2\x98\xBA"}, // ☺
        {"", 0, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(Set("keyboard_lastchar", Str(c.written)));
        EXPECT_EQ(IO_GetLastChar(), c.code) << c.written;
        EXPECT_EQ(Text("keyboard_lastchar"), c.read);
    }
    // A known character goes in first, so a write that did take the number 66 would show up as a
    // change. The ignored write still returns true.
    IO_SetLastChar('q');
    EXPECT_TRUE(Set("keyboard_lastchar", RValue(66.0))); // other kinds are ignored
    EXPECT_EQ(IO_GetLastChar(), uint32_t('q'));
}

TEST_F(GameVarsTest, KeyboardStringTakesStringsAndIsEmptiedByAnythingElse)
{
    EXPECT_TRUE(Set("keyboard_string", Str("h\xC3\xA9llo")));
    EXPECT_EQ(Text("keyboard_string"), "h\xC3\xA9llo");
    // The number is not converted to "3", as a caption would do; the string is emptied.
    EXPECT_TRUE(Set("keyboard_string", RValue(3.0)));
    EXPECT_EQ(Text("keyboard_string"), "");

    // At most 1,024 characters are kept, counted as characters, not bytes.
    std::string longText;
    // 1,100 characters of two bytes each make 2,200 bytes, of which 1,024 characters, or 2,048
    // bytes, remain. A limit counted in bytes would keep only 512 characters.
    for (int i = 0; i < 1100; ++i)
        longText += "\xC3\xA9";
    Set("keyboard_string", Str(longText.c_str()));
    EXPECT_EQ(Text("keyboard_string"), longText.substr(0, 2 * 1024));
}

// ---- Time, frames and events ----

TEST_F(GameVarsTest, CurrentTimeIsWholeMillisecondsSinceStartUp)
{
    // The clock starts away from zero, so the first reading of 0 shows that time is counted from
    // Timing_Init and not from the clock's own origin.
    Host::FakeClock clock(5'000'000);
    Host::SetClock(&clock);
    // Must come after SetClock, so that the start time is taken from the fake clock.
    Timing_Init();
    EXPECT_EQ(Real("current_time"), 0);
    // 2,500,999 microseconds are 2,500.999 milliseconds; the fraction is cut off, not rounded up
    // to 2,501.
    clock.Advance(2'500'999);
    EXPECT_EQ(Real("current_time"), 2500);
    // The fake clock is a local, so it is detached before it goes out of scope, and timing then
    // starts afresh.
    Host::SetClock(nullptr);
    Timing_Init();
}

TEST_F(GameVarsTest, CalendarPartsComeFromTheDateInForce)
{
    // Sunday 5 January 2025, 07:08:09 UTC, read in universal time.
    Host::SetWallClock([] { return int64_t(1736060889); });
    // Universal time keeps the expected hour and day independent of the time zone of the machine
    // running the test.
    Date_SetLocal(false);
    // Months count from 1 but weekdays from 0, which is Sunday.
    const std::pair<const char*, double> cases[] = {
        {"current_year", 2025}, {"current_month", 1},  {"current_day", 5},    {"current_weekday", 0},
        {"current_hour", 7},    {"current_minute", 8}, {"current_second", 9},
    };
    for (auto [name, value] : cases)
        EXPECT_EQ(Real(name), value) << name;

    Host::SetWallClock(nullptr); // the system's clock
    Date_SetLocal(true);
    // The real date is not known to the test, so only a lower bound and a range can be checked.
    EXPECT_GE(Real("current_year"), 2024);
    double month = Real("current_month");
    EXPECT_TRUE(month >= 1 && month <= 12);
}

TEST_F(GameVarsTest, FrameAndMapValuesReadTheMainLoopAndTheDisplay)
{
    EXPECT_EQ(Real("event_data"), -1);
    EXPECT_EQ(Real("application_surface"), -17899859);

    // TearDown does not restore the frame loop or the graphics state, so the test saves both and
    // puts them back itself. It also resets the async map index at the end; g_RunState and
    // g_EventData are left to the fixture.
    const FrameLoopState savedLoop = g_FrameLoop;
    const int32_t savedAA = g_Graphics.aaSupported;
    g_FrameLoop.fps = 30;
    g_FrameLoop.fpsReal = 412.5;
    g_FrameLoop.deltaTime = 16667;
    g_AsyncMapIndex = 4;
    g_EventData = 9;
    // The supported levels are a bit mask and display_aa reads it unchanged: 2 + 4 + 8 = 14.
    g_Graphics.aaSupported = 2 | 4 | 8;
    g_RunState.applicationSurface = 2;
    const std::pair<const char*, double> values[] = {
        {"fps", 30},       {"fps_real", 412.5}, {"delta_time", 16667},      {"async_load", 4},
        {"event_data", 9}, {"display_aa", 14},  {"application_surface", 2},
    };
    for (auto [name, value] : values)
        EXPECT_EQ(Real(name), value) << name;
    g_FrameLoop = savedLoop;
    g_Graphics.aaSupported = savedAA;
    g_AsyncMapIndex = -1;
}

TEST_F(GameVarsTest, EventVariablesReadTheEventBeingRun)
{
    RunEventScope scope(7, 12, 42);
    // The scope takes only the type, the number and the object, so the action is written into the
    // current event directly.
    g_CurrentEvent.action = 3;
    EXPECT_EQ(Real("event_type"), 7);
    EXPECT_EQ(Real("event_number"), 12);
    EXPECT_EQ(Real("event_object"), 42);
    EXPECT_EQ(Real("event_action"), 3);
}

TEST_F(GameVarsTest, FontTexturePageSizeReadsAsA64BitIntegerAndTakesAnInteger)
{
    EXPECT_TRUE(Set("font_texture_page_size", 2048));
    RValue& v = Get("font_texture_page_size");
    // The v64 member is only meaningful for this kind, so the test stops if the value is of
    // another one.
    ASSERT_TRUE(v.Is(ValueKind::Int64));
    EXPECT_EQ(v.v64, 2048);
    EXPECT_TRUE(Set("font_texture_page_size", -1));
    // A 32-bit -1 widened without its sign would read as 4294967295.
    EXPECT_EQ(Get("font_texture_page_size").v64, -1); // sign-extended

    Errors().clear();
    Set("font_texture_page_size", Str("big"));
    EXPECT_EQ(Errors().size(), 1u); // the integer getter refuses a string
}

} // namespace
