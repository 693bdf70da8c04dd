// The timeline members of the "Resource.." family: queries, new and deleted timelines, moments.
#include "Function/Function_Resource.h"

#include "Function/Function_Method.h"
#include "Function/Function_ResourceArgs.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Main.h"
#include "Platform/Console.h"
#include "TimeLine/TimeLine.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Error.h"

using namespace resource_args;

namespace
{

// Null when TimeLine_Get has no timeline for argument 0; each caller tests for it before use.
CTimeLine* Arg(RValue* args, int argc)
{
    return TimeLine_Get(Int(args, argc, 0));
}

// Instances follow a delete: those on the deleted timeline lose it, those on later ones move down with it.
void FollowDelete(CInstance* instance, void* user)
{
    int32_t deleted = *static_cast<int32_t*>(user);
    InstancePathTimelineState* state = instance->PathState();
    // With timeline 3 deleted, an instance on 5 moves to 4, one on 3 gets -1 and stops running,
    // and one on 2 is untouched. An instance without a timeline holds -1, which is below a valid
    // index, so it is left alone as well.
    if (!state || state->timeline.index < deleted) return;
    if (state->timeline.index == deleted)
    {
        state->timeline.index = -1;
        instance->m_instanceFlags &= ~TIMELINE_FLAG_RUNNING;
    }
    else
        --state->timeline.index;
}

} // namespace

void F_TimelineExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(TimeLine_Exists(Int(args, argc, 0)) ? 1.0 : 0.0);
}

void F_TimelineGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    const char* name = TimeLine_GetName(Int(args, argc, 0));
    result.SetString(name ? name : "");
}

void F_TimelineAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)argc, (void)args;
    result.SetReal(TimeLine_Add());
}

void F_TimelineDelete(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    int32_t index = Int(args, argc, 0);
    if (!TimeLine_Delete(index))
    {
        result.SetReal(0);
        Error_Report("Trying to delete non-existing timeline.");
        return;
    }
    // Instances are renumbered only after the delete succeeded, and against the index it had
    // before the later timelines moved down. A failed delete must not reach this, or running
    // timelines would shift for nothing.
    Instance_ForEachInIdMap(&FollowDelete, &index);
    result.SetReal(1);
}

void F_TimelineMomentClear(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CTimeLine* t = Arg(args, argc);
    int32_t step = Int(args, argc, 1);
    if (t) t->ClearMoment(step);
}

void F_TimelineClear(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    if (CTimeLine* t = Arg(args, argc)) t->Clear();
}

void F_TimelineMomentAdd(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result, (void)argc, (void)args;
    g_DebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

void F_TimelineMomentAddScript(PW_BUILTIN_ARGS)
{
    (void)self, (void)other, (void)result;
    CTimeLine* t = Arg(args, argc);
    if (!t) return;
    int32_t step = Int(args, argc, 1);
    RValue* f = &Builtin_ArgArray(args, argc, 2)[2];
    // A callable object is resolved to its function index; other values are read as a number that
    // already is one.
    int32_t function = f->Is(ValueKind::Object) && JS_IsCallable(*f)
                           ? Method_GetFunctionIndex(static_cast<CScriptRef*>(f->pObj))
                           : Int(args, argc, 2);
    // Ids from FUNCTION_ID_SCRIPT_BASE up are scripts and are stored without the base, so base + 7
    // becomes Script(7). Lower ids are kept unchanged as built-ins.
    TimeLineEntry entry = function >= FUNCTION_ID_SCRIPT_BASE
                              ? TimeLineEntry::Script(function - FUNCTION_ID_SCRIPT_BASE)
                              : TimeLineEntry::Builtin(function);
    // A step that already has a moment gets its entry replaced, so repeated calls for one step do
    // not pile up moments.
    if (t->FindMoment(step) >= 0)
        t->SetMoment(step, entry);
    else
        t->AddMoment(step, entry);
}

void F_TimelineSize(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CTimeLine* t = Arg(args, argc);
    result.SetReal(t ? t->GetMomentCount() : -1);
}

void F_TimelineMaxMoment(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    CTimeLine* t = Arg(args, argc);
    // Taking the last moment as the latest relies on the timeline keeping its moments in ascending
    // order of time.
    result.SetReal(t ? t->GetMomentTime(t->GetMomentCount() - 1) : -1);
}
