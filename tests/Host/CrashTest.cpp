// Fatal signals write "<uuid>.dmp" with the signal, a backtrace and the script call stack, then exit with 1.
#include "Host/Crash/Crash.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

// Makes a fresh folder that the caller has to remove. mkdtemp replaces the six X characters in
// place, so it needs a writable, null-terminated copy of the pattern.
std::string MakeTempDir()
{
    std::string pattern = (fs::path(::testing::TempDir()) / "pwcrashXXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    EXPECT_NE(mkdtemp(buf.data()), nullptr);
    return buf.data();
}

std::vector<fs::path> Reports(const fs::path& dir)
{
    std::vector<fs::path> out;
    // directory_iterator throws on a missing folder; an empty list lets the caller's count check
    // fail with a clear message.
    if (!fs::exists(dir)) return out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".dmp") out.push_back(entry.path());
    return out;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stands in for the script engine with two fixed frames, which the report test looks for word for
// word.
void WriteScriptStack(Host::CrashText& out)
{
    out.Add("pwl_Script_reel_in (line ").AddInt(42).Add(")\n");
    out.Add("pwl_Object_Fish_Step_0 (line ").AddInt(7).Add(")\n");
}

// Both are volatile so that the compiler can neither assume their values nor drop the null store
// or the exit test in Recurse.
volatile int g_never = 0;
int* volatile g_nowhere = nullptr;

// Each call takes at least 2 KB of stack. Adding pad[0] after the call keeps it from becoming a
// tail call, which would loop without ever overflowing.
int Recurse(int depth)
{
    volatile char pad[2048];
    pad[0] = char(depth);
    if (g_never) return pad[0];
    return Recurse(depth + 1) + pad[0];
}

// Runs in the child process of a death test. Exit codes 3 and 4 separate a failed install and a
// missing fault from the 1 that the crash handler gives.
void Crash(const std::string& dir, void (*fault)())
{
    Host::SetScriptStackWriter(WriteScriptStack);
    std::string error;
    if (!Host::InstallCrashHandler({dir, false}, error))
    {
        std::fprintf(stderr, "install failed: %s\n", error.c_str());
        std::_Exit(3);
    }
    fault();
    std::_Exit(4); // the fault did not happen
}

struct FaultCase
{
    const char* signal;
    void (*fault)();
};

// Lambdas without captures convert to plain function pointers. The last three cases raise their
// signal directly, so no faulting instruction is involved.
const FaultCase kFaults[] = {
    {"SIGSEGV", [] { *g_nowhere = 1; }},
    {"SIGSEGV", [] { Recurse(0); }}, // stack overflow: only an alternate stack can report it
    {"SIGABRT", [] { std::abort(); }},
    {"SIGFPE", [] { std::raise(SIGFPE); }},
    {"SIGBUS", [] { std::raise(SIGBUS); }},
    {"SIGILL", [] { std::raise(SIGILL); }},
};

} // namespace

TEST(HostCrashDeathTest, EachFatalSignalWritesOneReportAndExitsWithOne)
{
    // The fast style forks and goes straight on, so the child writes to the folder the parent
    // made. The threadsafe style would run the test again in the child, with a different folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const FaultCase& c : kFaults)
    {
        SCOPED_TRACE(c.signal);
        fs::path dir = MakeTempDir();
        EXPECT_EXIT(Crash(dir.string(), c.fault), ::testing::ExitedWithCode(1), "");

        auto reports = Reports(dir);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(std::regex_match(reports[0].stem().string(), kUuid)) << reports[0];
        std::string text = ReadAll(reports[0]);
        EXPECT_NE(text.find(std::string("signal: ") + c.signal), std::string::npos) << text;
        // The heading takes 11 characters, so a distance above 40 leaves at least 30 for the
        // frames between the two headings.
        size_t bt = text.find("Backtrace:\n");
        ASSERT_NE(bt, std::string::npos) << text;
        size_t script = text.find("Script call stack:\n");
        ASSERT_NE(script, std::string::npos);
        EXPECT_GT(script - bt, 40u) << "the backtrace has frames: " << text;
        EXPECT_NE(text.find("pwl_Script_reel_in (line 42)\npwl_Object_Fish_Step_0 (line 7)\n", script),
                  std::string::npos)
            << text;
        fs::remove_all(dir);
    }
}

TEST(HostCrashDeathTest, MissingFolderIsCreatedAndTrailingSlashMakesNoDifference)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const char* suffix : {"/dumps", "/dumps/"})
    {
        fs::path base = MakeTempDir();
        // Joined as text, because the path operator would treat "/dumps" as absolute and discard
        // the base.
        std::string dir = base.string() + suffix;
        EXPECT_EXIT(Crash(dir, [] { *g_nowhere = 2; }), ::testing::ExitedWithCode(1), "");
        auto reports = Reports(base / "dumps");
        ASSERT_EQ(reports.size(), 1u) << suffix;
        EXPECT_EQ(reports[0].parent_path(), base / "dumps");
        EXPECT_NE(ReadAll(reports[0]).find("address 0x0"), std::string::npos) << "the faulting address";
        fs::remove_all(base);
    }
}

// The second fault happens while the first is being reported, so the handler must notice it and
// exit instead of recursing.
TEST(HostCrashDeathTest, AFaultInsideTheScriptStackWriterStillExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    fs::path dir = MakeTempDir();
    auto crashAgain = []
    {
        Host::SetScriptStackWriter([](Host::CrashText&) { *g_nowhere = 3; });
        std::string error;
        std::string d = std::getenv("PW_CRASH_DIR");
        Host::InstallCrashHandler({d, false}, error);
        *g_nowhere = 4;
    };
    // The lambda captures nothing and gets the folder through the environment, which must be set
    // before the child is forked.
    setenv("PW_CRASH_DIR", dir.c_str(), 1);
    // The last argument is matched against what the child writes to stderr.
    EXPECT_EXIT(crashAgain(), ::testing::ExitedWithCode(1), "Crashed again");
    unsetenv("PW_CRASH_DIR");
    fs::remove_all(dir);
}

TEST(HostCrash, ReportPathIsKnownOnlyWhileInstalled)
{
    fs::path dir = MakeTempDir();
    // The death tests install their handler only in child processes, so this process still has
    // none.
    EXPECT_EQ(Host::CrashReportPath(), "");
    std::string error;
    ASSERT_TRUE(Host::InstallCrashHandler({dir.string(), true}, error)) << error;
    // The name is fixed at install time, while the file itself appears only on a crash.
    fs::path path = Host::CrashReportPath();
    EXPECT_EQ(path.parent_path(), dir);
    EXPECT_EQ(path.extension(), ".dmp");
    EXPECT_TRUE(std::regex_match(path.stem().string(), kUuid));
    Host::UninstallCrashHandler();
    EXPECT_EQ(Host::CrashReportPath(), "");
    EXPECT_TRUE(Reports(dir).empty()) << "nothing is written without a crash";
    fs::remove_all(dir);

    // A folder name of 5000 characters can't be created, so the install has to fail and give a
    // reason.
    EXPECT_FALSE(Host::InstallCrashHandler({std::string(5000, 'd'), false}, error));
    EXPECT_FALSE(error.empty());
}

TEST(HostCrash, UuidsAreWellFormedAndDistinct)
{
    std::string a = Host::NewUuidString(), b = Host::NewUuidString();
    EXPECT_TRUE(std::regex_match(a, kUuid)) << a;
    EXPECT_NE(a, b);
    // Index 14 follows 8 digits, a dash, 4 digits and a dash: it is the first digit of the third
    // group, which holds the version.
    EXPECT_EQ(a[14], '4') << "a random (version 4) UUID";
}

TEST(HostCrash, CrashTextFormatsWithoutOverrunning)
{
    char buf[64];
    Host::CrashText t(buf, sizeof buf);
    // LLONG_MIN has no positive counterpart, so a plain negation before printing would overflow.
    // The second argument of AddHex pads with zeros to that width, and a zero without a width
    // still prints one digit.
    t.AddInt(0).Add(" ").AddInt(-17).Add(" ").AddInt(LLONG_MIN).Add(" ").AddHex(0xbeef, 8).Add(" ").AddHex(0);
    t.Add(static_cast<const char*>(nullptr));
    EXPECT_STREQ(buf, "0 -17 -9223372036854775808 0000beef 0(null)");
    EXPECT_FALSE(t.Truncated());

    char small[8];
    Host::CrashText s(small, sizeof small);
    // Eight bytes hold seven characters and the terminator, so after "abcdef" only the "g" fits.
    // The text is cut, stays terminated, and Size leaves the terminator out.
    s.Add("abcdef").Add("ghijk");
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_EQ(s.Size(), 7u);
    EXPECT_TRUE(s.Truncated());
}
