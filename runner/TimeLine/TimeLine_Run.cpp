// Running timelines: one moment on an instance, one instance's step, and the update's timeline phase.
#include "Instance/Instance.h"
#include "Room/Room_Main.h"
#include "VM/VM_EventContext.h"
#include "Instance/Instance_Dispatch.h"
#include "Variable/Variable_RunState.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "Value/RValue.h"

void TimeLine_ExecuteMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment)
{
    // Tested for each moment, so once a moment asks for a room change, the remaining moments of
    // the same step are passed over while the position still moves on.
    if (g_RunState.RoomChangePending()) return;
    CTimeLine* t = TimeLine_Get(timeline);
    if (!t) return;
    // A copy, and the timeline is not touched again once the scope is set up, so the code being
    // run may edit or delete it.
    TimeLineEntry entry = t->GetMomentEntry(moment);
    if (entry.kind == TimeLineEntry::Kind::None) return;
    RunEventScope scope(EVENT_TYPE_TIMELINE, t->GetMomentTime(moment), timeline);
    if (entry.kind == TimeLineEntry::Kind::Script)
    {
        RValue result;
        Script_Execute(entry.index, self, other, 0, &result, nullptr);
        result.Free();
    }
    else if (entry.kind == TimeLineEntry::Kind::Builtin)
    {
        if (entry.index >= 0 && entry.index < Builtin_Count())
        {
            RValue result;
            Builtin_Entry(entry.index)->function(result, self, other, 0, nullptr);
            result.Free();
        }
    }
    else if (entry.index >= 0)
    {
        CCode code(entry.index, 0);
        Event_ExecuteCode(&code, self, other);
    }
}

// Position, previous position and speed are read once at the start, so a speed set by a moment
// takes effect from the next step.
void TimeLine_StepInstance(CInstance* instance, TimeLineInstanceState& state)
{
    const int32_t index = state.index;
    CTimeLine* t = TimeLine_Get(index);
    if (!t || t->GetMomentCount() == 0) return;
    const float p = state.position;
    const float q = state.previous;
    const float s = state.speed;
    const float next = p + s;

    if (s >= 0)
    {
        // Speed 0 runs what lies between where the position was and where it has been put since.
        int32_t first = t->FirstMomentAtOrAfter(s == 0 ? q : p);
        // The end is exclusive: from position 4 at speed 2, the moments at 4 and 5 run and the one
        // at 6 waits for the next step. At speed 0 the end is the current position, so moving it
        // from 3 to 7 runs 3 up to 6.
        int32_t end = t->FirstMomentAtOrAfter(next);
        for (int32_t m = first; m < end; ++m)
            TimeLine_ExecuteMoment(instance, instance, index, m);
    }
    else
    {
        // Backwards mirrors forwards: the moments in (p + s, p], latest first.
        for (int32_t m = t->LastMomentAtOrBefore(p); m >= 0; --m)
        {
            // Looked up again on each pass because the moment just run may have deleted or
            // shortened the timeline. From position 6 at speed -2, times 6 and 5 run and 4 ends
            // the loop.
            CTimeLine* now = TimeLine_Get(index);
            if (!now || m >= now->GetMomentCount() || double(now->GetMomentTime(m)) <= double(next)) break;
            TimeLine_ExecuteMoment(instance, instance, index, m);
        }
    }

    // A moment that set the position keeps it.
    if (state.position == p) state.position = next;
    // Takes the position from before the move, so at speed 0 the next step finds nothing left to
    // run unless the position is changed again.
    state.previous = p;

    if (instance && (instance->m_instanceFlags & TIMELINE_FLAG_LOOPS))
    {
        CTimeLine* now = TimeLine_Get(index);
        if (now && now->GetMomentCount() > 0)
        {
            float last = static_cast<float>(now->GetMomentTime(now->GetMomentCount() - 1));
            // Strictly past the last moment: with the last at 10 and speed 1, position 10 stays so
            // that moment runs in the next step, and 11 then wraps to exactly 0 with no remainder
            // carried over.
            if (s >= 0 && state.position > last)
                state.position = 0;
            else if (s < 0 && state.position < 0)
                state.position = last;
        }
    }
}

namespace
{

struct PhaseContext
{
    uint64_t pass;
};

void VisitInstance(CInstance* instance, void* user)
{
    const PhaseContext& ctx = *static_cast<const PhaseContext*>(user);
    // Instances whose creation pass is later than the one taken at the start of the phase are left
    // out.
    if (!instance || !instance->IsLive() || instance->m_creationPass > ctx.pass) return;
    if (!(instance->m_instanceFlags & TIMELINE_FLAG_RUNNING)) return;
    InstancePathTimelineState* owned = instance->PathState();
    TimeLineInstanceState* state = owned ? &owned->timeline : nullptr;
    if (!state || state->index < 0) return;
    CTimeLine* t = TimeLine_Get(state->index);
    if (!t || t->GetMomentCount() == 0) return;
    TimeLine_StepInstance(instance, *state);
}

} // namespace

void Run_PerformTimelines()
{
    if (!Room_Current) return;
    // Taken once before the walk, so every instance is compared with the same pass.
    PhaseContext ctx{Instance_TakeEventPass()};
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        // Read before the visit, because the moments run there may unlink this instance from the
        // list.
        CInstance* next = i->m_pNext;
        VisitInstance(i, &ctx);
        i = next;
    }
}
