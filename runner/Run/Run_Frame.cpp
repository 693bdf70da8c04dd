// The main loop: Run_Start, Run_Frame with its pacing, and the frame loop of the runner's entry.
#include "Debug/Debug_Link.h"
#include "Debug/Debug_Profiler.h"
#include "Run/Run_Frame.h"

#include "Audio/Audio_Main.h"
#include "Input/IO_Input.h"
#include "VM/VM_Exception.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/GC_Collect.h"
#include "Value/RefString.h"
#include "Drawing/Draw_Overlay.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Display.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/Console.h"
#include "Platform/Jobs.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_CommandLine.h"
#include "Instance/Instance_Dispatch.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Main.h"
#include "Base/Pacing.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Startup.h"
#include "Run/Run_Step.h"
#include "Run/Run_StepPhases.h"
#include "Run/Run_Window.h"
#include "Run/TimeSource.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace
{

constexpr int32_t kStoppedSpeed = 60;

// The frame loop's schedule while it paces by sleeping: the length of a frame at the target rate (0 while the loop
// does not sleep the frames apart: real-time mode, no waiting, whole vertical blanks), and when the current frame's
// work really began.
int64_t g_framePeriod = 0;
int64_t g_workBegan = 0;

// ---- The phases of a frame ----

void BeginFrame()
{
    ScratchMemory_Reset();
    g_Profiler.BeginFrame();
    MemoryManager_FrameTick();
}

// The frame clock; real time goes to the real-time time sources. The pacing never sees the clock run backwards.
void MeasureTime()
{
    const int64_t previous = g_FrameLoop.frameClock;
    const int64_t now = Timing_GetMicroseconds();
    g_FrameLoop.frameClock = now;
    g_FrameLoop.workStart = std::min(g_FrameLoop.workStart, now);
    TimeSource_AddRealTime(now - previous);
}

// The rate this frame aims at; false when the frame-rate timer runs in real-time mode (no fixed rate).
bool ChooseTarget()
{
    int32_t target = 60;
    bool fixedRate = true;
    if (g_RoomLayersEnabled)
    {
        g_FrameRateTimer.Tick();
        if (g_FrameRateTimer.Rate() > 0.0)
            target = int32_t(g_FrameRateTimer.GetFPS());
        else
            fixedRate = false;
    }
    else if (Room_Current)
    {
        if (Room_Current->speed <= 0) Room_Current->speed = 1;
        target = Room_Current->speed;
    }
    g_FrameLoop.targetFps = target;
    return fixedRate;
}

// Sleeps the rest of the frame, or leaves the wait to whole vertical blanks; freed objects are deleted meanwhile.
void Wait(bool fixedRate)
{
    int64_t elapsed = g_FrameLoop.frameClock - g_FrameLoop.workStart;
    if (g_ProfilerOn) elapsed -= int64_t(g_Profiler.PreviousOverhead());
    int64_t budget = Pacing_SleepBudget(g_FrameLoop.targetFps, elapsed, !fixedRate);
    g_framePeriod = 0;
    if (!g_FrameLoop.frameWait) return;
    DisplayState& display = g_DisplayState;
    bool byBlanks = false;
    if (display.timingMethod == 1 && !display.fellBackToSleep)
    {
        const PacingChoice choice =
            Pacing_ChooseBlanks(display.refreshRate, g_FrameLoop.targetFps, fixedRate, display.vsync, budget);
        display.swapInterval = choice.swapInterval;
        // Whole blanks take the place of any sleep, however long.
        byBlanks =
            Pacing_ChooseBlanks(display.refreshRate, g_FrameLoop.targetFps, fixedRate, display.vsync, 1).sleepBudget ==
            0;
        budget = choice.sleepBudget;
        Run_SetSwapInterval(display.swapInterval);
    }
    if (fixedRate && !byBlanks) g_framePeriod = Pacing_SleepBudget(g_FrameLoop.targetFps, 0, false);
    RunPhaseMarker bar("TimingWait", 0xff804040u, 20);
    if (g_JobManager.m_workers) budget = JobManager_ServiceWhileWaiting(&g_JobManager, budget);
    if (budget > 0) budget = Run_FreeDeferredWhileWaiting(budget);
    Timing_Sleep(budget, true);
}

// The frame's work begins, and the frame is counted in the second it was due in. On schedule, a frame's work is due one
// period after the previous frame's: a sleep that woke late (a busy machine's timer) shifts neither the schedule nor
// the frame into the next second, and the next frame's sleep is shorter by as much, so frames whose work fits their
// budget come at the target rate and `fps` reads it. A frame later than a whole period is a frame the rate lost: the
// schedule starts again from it.
void CountFrame()
{
    const int64_t now = Timing_GetMicroseconds();
    FrameLoopState& f = g_FrameLoop;
    const int64_t due = f.workStart + g_framePeriod;
    f.workStart = g_framePeriod > 0 && now >= due && now - due < g_framePeriod ? due : now;
    g_workBegan = now;
    f.secondStart = std::min(f.secondStart, f.workStart);
    if (f.workStart / 1000000 > f.secondStart / 1000000)
    {
        f.fps = f.framesThisSecond;
        f.secondStart = f.workStart;
        f.framesThisSecond = 0;
    }
    ++f.framesThisSecond;
}

void Step()
{
    Run_ReadDisplay();
    GR_D3D_StartFrame();
    DebugOverlay_StartFrame();
    g_Profiler.BeginStep();
    Run_Step();
    g_Profiler.EndStep();
    IO_DrawVirtualKeys();
}

// Presents unless the step asked to move to a room (the codes that end, restart or load are negative and present).
void Present()
{
    const bool present = g_RunState.newRoom < 0 && g_RunState.drawEvents;
    DebugOverlay_FrameEnd();
    GR_D3D_EndFrame(present);
}

void EndFrame()
{
    g_Profiler.EndFrame();
    Debug_Update();
}

int32_t GameSpeed()
{
    if (!g_RunState.running || !Room_Current) return kStoppedSpeed;
    if (g_RoomLayersEnabled) return int32_t(g_FrameRateTimer.GetFPS());
    return std::max(Room_Current->speed, 1);
}

// One frame under the run lock; true when the room change ended the game.
bool LockedWork()
{
    MutexGuard lock(g_RunLock);
    Audio_Tick();
    if (!g_RunState.debuggerWait)
    {
        Display_FrameTick();
        Step();
        Present();
        if (Runner_GameChangePending()) g_RunState.newRoom = ROOM_CHANGE_END_NOW;
        if (Run_ApplyRoomChange()) return true;
    }
    EndFrame();
    const int64_t work = Timing_GetMicroseconds() - g_workBegan;
    g_FrameLoop.fpsReal = work > 0 ? 1000000.0 / double(work) : 0.0;
    return false;
}

int32_t Frame()
{
    BeginFrame();
    MeasureTime();
    Wait(ChooseTarget());
    if (!g_RunState.running)
    {
        g_Profiler.EndFrame();
        return kStoppedSpeed;
    }
    CountFrame();
    if (LockedWork()) return kStoppedSpeed;
    return GameSpeed();
}

} // namespace

void Run_Start()
{
    if (!g_RunState.running)
    {
        g_RunState.running = true;
        Run_StartGame();
    }
    g_RunState.debuggerWait = false;
    const int64_t now = Timing_GetMicroseconds();
    g_FrameLoop.workStart = g_FrameLoop.secondStart = now;
    g_FrameLoop.fps = 0;
    g_FrameLoop.framesThisSecond = 0;
    Window_ProcessMessages();
    g_MainConsole->Output("**********************************.\n");
    g_MainConsole->Output("Entering main loop.\n");
    g_MainConsole->Output("**********************************.\n");
    g_FrameLoop.stepStart = g_FrameLoop.frameClock = Timing_GetMicroseconds();
    if (!g_LoadedGame.firstPass.header.quiet)
        g_Profiler.Init(g_CommandLine.profileDumpFile.c_str(), g_CommandLine.profileDumpSeconds);
    // A debugger that paused the game at start keeps it held.
    if (Debug_IsPaused())
    {
        g_RunState.debuggerWait = true;
        g_MainConsole->Output("...Waiting for debugger to connect...\n");
    }
}

int32_t Run_Frame()
{
    try
    {
        return Frame();
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
}

int32_t Run_RunGame(LoadedGame&)
{
    while (g_RunState.running)
    {
        IO_CopyPointerFrame();
        Run_Frame();
        Runner_TerminalFollowsDeveloperMode();
        Window_ProcessMessages();
        if (Window_QuitPosted())
        {
            g_RunState.running = false;
            g_RunState.quit = true;
        }
    }
    Run_EndGame();
    return Game_EndExitCode();
}
