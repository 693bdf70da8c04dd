// The frame profiler on a clock of the test's own, where every read of the clock costs time: the profiler's own time
// is left out of every figure, markers form a call tree, the debugger gets its figures, and the report file reads as
// the golden text.
#include "VMProgram.h"

#include "Buffer/IBuffer.h"
#include "Debug/Debug_Profiler.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Main.h"
#include "Base/GamePaths.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace
{

uint64_t g_now = 1000;
uint64_t g_readCost = 3;

uint64_t FakeClock()
{
    const uint64_t v = g_now;
    g_now += g_readCost;
    return v;
}

void Work(uint64_t microseconds)
{
    g_now += microseconds;
}

// The figures the debugger receives.
struct Figures
{
    int32_t frames = 0;
    float frameMs = 0, stepMs = 0, frameToFrameMs = 0;
    std::map<uint32_t, uint32_t> totals, calls; // by folded key, nodes of one key added
    std::vector<int32_t> parents;               // per node, the node whose child list holds it (-1 for the root)
    std::vector<uint32_t> keys;
    bool recording = false;
    std::vector<int32_t> samples;
};

Figures Hand()
{
    Buffer_Standard b;
    g_Profiler.WriteToDebugger(&b);
    Figures f;
    const uint8_t* p = b.Data();
    const uint8_t* end = p + b.UsedSize();
    auto take = [&](auto* out)
    {
        if (p + sizeof *out > end) throw std::runtime_error("short");
        std::memcpy(out, p, sizeof *out);
        p += sizeof *out;
    };
    take(&f.frames);
    if (f.frames == 0)
    {
        EXPECT_EQ(p, end);
        return f;
    }
    take(&f.frameMs);
    take(&f.stepMs);
    take(&f.frameToFrameMs);
    int32_t n = 0;
    take(&n);
    std::vector<int32_t> firstChild, nextSibling;
    if (n > 1)
        for (int32_t i = 0; i < n; ++i)
        {
            uint32_t key = 0, calls = 0, total = 0;
            int32_t child = 0, sibling = 0;
            take(&key);
            take(&calls);
            take(&total);
            take(&child);
            take(&sibling);
            f.keys.push_back(key);
            f.totals[key] += total;
            f.calls[key] += calls;
            firstChild.push_back(child);
            nextSibling.push_back(sibling);
        }
    // The children of node i: its first child and that child's next siblings.
    f.parents.assign(firstChild.size(), -1);
    for (size_t i = 0; i < firstChild.size(); ++i)
        for (int32_t c = firstChild[i]; c >= 0; c = nextSibling[size_t(c)])
            f.parents[size_t(c)] = int32_t(i);
    uint32_t recording = 0;
    take(&recording);
    f.recording = recording == 1;
    while (p + 4 <= end)
    {
        int32_t s = 0;
        take(&s);
        f.samples.push_back(s);
    }
    EXPECT_EQ(p, end);
    return f;
}

constexpr uint32_t Folded(uint32_t group, uint32_t id)
{
    return group * 100000 + id;
}

class ProfilerTest : public ProgramTest
{
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        g_now = 1000;
        g_readCost = 3;
        g_Profiler.SetClock(&FakeClock);
        m_savedHeader = g_LoadedGame.firstPass.header;
    }
    void TearDown() override
    {
        g_Profiler.Free();
        g_Profiler.SetClock(nullptr);
        g_LoadedGame.firstPass.header = m_savedHeader;
        g_CommandLine.gamePath.clear();
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder);
        ProgramTest::TearDown();
    }
    // Profiling for the debugger (newer game data: no samples).
    void StartForDebugger()
    {
        g_LoadedGame.firstPass.header.runtimeMajor = 2;
        g_Profiler.Init(nullptr, 0);
        g_Profiler.SetEnabled(true);
    }
    std::string Folder()
    {
        if (m_folder.empty())
        {
            std::string pattern = (std::filesystem::path(::testing::TempDir()) / "pwprofileXXXXXX").string();
            EXPECT_NE(mkdtemp(pattern.data()), nullptr);
            m_folder = pattern + "/";
        }
        return m_folder;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    GameHeader m_savedHeader;
    std::string m_folder;
};

// One frame of fixed work: 5 µs before the step, a script of 100 µs that calls a built-in of 30 µs, 2 µs after the
// step. `extra` adds empty markers (nested, around and between the work) that must change no figure but their own.
void Frame(int extra)
{
    g_Profiler.BeginFrame();
    for (int i = 0; i < extra; ++i)
    {
        g_Profiler.PushMarker(PROFILE_ENGINE, 23);
        g_Profiler.PopMarker();
    }
    Work(5);
    g_Profiler.BeginStep();
    g_Profiler.PushMarker(PROFILE_CODE, 7);
    Work(60);
    for (int i = 0; i < extra; ++i)
    {
        g_Profiler.PushMarker(PROFILE_ENGINE, 23);
        g_Profiler.PushMarker(PROFILE_ENGINE, 22);
        g_Profiler.PopMarker();
        g_Profiler.PopMarker();
    }
    Work(40);
    g_Profiler.PushMarker(PROFILE_BUILTIN, 3);
    Work(30);
    if (extra) g_Profiler.PushMarker(PROFILE_ENGINE, 23), g_Profiler.PopMarker();
    g_Profiler.PopMarker();
    g_Profiler.PopMarker();
    g_Profiler.EndStep();
    Work(2);
    g_Profiler.EndFrame();
}

TEST_F(ProfilerTest, ExtraEmptyMarkersLeaveEveryOtherFigureAsItWas)
{
    struct Case
    {
        uint64_t readCost;
        int extra;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {3, 1}, {3, 40}, {250, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("read cost " + std::to_string(c.readCost) + ", extra markers " + std::to_string(c.extra));
        g_Profiler.Free();
        g_readCost = c.readCost;
        g_Profiler.SetClock(&FakeClock);
        StartForDebugger();
        for (int frame = 0; frame < 3; ++frame)
            Frame(c.extra);
        const Figures f = Hand();
        EXPECT_EQ(f.frames, 3);
        EXPECT_FLOAT_EQ(f.frameMs, 3 * 137 / 1000.0f);
        EXPECT_FLOAT_EQ(f.stepMs, 3 * 130 / 1000.0f);
        EXPECT_EQ(f.totals.at(Folded(6, 21)), 3u * 130);
        EXPECT_EQ(f.totals.at(Folded(1, 7)), 3u * 130);
        EXPECT_EQ(f.totals.at(Folded(0, 3)), 3u * 30);
        EXPECT_EQ(f.calls.at(Folded(1, 7)), 3u);
        EXPECT_EQ(f.calls.at(Folded(0, 3)), 3u);
        if (c.extra)
        {
            EXPECT_EQ(f.totals.at(Folded(6, 23)), 0u);
            EXPECT_EQ(f.calls.at(Folded(6, 23)), uint32_t(3 * (2 * c.extra + 1)));
        }
        // The previous frame's own time is published for the pacing: every clock read inside the profiler.
        EXPECT_EQ(g_Profiler.PreviousOverhead() > 0, c.readCost > 0);
    }
}

TEST_F(ProfilerTest, MarkersFormACallTreeAndTheDebuggerGetsItOnce)
{
    StartForDebugger();
    // The same built-in from two places is two nodes; an unclosed marker is dropped by the next frame.
    g_Profiler.BeginFrame();
    g_Profiler.BeginStep();
    g_Profiler.PushMarker(PROFILE_CODE, 1);
    g_Profiler.PushMarker(PROFILE_BUILTIN, 9);
    Work(10);
    g_Profiler.PopMarker();
    g_Profiler.PopMarker();
    g_Profiler.PushMarker(PROFILE_CODE, 2);
    g_Profiler.PushMarker(PROFILE_BUILTIN, 9);
    Work(20);
    g_Profiler.PopMarker();
    g_Profiler.PopMarker();
    g_Profiler.EndStep();
    g_Profiler.PushMarker(PROFILE_ENGINE, 12); // never closed
    Work(50);
    g_Profiler.EndFrame();
    g_Profiler.BeginFrame();
    g_Profiler.PushMarker(PROFILE_CODE, 1);
    Work(4);
    g_Profiler.PopMarker();
    g_Profiler.PopMarker(); // nothing open: nothing happens
    g_Profiler.EndFrame();

    const Figures f = Hand();
    EXPECT_EQ(f.frames, 2);
    const std::vector<uint32_t> keys = {
        0, Folded(6, 21), Folded(1, 1), Folded(0, 9), Folded(1, 2), Folded(0, 9), Folded(6, 12), Folded(1, 1)};
    EXPECT_EQ(f.keys, keys);
    // The second frame's code 1 sits under the root, not under the marker left open.
    const std::vector<int32_t> parents = {-1, 0, 1, 2, 1, 4, 0, 0};
    EXPECT_EQ(f.parents, parents);
    EXPECT_EQ(f.totals.at(Folded(0, 9)), 30u);
    EXPECT_EQ(f.calls.at(Folded(6, 12)), 0u);
    EXPECT_EQ(f.totals.at(Folded(1, 1)), 14u);
    EXPECT_FALSE(f.recording);
    // Handed over: counting starts again; a frame in progress or none counted gives 0.
    EXPECT_EQ(Hand().frames, 0);
    g_Profiler.BeginFrame();
    EXPECT_EQ(Hand().frames, 0);
    g_Profiler.EndFrame();
    EXPECT_EQ(Hand().frames, 1);
}

// Through the interpreter: a script call is a code marker with the built-ins it calls under it; a run stopped short
// inside a call (its instruction budget spent) closes that call's marker, so later markers sit under the root again.
TEST_F(ProfilerTest, InterpretedCallsAreMarkedAndARunStoppedShortClosesItsCalls)
{
    const int32_t probe = Script("probe", "push.i 4\nconv.i.v\ncall.i abs 1\nret.v");
    const int32_t spin = Script("spin", "top:\npush.b true\nbt top\npush.i.e 0\nconv.i.v\nret.v");
    const int32_t main = Code("main", "call.i probe 0\npopz.v\nexit.i");
    const int32_t stuck = Code("stuck", "call.i spin 0\npopz.v\nexit.i");
    ASSERT_EQ(Load(), "");
    int32_t abs = -1;
    for (int32_t i = 0; i < Builtin_Count(); ++i)
        if (Builtin_Entry(i)->name && std::strcmp(Builtin_Entry(i)->name, "abs") == 0) abs = i;
    StartForDebugger();
    g_Profiler.BeginFrame();
    Run(main).Free();
    VM_SetInstructionBudget(50);
    Run(stuck).Free();
    VM_SetInstructionBudget(0);
    g_Profiler.PushMarker(PROFILE_ENGINE, 12);
    g_Profiler.PopMarker();
    g_Profiler.EndFrame();
    const Figures f = Hand();
    const std::vector<uint32_t> keys = {0, Folded(1, uint32_t(probe)), Folded(0, uint32_t(abs)),
                                        Folded(1, uint32_t(spin)), Folded(6, 12)};
    EXPECT_EQ(f.keys, keys);
    const std::vector<int32_t> parents = {-1, 0, 1, 0, 0};
    EXPECT_EQ(f.parents, parents);
    EXPECT_EQ(f.calls.at(Folded(1, uint32_t(probe))), 1u);
    EXPECT_EQ(f.calls.at(Folded(1, uint32_t(spin))), 1u);
}

// Calls the interpreter has made its quick way (unmarked) while the profiler was off are marked once it is on: each
// call of a frame counts, by both the argument-minus-constant step and the call step.
TEST_F(ProfilerTest, CallsMadeBeforeTheProfilerWasOnAreMarkedOnceItIs)
{
    const int32_t more = Script("more", "push.v arg.argument0\npush.e 1\nconv.i.v\nadd.v.v\nret.v", 1 | (4 << 13));
    const int32_t main = Code("main",
                              "push.v arg.argument0\npush.e 1\nconv.i.v\nsub.v.v\ncall.i more 1\n"
                              "push.v arg.argument0\ncall.i more 1\nadd.v.v\nret.v",
                              1);
    ASSERT_EQ(Load(), "");
    RValue five(5.0);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(Run(main, nullptr, {&five}).val, 11.0);
    StartForDebugger();
    g_Profiler.BeginFrame();
    EXPECT_EQ(Run(main, nullptr, {&five}).val, 11.0);
    g_Profiler.EndFrame();
    const Figures f = Hand();
    ASSERT_EQ(f.calls.count(Folded(1, uint32_t(more))), 1u);
    EXPECT_EQ(f.calls.at(Folded(1, uint32_t(more))), 2u);
}

TEST_F(ProfilerTest, DisabledSuspendedOrQuietCountsNoFrame)
{
    // Not set up (a quiet game): the debugger cannot switch it on.
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    EXPECT_FALSE(g_ProfilerOn);
    g_Profiler.EndFrame();
    EXPECT_EQ(Hand().frames, 0);

    StartForDebugger();
    g_Profiler.SetEnabled(false);
    Frame(0);
    EXPECT_EQ(Hand().frames, 0);
    // Suspending turns profiling off at once; the frame is not counted.
    g_Profiler.SetEnabled(true);
    g_Profiler.BeginFrame();
    EXPECT_TRUE(g_ProfilerOn);
    g_Profiler.SetSuspended(true);
    EXPECT_FALSE(g_ProfilerOn);
    g_Profiler.EndFrame();
    EXPECT_EQ(Hand().frames, 0);
    g_Profiler.SetSuspended(false);
    Frame(0);
    EXPECT_EQ(Hand().frames, 1);
}

TEST_F(ProfilerTest, OlderGameDataRecordsPerFrameSamples)
{
    g_LoadedGame.firstPass.header.runtimeMajor = 1;
    g_Profiler.Init(nullptr, 0);
    ASSERT_TRUE(g_Profiler.Recording());
    g_Profiler.SetEnabled(true);
    Frame(0);
    g_Profiler.BeginFrame();
    Work(9);
    g_Profiler.EndFrame();
    const Figures f = Hand();
    ASSERT_TRUE(f.recording);
    // Frame 1: time, step, 4 nodes and their (key, time, links); frame 2: only the root counts this frame.
    const int32_t root = int32_t(0xFFFF0001), step = int32_t(0xFFFF0002), code = int32_t(0xFFFF0003), leaf = -1;
    const std::vector<int32_t> samples = {137, 130, 4, 0, 0, root, 600021, 130, step, 100007, 130, code, 3, 30, leaf,
                                          9,   130, 4, 0, 0, root, 600021, 0,   step, 100007, 0,   code, 3, 0,  leaf};
    EXPECT_EQ(f.samples, samples);
}

TEST_F(ProfilerTest, ReportReadsAsTheGoldenText)
{
    Code("pwl_Object_Boat_Step_0", "exit.i");
    Code("pwl_Object_Fish_Draw_0", "exit.i");
    ASSERT_EQ(Load(), "");
    CodeObject(0);
    CodeObject(1);
    g_CommandLine.gamePath = "/games/brine/data.win";
    const std::string file = Folder() + "profile.txt";
    g_Profiler.Init(file.c_str(), 0);
    ASSERT_TRUE(g_Profiler.Enabled());
    int32_t abs = -1;
    for (int32_t i = 0; i < Builtin_Count(); ++i)
        if (Builtin_Entry(i)->name && std::strcmp(Builtin_Entry(i)->name, "abs") == 0) abs = i;
    ASSERT_GE(abs, 0);
    for (int frame = 0; frame < 4; ++frame)
    {
        g_Profiler.BeginFrame();
        g_Profiler.BeginStep();
        // The same built-in under two code objects: one line in the report with the calls of both.
        g_Profiler.PushMarker(PROFILE_CODE, 0);
        Work(200);
        g_Profiler.PushMarker(PROFILE_BUILTIN, uint32_t(abs));
        Work(10);
        g_Profiler.PopMarker();
        g_Profiler.PopMarker();
        g_Profiler.PushMarker(PROFILE_CODE, 1);
        g_Profiler.PushMarker(PROFILE_BUILTIN, uint32_t(abs));
        Work(15);
        g_Profiler.PopMarker();
        g_Profiler.PushMarker(PROFILE_BUILTIN, 0x0FFFFFF);
        g_Profiler.PopMarker();
        g_Profiler.PopMarker();
        g_Profiler.EndStep();
        g_Profiler.PushMarker(PROFILE_ENGINE, 12);
        Work(1500);
        g_Profiler.PopMarker();
        g_Profiler.PushMarker(PROFILE_ENGINE, 99);
        g_Profiler.PopMarker();
        g_Profiler.EndFrame();
    }
    g_Profiler.DumpToFile();
    const std::string golden = "/games/brine/data.win (Win32)\n"
                               "\n"
                               "Frame Count:                   4\n"
                               "Frame total ms:                6\n"
                               "Average frame time(ms):        1.50\n"
                               "Average step time(ms):         0.23\n"
                               "\n"
                               "CALL                                               MS/FRAME     MS/CALL      "
                               "CALLS/FRAME\n"
                               "[DrawRoom]                                         1.500        1.500        1.000\n"
                               "[DoAStep]                                          0.225        0.225        1.000\n"
                               "pwl_Object_Boat_Step_0                             0.210        0.210        1.000\n"
                               "abs                                                0.025        0.013        2.000\n"
                               "pwl_Object_Fish_Draw_0                             0.015        0.015        1.000\n"
                               "<?>                                                0.000        0.000        1.000\n"
                               "<?>                                                0.000        0.000        1.000\n";
    EXPECT_EQ(Read(file), golden);
    // Figures are cumulative: a later report counts every frame since the start; the end of the game writes it again.
    Frame(0);
    g_Profiler.DumpAtEnd();
    EXPECT_NE(Read(file).find("Frame Count:                   5\n"), std::string::npos);
}

TEST_F(ProfilerTest, DumpsEveryIntervalAndBareNamesGoToTheSaveArea)
{
    const std::string file = Folder() + "every.txt";
    g_Profiler.Init(file.c_str(), 5);
    for (int second = 0; second < 12; ++second)
    {
        g_Profiler.BeginFrame();
        Work(1000000);
        g_Profiler.EndFrame();
        if (second == 4)
        {
            EXPECT_FALSE(std::filesystem::exists(file)) << "written before 5 s";
        }
        if (second == 5)
        {
            EXPECT_NE(Read(file).find("Frame Count:                   6\n"), std::string::npos);
        }
    }
    EXPECT_NE(Read(file).find("Frame Count:                   11\n"), std::string::npos);
    // A report file that cannot be opened is skipped; profiling goes on.
    g_Profiler.Init((Folder() + "missing/folder/p.txt").c_str(), 0);
    g_Profiler.DumpToFile();
    Frame(0);
    EXPECT_EQ(Hand().frames, 1);
    g_Profiler.Init("bare.txt", 0);
    EXPECT_EQ(g_Profiler.DumpFileName(), Run_GetSavePrePend() + "bare.txt");
}

} // namespace
