// The step: one game tick with its fixed order of phases, the update's event phases, the pending-work pass after
// every phase (RoomRender/Room_Pending.h), and the pieces rollback multiplayer calls when it replaces the step.
#pragma once

#include <cstdint>

// One game step: delta_time, render states, a pending game load, input, then (unless the game is paused while the
// window has no focus) the update, and, while no room change is pending, drawing, scrolling and one collection step.
void Run_Step();
// The update: begin step, network, timelines, time sources, alarms, keyboard, joysticks, mouse, step, motion,
// outside and view events, async events, collisions, end step, particles. After each phase the pending work is
// applied, and the update stops as soon as a room change is pending.
void Run_Update();

// ---- Rollback multiplayer's own step ----
// What the replacement step receives; it calls the pieces below in its own order.
struct StepContext
{
    void* user = nullptr;
};
using StepCallback = void (*)(StepContext* context);
// Installs a step of its own (null restores the normal step).
void Run_SetStepCallback(StepCallback callback);
StepContext* Run_GetStepContext();
void Run_StepGC();         // delta_time and the render states
void Run_StepIO();         // input and platform pause events
void Run_StepUpdate();     // Run_Update
void Run_StepDraw();       // texture loads, destroyed instances, drawing and scrolling (no collection)
void Run_StepCollect();    // one collection step, unless a room change is pending
bool Run_StepRoomChange(); // Run_ApplyRoomChange: true when the game ends

// The rollback frames, kept with the instance code's destroy bookkeeping.
void Run_SetRollbackFrame(int64_t frame);
int64_t Run_GetRollbackFrame();
void Run_SetConfirmedFrame(int64_t frame);
int64_t Run_GetConfirmedFrame();
void Run_SetRollbackMode(bool on);
bool Run_GetRollbackMode();
