// Command line and entry: every option, the per-parse resets, "@" moves, save area, restart vectors, whole runs.
#include "gamedata/GameDataFixture.h"

#include "VM/VM_RunCode.h"
#include "Host/Process/Process.h"
#include "Object/Object_Main.h"
#include "Platform/Timing.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Main.h"
#include "Run/Run_Options.h"
#include "Base/Pacing.h"
#include "Base/GamePaths.h"
#include "Run/Run_Startup.h"
#include "Script/Script_Main.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

std::vector<std::string> Tokens(std::initializer_list<const char*> rest)
{
    std::vector<std::string> t{"brinemoor"};
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

// The starting options come in by value, so a test can layer a second parse on an earlier result,
// or preset a game path, without its own copy changing.
CommandLineOptions Parse(const std::vector<std::string>& tokens, CommandLineOptions o = {})
{
    Parse_CommandLine(tokens, o);
    return o;
}

// ---- Every option ----

struct OptionCase
{
    std::string option;
    std::vector<std::string> arguments;
    // Must hold after the option was parsed and fail on a parse without it. That is why options
    // that switch something off test the negation, as "-nosteamrestart" does with storeRestart.
    std::function<bool(const CommandLineOptions&)> applied;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const OptionCase& c)
{
    return os << c.option;
}

const std::vector<OptionCase>& OptionCases()
{
    using O = const CommandLineOptions&;
    // A function-local static is built on the first call, so the list is ready whenever the suite
    // instantiation asks for it, and the returned reference stays valid for the coverage test too.
    static const std::vector<OptionCase> cases = {
        {"-debug", {}, [](O o) { return o.debugMode && o.debugLevel == 2 && o.physicsAssertHandler; }},
        {"-trace", {}, [](O o) { return o.trace; }},
        {"-vmtrace", {}, [](O o) { return o.vmTrace; }},
        {"-ext", {}, [](O o) { return o.externalCallsOff; }},
        {"-noerrors", {}, [](O o) { return o.noErrors; }},
        {"-oldexec", {}, [](O o) { return !o.executionEnabled; }},
        {"-noaudio", {}, [](O o) { return o.audioOff; }},
        {"-inawindow", {}, [](O o) { return o.windowed; }},
        {"-minidump", {}, [](O o) { return o.minidump && o.CrashHandlerWanted(); }},
        {"-fullminidump", {}, [](O o) { return o.fullMinidump && o.CrashHandlerWanted(); }},
        {"-minidumpdir", {"dumps dir"}, [](O o) { return o.minidumpDir == "dumps dir"; }},
        {"-outputdebugstring", {}, [](O o) { return o.outputDebugString; }},
        {"-game", {"/g/data.win"}, [](O o) { return o.gamePath == "/g/data.win"; }},
        {"-exit", {"/g/next.win"}, [](O o) { return o.exitPath == "/g/next.win"; }},
        {"-dir", {"d"}, [](O o) { return o.dir == "d"; }},
        {"-qodebugpath", {"q"}, [](O o) { return o.qodebugPath == "q"; }},
        {"-record", {"in.rec"}, [](O o) { return o.record && !o.playback && o.recordFile == "in.rec"; }},
        {"-playback", {"in.rec"}, [](O o) { return o.playback && !o.record && o.recordFile == "in.rec"; }},
        {"-steam", {}, [](O o) { return o.platformStore; }},
        {"-software", {}, [](O o) { return o.software; }},
        {"-intel", {}, [](O o) { return o.intel; }},
        {"-vanillaGFX", {}, [](O o) { return o.vanillaGfx; }},
        {"-compresstextures", {}, [](O o) { return o.compressTextures; }},
        {"-runTest", {}, [](O o) { return o.runTest; }},
        {"-nosteamrestart", {}, [](O o) { return !o.storeRestart; }},
        {"-audiodebug", {}, [](O o) { return o.debugLevel == 0x10; }},
        {"-networkdebug", {}, [](O o) { return o.networkDebug; }},
        {"-output", {"out.log"}, [](O o) { return o.outputFile == "out.log"; }},
        {"-debugoutput", {"dbg.log"}, [](O o) { return o.debugOutputFile == "dbg.log"; }},
        {"-headless", {}, [](O o) { return o.headless && o.CrashHandlerWanted(); }},
        {"-remotedebug", {"6509"}, [](O o) { return o.remoteDebugPort == 6509; }},
        {"-profiledump",
         {"prof.txt", "30"},
         [](O o) { return o.profileDumpFile == "prof.txt" && o.profileDumpSeconds == 30; }},
        {"-sleepmargin", {"4"}, [](O o) { return o.sleepMarginGiven && o.sleepMargin == 4; }},
        {"-multivb", {}, [](O o) { return o.ignoreIniVertexBufferMethod && !o.singleVertexBuffer; }},
        {"-novb", {}, [](O o) { return o.ignoreIniVertexBufferMethod && o.noVertexBuffer; }},
        {"-manualvsync", {}, [](O o) { return o.manualVsync; }},
        {"-nodirectinput", {}, [](O o) { return o.nodirectInput; }},
    };
    return cases;
}

class EveryOption : public ::testing::TestWithParam<OptionCase>
{
};

// For "-profiledump" the tokens are brinemoor, -profiledump, prof.txt, 30, -trace. An option that
// took one argument too many would swallow "-trace", and the trace check would fail.
TEST_P(EveryOption, SetsItsValueAndConsumesItsArguments)
{
    const OptionCase& c = GetParam();
    std::vector<std::string> tokens{"brinemoor", c.option};
    tokens.insert(tokens.end(), c.arguments.begin(), c.arguments.end());
    tokens.push_back("-trace"); // the token after the arguments is read as an option again

    CommandLineOptions parsed = Parse(tokens);
    EXPECT_TRUE(c.applied(parsed));
    EXPECT_TRUE(parsed.trace);
    // The parameter list keeps every token in order: the program name, the options and their
    // arguments.
    EXPECT_EQ(parsed.parameters, tokens);
    EXPECT_FALSE(c.applied(Parse(Tokens({})))) << "the default must differ from the option's effect";
}

INSTANTIATE_TEST_SUITE_P(CommandLine, EveryOption, ::testing::ValuesIn(OptionCases()),
                         [](const auto& info)
                         {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name, so "-vanillaGFX" becomes "vanillaGFX". The names must stay
                             // distinct after the dash is gone.
                             std::string name;
                             // The cast matters because std::isalnum is undefined for a negative
                             // char.
                             for (char ch : info.param.option)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

TEST(CommandLine, TheCasesCoverTheWholeOptionTable)
{
    // Comparing sets catches a gap on either side: a table option that has no case, and a case
    // whose option left the table. Adding an option to the parser therefore requires a case in
    // OptionCases.
    std::set<std::string> table, cases;
    for (const CommandLineOption& o : CommandLine_Table())
        table.insert(o.token);
    for (const OptionCase& c : OptionCases())
        cases.insert(c.option);
    EXPECT_EQ(table, cases);
}

TEST(CommandLine, EveryParseResetsItsOwnOptionsAndKeepsTheRest)
{
    CommandLineOptions o = Parse(Tokens({"-oldexec", "-noaudio", "-inawindow", "-ext", "-trace", "-record", "r"}));
    // The second parse starts from the first one's result, so whatever reads as default below was
    // reset by the parser itself and does not come from a fresh struct.
    o = Parse(Tokens({"plain"}), o);
    EXPECT_TRUE(o.executionEnabled);
    EXPECT_FALSE(o.audioOff);
    EXPECT_FALSE(o.windowed);
    EXPECT_FALSE(o.externalCallsOff);
    EXPECT_FALSE(o.record);
    EXPECT_TRUE(o.trace); // only ever set
    EXPECT_EQ(o.parameters, Tokens({"plain"}));
}

TEST(CommandLine, DebugOnlyWithoutAKnownGame)
{
    // What counts is whether a game path is known when "-debug" is read. After "-game x.win" it is
    // ignored, while in the opposite order it takes effect; a path that was set before parsing
    // blocks it as well.
    EXPECT_FALSE(Parse(Tokens({"-game", "x.win", "-debug"})).debugMode);
    CommandLineOptions besideExecutable;
    besideExecutable.gamePath = "/opt/game/data.win";
    EXPECT_FALSE(Parse(Tokens({"-debug"}), besideExecutable).debugMode);
    EXPECT_TRUE(Parse(Tokens({"-debug", "-game", "x.win"})).debugMode);
}

TEST(CommandLine, OptionEdgeCases)
{
    // Record and playback share one file: the one named last is used, playback wins over recording.
    CommandLineOptions both = Parse(Tokens({"-record", "a", "-playback", "b"}));
    EXPECT_TRUE(both.playback);
    EXPECT_EQ(both.recordFile, "b");
    EXPECT_EQ(Parse(Tokens({"-playback", "b", "-record", "a"})).recordFile, "a");
    // Options compare exactly; other tokens only count as parameters.
    CommandLineOptions other = Parse(Tokens({"-Debug", "--trace", "file with spaces.txt"}));
    EXPECT_FALSE(other.debugMode);
    EXPECT_FALSE(other.trace);
    // Four entries: the program name and the three tokens that matched no option.
    EXPECT_EQ(other.parameters.size(), 4u);
    // An argument is taken whole even when it looks like an option.
    CommandLineOptions arg = Parse(Tokens({"-game", "-trace"}));
    EXPECT_EQ(arg.gamePath, "-trace");
    EXPECT_FALSE(arg.trace);
    // A missing argument leaves the value alone; a negative sleep margin counts as none.
    CommandLineOptions known;
    known.gamePath = "beside.win";
    // "-game" is the last token here, so there is nothing left to take as its argument.
    EXPECT_EQ(Parse(Tokens({"-game"}), known).gamePath, "beside.win");
    EXPECT_EQ(Parse(Tokens({"-sleepmargin", "-5"})).sleepMargin, 0);
    // The level is overwritten and not combined: 0x10 from "-audiodebug" followed by "-debug"
    // gives 2, not 0x12.
    EXPECT_EQ(Parse(Tokens({"-audiodebug", "-debug"})).debugLevel, 2u); // "-debug" sets the word, as it always has
}

TEST(CommandLine, ApplyHandsValuesToTheirSubsystems)
{
    // The margin is a process-wide global that applying an empty command line does not restore, so
    // the test saves it and puts it back at the end.
    int32_t margin = g_SleepMargin;
    CommandLine_Apply(Parse(Tokens({"-oldexec", "-sleepmargin", "7"})));
    EXPECT_FALSE(g_CodeExecutionEnabled);
    EXPECT_EQ(g_SleepMargin, 7);
    // The two values follow different rules. The execution flag is written on every apply, so it
    // returns to true here, while the margin is written only when the option was given.
    CommandLine_Apply(Parse(Tokens({})));
    EXPECT_TRUE(g_CodeExecutionEnabled);
    EXPECT_EQ(g_SleepMargin, 7); // not given: left as it is
    g_SleepMargin = margin;
}

// ---- Restart ----

TEST(CommandLineRestart, TheNewProcessGetsAnArgumentVector)
{
    CommandLineOptions o;
    // With neither an exit path nor a pending change there is nothing to restart, which shows as
    // an empty optional.
    EXPECT_FALSE(Runner_CheckRestart(o, "prog").has_value());
    o.exitPath = "/games/other game \"2\".win";
    // Each argument is its own vector element, so the path's spaces and quotes appear unescaped.
    EXPECT_EQ(*Runner_CheckRestart(o, "prog"),
              (std::vector<std::string>{"prog", "-game", "/games/other game \"2\".win"}));
    // A pending change of game comes first and is used once.
    Runner_RequestGameChange("/a b/new.win", "/back.win");
    // The pending request wins although exitPath is still set. Its second path travels as "-exit",
    // which the new process turns into its own restart when it is asked in turn.
    EXPECT_EQ(*Runner_CheckRestart(o, "prog"),
              (std::vector<std::string>{"prog", "-game", "/a b/new.win", "-exit", "/back.win"}));
    // The request is used up, so the answer falls back to exitPath: prog, -game and the path make
    // three elements.
    EXPECT_EQ(Runner_CheckRestart(o, "prog")->size(), 3u);
}

TEST(CommandLineRestart, ReplacingTheProcessKeepsEveryArgumentWhole)
{
    // A successful replacement never returns, so it has to happen in a child process while the
    // test itself lives on to read the exit status.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // After "-c" and the script, the shell takes the next "sh" as $0 and the quoted text as $1, so
    // $# is 1. An argument split at its spaces would raise $# and end in status 3.
    if (child == 0)
    {
        // The script exits 7 only when it received exactly the argument it was given, quotes and spaces included.
        Host::ReplaceProcess(
            "/bin/sh", {"sh", "-c", "[ \"$1\" = 'a \"b\" c' ] && [ $# -eq 1 ] && exit 7; exit 3", "sh", "a \"b\" c"});
        // Reached only when the replacement failed. _exit leaves without running the parent's exit
        // handlers or flushing its copied buffers, and 99 differs from both statuses of the
        // script.
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    // A program that does not exist cannot replace this process, so the call returns here with a
    // non-empty error text.
    EXPECT_NE(Host::ReplaceProcess("/nonexistent/program", {"x"}), "");
}

// ---- Folders ----

class TempFolder
{
  public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "pw-run-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's writable
        // buffer. The unique name lets one test hold several folders at once.
        m_path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Owner rights are added back first, because a folder without them could not be emptied.
        // The error_code overloads keep both calls from throwing file system errors out of a
        // destructor.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }
    // The trailing slash is part of the convention for program folders: Run_FindDataFile is
    // expected to return this string with "data.win" directly behind it.
    std::string Dir() const { return m_path.string() + "/"; }
    // The temporary stream closes at the end of the statement, so the content is on disk when
    // Write returns. Parent folders are not created; "exists/there" below needs its folder made
    // first.
    void Write(const std::string& name, const std::string& text = "x") const { std::ofstream(m_path / name) << text; }

  private:
    fs::path m_path;
};

TEST(CommandLinePaths, AtFilesMoveIntoFoldersInsideTheProgramFolderOnly)
{
    TempFolder root;
    TempFolder outside;
    // Each "@" stands for a folder separator, so this name becomes gfx/ui/big, with both folders
    // created on the way.
    root.Write("gfx@ui@big");
    root.Write("a@b");
    root.Write(".hidden@x");
    root.Write("plain");
    root.Write("@absolute");
    // As a path this would be up/../escape, and the ".." part is enough to leave the file where it
    // is.
    root.Write("up@..@escape");
    root.Write("trailing@");
    root.Write("exists@there");
    // The target of "exists@there" is already taken, and the existing file has to win.
    fs::create_directory(root.Path() / "exists");
    root.Write("exists/there", "kept");
    root.Write("ro@file");
    // Without the owner's write permission the file counts as read-only and stays in place.
    fs::permissions(root.Path() / "ro@file", fs::perms::owner_write, fs::perm_options::remove);
    // The link sits inside the program folder but leads out of it, so moving "link@escaped"
    // through it would put a file into the other folder.
    fs::create_directory_symlink(outside.Path(), root.Path() / "link");
    root.Write("link@escaped");
    // This one is a directory, and only files are moved.
    fs::create_directory(root.Path() / "folder@dir");

    // Only the first two names written above qualify; the result counts moved files, not folders
    // created.
    EXPECT_EQ(Run_UnpackAtFiles(root.Dir()), 2);
    EXPECT_TRUE(fs::exists(root.Path() / "gfx/ui/big"));
    EXPECT_TRUE(fs::exists(root.Path() / "a/b"));
    // symlink_status looks at the entry itself and does not follow links.
    for (const char* untouched : {".hidden@x", "plain", "@absolute", "up@..@escape", "trailing@", "exists@there",
                                  "ro@file", "link@escaped", "folder@dir"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(root.Path() / untouched))) << untouched;
    EXPECT_FALSE(fs::exists(outside.Path() / "escaped"));
    std::ifstream kept(root.Path() / "exists/there");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "kept");
}

TEST(CommandLinePaths, DataFileBesideTheExecutableAndTheGameFolder)
{
    TempFolder root;
    EXPECT_EQ(Run_FindDataFile(root.Dir()), "");
    root.Write("data.win");
    EXPECT_EQ(Run_FindDataFile(root.Dir()), root.Dir() + "data.win");
    // The folder keeps a trailing slash. A backslash also ends the folder part, but the slash put
    // back is a forward one, and a bare file name gives an empty folder.
    EXPECT_EQ(Run_GameDirectoryOf("/games/sea/data.win"), "/games/sea/");
    EXPECT_EQ(Run_GameDirectoryOf("C:\\games\\data.win"), "C:\\games/");
    EXPECT_EQ(Run_GameDirectoryOf("data.win"), "");
}

class SaveAreaTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied because the setenv below may invalidate the pointer from getenv. An
        // unset variable is kept apart from an empty one, so TearDown can remove it again.
        m_old = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_DATA_HOME", m_home.Path().c_str(), 1);
        Run_ResetSaveArea();
    }
    void TearDown() override
    {
        if (m_old)
            setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        Run_ResetSaveArea();
    }
    TempFolder m_home;
    std::optional<std::string> m_old;
};

TEST_F(SaveAreaTest, GameNamesThatCouldLeaveTheSaveAreaAreRefused)
{
    std::string error;
    for (const char* bad : {"", "..", "a/b", "a\\b", "x/../y"})
    {
        // Cleared for each name, so the message checked below must come from this refusal and not
        // from the one before.
        error.clear();
        EXPECT_FALSE(Run_SetupSaveArea(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(Run_GetSavePrePend(), "");
    }
    ASSERT_TRUE(Run_SetupSaveArea("Sea Game", error)) << error;
    // An accepted name does two things: it sets the prefix, with a trailing slash, and creates the
    // folder on disk.
    EXPECT_EQ(Run_GetSavePrePend(), m_home.Dir() + "Sea Game/");
    EXPECT_TRUE(fs::is_directory(m_home.Path() / "Sea Game"));
}

// ---- Whole runs up to the end of loading ----

class RunnerRunTest : public SaveAreaTest
{
  protected:
    void SetUp() override
    {
        SaveAreaTest::SetUp();
        g_CommandLine = CommandLineOptions{};
    }
    void TearDown() override
    {
        // A run leaves its options, the execution flag and the loaded tables in globals, which
        // would otherwise carry over into the next test. The base class goes last and restores the
        // environment.
        g_CommandLine = CommandLineOptions{};
        g_CodeExecutionEnabled = true;
        Object_Shutdown();
        Script_Free();
        SaveAreaTest::TearDown();
    }

    // A small game: options, a script and two objects, written as data.win in the program folder.
    void Game(gamedata::GameDataWriter& w)
    {
        w.header.gameName = "Sea Game";
        w.options = gamedata::OptionsDesc{};
        // AddCode returns the index of the new code entry, which is what ties the script to its
        // code.
        w.scripts.push_back(gamedata::ScriptDesc{"pwl_Script_swim", w.AddCode("pwl_Script_swim")});
        w.AddObject({.name = "Fish"});
        w.AddObject({.name = "Cod", .parent = 0});
    }
    // The game's file with `change` applied to its description first.
    std::vector<uint8_t> GameFile(const std::function<void(gamedata::GameDataWriter&)>& change = nullptr)
    {
        gamedata::GameDataWriter w(15);
        Game(w);
        // Runs after the standard content is in place, so a test can override any part of it, such
        // as the game name or a parent index.
        if (change) change(w);
        return w.Build();
    }
    void Install(std::vector<uint8_t> bytes)
    {
        std::ofstream(m_program.Path() / "data.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Runs as the entry does; `atStart` looks at the run once its game has started, before the run ends.
    int Run(std::initializer_list<const char*> rest, const std::function<void()>& atStart = {})
    {
        if (!atStart) return Runner_Run(Tokens(rest), m_program.Dir());
        const std::vector<std::string> tokens = Tokens(rest);
        // False means the run ended before or during loading, and the exit code was already set,
        // so Runner_End is not called.
        if (!Runner_Begin(tokens, m_program.Dir())) return g_RunnerExitCode;
        // The hook is skipped when the game did not start, so tests preset their results to values
        // that fail the checks if it never ran.
        if (g_GameStarted) atStart();
        return Runner_End(tokens);
    }

    TempFolder m_program;
};

TEST_F(RunnerRunTest, HeadlessRunStartsTheGameButNeverEntersTheFrameLoop)
{
    Install(GameFile());
    static int starts;
    // The counter is static and would keep its value if the test were repeated in the same
    // process.
    starts = 0;
    EXPECT_EQ(Run({"-headless"}, [] { ++starts; }), 0);
    // The frame loop counts every frame it runs.
    g_FrameLoop = FrameLoopState{};
    // This run passes no hook and so goes through Runner_Run as a whole, which is why starts stays
    // at 1. The frame counters were zeroed just before it, so they speak for this run alone.
    EXPECT_EQ(Run({"-headless"}), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(g_FrameLoop.framesThisSecond, 0);
    EXPECT_EQ(g_FrameLoop.fps, 0);
}

TEST_F(RunnerRunTest, HeadlessRunLoadsTheGameBesideTheExecutableAndEndsWithZero)
{
    Install(GameFile());
    // The run itself has to unpack this name into sfx/splash.ogg before it ends.
    m_program.Write("sfx@splash.ogg");
    // The run frees the game at shutdown, so what was loaded is looked at when the game starts.
    static int32_t objects, script;
    static bool parentLinked;
    objects = script = -1;
    parentLinked = false;
    auto atStart = []
    {
        objects = Object_Count();
        // Object 1 is Cod, which names object 0, Fish, as its parent by index; loading has to turn
        // that index into a pointer.
        parentLinked = Object_Get(1)->parent == Object_Get(0);
        script = Script_Find("pwl_Script_swim");
    };
    EXPECT_EQ(Run({"-headless"}, atStart), 0);
    EXPECT_TRUE(fs::exists(m_program.Path() / "sfx/splash.ogg"));
    EXPECT_EQ(g_LoadedGame.path, m_program.Dir() + "data.win");
    EXPECT_EQ(objects, 3); // two objects and the internal one
    EXPECT_TRUE(parentLinked);
    EXPECT_EQ(script, 0);
    EXPECT_EQ(Run_GetSavePrePend(), m_home.Dir() + "Sea Game/");
}

TEST_F(RunnerRunTest, FatalLoadProblemsEndWithStatusOne)
{
    struct Case
    {
        const char* what;
        std::function<std::vector<uint8_t>()> file; // null: no file at all
        std::vector<const char*> extra;
    };
    // Each case breaks a different stage: finding the file, its size, the options layout, the save
    // folder name and the object parents. In the last one Fish gets parent 1 while Cod already has
    // parent 0, which closes a loop.
    const std::vector<Case> cases = {
        {"no game data file", nullptr, {"-headless"}},
        {"truncated file",
         [&]
         {
             auto b = GameFile();
             b.resize(b.size() - 3);
             return b;
         },
         {"-headless"}},
        {"unknown options layout",
         [&] { return GameFile([](auto& w) { w.options->layoutVersion = 5; }); },
         {"-headless"}},
        {"game name that leaves the save area",
         [&] { return GameFile([](auto& w) { w.header.gameName = ".."; }); },
         {"-headless"}},
        {"parent loop", [&] { return GameFile([](auto& w) { w.objects[0]->parent = 1; }); }, {"-headless"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes what the previous case installed, so a case without a file really runs without
        // one. A missing file is no error for fs::remove.
        fs::remove(m_program.Path() / "data.win");
        if (c.file) Install(c.file());
        // SetUp runs once per test, not per case, so the loop resets the options and save area
        // itself.
        g_CommandLine = CommandLineOptions{};
        Run_ResetSaveArea();
        std::vector<std::string> tokens{"brinemoor"};
        tokens.insert(tokens.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Runner_Run(tokens, m_program.Dir()), 1);
    }
}

TEST_F(RunnerRunTest, GameOptionGivesTheFileAndInAWindowClearsFullScreen)
{
    // Bit 0x1 is set in the file so that its absence after the run must come from "-inawindow".
    std::vector<uint8_t> bytes = GameFile([](auto& w) { w.header.windowFlags = 0x1; });
    // The file lies outside the program folder, which holds no data.win here, so only "-game" can
    // lead the run to it.
    std::string path = (m_home.Path() / "elsewhere.win").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    EXPECT_EQ(Run({"-headless", "-inawindow", "-game", path.c_str()}), 0);
    EXPECT_EQ(g_LoadedGame.path, path);
    EXPECT_EQ(g_LoadedGame.firstPass.header.windowFlags & 0x1u, 0u);
}

} // namespace
