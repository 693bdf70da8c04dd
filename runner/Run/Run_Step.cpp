// The step, its pieces for a replacement step and the rollback frames.
#include "Run/Run_Step.h"

#include "Function/Function_Quorvant.h"
#include "Audio/Audio_Main.h"
#include "Video/Video_Main.h"
#include "Collector/GC_Collect.h"
#include "Graphics/StateManager.h"
#include "Run/Run_Snapshot.h"
#include "Input/IO_Input.h"
#include "Instance/Instance_Main.h"
#include "Instance/Instance_RollbackHooks.h"
#include "Particle/Particle_Layers.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"
#include "RoomRender/Room_Pending.h"
#include "Run/Run_FrameState.h"
#include "Run/Run_Options.h"
#include "Base/Pacing.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Groups.h"

#include <vector>

namespace
{

StepCallback g_stepCallback = nullptr;
StepContext g_stepContext;

// The game may ask to stand still while its window is not the active one.
bool PausedWithoutFocus()
{
    return g_GameOptions.Has(GameOptionBit::FreezeWhenInactive) && Window_Get() && !g_WindowState.focus;
}

void PerformPendingLoad()
{
    Game_PerformPendingLoad();
}

void RemoveDestroyedInstances()
{
    if (Room_Current) Room_Current->RemoveDestroyedInstances(false);
}

} // namespace

void Run_Step()
{
    // While a callback is installed it owns the whole tick: nothing below runs after it returns,
    // so any phase it leaves out does not happen in that tick.
    if (g_stepCallback)
    {
        g_stepCallback(&g_stepContext);
        return;
    }
    Run_StepGC();
    PerformPendingLoad();
    Run_StepIO();
    // Leaving only here matters: stepStart has already been renewed, so the first tick after focus
    // returns gets an ordinary delta time instead of the length of the whole pause.
    if (PausedWithoutFocus()) return;
    Run_StepUpdate();
    Run_StepDraw();
    Run_StepCollect();
}

void Run_StepGC()
{
    // The clock is read once and used for both values, so no time is lost between ticks: starts at
    // 1000000 and 1016667 give a delta of 16667 microseconds, and the next one counts from
    // 1016667.
    const int64_t now = Timing_GetMicroseconds();
    g_FrameLoop.deltaTime = now - g_FrameLoop.stepStart;
    g_FrameLoop.stepStart = now;
    RenderStateManager::ApplyAllStates();
}

void Run_StepIO()
{
    RunPhaseMarker bar("IO&Quorvant", 0xff00ff00u, PROFILER_NONE);
    IO_Update();
    Platform_UpdatePauseEvent();
}

void Run_StepUpdate()
{
    Run_Update();
}

void Run_StepDraw()
{
    // The update just before may have requested a room change; the old room is then neither drawn
    // nor scrolled, and g_DrawnStepCount does not advance.
    if (g_RunState.RoomChangePending()) return;
    {
        // The inner block ends this marker's lifetime before the one for scrolling is constructed,
        // so the two phases do not overlap.
        RunPhaseMarker bar("Draw", 0xff00ffffu, PROFILER_NONE);
        TextureLoadManager_UpdateStep();
        // Stands outside the drawEvents test, so destroyed instances leave the room even while
        // drawing is switched off.
        RemoveDestroyedInstances();
        if (g_RunState.drawEvents)
        {
            Run_Draw();
            Room_ProcessPending();
        }
    }
    RunPhaseMarker bar("Scroll", 0xff008080u, PROFILER_NONE);
    if (Room_Current) Room_Current->ScrollBackgrounds();
    Video_Update();
    Room_ProcessPending();
    ++g_DrawnStepCount;
}

void Run_StepCollect()
{
    // Tested again because code run by Run_StepDraw may have requested a room change after that
    // function made its own test.
    if (g_RunState.RoomChangePending()) return;
    RunPhaseMarker bar("Garbage Collector", 0xffff0000u, PROFILER_NONE);
    GC_Collect(-1);
}

bool Run_StepRoomChange()
{
    return Run_ApplyRoomChange();
}

void Run_SetStepCallback(StepCallback callback)
{
    g_stepCallback = callback;
}

StepContext* Run_GetStepContext()
{
    // The address stays the same for the whole run, so a user pointer stored through it is what
    // the installed callback receives.
    return &g_stepContext;
}

void Run_SetRollbackFrame(int64_t frame)
{
    Rollback_CurrentFrame = frame;
}

int64_t Run_GetRollbackFrame()
{
    return Rollback_CurrentFrame;
}

void Run_SetConfirmedFrame(int64_t frame)
{
    Rollback_SyncFrame = frame;
}

int64_t Run_GetConfirmedFrame()
{
    return Rollback_SyncFrame;
}

void Run_SetRollbackMode(bool on)
{
    // The mode has no variable of its own: it is the guard's active flag, and Run_GetRollbackMode
    // reports whatever was last written there.
    g_ManagedObjectGuard.active = on;
}

bool Run_GetRollbackMode()
{
    return g_ManagedObjectGuard.active;
}
