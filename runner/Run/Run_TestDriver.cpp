// Whole runs of the runner inside tests and benchmarks, on a fake clock and a null GPU device.
#include "Run/Run_TestDriver.h"

#include "VM/VM_Descriptor.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Frame.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Shutdown.h"
#include "Run/Run_Startup.h"
#include "Run/Run_StepPhases.h"
#include "Run/Run_Window.h"
#include "Graphics/Graphics_Splash.h"

#include <fstream>

// Plays a whole game inside the calling process by putting a controllable clock, and usually a
// null GPU device, under the runner's normal code. The constructor installs the clock, Start
// writes the game file and goes through start-up, RunFrames or RunToEnd turns the loop, and Finish
// tears the run down. The run's state lives in the runner's globals, so runs must follow one
// another and not overlap. A main-thread sleep returns at once and moves the time forward instead.
void RunTestClock::SleepMicroseconds(int64_t us)
{
    if (!Thread_IsMainThread())
    {
        if (m_real) m_real->SleepMicroseconds(us);
        return;
    }
    if (us <= 0) return;
    // Added after the zero check, so an empty sleep costs no time. With a late wake of 200, a
    // sleep of 1000 moves the clock, and the slept total, by 1200.
    us += m_lateWake;
    m_now.fetch_add(us, std::memory_order_relaxed);
    m_slept += us;
}

RunTestDriver::RunTestDriver()
{
    Thread_SetMainThread();
    // Taken before the fake clock is installed, or the fake clock could be handed itself as the
    // real one.
    m_clock.SetRealClock(&Host::CurrentClock());
    Host::SetClock(&m_clock);
    Timing_Init();
    // Nothing reads the null device's calls unless a test asks for them (NullGpu::SetRecording): kept, they would
    // grow with every frame the game draws.
    m_gpu.SetRecording(false);
}

RunTestDriver::~RunTestDriver()
{
    // The run ends while the fake clock is still installed; the host must let go of it before the
    // member is destroyed.
    Finish();
    Host::SetClock(nullptr);
    Timing_Init();
}

bool RunTestDriver::Start(const std::vector<uint8_t>& bytes, const Options& options, std::string& error)
{
    const std::string path = options.folder + "/game.win";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
        {
            error = "cannot write " + path;
            return false;
        }
    }
    m_savedMargin = g_SleepMargin;
    // Set before start-up, so Finish also cleans up after a game that failed to start.
    m_started = true;
    m_loopEnded = false;

    std::vector<std::string> tokens{"brinemoor", "-game", path};
    if (!options.windowed) tokens.push_back("-headless");
    tokens.insert(tokens.end(), options.args.begin(), options.args.end());
    g_CommandLine = CommandLineOptions{};
    Run_ResetSaveArea();
    Parse_CommandLine(tokens, g_CommandLine);
    CommandLine_Apply(g_CommandLine);
    Host::SetDialogsHeadless(true);
    g_SplashSetup.programDirectory = options.folder + "/";
    m_gpu.SetRefreshRate(options.refreshRate);
    m_gpu.SetWaitsForVerticalBlank(options.countBlanks);
    Run_InstallRunner();
    Run_UseGpuDevice(options.ownDevice && options.windowed ? nullptr : &m_gpu);

    Runner_Init();
    Runner_Startup();
    // Every wait is one coarse sleep on the fake clock.
    g_SleepMargin = 0;
    if (!g_GameStarted)
    {
        error = "the game did not start (exit status " + std::to_string(g_RunnerExitCode) + ")";
        return false;
    }
    return true;
}

int32_t RunTestDriver::RunFrames(int32_t n)
{
    int32_t frames = 0;
    // The frame that ends the game is counted: if the third of ten ends it, the result is 3.
    for (; frames < n && g_RunState.running; ++frames)
    {
        Run_Frame();
        Window_ProcessMessages();
        if (Window_QuitPosted()) g_RunState.running = false;
    }
    return frames;
}

int32_t RunTestDriver::RunToEnd()
{
    m_loopEnded = true;
    return Run_RunGame(g_LoadedGame);
}

bool RunTestDriver::Running() const
{
    return m_started && g_RunState.running;
}

void RunTestDriver::Finish()
{
    if (!m_started) return;
    // Cleared first, so the destructor's call after an explicit Finish does nothing.
    m_started = false;
    if (g_GameStarted && !m_loopEnded)
    {
        g_RunState.running = false;
        Run_EndGame();
    }
    Runner_FinishRun();
    Runner_Shutdown();
    Runner_ResetGlobals();
    Run_UseGpuDevice(nullptr);
    Run_ResetFrameState();
    GameVars_Reset();
    Joystick_Reset();
    g_CommandLine = CommandLineOptions{};
    Run_ResetSaveArea();
    Host::SetDialogsHeadless(false);
    g_SleepMargin = m_savedMargin;
}
