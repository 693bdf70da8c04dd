// Event dispatch: PerformEvent and its entry points, the exception boundary, event passes over the event lists.
#include "Instance/Instance_Dispatch.h"

#include "Value/Value_Error.h"
#include "VM/VM_Exception.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "VM/VM_EventContext.h"
#include "Instance/Instance_DispatchPass.h"
#include "Variable/Variable_RunState.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine.h"

// Turns an event on an instance into one handler run. PerformEvent checks that self is an instance
// and that the event may run now, looks the handler up, and sends it through the depth guard and
// event scope to Event_Execute, which calls a compiled function or falls back to
// Code_ExecuteReported. PerformEventForInstance and PerformListedEvent catch script exceptions
// around that path, while PerformEvent, PerformEventForAll and Event_Inherited let them travel on
// to an enclosing boundary. The nesting depth and argument_relative are shared globals, changed by
// scoped objects that put them back even when an exception unwinds.
bool g_ArgumentRelative = false;

namespace
{

int32_t g_dispatchDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++g_dispatchDepth; }
    ~DepthGuard() { --g_dispatchDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// The depth guard and the run of a handler.
void RunHandler(const CEvent* event, QoObjectBase* self, CInstance* other, int32_t type, int32_t subtype)
{
    // Counted before the test, so with a maximum of 32 the 32nd nested handler still runs and the
    // 33rd is refused. The destructor also lowers the count on the refusing return.
    DepthGuard depth;
    if (g_dispatchDepth > EVENT_DISPATCH_MAX_DEPTH)
    {
        Error_Report("PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
        return;
    }
    // The scope gets the object that defined the handler, which for an inherited event is an
    // ancestor of self's object; Event_Inherited climbs from there.
    RunEventScope scope(type, subtype, event->objectIndex);
    Event_Execute(event, self, other);
}

// The lookup, then the handler.
void Dispatch(const CObject* object, QoObjectBase* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (!object) return;
    if (const CEvent* event = object->GetEvent(uint32_t(type), subtype)) RunHandler(event, self, other, type, subtype);
}

// While a room is being left only the events that set up or tear down what moves on may run.
bool RunsWhileRoomChangePending(const CInstance* self, int32_t type)
{
    switch (type)
    {
    case int32_t(EventType::Create):
    case int32_t(EventType::Destroy):
    case int32_t(EventType::Alarm):
    case int32_t(EventType::Other):
    case int32_t(EventType::PreCreate):
        // Room_Current is read without a test here because MayRun has already returned for a null
        // room.
        return (self->m_instanceFlags & INSTANCE_FLAG_PERSISTENT) || Room_Current->persistent;
    default:
        return false;
    }
}

// Whether the event may run on an instance now (PerformEvent's rules for a current room and a pending change).
bool MayRun(const CInstance* self, int32_t type)
{
    if (!Room_Current) return false;
    // Clean Up is settled before the pending change is looked at, so it also runs for instances
    // that are not persistent while their room is being left.
    if (type == int32_t(EventType::CleanUp)) return !g_ErrorFlag;
    return !g_RunState.RoomChangePending() || RunsWhileRoomChangePending(self, type);
}

} // namespace

void PerformEvent(QoObjectBase* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    if (!self || self->Kind() != ObjectKind::Instance)
    {
        Error_Report("Attempt to dispatch event on non-instance object");
        return;
    }
    if (!MayRun(static_cast<const CInstance*>(self), type)) return;
    Dispatch(Object_Get(objectIndex), self, other, type, subtype);
}

void PerformEventForInstance(CInstance* self, CInstance* other, int32_t type, int32_t subtype)
{
    if (!self) return;
    try
    {
        PerformEvent(self, other, self->m_objectIndex, type, subtype);
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
}

void PerformListedEvent(CInstance* self, const CObject* listed, const CEvent* handler, int32_t type, int32_t subtype)
{
    // An instance whose object is changing sits in the old object's list but runs the new object's handlers.
    if (self->m_objectIndex != listed->index)
    {
        PerformEventForInstance(self, self, type, subtype);
        return;
    }
    if (!handler || !MayRun(self, type)) return;
    try
    {
        RunHandler(handler, self, self, type, subtype);
    }
    catch (const QoPWLException& e)
    {
        VM_UnhandledException(e.Value());
    }
}

void Event_Inherited(QoObjectBase* self, QoObjectBase* other)
{
    const CObject* running = Object_Get(g_CurrentEvent.object);
    if (!running)
    {
        Error_Report("Attempt to dispatch event on non-instance object");
        return;
    }
    auto* otherInstance = other && other->Kind() == ObjectKind::Instance ? static_cast<CInstance*>(other) : nullptr;
    // The climb starts at the defining object, not at self's own. If C inherits from B and B from
    // A, a handler of B running on a C instance goes on to A; starting from C would find B's
    // handler again and recurse up to the depth limit.
    PerformEvent(self, otherInstance, running->parentIndex, g_CurrentEvent.type, g_CurrentEvent.number);
}

void PerformEventForAll(int32_t type, int32_t subtype)
{
    if (g_RunState.RoomChangePending() || !Room_Current) return;
    for (CInstance* i = Room_Current->activeInstances.first; i;)
    {
        CInstance* next = i->m_pNext;
        if (i->IsLive()) PerformEvent(i, i, i->m_objectIndex, type, subtype);
        i = next;
    }
}

void PerformEventAsObject(QoObjectBase* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype)
{
    Dispatch(Object_Get(objectIndex), self, other, type, subtype);
}

namespace
{

// argument_relative off while a handler runs, put back afterwards.
struct ArgumentRelativeOff
{
    ArgumentRelativeOff() : saved(g_ArgumentRelative) { g_ArgumentRelative = false; }
    ~ArgumentRelativeOff() { g_ArgumentRelative = saved; }
    ArgumentRelativeOff(const ArgumentRelativeOff&) = delete;
    ArgumentRelativeOff& operator=(const ArgumentRelativeOff&) = delete;
    bool saved;
};

// A compiled handler called directly: what Code_Execute does for it, without the result it does not make.
void RunCompiled(CompiledEventFunction handler, QoObjectBase* self, QoObjectBase* other)
{
    ArgumentRelativeOff off;
    g_ErrorFlag = false;
    handler(self, other);
}

} // namespace

bool Event_Execute(const CEvent* event, QoObjectBase* self, QoObjectBase* other)
{
    if (!event || !event->code) return true;
    // The record remembers which code its compiled function was looked up for. A null answer is
    // kept too, so code without a compiled function is not looked up on every run, while a changed
    // code pointer brings a new lookup.
    if (event->resolved != event->code)
    {
        event->compiled = Code_CompiledEventFunction(event->code);
        event->resolved = event->code;
    }
    if (event->compiled && g_CodeExecutionEnabled)
    {
        RunCompiled(event->compiled, self, other);
        return true;
    }
    return Event_ExecuteCode(event->code, self, other);
}

bool Event_ExecuteCode(CCode* code, QoObjectBase* self, QoObjectBase* other)
{
    if (!code) return true;
    // Only a code object is at hand here, with no event record to keep the answer in, so the
    // lookup is made on each call.
    if (const CompiledEventFunction handler = Code_CompiledEventFunction(code); handler && g_CodeExecutionEnabled)
    {
        RunCompiled(handler, self, other);
        return true;
    }
    ArgumentRelativeOff off;
    RValue result;
    const bool ok = Code_ExecuteReported(self, other, code, &result, nullptr);
    // The handler's result is not used, but whatever it holds is released, whether or not the run
    // succeeded.
    result.Free();
    return ok;
}

int32_t Event_DispatchDepth()
{
    return g_dispatchDepth;
}

void Event_PerformToAll(int32_t type, int32_t subtype)
{
    Event_ForEachListed(type, subtype,
                        [&](CInstance* i, const CObject* listed, const CEvent* handler)
                        { PerformListedEvent(i, listed, handler, type, subtype); });
}
