// Error reports: the exact error texts by context, the report and its dialog, the fatal and out-of-memory exits,
// crash report naming and the script call stack, and the splash placement.
#include "TimeSourceTestSupport.h"

#include "VM/VM_Exception.h"
#include "VM/VM_Runtime.h"
#include "Host/Clock/Clock.h"
#include "Host/Crash/Crash.h"
#include "Host/Dialogs/Dialogs.h"
#include "Input/IO_Input.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Run/Run_Error.h"
#include "Run/Run_EventNames.h"
#include "Debug/Debug_Link.h"
#include "VM/VM_Exec.h"
#include "VM/VM_CodeObject.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_Window.h"
#include "Graphics/Graphics_Splash.h"
#include "TimeLine/TimeLine.h"
#include "support/ScratchDir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

// Counts calls of the message pump. It is a global because the pump hook is a plain function
// pointer, which cannot carry a fixture's state; SetUp sets it back to 0.
int g_pumps = 0;
void CountPump()
{
    ++g_pumps;
}

// The error code works on globals, so SetUp gives them known values and TearDown undoes that.
// Console and pump are saved and restored; the other globals go back to defaults. Both start
// headless: the error state and the host dialogs.
class ErrorReportTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Object 4 is "oFish"; room 2 is "__newroom2".
        Object_Init();
        // Five additions give the indices 0 to 4, which leaves 9 free to stand for an object that
        // does not exist.
        for (int i = 0; i < 5; ++i)
            Object_Add();
        Object_Get(4)->SetName("oFish");
        Room_FreeAll();
        for (int i = 0; i < 3; ++i)
            Room_Add();
        Runner_InstallErrorReporting(); // also forgets the last error text
        g_ErrorState = ErrorState();
        g_ErrorState.headless = true;
        g_CurrentEvent = RunEventContext();
        g_ErrorForm = ErrorForm();
        g_pumps = 0;
        // Saved before the next line replaces it, so that TearDown can restore the console that
        // was there.
        m_previousError = g_ErrorConsole;
        g_ErrorConsole = &m_errors;
        m_previousPump = g_pfnProcessMessages;
        g_pfnProcessMessages = &CountPump;
        Host::SetDialogsHeadless(true);
        // Sleeps in the error code are counted by this clock, and the tests check the total
        // through Slept().
        Host::SetClock(&m_clock);
        IO_Reset();
        Window_ClearQuit();
        g_RunState.newRoom = ROOM_CHANGE_NONE;
        g_ErrorSuppressed = false;
        g_ErrorFlag = false;
        TimeLine_Init();
    }
    void TearDown() override
    {
        // Both handlers are process-wide. Clearing them keeps an error in a later test from going
        // through the runner's reporting.
        Error_SetHandler(nullptr);
        MemoryManager_SetOOMHandler(nullptr);
        g_ErrorState = ErrorState();
        g_CurrentEvent = RunEventContext();
        Object_Shutdown();
        Room_FreeAll();
        // The recording console and the fake clock are members of the fixture, so the globals must
        // stop pointing at them before it is destroyed.
        g_ErrorConsole = m_previousError;
        g_pfnProcessMessages = m_previousPump;
        Host::SetClock(nullptr);
        IO_Reset();
        Window_ClearQuit();
        g_RunState.newRoom = ROOM_CHANGE_NONE;
        TimeLine_Free();
    }

    RecordingConsole m_errors;
    Host::FakeClock m_clock;

  private:
    tagIConsole* m_previousError = nullptr;
    void (*m_previousPump)() = nullptr;
};

struct TextCase
{
    // The values stand in the order type, number, object, action, room, shader name, fragment
    // flag. {3, 0, 4, 2} is therefore event 3, number 0, on object 4, at action 2.
    RunEventContext context;
    // Null is allowed and prints as an empty message; the line breaks around it stay.
    const char* message;
    const char* expected;
};

TEST_F(ErrorReportTest, TheHeadNamesWhereTheErrorHappened)
{
    // The timeline rows below carry the timeline's index in the object field and the time step in
    // the number field. With one timeline added, index 0 has a name and index 7 prints as
    // <undefined>.
    TimeLine_Add(); // timeline 0: "__newtimeline0"
    RunEventContext shader{ERROR_CONTEXT_SHADER, 0, -1, 0, -1, "sh_water", true};
    RunEventContext vertex = shader;
    vertex.fragmentShader = false;
    // Actions count from 0 but print from 1, so action 2 reads "action number 3". The double space
    // in "of  Step Event0" comes from the event description, which starts with a space itself.
    // Room code and shader contexts print FATAL ERROR without an action line and end with one more
    // line break than the others.
    const TextCase cases[] = {
        {{3, 0, 4, 0}, "boom", "ERROR in\naction number 1\nof  Step Event0\nfor object oFish:\n\n\nboom\n"},
        {{3, 0, 4, 2}, nullptr, "ERROR in\naction number 3\nof  Step Event0\nfor object oFish:\n\n\n\n"},
        {{8, 1, 9, 0}, "boom", "ERROR in\naction number 1\nof Draw Event\nfor object <undefined>:\n\n\nboom\n"},
        {{EVENT_TYPE_TIMELINE, 30, 0, 0},
         "boom",
         "ERROR in\naction number 1\nat time step30\nof time line __newtimeline0:\n\n\nboom\n"},
        {{EVENT_TYPE_TIMELINE, 5, 7, 0},
         "boom",
         "ERROR in\naction number 1\nat time step5\nof time line <undefined>:\n\n\nboom\n"},
        {{ERROR_CONTEXT_ROOM_CODE, 0, -1, 0, 2},
         "boom",
         "FATAL ERROR in Room Creation Code for room __newroom2\n\n\nboom\n\n"},
        {shader, "boom", "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_water\n\n\nboom\n\n"},
        {vertex, "boom", "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_water\n\n\nboom\n\n"},
    };
    for (const TextCase& c : cases)
    {
        // The context is not a parameter: Error_BuildText takes it from this global, so it has to
        // be set before the call.
        g_CurrentEvent = c.context;
        EXPECT_EQ(Error_BuildText(c.message, nullptr), c.expected);
    }
}

// The interpreter's run names the code; with a line table its line and that line's text follow.
TEST_F(ErrorReportTest, InterpretedCodeAddsItsLineAndCompiledFramesGiveTheStack)
{
    // The action here is 0, yet the text expected below says "action number 2", like the 2 that
    // ends the code's name. Once the code is renamed to scr_probe, the text says action number 1
    // again, which is the context's own value.
    g_CurrentEvent = RunEventContext{3, 0, 4, 0};
    // Byte offset 24 is at "x = y;" (character 19, the third line); nothing before it has a line.
    static int32_t s_pairs[2] = {24, 19};
    VMBuffer table;
    table.m_code = reinterpret_cast<uint32_t*>(s_pairs);
    // The size is in bytes: one pair of 32-bit values makes 8.
    table.m_size = sizeof s_pairs;
    VMBuffer* s_table = &table;
    CCode code(0, 0);
    code.m_name = "pwl_Object_oFish_Step_2";
    // The first line takes 10 characters and its two-character break, 12 in all; the second takes
    // 6 and one, 7. The third line so starts at character 19, the position in the table. "\r\n"
    // has to count as one break, or the line would come out as 4.
    code.m_source = "var y = 1;\r\nvar x;\nx = y;\nexit;";
    code.m_pVMDebugInfo = s_table;
    VMExec run;
    run.code = &code;
    run.current = 24;
    // Points at a local, so it is set back to null before the test returns.
    g_pCurrentVMExec = &run;
    ErrorTextParts parts;
    EXPECT_EQ(Error_BuildText("boom", &parts),
              "ERROR in\naction number 2\nof  Step Event0\nfor object oFish:\n\n\nboom\n"
              " at pwl_Object_oFish_Step_2 (line 3) - x = y;\n");
    EXPECT_EQ(parts.codeName, "pwl_Object_oFish_Step_2");
    EXPECT_EQ(parts.line, 3);

    // The innermost compiled frame names the code.
    ScriptFrame outer{nullptr, "pwl_Object_oFish_Step_2", -1};
    // Frames link from the inner to the outer one, and the chain's head is the innermost. A line
    // of -1 means that none is known, and the stack then gives the bare name.
    ScriptFrame inner{&outer, "pwl_Script_scr_cast", 5};
    ScriptFrame_SetChainHead(&inner);
    EXPECT_EQ(Error_BuildText("boom", &parts),
              "ERROR in\naction number 2\nof  Step Event0\nfor object oFish:\n\n\nboom\n"
              " at pwl_Script_scr_cast (line 3) - x = y;\n");
    ScriptFrame_SetChainHead(nullptr);
    EXPECT_EQ(parts.codeName, "pwl_Script_scr_cast");
    EXPECT_EQ(parts.stack, (std::vector<std::string>{"pwl_Script_scr_cast (line 5)", "pwl_Object_oFish_Step_2"}));

    // Without a line table (or a line for the position) only the context's name is given.
    code.m_name = "scr_probe";
    // Offset 8 lies before the table's first entry at 24, so no line is found. The ending then
    // changes to "at name", with no leading space, line number or source text.
    run.current = 8;
    EXPECT_EQ(Error_BuildText("boom", &parts),
              "ERROR in\naction number 1\nof  Step Event0\nfor object oFish:\n\n\nboom\nat scr_probe\n");
    code.m_pVMDebugInfo = nullptr;
    // Back at an offset that had a line, so it is now the absent table that leaves the line out.
    run.current = 24;
    EXPECT_EQ(Error_BuildText("boom", &parts),
              "ERROR in\naction number 1\nof  Step Event0\nfor object oFish:\n\n\nboom\nat scr_probe\n");
    EXPECT_EQ(parts.line, 0);
    g_pCurrentVMExec = nullptr;
}

TEST_F(ErrorReportTest, TheCallStackComesFromTheFrameChainOfCompiledCode)
{
    // No interpreter run is set in this test, so the code name and the stack can come from the
    // frame chain alone.
    ScriptFrame outer{nullptr, "pwl_Object_oRod_Step_0", -1};
    ScriptFrame inner{&outer, "pwl_Script_scr_reel", 40};
    ScriptFrame_SetChainHead(&inner);
    g_CurrentEvent = RunEventContext{3, 0, 4, 0};
    ErrorTextParts parts;
    Error_BuildText("boom", &parts);
    ScriptFrame_SetChainHead(nullptr);
    EXPECT_EQ(parts.codeName, "pwl_Script_scr_reel");
    EXPECT_EQ(parts.stack, (std::vector<std::string>{"pwl_Script_scr_reel (line 40)", "pwl_Object_oRod_Step_0"}));
}

// Runner_ErrorsBecomeExceptions(true) is not called here, so Error_Report reports and returns
// instead of throwing.
TEST_F(ErrorReportTest, BeforeLoadingAReportEndsTheGameWithoutEverWaitingWhenHeadless)
{
    Runner_InstallErrorReporting();
    g_CurrentEvent = RunEventContext{3, 0, 4, 0};
    // Gives the keyboard state some content, so that the empty string checked below proves it was
    // cleared.
    IO_SetKeyboardString("typed");
    testing::internal::CaptureStderr();
    Error_Report("bad %s", "thing");
    std::string err = testing::internal::GetCapturedStderr();
    const std::string full = "ERROR in\naction number 1\nof  Step Event0\nfor object oFish:\n\n\nbad thing\n";
    EXPECT_NE(err.find(full), std::string::npos);
    EXPECT_EQ(g_ErrorForm.text, ""); // no dialog
    EXPECT_EQ(m_clock.Slept(), 0);
    EXPECT_EQ(Error_LastText(), full);
    // The report already ends with a line break and the console line adds its own, hence two at
    // the end.
    EXPECT_EQ(m_errors.Text(), "ERROR!!! :: " + full + "\n");
    EXPECT_EQ(IO_GetKeyboardString(), "") << "the input is cleared";
    EXPECT_TRUE(g_ErrorState.occurred);
    EXPECT_TRUE(g_ErrorState.abort);
    EXPECT_EQ(g_RunState.newRoom, ROOM_CHANGE_END_NOW);
    EXPECT_TRUE(Window_QuitPosted());

    // While the game is ending, further errors are dropped.
    m_errors.Clear();
    // The console was emptied just before. Its empty text shows that this error was not logged,
    // and the last error text is still that of the first.
    Error_Report("second");
    EXPECT_EQ(Error_LastText(), full);
    EXPECT_EQ(m_errors.Text(), "");
}

TEST_F(ErrorReportTest, TheDialogIsOfferedWithIgnoreUnlessEveryErrorAborts)
{
    // Two switches are at work. This one lets the error code reach its dialog; the host's own
    // headless setting, still on from SetUp, keeps a real dialog from waiting for an answer.
    g_ErrorState.headless = false;
    // Nobody can answer (headless host dialogs): the dialog gives Abort, so the game ends all the same.
    Error_ShowText("oops\tnow", false);
    EXPECT_TRUE(g_ErrorForm.ignoreAllowed);
    // The dialog text starts with a rule of 43 underscores between line breaks. The tab becomes a
    // fixed run of spaces, as long after "oops" as after a single letter; it is not padded to a
    // tab stop.
    EXPECT_EQ(g_ErrorForm.text, "\r\n" + std::string(43, '_') + "\r\noops       now");
    EXPECT_EQ(g_pumps, 2);
    EXPECT_EQ(m_clock.Slept(), 200000);
    EXPECT_TRUE(g_ErrorState.abort);

    // The first error set this flag. It is taken back so that the second one does not start in a
    // game that is already aborting.
    g_ErrorState.abort = false;
    g_ErrorState.abortOnAllErrors = true;
    Error_ShowText("again", false);
    EXPECT_FALSE(g_ErrorForm.ignoreAllowed);

    // "-noerrors": no dialog at all, the error is still logged and remembered.
    g_ErrorState = ErrorState();
    g_ErrorState.showDialog = false;
    // The form still holds "again" from the last call; emptying it makes the later check for empty
    // text mean that no dialog was filled in.
    g_ErrorForm = ErrorForm();
    testing::internal::CaptureStderr();
    Error_ShowText("quiet", false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quiet\n");
    EXPECT_EQ(g_ErrorForm.text, "");
    EXPECT_EQ(Error_LastText(), "quiet");
    EXPECT_FALSE(g_ErrorState.abort); // ignored: the game goes on
}

TEST_F(ErrorReportTest, AConnectedDebuggerTakesTheErrorAndTheGameGoesOn)
{
    g_ErrorState.headless = false;
    // Static, so that a lambda without captures can reach it. The separate assignment starts the
    // count at 0 again if the test runs more than once in a process.
    static int waits = 0;
    waits = 0;
    Debug_SetConnected(true);
    g_DebugHoldForTest = [] { ++waits; };
    Error_ShowText("paused here", false);
    g_DebugHoldForTest = nullptr;
    Debug_SetConnected(false);
    // The debugger's hold replaces the dialog's wait: the hook runs once and the clock sees no
    // sleep.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(g_ErrorForm.text, "\r\n" + std::string(43, '_') + "\r\npaused here"); // the break reason
    EXPECT_EQ(m_clock.Slept(), 0);
    EXPECT_FALSE(g_ErrorState.abort);
    EXPECT_EQ(Error_LastText(), "paused here");
}

// Errors thrown as script exceptions need the run world for the object that carries them, so this
// fixture builds on RunWorldTest: base set-up first, base tear-down last.
class ErrorExceptionTest : public RunWorldTest
{
  protected:
    void SetUp() override
    {
        RunWorldTest::SetUp();
        g_ErrorState = ErrorState();
        g_ErrorState.headless = true;
        g_CurrentEvent = RunEventContext{3, 0, 4, 0};
        Object_Init();
        for (int i = 0; i < 5; ++i)
            Object_Add();
        Object_Get(4)->SetName("oFish");
        // Comes after the base set-up, so that the runner's error handler takes the place of the
        // one the test world uses.
        Runner_InstallErrorReporting();
    }
    void TearDown() override
    {
        // The switch is global. Left on, it would make error reports in later tests throw instead
        // of return.
        Runner_ErrorsBecomeExceptions(false);
        Object_Shutdown();
        g_ErrorState = ErrorState();
        g_CurrentEvent = RunEventContext();
        RunWorldTest::TearDown(); // puts the test's error handler back
    }
    // The value must hold an object, which callers check first. An absent member and one without a
    // string both read as "<missing>", so a failed comparison prints something readable.
    static std::string Member(const RValue& exception, const char* name)
    {
        RValue* m = exception.pObj->GetMemberByName(name);
        return m && m->GetString() ? m->GetString() : "<missing>";
    }
};

TEST_F(ErrorExceptionTest, OnceLoadedAReportIsThrownAsTheScriptException)
{
    Runner_ErrorsBecomeExceptions(true);
    ScriptFrame frame{nullptr, "pwl_Script_scr_cast", 9};
    ScriptFrame_SetChainHead(&frame);
    // The checks on the exception sit inside the catch block. Without this flag, a report that
    // simply returned would skip them and the test would pass.
    bool caught = false;
    try
    {
        Error_Report("line %d snapped", 3);
    }
    catch (const QoPWLException& e)
    {
        caught = true;
        ASSERT_TRUE(e.Value().Is(ValueKind::Object));
        EXPECT_EQ(Member(e.Value(), "message"), "line 3 snapped");
        // "message" holds just the formatted text, while "longMessage" has the full head that a
        // report would print.
        EXPECT_EQ(Member(e.Value(), "longMessage"),
                  "ERROR in\naction number 1\nof  Step Event0\nfor object oFish:\n\n\nline 3 snapped\n");
        EXPECT_EQ(Member(e.Value(), "script"), "pwl_Script_scr_cast");
    }
    ScriptFrame_SetChainHead(nullptr);
    EXPECT_TRUE(caught);
    // Thrown, not reported.
    EXPECT_EQ(Error_LastText(), "");
    EXPECT_FALSE(g_ErrorState.occurred);
    EXPECT_FALSE(g_ErrorState.abort);
}

TEST_F(ErrorExceptionTest, AnUnhandledExceptionIsReportedAndEndsTheProcessWithStatusOne)
{
    Runner_ErrorsBecomeExceptions(true);
    // The block runs in a child process. Status 3 marks the case where VM_UnhandledException
    // returns, so it cannot be taken for the expected status 1. The pattern also wants a line of
    // 92 # characters before the report.
    EXPECT_EXIT(
        {
            try
            {
                Error_Report("nobody catches this");
            }
            catch (const QoPWLException& e)
            {
                VM_UnhandledException(e.Value());
            }
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "#{92}\nERROR in(.|\n)*nobody catches this");
}

TEST(ErrorDialogText, TabsBecomeSpacesAndLineBreaksBecomeCarriageReturnLineFeeds)
{
    const std::string rule = "\r\n" + std::string(43, '_') + "\r\n";
    // "\r\n" and "\n\r" each count as one break, and so does a lone "\r" or "\n". In "x\n\n\ny"
    // the first break is written, the second swallowed and the third written, which leaves two.
    const std::pair<const char*, std::string> cases[] = {
        {"a\tb\r\nc", "a       b\r\nc"},
        {"x\n\n\ny", "x\r\n\r\ny"}, // a second break right after one is swallowed
        {"p\rq\n\rr", "p\r\nq\r\nr"},
        {"", ""},
        {nullptr, ""},
    };
    // A null pointer must not be streamed as a string, so the failure message names it instead.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Error_DialogText(in), rule + out) << (in ? in : "(null)");
}

TEST_F(ErrorReportTest, FatalErrorsEndTheProcessWithStatusOne)
{
    EXPECT_EXIT(Error_Fatal(nullptr, "bad opcode %d", 42), testing::ExitedWithCode(1), "bad opcode 42");

    // Suppressed: the running code halts (its run loop leaves the calls it holds) and the process goes on.
    VMExec exec;
    // The three values differ, so the checks below can tell which one each result was taken from.
    exec.size = 64;
    exec.position = 8;
    exec.depth = 2;
    // Suppression is a global switch, so it is on for this one call only; left on, it would
    // silence the errors after it.
    g_ErrorSuppressed = true;
    Error_Fatal(&exec, "bad opcode %d", 42);
    g_ErrorSuppressed = false;
    // The position jumps from 8 to the code's size, 64, so nothing is left to run, and halt takes
    // the depth of 2.
    EXPECT_EQ(exec.position, 64);
    EXPECT_EQ(exec.halt, 2);
    EXPECT_TRUE(exec.stopped);
    EXPECT_TRUE(g_ErrorFlag);
    EXPECT_EQ(Error_LastText(), "");
}

TEST_F(ErrorReportTest, RunningOutOfMemoryEndsTheProcessWithoutAllocating)
{
    // 1 << 60 is 1152921504606846976, the number expected in the message, and more than an
    // allocator can supply. The child process installs the reporting itself before it asks for the
    // memory.
    EXPECT_EXIT(
        {
            Runner_InstallErrorReporting();
            MemoryManager_Alloc(size_t(1) << 60, __FILE__, __LINE__, false);
        },
        testing::ExitedWithCode(1), "Memory allocation failed: Attempting to allocate 1152921504606846976 bytes");

    g_ErrorSuppressed = true;
    Error_OutOfMemory("Memory allocation failed\n", true); // suppressed: only the flag
    g_ErrorSuppressed = false;
    // SetUp cleared this flag, and what the child process did cannot reach this one, so it was the
    // suppressed call that set it.
    EXPECT_TRUE(g_ErrorFlag);
    // With false the call logs and returns. That its line is the console's whole text also proves
    // that the suppressed call wrote nothing there.
    Error_OutOfMemory("Memory allocation failed: not fatal\n", false);
    EXPECT_EQ(m_errors.Text(), "ERROR!!! :: Memory allocation failed: not fatal\n\n");
}

// ---- Crash reports ----

TEST(CrashReports, WrittenOnlyWhenAskedForIntoTheChosenFolder)
{
    struct Case
    {
        bool minidump, full, headless, wanted;
    };
    // Any one of the three switches is enough to ask for reports; with none set there are none.
    for (Case c : {Case{false, false, false, false}, Case{true, false, false, true}, Case{false, true, false, true},
                   Case{false, false, true, true}})
        EXPECT_EQ(Run_CrashReportsWanted(CrashReportOptions{c.minidump, c.full, c.headless, "", ""}), c.wanted);

    CrashReportOptions o;
    o.saveArea = "/home/cat/.local/share/Game/";
    EXPECT_EQ(Run_CrashReportFolder(o), "/home/cat/.local/share/Game/");
    for (const char* dir : {"/tmp/dumps", "/tmp/dumps/", "/tmp/dumps\\"})
    {
        // A dump folder, once given, wins over the save area. The result ends in a single "/",
        // whether the input ended in nothing, "/" or "\\".
        o.minidumpDir = dir;
        EXPECT_EQ(Run_CrashReportFolder(o), "/tmp/dumps/") << dir;
    }

    std::string error;
    // Removes any handler left installed, so that the empty path below shows that default options
    // install none. That still counts as success, not as an error.
    Host::UninstallCrashHandler();
    EXPECT_TRUE(Run_InstallCrashReports(CrashReportOptions{}, error));
    EXPECT_EQ(Host::CrashReportPath(), "");

    test_files::ScratchDir scratch;
    fs::path dir = scratch.Path() / "pw_crash_naming";
    o.minidumpDir = dir.string();
    o.minidump = true;
    ASSERT_TRUE(Run_InstallCrashReports(o, error)) << error;
    // Read while the handler is still installed, since the next line removes it.
    std::string path = Host::CrashReportPath();
    Host::UninstallCrashHandler();
    // The parts are the folder, one "/", a name of 36 characters and the 4 of ".dmp".
    ASSERT_EQ(path.size(), dir.string().size() + 1 + 36 + 4) << path;
    EXPECT_EQ(path.substr(0, dir.string().size() + 1), dir.string() + "/");
    EXPECT_EQ(path.substr(path.size() - 4), ".dmp");
}

TEST(CrashReports, TheReportCarriesTheScriptCallStack)
{
    ScriptFrame outer{nullptr, "pwl_Object_oRod_Step_0", -1};
    ScriptFrame inner{&outer, "pwl_Script_scr_reel", 40};
    ScriptFrame_SetChainHead(&inner);
    char buffer[512];
    // The text goes into the buffer given here, so its room is fixed at 512 bytes.
    Host::CrashText text(buffer, sizeof buffer);
    Run_WriteScriptStack(text);
    // The innermost frame comes first, the one with line -1 prints without a line, and the head's
    // name is repeated as the failing function.
    EXPECT_STREQ(text.Data(), "pwl_Script_scr_reel (line 40)\npwl_Object_oRod_Step_0\n"
                              "Failing function is\npwl_Script_scr_reel\n");

    test_files::ScratchDir scratch;
    fs::path dir = scratch.Path() / "pw_crash_report";
    // Clears away an earlier run's reports, which would upset the count of one below.
    fs::remove_all(dir);
    // The frame chain is still set at this point, so the child has it when the signal arrives.
    // Status 1 means that the crash handler ended the process, where an unhandled signal would
    // have killed it; status 3 would mean that installing failed.
    EXPECT_EXIT(
        {
            std::string error;
            CrashReportOptions o;
            o.headless = true;
            o.minidumpDir = dir.string() + "\\";
            if (!Run_InstallCrashReports(o, error)) std::_Exit(3);
            std::raise(SIGSEGV);
        },
        testing::ExitedWithCode(1), "");
    ScriptFrame_SetChainHead(nullptr);

    // The test removed this folder and did not make it again, so its presence shows that the child
    // created it.
    ASSERT_TRUE(fs::is_directory(dir));
    int reports = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
    {
        ++reports;
        EXPECT_EQ(e.path().extension(), ".dmp");
        std::ifstream in(e.path());
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find("Script call stack:\npwl_Script_scr_reel (line 40)\npwl_Object_oRod_Step_0\n"),
                  std::string::npos);
    }
    EXPECT_EQ(reports, 1);
    fs::remove_all(dir);
}

// ---- Splash ----

TEST(Splash, TheImageKeepsItsAspectInTheWindow)
{
    struct Case
    {
        int w, h;
        double aspect;
        SplashQuad quad;
    };
    // In the second row the width is the limit: 800 / 2.0 gives a height of 400, and the remaining
    // 600 splits into 300 above and 300 below, so the image runs from 300 to 700.
    const Case cases[] = {
        {1920, 1080, 1024.0 / 768.0, {240, 0, 1680, 1080}}, // bars of 240 on both sides, 1,440 wide
        {800, 1000, 2.0, {0, 300, 800, 700}},
        {1024, 768, 1024.0 / 768.0, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases)
    {
        SplashQuad q = Splash_Fit(c.w, c.h, c.aspect);
        EXPECT_FLOAT_EQ(q.left, c.quad.left);
        EXPECT_FLOAT_EQ(q.top, c.quad.top);
        EXPECT_FLOAT_EQ(q.right, c.quad.right);
        EXPECT_FLOAT_EQ(q.bottom, c.quad.bottom);
    }
}

struct Drawn
{
    SplashImage::Source source;
    size_t bytes;
    SplashQuad quad;
};
// Filled by the drawer's hooks below, whose lambdas capture nothing and so need globals to write
// to.
std::vector<Drawn> g_drawn;
bool g_released = false;

TEST(Splash, AFileBesideTheProgramIsReadOnceAndDrawnFrameByFrame)
{
    test_files::ScratchDir scratch;
    fs::path dir = scratch.Path() / "pw_splash";
    fs::create_directories(dir);
    g_SplashSetup = SplashSetup();
    g_SplashSetup.programDirectory = dir.string() + "/";
    g_SplashSetup.windowWidth = 1920;
    g_SplashSetup.windowHeight = 1080;
    // The first checks need the file absent: mode 1 makes a splash available without it, and so
    // does the built-in flag in mode 3.
    fs::remove(dir / "splash.png");
    EXPECT_FALSE(Splash_IsAvailable());
    g_SplashSetup.presentationMode = 1;
    EXPECT_TRUE(Splash_IsAvailable());
    g_SplashSetup.presentationMode = 3;
    g_SplashSetup.windowFlags = WINDOW_FLAG_BUILTIN_SPLASH;
    EXPECT_TRUE(Splash_IsAvailable());
    // Taken back so that the next positive answer can come from the file alone.
    g_SplashSetup.windowFlags = 0;

    // These 7 bytes are not a real image. That is enough, because the imageSize hook answers for
    // the size, and the 7 is checked again as the byte count that reaches the draw hook.
    std::ofstream(dir / "splash.png", std::ios::binary) << "PNGDATA";
    EXPECT_TRUE(Splash_IsAvailable());
    g_SplashDrawer.imageSize = [](const SplashImage&, int* w, int* h)
    {
        *w = 1024;
        *h = 768;
        return true;
    };
    g_SplashDrawer.draw = [](const SplashImage& image, const SplashQuad& quad) {
        // An image may come without bytes, so the pointer is tested before its size is read.
        g_drawn.push_back({image.source, image.bytes ? image.bytes->size() : 0, quad});
    };
    g_SplashDrawer.release = [](bool) { g_released = true; };
    Host::FakeClock clock;
    Host::SetClock(&clock);

    EXPECT_TRUE(Splash_Draw(0));
    EXPECT_EQ(clock.Slept(), 0);
    EXPECT_TRUE(Splash_Draw(1));
    // Frame 0 does not sleep; the whole 500000 comes from frame 1.
    EXPECT_EQ(clock.Slept(), 500000);
    ASSERT_EQ(g_drawn.size(), 2u);
    EXPECT_EQ(g_drawn[0].source, SplashImage::Source::File);
    EXPECT_EQ(g_drawn[0].bytes, 7u);
    // The hook's 1024 by 768 gives a width of 1440 at height 1080, which leaves (1920 - 1440) / 2
    // = 240 on the left.
    EXPECT_FLOAT_EQ(g_drawn[0].quad.left, 240);
    EXPECT_FLOAT_EQ(g_drawn[0].quad.v, 1);

    // A frame of -1 ends the splash: the drawer's release hook runs and the result is false.
    EXPECT_FALSE(Splash_Draw(-1));
    EXPECT_TRUE(g_released);
    // splash.png is still in the folder, yet mode 4 draws the built-in logo.
    g_SplashSetup.presentationMode = 4;
    EXPECT_TRUE(Splash_Draw(0));
    EXPECT_EQ(g_drawn.back().source, SplashImage::Source::BuiltinLogo);
    EXPECT_FLOAT_EQ(g_drawn.back().quad.v, 0.75f);

    // The clock is a local and the hooks and settings are globals, so all are reset before the
    // test ends.
    Host::SetClock(nullptr);
    g_SplashDrawer = SplashDrawer();
    g_SplashSetup = SplashSetup();
    fs::remove_all(dir);
}

// The event descriptions of error reports, with the key and subtype names they use.
TEST(EventNames, EventsKeysAndSubtypesAreDescribedByTheirTables)
{
    Object_Init();
    Object_Add();
    Object_Get(0)->SetName("oBoat");
    // The second number depends on the event type: an alarm, an object index for collisions, a key
    // code, or a subtype. User events start at 10, so {7, 12} is User Defined 2. An unknown key or
    // subtype replaces just the name, while an unknown type replaces the whole description.
    const std::pair<std::pair<int32_t, int32_t>, const char*> events[] = {
        {{0, 0}, "Create Event"},
        {{2, 11}, "Alarm Event for alarm 11"},
        {{3, 0}, " Step Event0"},
        {{4, 0}, "Collision Event with oBoat"},
        {{4, 9}, "Collision Event with <undefined>"},
        {{5, 65}, "Keyboard Event for A-key Key"},
        {{9, 32}, "Key Press Event for <Space> Key"},
        {{10, 112}, "Key Release Event for F1 Key"},
        {{10, 108}, "Key Release Event for <unknown> Key"},
        {{6, 60}, "Mouse Event for Mouse Wheel Up"},
        {{6, 18}, "Mouse Event for Joystick 1 Up"},
        {{6, 43}, "Mouse Event for Joystick 2 Button 8"},
        {{6, 20}, "Mouse Event for <unknown>"},
        {{6, 58}, "Mouse Event for Glob Middle Released"},
        {{7, 12}, "Other Event: User Defined 2"},
        {{7, 57}, "Other Event: Boundary View 7"},
        {{7, 63}, "Async Event: Dialog"},
        {{7, 64}, "Async Event: <unknown>"},
        {{8, 0}, "Draw Event"},
        {{14, 0}, "PreCreate Event"},
        {{12, 0}, "<Unknown Event>"},
    };
    for (const auto& [event, text] : events)
        EXPECT_STREQ(Event_GetDescription(event.first, event.second), text) << event.first << "/" << event.second;
    // The digit row and the keypad have separate codes and names: 53 is the 5 of the digit row,
    // 105 the 9 of the keypad.
    EXPECT_STREQ(Key_GetName(105), "Keypad-9");
    EXPECT_STREQ(Key_GetName(53), "5-key");
    EXPECT_STREQ(Key_GetName(111), "Keypad /");
    Object_Shutdown();
}

} // namespace
