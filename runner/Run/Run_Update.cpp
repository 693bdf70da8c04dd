// The update: its phases in their fixed order, each followed by the pending work and the room-change stop.
#include "Sequence/Sequence_Instance.h"
#include "RoomRender/Room_Pending.h"
#include "Run/Run_Step.h"

#include "Input/IO_EventPasses.h"
#include "Instance/Instance.h"
#include "Motion/Motion_Main.h"
#include "Room/Room_Main.h"
#include "Object/Object_Class.h"
#include "Instance/Instance_Dispatch.h"
#include "Run/Run_FrameState.h"
#include "Base/Pacing.h"
#include "Run/Run_StepPhases.h"
#include "Run/Run_Update.h"
#include "Network/Network_Table.h"
#include "Effect/Effect_Instance.h"
#include "Particle/Particle_System.h"
#include "Physics/Physics_World.h"

#include "Collision/Collision_Main.h"
#include "Run/Run_Window.h"
#include "Run/TimeSource.h"
#include "TimeLine/TimeLine.h"

#include <cmath>

namespace
{

constexpr int32_t kStep = int32_t(EventType::Step);

// After a phase: its pending work is applied, and the update ends when game code asked for a room change.
bool Stop()
{
    Room_ProcessPending();
    return g_RunState.RoomChangePending();
}

struct BeginStepNotes
{
    bool anyTimeline = false;
    bool anyPath = false;
};

// Previous positions and image advance of every instance, layer animation, then the Begin Step handlers.
BeginStepNotes BeginStep(CRoom* room)
{
    BeginStepNotes notes;
    for (CInstance* i = room ? room->activeInstances.first : nullptr; i;)
    {
        CInstance* next = i->m_pNext;
        i->m_xprevious = i->m_x;
        i->m_yprevious = i->m_y;
        if (InstancePathTimelineState* p = i->PathState())
        {
            p->pathPositionPrevious = p->pathPosition;
            notes.anyPath |= p->pathIndex >= 0;
        }
        notes.anyTimeline |= i->HasFlag(INSTANCE_FLAG_TIMELINE_RUNNING);
        Run_AdvanceImage(i);
        i = next;
    }
    if (room) room->UpdateLayers();
    CSequenceManager_PerformEvent(room, kStep, EVENT_STEP_BEGIN);
    Run_PerformStepEvent(EVENT_STEP_BEGIN);
    return notes;
}

void Timelines(const BeginStepNotes& notes)
{
    if (notes.anyTimeline) Run_PerformTimelines();
}

void MouseEvents()
{
    Event_MousePass();
}

void Step(CRoom* room)
{
    EffectsManager_Step(room);
    CSequenceManager_Update(room);
    CSequenceManager_PerformEvent(room, kStep, EVENT_STEP_NORMAL);
    Run_PerformStepEvent(EVENT_STEP_NORMAL);
}

// A room with a physics world steps the world in place of friction, gravity, paths and speed.
void Motion(CRoom* room, const BeginStepNotes& notes)
{
    Sequence_DeliverSpriteMessages();
    Sequence_ClearSpriteMessages();
    RunPhaseMarker marker(5);
    if (room && room->physicsWorld)
    {
        const int32_t speed = g_RoomLayersEnabled ? int32_t(g_FrameRateTimer.GetFPS()) : room->speed;
        room->physicsWorld->Step(speed, notes.anyPath);
        return;
    }
    Motion_Phase(room);
}

// Collision events run only in rooms without a physics world; false when they did not run.
bool Collisions(CRoom* room)
{
    if (!room || room->physicsWorld) return false;
    RunPhaseMarker marker(0);
    Collision_ProcessEvents();
    return true;
}

void EndStep(CRoom* room)
{
    CSequenceManager_PerformEvent(room, kStep, EVENT_STEP_END);
    Run_PerformStepEvent(EVENT_STEP_END);
}

void Particles()
{
    RunPhaseMarker marker(11);
    ParticleSystem_UpdateAll();
}

} // namespace

void Run_Update()
{
    RunPhaseMarker bar("Update", 0xff0000ffu, PROFILER_NONE);
    CRoom* room = Room_Current;
    const BeginStepNotes notes = BeginStep(room);
    if (Stop()) return;
    Network_Update();
    if (Stop()) return;
    Timelines(notes);
    if (Stop()) return;
    Run_TickTimeSources(g_FrameLoop.deltaTime);
    if (Stop()) return;
    Run_PerformAlarms();
    if (Stop()) return;
    Run_PerformKeyboardEvents();
    if (Stop()) return;
    Run_PerformJoystickEvents();
    if (Stop()) return;
    MouseEvents();
    if (Stop()) return;
    Step(room);
    if (Stop()) return;
    Motion(room, notes);
    if (Stop()) return;
    Run_PerformOutsideEvents();
    if (Stop()) return;
    Async_ProcessQueue();
    if (Stop()) return;
    if (Collisions(room) && Stop()) return;
    EndStep(room);
    if (Stop()) return;
    Particles();
}
