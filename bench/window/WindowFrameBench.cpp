// The real game's frame in a window on the GPU device the runner opens: the game's own data file, into the world room
// through the title and the mode menu (Classic chosen with a click, as a player starts a new game), the Keeper at
// level 16 so that the night's minutes (51 to 59) are night, measured through the hours a player meets:
//   day    noon of a spring day (the day coefficient 1);
//   dusk   the calendar moved on to minute 51 and the light left to ease down until the day coefficient is near 0.5;
//   night  the light left to ease on until it has settled at 0 (full night);
//   dawn   the calendar moved on to minute 0 of the next hour and the light left to ease up until it is near 0.5.
// The light eases by 0.0002 a step, so the dusk and the dawn take about 5,000 steps end to end, and the rounds of a
// dusk or a dawn follow each other through the middle of it; every round prints the coefficient it began and ended at.
// Then, in a process of its own, the day on two cores with two rasteriser threads (LP_NUM_THREADS=2, the last two
// cores the run may use), a laptop without a graphics driver.
//
// Per round and as medians: frames a second, the main thread's CPU a frame, the time it waits (the frame's wall time
// less its CPU: the driver finishing what it was given), the CPU the software renderer's rasteriser threads spend a
// frame (all of them together; 0 on a hardware device), the CPU of the thread that plays the device's calls (0 when
// the device draws on the main thread, PW_GPU_THREAD=0), draw calls, batch flushes, render-target switches, texture
// binds and sampler sets a frame, the blocks the main thread allocates a frame (the engine's allocator's count, and
// the C library's count of the whole process's main thread, the window system's and the driver's included) and how
// many of the round's frames allocate at all (a steady frame allocates nothing; an autosave's frame does), and in a
// pass of its own the pixels filled a frame (the device's fragment count; overdraw as a multiple of the window).
//
// Usage: bench_window [frames per round (300)] [rounds (3)] [scenes (day,dusk,night,dawn,2core)]
// Run it in a window: DISPLAY of an X server with SDL_VIDEODRIVER=x11 on a screen taller than the game's 1280 x 720
// window and its title bar (`Xvfb :N -screen 0 1280x800x24`; on a 720-pixel screen the window is fitted to 1280 x 689),
// or SDL_VIDEODRIVER=offscreen; pin it with taskset to the cores it may use. The rasteriser threads are as many as
// those cores unless LP_NUM_THREADS says otherwise. Its first line says the size it measured. Not a test: nothing here
// passes or fails.
#include "Graphics/Graphics_Device.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Clock/Clock.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_TestDriver.h"
#include "Run/Run_Window.h"
#include "VM/VM_FunctionTable.h"
#include "Variable/Variable_Access.h"
#include "Collector/MemberNames.h"
#include "pwl/pwl.h"
#include "support/GameBuiltins.h"
#include "support/WindowInput.h"

#include "../game/AsAPlayer.h"
#include "../support/MainThreadAllocations.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef PW_DATA_WIN
#error "PW_DATA_WIN names the game data file the build makes"
#endif

namespace
{

int64_t g_utc = 0;
// The figures go here; the game's own console output (stdout) goes to a log in the bench's folder.
FILE* g_out = stdout;

using as_a_player::First;
using as_a_player::Real;

constexpr double kLevel = 16;      // minutes 51 to 59 of every hour are night
constexpr double kEasing = 0.0002; // the light's change a step
constexpr int32_t kPixelFrames = 20;
constexpr int32_t kSettleFrames = 180;
constexpr int32_t kMostFrames = 20000; // a dusk or a dawn that has not come by then will not

struct Figures
{
    double fps = 0, cpuMs = 0, waitMs = 0, rasterMs = 0, deviceMs = 0, draws = 0, batches = 0, targets = 0, clears = 0,
           binds = 0, samplers = 0, engineAllocs = 0, mallocs = 0, allocating = 0, pixels = 0, dayFrom = 0, dayTo = 0;
};

// CPU seconds of the threads whose names begin with `prefix`, from the scheduler's per-thread counts: the driver's
// rasteriser threads (named "llvmpipe-N" by the software renderer), the device's own thread ("pw-gpu"); and how many
// there are.
double NamedThreadsCpuSeconds(const std::string& prefix, int* count = nullptr)
{
    double sum = 0;
    if (count) *count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) != 0) continue;
        if (count) ++*count;
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        if (stat >> ns) sum += ns * 1e-9;
    }
    return sum;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Daylight()
{
    return Real(First("LightingSystem"), "day_coefficient");
}

Figures Measure(RunTestDriver& driver, int32_t frames)
{
    Host::GpuDevice* device = g_Graphics.device;
    device->ResetWorkCounts();
    Figures f;
    f.dayFrom = Daylight();
    const int64_t batches = VertexBuilder_Stats().batches;
    const double cpu = ThreadCpuSeconds(), raster = NamedThreadsCpuSeconds("llvmpipe"),
                 player = NamedThreadsCpuSeconds("pw-gpu");
    const int64_t engineAllocs = MemoryManager_GetAllocationCount(), mallocs = bench_support::MainThreadAllocations();
    const auto start = std::chrono::steady_clock::now();
    // Frame by frame, to tell the frames that allocate (an autosave, say) from the steady ones.
    int32_t ran = 0;
    for (int64_t last = engineAllocs + mallocs; ran < frames && driver.RunFrames(1) == 1; ++ran)
    {
        const int64_t now = MemoryManager_GetAllocationCount() + bench_support::MainThreadAllocations();
        if (now != last) ++f.allocating;
        last = now;
    }
    ran = std::max(ran, 1);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.mallocs = double(bench_support::MainThreadAllocations() - mallocs) / ran;
    f.engineAllocs = double(MemoryManager_GetAllocationCount() - engineAllocs) / ran;
    const double used = ThreadCpuSeconds() - cpu, rasterised = NamedThreadsCpuSeconds("llvmpipe") - raster,
                 played = NamedThreadsCpuSeconds("pw-gpu") - player;
    const Host::GpuWorkCounts& w = device->WorkCounts();
    f.fps = ran / wall;
    f.cpuMs = used * 1000 / ran;
    f.waitMs = std::max(wall - used, 0.0) * 1000 / ran;
    f.rasterMs = rasterised * 1000 / ran;
    f.deviceMs = played * 1000 / ran;
    f.draws = double(w.draws) / ran;
    f.batches = double(VertexBuilder_Stats().batches - batches) / ran;
    f.targets = double(w.targetSwitches) / ran;
    f.clears = double(w.clears) / ran;
    f.binds = double(w.textureBinds) / ran;
    f.samplers = double(w.samplerSets) / ran;
    f.dayTo = Daylight();
    // Pixels filled a frame over a few frames, with the device counting (which waits for each frame to be drawn).
    device->CountPixels(true);
    device->ResetWorkCounts();
    const int32_t counted = std::max(driver.RunFrames(kPixelFrames), 1);
    device->CountPixels(false);
    f.pixels = double(device->WorkCounts().pixels) / counted;
    return f;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Print(const std::string& label, const Figures& f, double window)
{
    std::fprintf(g_out,
                 "%-18s %6.1f fps %6.2f ms cpu %5.1f ms wait %5.1f ms raster %5.2f ms device %3.0f draws "
                 "%3.0f batches %3.1f targets %3.1f clears %3.0f binds %2.0f samplers %5.2f allocs %5.2f mallocs %3.0f "
                 "allocating "
                 "day %4.2f-%4.2f",
                 label.c_str(), f.fps, f.cpuMs, f.waitMs, f.rasterMs, f.deviceMs, f.draws, f.batches, f.targets,
                 f.clears, f.binds, f.samplers, f.engineAllocs, f.mallocs, f.allocating, f.dayFrom, f.dayTo);
    if (f.pixels > 0) std::fprintf(g_out, " %8.0f px (%.2fx)", f.pixels, f.pixels / window);
    std::fprintf(g_out, "\n");
    std::fflush(g_out);
}

Figures MedianOf(const std::vector<Figures>& all)
{
    Figures m;
    for (double Figures::*field :
         {&Figures::fps, &Figures::cpuMs, &Figures::waitMs, &Figures::rasterMs, &Figures::deviceMs, &Figures::draws,
          &Figures::batches, &Figures::targets, &Figures::clears, &Figures::binds, &Figures::samplers,
          &Figures::engineAllocs, &Figures::mallocs, &Figures::allocating, &Figures::pixels})
    {
        std::vector<double> v;
        for (const Figures& f : all)
            v.push_back(f.*field);
        m.*field = Median(v);
    }
    m.dayFrom = all.empty() ? 0 : all.front().dayFrom;
    m.dayTo = all.empty() ? 0 : all.back().dayTo;
    return m;
}

// Frames until `reached` holds of the daylight; false when it does not within kMostFrames or the game ends.
template <class Reached> bool EaseUntil(RunTestDriver& driver, Reached reached)
{
    for (int32_t k = 0; k < kMostFrames && driver.Running(); ++k)
    {
        if (reached(Daylight())) return true;
        driver.RunFrames(1);
    }
    return false;
}

struct Run
{
    int32_t frames = 300, rounds = 3;
    std::vector<std::string> scenes;
    std::string prefix; // before each label ("2-core " in the two-core run)
    double window = 0;

    bool Wants(const char* scene) const { return std::find(scenes.begin(), scenes.end(), scene) != scenes.end(); }

    // The rounds of one scene, printed as they come, then their median.
    void Rounds(RunTestDriver& driver, const char* scene)
    {
        std::vector<Figures> all;
        for (int32_t r = 0; r < rounds && driver.Running(); ++r)
        {
            all.push_back(Measure(driver, frames));
            Print(prefix + scene + " " + std::to_string(r + 1), all.back(), window);
        }
        Print(prefix + scene + " median", MedianOf(all), window);
    }

    // How far the light moves over the rounds of a dusk or a dawn (a step of the benchmark's 60 a second moves it by
    // kEasing; by night a step is a little longer than the game's 16 ms, and the light falls as much faster).
    double Span() const { return rounds * (frames + kPixelFrames) * kEasing * 1.05; }

    // The scenes in the order the light goes through them. False, with the reason on stderr, when one does not come.
    bool Go(RunTestDriver& driver)
    {
        const int64_t noon = as_a_player::SpringNoon();
        auto fail = [](const char* what)
        {
            std::fprintf(stderr, "bench_window: %s\n", what);
            return false;
        };
        if (!as_a_player::ReachTime(
                driver, [](int64_t utc) { g_utc = utc; }, noon, kLevel, false))
            return fail("the day did not come");
        driver.RunFrames(kSettleFrames);
        if (Wants("day")) Rounds(driver, "day");
        if (!Wants("dusk") && !Wants("night") && !Wants("dawn")) return true;

        // Minute 51: the night begins, and the light eases down from the day's.
        if (!as_a_player::ReachTime(
                driver, [](int64_t utc) { g_utc = utc; }, noon + 11 * 3600 + 51 * 60, kLevel, true))
            return fail("the night did not come");
        if (Wants("dusk"))
        {
            const double from = 0.5 + Span() / 2;
            if (!EaseUntil(driver, [from](double d) { return d <= from; })) return fail("the dusk did not come");
            Rounds(driver, "dusk");
        }
        if (!Wants("night") && !Wants("dawn")) return true;
        if (!EaseUntil(driver, [](double d) { return d <= 0; })) return fail("the full night did not come");
        driver.RunFrames(kSettleFrames);
        if (Wants("night")) Rounds(driver, "night");
        if (!Wants("dawn")) return true;

        // Minute 0 of the next hour: the day is back, and the light eases up from the night's.
        if (!as_a_player::ReachTime(
                driver, [](int64_t utc) { g_utc = utc; }, noon + 12 * 3600, kLevel, false))
            return fail("the morning did not come");
        const double from = 0.5 - Span() / 2;
        if (!EaseUntil(driver, [from](double d) { return d >= from; })) return fail("the dawn did not come");
        Rounds(driver, "dawn");
        return true;
    }
};

// The CPUs the process may run on, in order.
std::vector<int> AllowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// The day on two cores: this program again, in a process of its own on the last two of the cores this one may use,
// with two rasteriser threads, its figures printed where this one's go.
int TwoCores(const char* self, int32_t frames, int32_t rounds)
{
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2)
    {
        std::fprintf(g_out, "2-core day: skipped (the run may use one core)\n");
        return 0;
    }
    std::fflush(g_out);
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpus[cpus.size() - 2], &set);
        CPU_SET(cpus[cpus.size() - 1], &set);
        sched_setaffinity(0, sizeof set, &set);
        setenv("LP_NUM_THREADS", "2", 1);
        dup2(fileno(g_out), STDOUT_FILENO);
        const std::string f = std::to_string(frames), r = std::to_string(rounds);
        execl("/proc/self/exe", self, f.c_str(), r.c_str(), "2core-child", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= list.size())
    {
        const size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) out.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    bench_support::CountAllocationsOnThisThread();
    Run run;
    run.frames = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 300;
    run.rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 3;
    run.scenes = Split(argc > 3 ? argv[3] : "day,dusk,night,dawn,2core");
    const bool child = run.Wants("2core-child");
    if (child)
    {
        run.scenes = {"day"};
        run.prefix = "2-core ";
    }
    // As many rasteriser threads as the cores the run may use, unless said otherwise.
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", std::to_string(AllowedCpus().size()).c_str(), 1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-window-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    std::fflush(stdout);
    g_out = fdopen(dup(STDOUT_FILENO), "w");
    if (!g_out || !std::freopen((folder / "console.txt").c_str(), "w", stdout)) g_out = stdout;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "x11", 1);
    g_utc = as_a_player::SpringNoon();
    Host::SetWallClock([] { return g_utc; });
    MemoryManager_Init();
    int status = 0;
    const bool inThisProcess =
        run.Wants("day") || run.Wants("dusk") || run.Wants("night") || run.Wants("dawn") || child;
    if (inThisProcess)
    {
        RunTestDriver driver;
        RunTestDriver::Options options;
        options.folder = folder.string();
        options.windowed = true;
        options.ownDevice = true;
        std::ifstream in(PW_DATA_WIN, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string error;
        if (!driver.Start(bytes, options, error) || !g_Graphics.device || g_Graphics.device->Name() != "gl")
        {
            std::fprintf(stderr, "bench_window: the game did not start on the GPU device: %s\n", error.c_str());
            status = 1;
        }
        else if (!as_a_player::ChooseClassic(driver))
        {
            std::fprintf(stderr, "bench_window: the game did not reach its world room past the mode menu\n");
            status = 1;
        }
        else
        {
            // The size measured is the window's drawable as the device draws it: a screen too small for the game's
            // window fits it below a title bar, and the figures then stand for fewer pixels than the game asks for.
            const Host::Size measured = g_Graphics.device->BackBufferSize();
            run.window = double(measured.width) * double(measured.height);
            int rasterisers = 0;
            NamedThreadsCpuSeconds("llvmpipe", &rasterisers);
            std::fprintf(g_out,
                         "%swindow %d x %d measured (the game asks for %d x %d), video driver %s, renderer %s, "
                         "%d rasteriser threads on %zu cores; %d frames a round, %d rounds%s\n",
                         run.prefix.c_str(), measured.width, measured.height, g_Graphics.windowWidth,
                         g_Graphics.windowHeight, SDL_GetCurrentVideoDriver(),
                         g_Graphics.device->Caps().renderer.c_str(), rasterisers, AllowedCpus().size(), run.frames,
                         run.rounds, bench_support::AllocationsCounted() ? "" : " (mallocs not counted in this build)");
            if (measured.width < g_Graphics.windowWidth || measured.height < g_Graphics.windowHeight)
                std::fprintf(g_out, "warning: the window is smaller than the game's; run on a larger screen (Xvfb "
                                    "-screen 0 1280x800x24)\n");
            if (!run.Go(driver)) status = 1;
        }
    }
    Host::SetWallClock(nullptr);
    std::fflush(stdout);
    std::filesystem::remove_all(folder);
    if (status == 0 && !child && run.Wants("2core")) status = TwoCores(argv[0], run.frames, run.rounds);
    return status;
}
