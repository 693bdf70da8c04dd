// The real game's frame in a window on the GPU device the runner opens: the game's own data file, into the world room
// through the title and the mode menu (Classic chosen with a click, as a player starts a new game), at a fixed
// calendar instant by day and by night (level 16 and minute 55 of the hour, so the night's rules hold), N frames a
// round, the day's rounds and then the night's. It prints per round and as medians: frames a second, the main thread's
// CPU a frame, the time it waits (the frame's wall time less its CPU: the driver finishing what it was given), the CPU
// the software renderer's rasteriser threads spend a frame (all of them together; 0 on a hardware device), the CPU of
// the thread that plays the device's calls (0 when the device draws on the main thread, PW_GPU_THREAD=0), draw calls,
// batch flushes, render-target switches, texture binds and sampler sets a frame, and in a pass of its own the pixels
// filled a frame (the device's fragment count; overdraw as a multiple of the window).
//
// Usage: bench_window [frames per round (300)] [rounds (3)]
// Run it in a window: DISPLAY of an X server with SDL_VIDEODRIVER=x11 on a screen taller than the game's 1280 x 720
// window and its title bar (`Xvfb :N -screen 0 1280x800x24`; on a 720-pixel screen the window is fitted to 1280 x 689),
// or SDL_VIDEODRIVER=offscreen; pin it with taskset to the cores it may use (LP_NUM_THREADS=4 gives llvmpipe four
// rasteriser threads). Its first line says the size it measured. Not a test: nothing here passes or fails.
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

struct Figures
{
    double fps = 0, cpuMs = 0, waitMs = 0, rasterMs = 0, deviceMs = 0, draws = 0, batches = 0, targets = 0, binds = 0,
           samplers = 0;
};

// CPU seconds of the threads whose names begin with `prefix`, from the scheduler's per-thread counts: the driver's
// rasteriser threads (named "llvmpipe-N" by the software renderer), the device's own thread ("pw-gpu").
double NamedThreadsCpuSeconds(const std::string& prefix)
{
    double sum = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) != 0) continue;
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

Figures Measure(RunTestDriver& driver, int32_t frames)
{
    Host::GpuDevice* device = g_Graphics.device;
    device->ResetWorkCounts();
    const int64_t batches = VertexBuilder_Stats().batches;
    const double cpu = ThreadCpuSeconds(), raster = NamedThreadsCpuSeconds("llvmpipe"),
                 player = NamedThreadsCpuSeconds("pw-gpu");
    const auto start = std::chrono::steady_clock::now();
    const int32_t ran = std::max(driver.RunFrames(frames), 1);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = ThreadCpuSeconds() - cpu, rasterised = NamedThreadsCpuSeconds("llvmpipe") - raster,
                 played = NamedThreadsCpuSeconds("pw-gpu") - player;
    const Host::GpuWorkCounts& w = device->WorkCounts();
    Figures f;
    f.fps = ran / wall;
    f.cpuMs = used * 1000 / ran;
    f.waitMs = std::max(wall - used, 0.0) * 1000 / ran;
    f.rasterMs = rasterised * 1000 / ran;
    f.deviceMs = played * 1000 / ran;
    f.draws = double(w.draws) / ran;
    f.batches = double(VertexBuilder_Stats().batches - batches) / ran;
    f.targets = double(w.targetSwitches) / ran;
    f.binds = double(w.textureBinds) / ran;
    f.samplers = double(w.samplerSets) / ran;
    return f;
}

// Pixels filled a frame over a few frames, with the device counting (which waits for each frame to be drawn).
double PixelsPerFrame(RunTestDriver& driver, int32_t frames)
{
    Host::GpuDevice* device = g_Graphics.device;
    device->CountPixels(true);
    device->ResetWorkCounts();
    const int32_t ran = std::max(driver.RunFrames(frames), 1);
    device->CountPixels(false);
    return double(device->WorkCounts().pixels) / ran;
}

// Day: noon of a spring day. Night: from level 16 the night comes at minute 51 of the hour.
bool Scene(RunTestDriver& driver, bool night, int32_t round)
{
    const int64_t day = as_a_player::SpringNoon() + 86400 * round;
    if (!as_a_player::ReachTime(
            driver, [](int64_t utc) { g_utc = utc; }, night ? day + 11 * 3600 + 55 * 60 : day, night ? 16 : 1, night))
        return false;
    // The first round of a scene waits for the sea to settle into it.
    driver.RunFrames(round == 0 ? 180 : 30);
    return driver.Running() && (Real(First("Keeper"), "night") != 0) == night;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void Print(const char* label, const Figures& f, double pixels, double window)
{
    std::fprintf(g_out,
                 "%-12s %6.1f fps %6.2f ms cpu %6.1f ms wait %6.1f ms raster %6.2f ms device %4.0f draws %4.0f batches "
                 "%4.1f targets %4.0f binds %3.0f samplers",
                 label, f.fps, f.cpuMs, f.waitMs, f.rasterMs, f.deviceMs, f.draws, f.batches, f.targets, f.binds,
                 f.samplers);
    if (pixels > 0) std::fprintf(g_out, " %10.0f px (%.2fx)", pixels, pixels / window);
    std::fprintf(g_out, "\n");
    std::fflush(g_out);
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t frames = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 300;
    const int32_t rounds = argc > 2 ? std::max(std::atoi(argv[2]), 1) : 3;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pw-window-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    std::fflush(stdout);
    g_out = fdopen(dup(STDOUT_FILENO), "w");
    if (!g_out || !std::freopen((folder / "console.txt").c_str(), "w", stdout)) g_out = stdout;
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "x11", 1);
    g_utc = Run_ParseUtcInstant("2026-03-10T12:00:00Z").value_or(0);
    Host::SetWallClock([] { return g_utc; });
    MemoryManager_Init();
    int status = 0;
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
            const double window = double(measured.width) * double(measured.height);
            std::fprintf(g_out,
                         "window %d x %d measured (the game asks for %d x %d), video driver %s, renderer %s; "
                         "%d frames a round, %d rounds\n",
                         measured.width, measured.height, g_Graphics.windowWidth, g_Graphics.windowHeight,
                         SDL_GetCurrentVideoDriver(), g_Graphics.device->Caps().renderer.c_str(), frames, rounds);
            if (measured.width < g_Graphics.windowWidth || measured.height < g_Graphics.windowHeight)
                std::fprintf(g_out, "warning: the window is smaller than the game's; run on a larger screen (Xvfb "
                                    "-screen 0 1280x800x24)\n");
            std::vector<Figures> all[2];
            std::vector<double> pixels[2];
            // The day rounds first: after a night the daylight comes back only slowly, so a day after a night is
            // still a dusk for a long while. Rounds of two builds are interleaved by running them in turn.
            for (int night = 0; night < 2 && status == 0; ++night)
                for (int32_t r = 0; r < rounds && status == 0; ++r)
                {
                    if (!Scene(driver, night != 0, r))
                    {
                        std::fprintf(stderr, "bench_window: the %s did not come\n", night ? "night" : "day");
                        status = 1;
                        break;
                    }
                    all[night].push_back(Measure(driver, frames));
                    pixels[night].push_back(PixelsPerFrame(driver, 20));
                    char label[32];
                    std::snprintf(label, sizeof label, "%s %d", night ? "night" : "day", r + 1);
                    Print(label, all[night].back(), pixels[night].back(), window);
                }
            for (int night = 0; night < 2 && status == 0; ++night)
            {
                auto median = [&](double Figures::*field)
                {
                    std::vector<double> v;
                    for (const Figures& f : all[night])
                        v.push_back(f.*field);
                    return Median(v);
                };
                Figures m;
                for (double Figures::*field :
                     {&Figures::fps, &Figures::cpuMs, &Figures::waitMs, &Figures::rasterMs, &Figures::deviceMs,
                      &Figures::draws, &Figures::batches, &Figures::targets, &Figures::binds, &Figures::samplers})
                    m.*field = median(field);
                Print(night ? "night median" : "day median", m, Median(pixels[night]), window);
            }
        }
    }
    Host::SetWallClock(nullptr);
    std::fflush(stdout);
    std::filesystem::remove_all(folder);
    return status;
}
