// Start-up: the built runner's headless run with its log labels, load failures and their exit status, the options
// INI, the header's game speed and the built-in families.
#include "Run/StartupRunFixture.h"

#include "VM/VM_Descriptor.h"
#include "VM/VM_FunctionTable.h"
#include "support/RequireGl.h"
#include "Collector/GC_Collect.h"
#include "Base/ProfileMarkers.h"
#include "Collector/GC_Roots.h"
#include "Audio/Audio_Main.h"
#include "Debug/Debug_Lines.h"
#include "Debug/Debug_Link.h"
#include "Platform/Jobs.h"
#include "Platform/Timing.h"
#include "Run/Run_Error.h"
#include "Run/Run_Frame.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Groups.h"
#include "Sequence/Sequence_Audio.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "Function/Function_Quorvant.h"
#include "IO/Ini.h"
#include "Value/Value_Error.h"
#include "VM/VM_DebuggerHooks.h"
#include "VM/VM_Errors.h"
#include "VM/VM_Exec.h"
#include "VM/VM_InstanceIds.h"
#include "VM/VM_MethodObjects.h"
#include "Value/Value_Conversions.h"
#include "Collector/Object_Kinds.h"
#include "Instance/Instance_Main.h"
#include "Collector/Object_Method.h"
#include "VM/VM_ExtensionCalls.h"
#include "Extension/Extension_Main.h"
#include "Extension/Extension_Package.h"
#include "IO/Http.h"
#include "Sprite/Sprite_Edit.h"

#include <csignal>
#include <memory>
#include <string_view>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace startup_test;

namespace
{

#ifdef PW_BRINEMOOR_PATH
const std::string kRunner = PW_BRINEMOOR_PATH;
#else
const std::string kRunner;
#endif

const std::vector<std::string> kStartupLabels = {
    "Create Error Form\n",
    "*     Quorvant Runner v",
    "Get Resolution\n",
    "Create Window\n",
    "Init Graphics\n",
    "IO Init\n",
    "Process Messages\n",
    "Splash!\n",
    "Start Frame\n",
    "Part Create Textures\n",
    "Debug Init Remote Interface\n",
    "VM Init\n",
    "Create Load Form\n",
    "Do The Work\n",
    "PrepareGame()\n",
    "Run_Start\n",
};

// A game with something for every reader the runner has, and chunks of kinds it cannot read yet.
std::vector<uint8_t> FullGame()
{
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    w.AddPath({.name = "pathSwim", .points = {{0, 0, 100}, {64, 32, 100}}});
    gamedata::RoomDesc room;
    room.name = "rmSea";
    room.instances.push_back({.x = 32, .y = 48, .objectIndex = 0, .id = 100001});
    w.AddRoom(room);
    w.header.roomOrder = {0};
    w.timelines.push_back(gamedata::TimelineDesc{"tlTide", {}});
    w.Raw().Chunk(gamedata::MakeTag("SPRT")).U32(0);
    w.Raw().Chunk(gamedata::MakeTag("FONT")).U32(0);
    w.Raw().Chunk(gamedata::MakeTag("DAFL")).U32(0);
    return w.Build();
}

class RunnerProcessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (kRunner.empty() || !fs::exists(kRunner)) GTEST_SKIP() << "the runner program was not built";
    }
    ChildRun Start(const std::vector<uint8_t>& bytes, std::vector<std::string> extra = {})
    {
        WriteBytes(m_dir.File("game.win"), bytes);
        std::vector<std::string> args{"-headless", "-game", m_dir.File("game.win"), "-debugoutput", m_dir.File("log")};
        args.insert(args.end(), extra.begin(), extra.end());
        std::filesystem::remove(m_dir.File("log"));
        return RunRunner(kRunner, args, m_dir.Dir(), m_dir.File("out"));
    }
    std::string Log() const { return ReadText(m_dir.File("log")); }

    TempDir m_dir;
};

TEST_F(RunnerProcessTest, HeadlessRunStartsTheGameAndEndsWithZeroLoggingEveryStepInOrder)
{
    ChildRun run = Start(FullGame());
    ASSERT_EQ(run.status, 0) << run.output;
    std::string log = Log();
    EXPECT_EQ(FirstOutOfOrder(log, kStartupLabels), "") << log;
    // The second pass sits between "Do The Work" and "PrepareGame()": every chunk in file order, the world's readers
    // in place, and one line for each kind this runner cannot read yet.
    EXPECT_EQ(FirstOutOfOrder(log, {"Do The Work\n", "LoadGameData()\n", "Process Chunk: GEN8", "Process Chunk: OPTN",
                                    "Process Chunk: SPRT", "Process Chunk: PATH", "Process Chunk: FONT",
                                    "Process Chunk: TMLN", "Process Chunk: OBJT", "Process Chunk: ROOM",
                                    "Process Chunk: DAFL", "Process Chunk: STRG", "Background_InitTextures()\n",
                                    "Sprite_InitTextures()\n", "PrepareGame()\n", "Script_Prepare() \n",
                                    "Object_Prepare() \n", "Finished PrepareGame() \n", "Run_Start\n"}),
              "")
        << log;
    EXPECT_EQ(log.find("Chunk ROOM skipped"), std::string::npos);
    EXPECT_EQ(log.find("Chunk DAFL skipped"), std::string::npos) << "skipped kinds are silent";
    EXPECT_NE(log.find("Process Chunk: OBJT   "), std::string::npos);
}

// A "-remotedebug" argument that names no port (an empty one, or none at the end of the line, too) is said on standard
// error and ends the run with a non-zero status.
TEST_F(RunnerProcessTest, ARemoteDebugPortOutOfRangeEndsTheRun)
{
    const struct
    {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {{{"-remotedebug", "65536"}, "65536"}, {{"-remotedebug", "70000"}, "70000"},
                 {{"-remotedebug", "-5"}, "-5"},       {{"-remotedebug", "4294967376"}, "4294967376"},
                 {{"-remotedebug", "abc"}, "abc"},     {{"-remotedebug", "80x"}, "80x"},
                 {{"-remotedebug", " 80"}, " 80"},     {{"-remotedebug", "+80"}, "+80"},
                 {{"-remotedebug", ""}, "\"\""},       {{"-remotedebug"}, "\"\""}};
    for (const auto& c : cases)
    {
        ChildRun run = Start(FullGame(), c.args);
        EXPECT_NE(run.status, 0) << c.said << "\n" << run.output;
        EXPECT_NE(run.output.find("-remotedebug " + c.said + ": the debugger's port must be"), std::string::npos)
            << run.output;
    }
}

// SIGTERM while the runner waits for its debugger ends the runner (with a window, whose events take the signal).
TEST_F(RunnerProcessTest, SigtermEndsTheWaitForADebugger)
{
    WriteBytes(m_dir.File("game.win"), FullGame());
    RunnerChild runner(kRunner, {"-game", m_dir.File("game.win"), "-remotedebug", "0"}, m_dir.Dir(), m_dir.File("out"));
    ASSERT_TRUE(runner.WaitForOutput("Waiting for debugger to connect...", 60000)) << runner.Output();
    runner.Signal(SIGTERM);
    int status = 0;
    ASSERT_TRUE(runner.WaitForEnd(30000, status)) << "still waiting after SIGTERM\n" << runner.Output();
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(runner.Output().find("Stopped while waiting for the debugger"), std::string::npos) << runner.Output();
}

TEST_F(RunnerProcessTest, ACrashWhileTheGameFileLoadsLeavesACrashReport)
{
    // The game file is a pipe: the runner waits in the loader until the test opens the other end, and is then
    // made to crash there.
    const std::string pipe = m_dir.File("game.win");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(m_dir.File("dumps"));
    std::vector<std::string> args{kRunner, "-headless", "-game", pipe, "-minidumpdir", m_dir.File("dumps")};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = m_dir.File("out");
    pid_t child = fork();
    if (child == 0)
    {
        // Signals the test process blocks (its threads may) must reach the runner.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int writer = open(pipe.c_str(), O_WRONLY); // returns once the loader has opened the file
    ASSERT_GE(writer, 0);
    kill(child, SIGSEGV);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << ReadText(out);
    int reports = 0;
    for (const auto& e : fs::directory_iterator(m_dir.File("dumps")))
        reports += e.path().extension() == ".dmp" ? 1 : 0;
    EXPECT_EQ(reports, 1) << ReadText(out);
}

// A game data file the runner cannot read as one ends the run with status 1, what is wrong with it in the log, and the
// player told that the file is damaged and what to do about it; one that holds a chunk no reader knows is told as a
// newer runner's, naming the chunk.
TEST_F(RunnerProcessTest, FilesTheRunnerCannotLoadEndWithStatusOneAndTheReason)
{
    const std::string damaged = "The game's data file is damaged, so the game cannot start";
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
        std::string told;
    };
    std::vector<Case> cases;
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        w.Raw().Chunk(gamedata::MakeTag("ZZZZ")).U32(7);
        cases.push_back({"unknown chunk", w.Build(), "unknown Chunk ZZZZ:",
                         "was made for a newer version of the game's runner, so the game cannot start: it holds a part "
                         "this runner does not know (chunk \"ZZZZ\"). Install the whole game again"});
    }
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        auto bytes = w.Build();
        bytes.push_back(0);
        cases.push_back({"container one byte short of the file", bytes, "unexpected size", damaged});
    }
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        auto& room = w.Raw().Chunk(gamedata::MakeTag("ROOM"));
        room.U32(1);
        room.U32(0x7ffffff0);
        cases.push_back({"failing world reader", w.Build(), "ROOM", damaged});
    }
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        w.options->layoutVersion = 5;
        cases.push_back({"failing runner reader", w.Build(), "OPTN", damaged});
    }
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        w.header.tag = gamedata::MakeTag("GEN7");
        cases.push_back({"header tag of the first pass only", w.Build(), "unknown Chunk GEN7:", damaged});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChildRun run = Start(c.bytes);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        // The player is told what is wrong with the file and what to do, not that it was not found.
        EXPECT_NE(run.output.find(c.told), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Install the "), std::string::npos) << run.output;
        if (c.told != damaged)
        {
            EXPECT_EQ(run.output.find(damaged), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find("Unable to find game"), std::string::npos) << run.output;
        EXPECT_EQ(Log().find("Run_Start\n"), std::string::npos);
    }
}

// A game file that is a device or a folder is refused before anything is read from it (the loader would read
// /dev/zero to 4 GB first).
TEST_F(RunnerProcessTest, AGameFileThatIsNoRegularFileIsRefusedAtOnce)
{
    fs::create_directory(m_dir.File("folder.win"));
    for (const std::string& path : {std::string("/dev/zero"), m_dir.File("folder.win")})
    {
        ChildRun run = RunRunner(kRunner, {"-headless", "-game", path}, m_dir.Dir(), m_dir.File("out"));
        EXPECT_EQ(run.status, 1) << path << "\n" << run.output;
        EXPECT_NE(run.output.find(path + " is not a game data file (not a regular file)"), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("Loaded File"), std::string::npos) << run.output;
    }
}

TEST_F(RunnerProcessTest, RoomsWithPhysicsRunWithTheirWorlds)
{
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    gamedata::RoomDesc room;
    room.name = "rmCurrent";
    room.physics = true;
    w.AddRoom(room);
    gamedata::RoomDesc still;
    still.name = "rmStill";
    still.physics = true;
    w.AddRoom(still);
    w.header.roomOrder = {0, 1};
    ChildRun run = Start(w.Build());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Log().find("Physics is not available"), std::string::npos) << Log();
}

TEST_F(RunnerProcessTest, HeadlessRunWithoutAGameEndsWithStatusOne)
{
    // The build puts the game's data.win beside the runner: this run uses a link to the runner in a folder without one.
    std::string runner = m_dir.File("brinemoor");
    std::error_code ec;
    std::filesystem::create_hard_link(kRunner, runner, ec);
    if (ec) std::filesystem::copy_file(kRunner, runner, ec);
    ASSERT_FALSE(ec) << ec.message();
    ChildRun run = RunRunner(runner, {"-headless"}, m_dir.Dir(), m_dir.File("out"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Unable to find game"), std::string::npos) << run.output;
}

// ---- In-process runs ----

using StartupRunTest = InProcessRun;

void Nothing() {}

TEST_F(StartupRunTest, GameSpeedComesFromTheHeaderAndTheBuiltInsFromEveryFamilyInOrder)
{
    static double speed;
    static int32_t builtins;
    speed = 0;
    builtins = 0;
    auto atStart = []
    {
        speed = g_GameSpeed;
        builtins = Builtin_Count();
    };
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    ASSERT_EQ(Run(w.Build(), {}, atStart), 0) << Log();
    EXPECT_EQ(speed, 45.0);
    EXPECT_GT(builtins, 0);
    EXPECT_EQ(Builtin_Count(), 0) << "the shutdown empties the built-in table";

    std::vector<std::string> labels;
    for (const BuiltinFamily& f : g_BuiltinFamilies)
        labels.push_back(std::string(f.label) + "\n");
    labels.push_back("Fini\n");
    EXPECT_EQ(FirstOutOfOrder(Log(), labels), "");
    EXPECT_EQ(FirstOutOfOrder(Log(),
                              {"Get Resolution\n", "InitPWLFunctions\n", "HighScore..\n", "Fini\n", "Create Window\n"}),
              "");

    // The built-ins are registered at the header chunk, which comes first, before the chunks after it are walked.
    EXPECT_EQ(FirstOutOfOrder(Log(), {"Get Header Information\n", "InitPWLFunctions\n", "Fini\n", "ID_STRG\n"}), "");

    gamedata::GameDataWriter slow(15);
    SmallGame(slow);
    slow.header.gameSpeed = 0;
    ASSERT_EQ(Run(slow.Build(), {}, atStart), 0);
    EXPECT_EQ(speed, 30.0) << "a header without a speed keeps the default";
}

// Compiled code and saved method values name built-ins by their index, so the whole table the real start-up
// registers is pinned: every family in its order, the object runtime's internal built-ins ("@@...@@") last in their
// own order. A family that is added or grows moves later indices on purpose only: the failure writes the table as
// registered to a file to put over tests/Run/BuiltinOrder.inc.
TEST_F(StartupRunTest, TheWholeBuiltInOrderIsPinned)
{
    // Installed as the process entry installs it before the start-up.
    Run_InstallRunner();
    static std::vector<std::string> names;
    names.clear();
    auto atStart = []
    {
        for (int32_t i = 0; i < Builtin_Count(); ++i)
        {
            const char* name = nullptr;
            Builtin_GetEntry(i, &name, nullptr, nullptr);
            names.push_back(name ? name : "");
        }
    };
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    ASSERT_EQ(Run(w.Build(), {}, atStart), 0) << Log();
    static const char* const kPinned[] = {
#include "Run/BuiltinOrder.inc"
    };
    const std::vector<std::string> pinned(std::begin(kPinned), std::end(kPinned));
    if (names == pinned) return;
    size_t at = 0;
    while (at < names.size() && at < pinned.size() && names[at] == pinned[at])
        ++at;
    // Written beside the test program, in this clone's build, for the developer to compare or copy over the pinned one.
    const std::string actual = (fs::current_path() / "BuiltinOrder.inc").string();
    std::ofstream out(actual);
    for (const std::string& name : names)
        out << "\"" << name << "\",\n";
    ADD_FAILURE() << "the built-in table differs from the pinned order first at index " << at << ": registered \""
                  << (at < names.size() ? names[at] : "(end)") << "\", pinned \""
                  << (at < pinned.size() ? pinned[at] : "(end)") << "\" (" << names.size() << " registered, "
                  << pinned.size() << " pinned); the registered table is in " << actual;
}

// A script whose code is not in the compiled game cannot be bound: the report is a script exception, unhandled, and
// the game never starts.
TEST_F(StartupRunTest, PreparationFailureStopsTheStartAndEndsWithOne)
{
    static CompiledCodeRegistration swim{"pwl_Script_swim", reinterpret_cast<void*>(&Nothing)};
    CompiledGame_ClearRegistrations();
    CompiledGame_RegisterCode(&swim);
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    w.AddScript("pwl_Script_swim", w.AddCode("pwl_Script_swim"));
    w.AddScript("scr_lost", 7);
    const std::vector<uint8_t> bytes = w.Build();
    EXPECT_EXIT(Run(bytes), testing::ExitedWithCode(1), "COMPILATION ERROR in Script: scr_lost");
    CompiledGame_ClearRegistrations();
    EXPECT_EQ(FirstOutOfOrder(Log(), {"PrepareGame()\n", "Script_Prepare() \n"}), "");
    EXPECT_EQ(Log().find("Object_Prepare() \n"), std::string::npos);
    EXPECT_EQ(Log().find("Run_Start\n"), std::string::npos);
}

TEST_F(StartupRunTest, OptionsIniBesideTheGameIsReadAndApplied)
{
    std::ofstream(m_dir.File("options.ini")) << "[DEFAULT]\nDebug=1\nTrace = 1\n[Windows]\nSleepMargin=-5\n";
    static CommandLineOptions seen;
    seen = CommandLineOptions{};
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    ASSERT_EQ(Run(w.Build(), {}, [] { seen = g_CommandLine; }), 0);
    EXPECT_TRUE(seen.debugMode);
    EXPECT_EQ(seen.debugLevel, 2u);
    EXPECT_TRUE(seen.trace);
    EXPECT_EQ(seen.sleepMargin, 0);
    EXPECT_NE(Log().find("INIFile " + m_dir.File("options.ini") + " Exists, loading....\n"), std::string::npos);
    g_SleepMargin = 10;
}

TEST_F(StartupRunTest, ThreadsOfTheRunAreStoppedAndJoinedAtShutdown)
{
    std::string why;
    if (!Window_OpenDisplay(false, why)) PW_SKIP_WITHOUT_GL("no display system: " << why);
    Window_CloseDisplay();

    static bool collectorRan, workersRan;
    collectorRan = workersRan = false;
    static void (*look)() = []
    {
        collectorRan = GC_ThreadRunning();
        workersRan = g_JobManager.m_workerCount > 0 && g_JobManager.m_workers[0]->m_thread.IsRunning();
    };
    // A run that is not headless, so the collector runs: looked at once the game has started, then ended before
    // its first frame.
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    const std::vector<uint8_t> bytes = w.Build();
    WriteBytes(GamePath(), bytes);
    g_CommandLine = CommandLineOptions{};
    const std::vector<std::string> tokens{"brinemoor", "-game", GamePath(), "-debugoutput", LogPath()};
    ASSERT_TRUE(Runner_Begin(tokens, m_dir.Dir())) << Log();
    ASSERT_TRUE(g_GameStarted) << Log();
    look();
    ASSERT_EQ(Runner_End(tokens), 0) << Log();
    EXPECT_TRUE(collectorRan);
    EXPECT_TRUE(workersRan);
    EXPECT_FALSE(GC_ThreadRunning());
    EXPECT_EQ(g_JobManager.m_workerCount, 0);

    // A headless run leaves the collector's thread off.
    ASSERT_EQ(Run(bytes, {}, look), 0);
    EXPECT_FALSE(collectorRan);
    EXPECT_TRUE(workersRan);
}

// What the lower areas ask of higher ones at run time is filled by the start-up as the process entry runs it: the
// collector's engine roots and its container's instance release, the runner of interpreted methods and the method
// values of function indices, the value layer's error handler and the interpreter's error hooks, its debugger hooks,
// the profiler's markers, the audio of sequences' audio tracks, the extension functions and instance ids the
// interpreter asks for, and the HTTP requests of sprites loaded from URLs (all left at their defaults before the run).
TEST_F(StartupRunTest, TheStartUpFillsEveryInterfaceOfTheLowerAreas)
{
    static bool rootsFilled, methodsFilled, errorsFilled, debuggerFilled, markersFilled, sequenceAudioFilled,
        extensionsFilled, spriteUrlsFilled, instanceIdsFilled;
    rootsFilled = methodsFilled = errorsFilled = debuggerFilled = markersFilled = sequenceAudioFilled =
        extensionsFilled = spriteUrlsFilled = instanceIdsFilled = false;
    static void (*look)() = []
    {
        rootsFilled = GC_GetEngineRootsSource() == &Run_PushEngineRoots;
        methodsFilled = Method_GetInterpretedRunner() == &VM_RunMethod &&
                        Method_GetFunctionIndexMaker() == &Method_FromFunctionIndex &&
                        GC_GetContainerInstanceRelease() == &Instance_ReleaseFromContainer;
        // Installing none puts the default back, which the second call returns: the runner's differs from it.
        const ErrorHandler installed = Error_SetHandler(nullptr);
        errorsFilled = Error_SetHandler(installed) != installed && g_VMErrors.show == &Error_Show &&
                       g_VMErrors.showUnhandledReport == &Error_ShowUnhandledReport;
        const VMDebuggerHooks& d = g_VMDebugger;
        debuggerFilled = d.isConnected == &Debug_IsConnected && d.update == &Debug_Update &&
                         d.waitForResume == &Debug_WaitForResume && d.evaluateCondition == &Debug_EvaluateCondition &&
                         d.sourceLineAt == &Code_SourceLineAt && d.attachDebugInfo == &DebugInfo_Attach &&
                         d.disassemble == &Code_Disassemble;
        const ProfileMarkerHooks filled = g_ProfileMarkers;
        Profile_ResetMarkerHooks();
        const ProfileMarkerHooks none = g_ProfileMarkers;
        g_ProfileMarkers = filled;
        markersFilled = filled.push != none.push && filled.pop != none.pop &&
                        filled.popIfEnabled != none.popIfEnabled && filled.suspend != none.suspend;
        const SequenceAudio& a = g_SequenceAudio;
        sequenceAudioFilled =
            a.playOnEmitter == &Audio_PlayOnEmitter && a.stop == &Audio_StopSound && a.isPlaying == &Audio_IsPlaying &&
            a.isPaused == &Audio_IsPaused && a.pause == &Audio_PauseSound && a.resume == &Audio_ResumeSound &&
            a.setTrackPosition == &Audio_SetTrackPos && a.createEmitter == &Audio_EmitterCreate &&
            a.freeEmitter == &Audio_EmitterFree && a.setEmitterGain == &Audio_EmitterGain &&
            a.setEmitterPitch == &Audio_EmitterPitch && a.setEmitterPosition == &Audio_EmitterPosition;
        const VMExtensionCalls& x = g_VMExtensions;
        extensionsFilled = x.findFunctionId == &Extension_FindFunctionId && x.highestId == &Extension_HighestId &&
                           x.callById == &Extension_CallById;
        spriteUrlsFilled = Sprite_GetUrlRequest() == &Http_Request;
        instanceIdsFilled = VM_GetInstanceIdOf() == &Instance_GetId;
    };
    GC_SetEngineRootsSource(nullptr);
    Method_SetInterpretedRunner(nullptr);
    Method_SetFunctionIndexMaker(nullptr);
    GC_SetContainerInstanceRelease(nullptr);
    VM_SetInstanceIdOf(nullptr);
    Error_SetHandler(nullptr);
    VM_ResetDebuggerHooks();
    VM_ResetErrorHooks();
    Profile_ResetMarkerHooks();
    Sequence_ResetAudio();
    VM_ResetExtensionCalls();
    Sprite_SetUrlRequest(nullptr);
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    ASSERT_EQ(Run(w.Build(), {}, look), 0) << Log();
    EXPECT_TRUE(rootsFilled);
    EXPECT_TRUE(methodsFilled);
    EXPECT_TRUE(errorsFilled);
    EXPECT_TRUE(debuggerFilled);
    EXPECT_TRUE(markersFilled);
    EXPECT_TRUE(sequenceAudioFilled);
    EXPECT_TRUE(extensionsFilled);
    EXPECT_TRUE(spriteUrlsFilled);
    EXPECT_TRUE(instanceIdsFilled);
}

// A group whose pages are on the device when the run ends: freeing one page looks at the group's other pages, which
// must all still be there (the sanitizer runs of this suite catch a look at a freed one).
TEST_F(StartupRunTest, TheTexturesOfAGroupOnTheDeviceAreFreedAtShutdown)
{
    gamedata::GameDataWriter w(15);
    SmallGame(w);
    const gamedata::Image page{8, 8, std::vector<uint32_t>(64, 0xFF336699u)};
    w.texturePages = {
        {.blob = gamedata::EncodePng(page)}, {.blob = gamedata::EncodePng(page)}, {.blob = gamedata::EncodePng(page)}};
    w.textureGroups = std::vector<gamedata::TextureGroupDesc>{{.name = "sea", .loadType = 0, .pages = {0, 1, 2}}};
    static int32_t status;
    status = -1;
    static void (*look)() = []
    {
        for (int32_t id : {0, 1, 2})
            if (Texture_Prepare(id, false, true, true, false)) GR_Texture_Prefetch(Texture_GetD3D(id));
        status = TextureGroup_GetStatus(0);
    };
    ASSERT_EQ(Run(w.Build(), {}, look), 0) << Log();
    EXPECT_EQ(status, 3) << "the group was loaded and on the device";
    EXPECT_EQ(Texture_Count(), 0);
}

// ---- The options INI ----

TEST(OptionsIni, AppliesItsKeysUnlessTheCommandLineSettledThem)
{
    struct Case
    {
        const char* ini;
        std::vector<std::string> commandLine;
        int32_t sleepMargin;
        bool singleVertexBuffer, noVertexBuffer, manualVsync, debugMode;
    };
    const Case cases[] = {
        {"[Windows]\nSleepMargin=-5\n", {}, 0, true, false, false, false},
        {"[Windows]\nSleepMargin=4\n", {"-sleepmargin", "7"}, 7, true, false, false, false},
        {"[Windows]\nVertexBufferMethod=2\n", {}, 10, false, true, false, false},
        {"[Windows]\nVertexBufferMethod=1\n", {}, 10, false, false, false, false},
        {"[Windows]\nVertexBufferMethod=7\n", {}, 10, true, false, false, false},
        {"[Windows]\nVertexBufferMethod=2\n", {"-multivb"}, 10, false, false, false, false},
        {"[Windows]\nAlternateSyncMethod=1\n", {}, 10, true, false, true, false},
        {"[DEFAULT]\nDebug=1\n", {}, 10, true, false, false, true},
        {"[DEFAULT]\nDebug=0\n", {"-debug"}, 10, true, false, false, false},
    };
    const int32_t savedMargin = g_SleepMargin;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        std::vector<std::string> tokens{"brinemoor"};
        tokens.insert(tokens.end(), c.commandLine.begin(), c.commandLine.end());
        CommandLineOptions o;
        Parse_CommandLine(tokens, o);
        std::unique_ptr<IniFile> ini(IniFile::FromString(c.ini));
        Run_ApplyOptionsIni(*ini, o);
        EXPECT_EQ(o.sleepMargin, c.sleepMargin);
        EXPECT_EQ(o.singleVertexBuffer, c.singleVertexBuffer);
        EXPECT_EQ(o.noVertexBuffer, c.noVertexBuffer);
        EXPECT_EQ(o.manualVsync, c.manualVsync);
        EXPECT_EQ(o.debugMode, c.debugMode);
    }
    g_SleepMargin = savedMargin;
}

TEST(OptionsIni, OrientationKeysReachTheLockAndPathsAreBesideTheGame)
{
    CommandLineOptions o;
    std::unique_ptr<IniFile> ini(
        IniFile::FromString("[DEFAULT]\nOrientLandscape=True\nOrientPortrait=False\nOrientLandscapeFlipped=2\n"
                            "OrientPortraitFlipped=nonsense\n"));
    Run_ApplyOptionsIni(*ini, o);
    auto flags = [](const OrientationLock& l) {
        return std::vector<bool>{l.landscape, l.portrait, l.landscapeFlipped, l.portraitFlipped};
    };
    EXPECT_EQ(flags(Platform_LockedOrientation()), (std::vector<bool>{true, false, true, false}));
    // os_lock_orientation(1) allows only the current orientation (always landscape here), (0) the INI's again.
    Platform_LockOrientation(false, true, false, false);
    RValue lock(0.0), result;
    for (const FamilyRow& row : Quorvant_ServiceBuiltins())
        if (std::string_view(row.name) == "os_lock_orientation") row.function(result, nullptr, nullptr, 1, &lock);
    EXPECT_EQ(flags(Platform_LockedOrientation()), (std::vector<bool>{true, false, true, false}));
    g_OptionsOrientation = OrientationLock{};

    EXPECT_EQ(Run_OptionsIniPath("/games/sea/data.win"), "/games/sea/options.ini");
    EXPECT_EQ(Run_OptionsIniPath("C:\\games\\data.win"), "C:\\games/options.ini");
    EXPECT_EQ(Run_OptionsIniPath("data.win"), "");
    EXPECT_EQ(Run_DebugInfoPath("/games/sea.v2/data.win"), "/games/sea.v2/data.qodebug");
    EXPECT_EQ(Run_DebugInfoPath("/games/sea.v2/data"), "");
}

} // namespace
