// The store stand-in as the game meets it: the packages of the game's own data.win, the library beside it, calls by
// the names game code resolves, statistics kept across runs in the save area, and its file's safety.
#include "ExtensionFixture.h"

#include "Run/Run_Binding.h"
#include "Base/GamePaths.h"
#include "pwl/pwl.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Runtime.h"
#include "support/Files.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Game code names the store's functions through extension handles: bound when the game's data declares them, left
// unbound (the load goes on, the calls do nothing) when it does not. The other start-up tests of this binary run games
// without packages, so these handles also show that such a load is not refused.
pwl::Extension g_getStat{"steam_get_stat_int"};
pwl::Extension g_undeclared{"steam_no_package_declares_this"};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StoreTest : public ExtensionTest
{
  protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        m_home = fs::temp_directory_path() / ("pw_store_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        setenv("XDG_DATA_HOME", m_home.c_str(), 1);
        std::string error;
        ASSERT_TRUE(Run_SetupSaveArea("StoreTest", error)) << error;
        m_file = fs::path(Run_GetSavePrePend()) / "store.dat";
        LoadSave_SetProgramDirectory(fs::path(PW_DATA_WIN).parent_path().string());
    }
    void TearDown() override
    {
        unsetenv("PW_STORE_SCREENSHOT");
        unsetenv("PW_STORE_CALL_LOG");
        Run_ResetSaveArea();
        fs::remove_all(m_home);
        ExtensionTest::TearDown();
    }

    // One run of the game's extensions: data.win's packages prepared and initialised.
    void StartRun()
    {
        Extension_Reset();
        m_image.clear();
        m_image = test_files::ReadBytes(PW_DATA_WIN);
        ASSERT_TRUE(ReadImage());
        Extension_PrepareLibraries();
        ASSERT_TRUE(Extension_RunInitFunctions());
    }
    void EndRun() { ASSERT_TRUE(Extension_RunFinalFunctions()); }

    // A call by name as compiled game code makes it: the name resolved once, the call through VM_CallExtension.
    ScopedValue Call(const char* name, std::vector<ScopedValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (ScopedValue& a : args)
            pointers.push_back(&a);
        ScopedValue result;
        VM_CallExtension(nullptr, nullptr, &result, int(args.size()), id, pointers.data());
        return result;
    }
    // steam_inc_stat as the game's script does it: read, add, store.
    void IncStat(ScopedValue name, double amount)
    {
        ScopedValue current = Call("steam_get_stat_int", {name});
        ASSERT_TRUE(current.Is(ValueKind::Real)) << "the script never meets undefined";
        Call("steam_set_stat_int", {name, current.val + amount});
    }
    template <class F> F Symbol(const char* name)
    {
        std::string error;
        int code = 0;
        void* module =
            Host::DllOpen((fs::path(PW_DATA_WIN).parent_path() / "libbrinemoor_store.so").string(), error, code);
        F f = reinterpret_cast<F>(Host::DllSymbol(module, name));
        Host::DllClose(module);
        return f;
    }

    fs::path m_home, m_file;
};

TEST_F(StoreTest, TheGamesDataDeclaresTheStandIn)
{
    StartRun();
    for (const char* name : {"steam_set_achievement", "steam_get_stat_int", "steam_set_stat_int",
                             "steam_is_screenshot_requested", "steam_send_screenshot"})
    {
        const int32_t id = Extension_FindFunctionId(name);
        ASSERT_GE(id, 0) << name;
        EXPECT_EQ(0, Extension_CallKind(id)) << name;
        EXPECT_GE(Extension_ExternalIndex(id), 0) << name << " is found in the library";
    }
    EndRun();
}

TEST_F(StoreTest, StatisticsAndAchievementsPersistAcrossRuns)
{
    StartRun();
    IncStat("casts", 1);
    IncStat("casts", 2); // within the second: kept for the end of the run
    IncStat(ScopedValue(), 5);
    Call("steam_set_achievement", {"rod_1"});
    EndRun();

    StartRun();
    EXPECT_EQ(3, Call("steam_get_stat_int", {"casts"}).val);
    EXPECT_EQ(0, Call("steam_get_stat_int", {"never_set"}).val) << "an unknown statistic is 0";
    EXPECT_EQ(1, Call("steam_set_achievement", {"rod_1"}).val);
    EndRun();
    EXPECT_NE(std::string::npos, ReadText(m_file).find("achievement rod_1\n"));
}

TEST_F(StoreTest, AKnownAchievementWritesNothing)
{
    StartRun();
    Call("steam_set_achievement", {"bomb"});
    ASSERT_TRUE(fs::exists(m_file)) << "the first change is written at once";
    fs::remove(m_file);
    EXPECT_EQ(1, Call("steam_set_achievement", {"bomb"}).val);
    EndRun();
    EXPECT_FALSE(fs::exists(m_file)) << "nothing changed, so nothing was written";
}

// A damaged file gives what can be read, and its text is kept aside before the first write replaces it.
TEST_F(StoreTest, ADamagedFileIsReadAsFarAsItCanAndKeptAside)
{
    const fs::path kept = m_file.string() + ".corrupt";
    fs::create_directories(m_file.parent_path());
    struct Case
    {
        const char* text;
        double casts, hats;
    } cases[] = {
        {"not a store file\n", 0, 0},
        {"brinemoor-store 1\nstat casts x\nstat hats 2\n", 0, 2},
        {"brinemoor-store 1\nstat hats 2\nstat casts 4", 4, 2}, // no final newline
        {"stat casts 4\nstat hats 2\n", 4, 2},                  // no header
    };
    for (const Case& c : cases)
    {
        fs::remove(kept);
        std::ofstream(m_file, std::ios::binary) << c.text;
        StartRun();
        EXPECT_EQ(c.casts, Call("steam_get_stat_int", {"casts"}).val) << c.text;
        EXPECT_EQ(c.hats, Call("steam_get_stat_int", {"hats"}).val) << c.text;
        EXPECT_FALSE(fs::exists(kept)) << "nothing is written before a change";
        Call("steam_set_achievement", {"rod_1"});
        EndRun();
        EXPECT_EQ(c.text, ReadText(kept));
        StartRun();
        EXPECT_EQ(c.casts, Call("steam_get_stat_int", {"casts"}).val) << c.text;
        EXPECT_EQ(c.hats, Call("steam_get_stat_int", {"hats"}).val) << c.text;
        EndRun();
    }
}

// What stands in the file's place may be no store file at all: a link to an endless device or to a store file
// elsewhere, a pipe, a file far larger than any store. The start neither waits nor reads it whole; the first write
// moves the entry aside as it is (never through it) and writes a plain file in its place.
TEST_F(StoreTest, AnEntryThatIsNoStoreFileIsNeverReadThrough)
{
    const fs::path kept = m_file.string() + ".corrupt";
    const fs::path elsewhere = m_home / "elsewhere.dat";
    std::ofstream(elsewhere, std::ios::binary) << "brinemoor-store 1\nstat casts 40\n";
    const std::string huge = "brinemoor-store 1\n" + std::string(3 << 20, '#') + "\n";
    auto init = Symbol<double (*)()>("store_init");
    auto set = Symbol<double (*)(const char*, double)>("steam_set_stat_int");
    auto final = Symbol<double (*)()>("store_final");
    ASSERT_TRUE(init && set && final);
    const struct
    {
        const char* what;
        std::function<void()> make;
        fs::file_type keptType;
    } cases[] = {
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", m_file); }, fs::file_type::symlink},
        {"a link to a store file", [&] { fs::create_symlink(elsewhere, m_file); }, fs::file_type::symlink},
        {"a pipe", [&] { ASSERT_EQ(0, mkfifo(m_file.c_str(), 0600)); }, fs::file_type::fifo},
        {"a file of megabytes", [&] { std::ofstream(m_file, std::ios::binary) << huge; }, fs::file_type::regular},
    };
    for (const auto& c : cases)
    {
        fs::remove(m_file);
        fs::remove(kept);
        StartRun(); // the runner's interface reaches the library; no file yet
        c.make();
        const pid_t child = fork();
        if (child == 0)
        {
            alarm(3); // a blocked open or an endless read ends here
            // and a read of the endless device ends within a quarter of a gigabyte more than the process holds
            long pages = 0, data = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r"))
            {
                if (std::fscanf(statm, "%ld %*d %*d %*d %*d %ld", &pages, &data) != 2) data = 0;
                std::fclose(statm);
            }
            const rlimit most{rlim_t(data) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20), RLIM_INFINITY};
            if (data > 0) setrlimit(RLIMIT_DATA, &most);
            try
            {
                init();
                set("casts", 5);
                final();
            }
            catch (...)
            {
                _exit(3); // out of memory
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": the start was stopped";
        EndRun();
        EXPECT_EQ(fs::symlink_status(m_file).type(), fs::file_type::regular) << c.what;
        EXPECT_EQ(ReadText(m_file), "brinemoor-store 1\nstat casts 5\n") << c.what;
        EXPECT_EQ(fs::symlink_status(kept).type(), c.keptType) << c.what << ": kept as it was";
        EXPECT_EQ(ReadText(elsewhere), "brinemoor-store 1\nstat casts 40\n") << c.what << ": nothing written through";
    }
    EXPECT_EQ(fs::file_size(kept), huge.size()) << "the large file kept whole";
}

// A second damage keeps the first one's copy: the player's older statistics are never lost to a newer damage.
TEST_F(StoreTest, ASecondDamageKeepsTheFirstCopy)
{
    fs::create_directories(m_file.parent_path());
    const char* const damages[] = {"brinemoor-store 1\nstat casts 9\nstat hats\n", "garbage\n", "more garbage\n"};
    for (const char* text : damages)
    {
        std::ofstream(m_file, std::ios::binary) << text;
        StartRun();
        Call("steam_set_achievement", {"rod_1"});
        EndRun();
    }
    EXPECT_EQ(ReadText(m_file.string() + ".corrupt"), damages[0]);
    EXPECT_EQ(ReadText(m_file.string() + ".corrupt2"), damages[2]) << "the latest damage beside it";
}

// The write is killed half way (the file-size limit stops the process inside write()): the previous file stays.
TEST_F(StoreTest, AKillMidWriteKeepsTheOldFile)
{
    StartRun();
    IncStat("casts", 7);
    const std::string before = ReadText(m_file);
    ASSERT_NE(std::string::npos, before.find("stat casts 7\n"));
    auto set = Symbol<double (*)(const char*, double)>("steam_set_stat_int");
    auto final = Symbol<double (*)()>("store_final");
    ASSERT_TRUE(set && final);
    const pid_t child = fork();
    if (child == 0)
    {
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        set(std::string(200, 'n').c_str(), 1);
        final();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was stopped mid-write";
    EXPECT_EQ(SIGXFSZ, WTERMSIG(status));
    EXPECT_EQ(before, ReadText(m_file));
    EndRun();
    StartRun();
    EXPECT_EQ(7, Call("steam_get_stat_int", {"casts"}).val);
    EndRun();
}

TEST_F(StoreTest, ScreenshotsOnlyWhenAskedAndEveryCallLogged)
{
    const fs::path log = m_home / "calls.log";
    setenv("PW_STORE_CALL_LOG", log.c_str(), 1);
    StartRun();
    EXPECT_EQ(0, Call("steam_is_screenshot_requested", {}).val) << "nobody asked";
    EndRun();
    setenv("PW_STORE_SCREENSHOT", "2", 1);
    StartRun();
    EXPECT_EQ(0, Call("steam_is_screenshot_requested", {}).val);
    EXPECT_EQ(1, Call("steam_is_screenshot_requested", {}).val) << "the second step asks";
    EXPECT_EQ(0, Call("steam_is_screenshot_requested", {}).val);
    EXPECT_EQ(1, Call("steam_send_screenshot", {"Brinemoor0.png", 800, 600}).val);
    EndRun();
    const std::string text = ReadText(log);
    EXPECT_NE(std::string::npos, text.find("steam_is_screenshot_requested() -> 1\n"));
    EXPECT_NE(std::string::npos, text.find("steam_send_screenshot(\"Brinemoor0.png\", 800, 600) -> 1\n"));
}

// The file sandbox reads the save area first; libraries never come from there, by name or by path.
TEST_F(StoreTest, ALibraryPlantedInTheSaveAreaIsNeverLoaded)
{
    const fs::path planted = fs::path(Run_GetSavePrePend()) / "libplanted.so";
    fs::copy_file(fs::path(PW_TEST_EXTENSION_DIR) / "libpw_test_extension.so", planted);
    ASSERT_TRUE(LoadSave_SaveFileExists("libplanted.so")) << "the sandbox does see it";
    for (const std::string& name : {std::string("planted.dll"), std::string("libplanted.so"), planted.string()})
        EXPECT_EQ(-1, DLL_Define(name.c_str(), "num_0_0", 0, nullptr, false)) << name;
    DLL_CallPreGraphicsInit("planted.dll", "PreGraphicsInitialisation", "x");
    EXPECT_EQ(0, DLL_Count());
}

TEST_F(StoreTest, GameCodeHandlesBindToDeclaredNamesOnly)
{
    StartRun();
    std::string error;
    ASSERT_TRUE(Binding_BuildDescriptor(error)) << error;
    // The façade's own internal names are the runtime's built-ins, not registered here: only the two handles count.
    char message[256] = {};
    CompiledGame_BindNames(g_CompiledGame, message, sizeof message);
    EXPECT_EQ(std::string::npos, std::string(message).find("steam_")) << message;
    EXPECT_EQ(FUNCTION_ID_EXTENSION_BASE + Extension_FindFunctionId("steam_get_stat_int"), g_getStat.id());
    EXPECT_EQ(-1, g_undeclared.id());
    Call("steam_set_stat_int", {"hats", 4});
    pwl::Value hats = g_getStat("hats");
    EXPECT_EQ(4, hats.raw().val);
    pwl::Value none = g_undeclared("hats");
    EXPECT_TRUE(none.raw().Is(ValueKind::Undefined)) << "an undeclared extension function calls nothing";
    EndRun();
    Binding_Reset();
}

} // namespace
