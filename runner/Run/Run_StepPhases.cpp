// Step events, alarms, the keyboard pass and the legacy joystick events.
#include "Run/Run_StepPhases.h"

#include "Input/Gamepad.h"
#include "Input/IO_EventPasses.h"
#include "Run/Run_CommandLine.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_Alarms.h"
#include "Instance/Instance_DispatchPass.h"
#include "Run/Run_FrameState.h"

#include <algorithm>
#include <vector>

void Run_PerformStepEvent(int32_t subtype)
{
    RunPhaseMarker marker(4);
    Event_PerformToAll(int32_t(EventType::Step), subtype);
}

namespace
{

// An armed instance of a listed object, in the order the walk of the event list meets it: by object (the lists are in
// ascending object order), then by place in the object's own list.
struct ArmedVisit
{
    int32_t objectIndex;
    uint64_t sequence;
    CInstance* instance;
};
std::vector<ArmedVisit> g_armedVisits;

[[gnu::always_inline]] inline void CountDown(CInstance* i, const CObject* listed, const CEvent* handler, int32_t k)
{
    int32_t& alarm = i->m_alarms[k];
    if (alarm >= 0 && --alarm < 0) ArmedAlarms_Disarmed(i);
    if (alarm == 0) PerformListedEvent(i, listed, handler, int32_t(EventType::Alarm), k);
}

// Alarm k counted down on every listed instance that has it set, in the order of the walk over every listed instance
// (where the others would count nothing). Once a handler changes the object lists or sets an alarm k that was unset,
// the rest of the pass is that walk itself, from the instance the walk would take next.
void PerformAlarm(uint64_t pass, int32_t k)
{
    constexpr int32_t type = int32_t(EventType::Alarm);
    const int32_t listed = EventList_Count(uint32_t(type), k);
    if (listed == 0) return;
    const int32_t* items = EventList_Items(uint32_t(type), k);
    // When most listed instances may have an alarm set, gathering and ordering them costs more than the walk.
    int64_t walked = 0;
    for (int32_t r = 0; r < listed; ++r)
        if (const CObject* o = Object_Get(items[r])) walked += o->ownInstances.Count();
    if (int64_t(g_ArmedAlarms.instances.size()) * 2 >= walked)
    {
        Event_ForEachListedIn(pass, type, k,
                              [k](CInstance* i, const CObject* listed, const CEvent* handler)
                              { CountDown(i, listed, handler, k); });
        return;
    }
    std::vector<ArmedVisit>& visits = g_armedVisits;
    visits.clear();
    if (visits.capacity() < g_ArmedAlarms.instances.capacity()) visits.reserve(g_ArmedAlarms.instances.capacity());
    for (CInstance* i : g_ArmedAlarms.instances)
    {
        const CObject* o = i->m_pListedObject;
        if (i->m_alarms[k] < 0 || !o || i->m_creationPass > pass) continue;
        if (!std::binary_search(items, items + listed, o->index)) continue;
        visits.push_back({o->index, i->m_listSequence, i});
    }
    if (visits.empty()) return;
    auto walkOrder = [](const ArmedVisit& a, const ArmedVisit& b)
    { return a.objectIndex != b.objectIndex ? a.objectIndex < b.objectIndex : a.sequence < b.sequence; };
    if (!std::is_sorted(visits.begin(), visits.end(), walkOrder)) std::sort(visits.begin(), visits.end(), walkOrder);
    const uint64_t lists = g_ObjectListsGeneration;
    const uint64_t armings = g_ArmedAlarms.armings[k];
    const CObject* object = nullptr;
    const CEvent* handler = nullptr;
    for (size_t v = 0, n = visits.size(); v < n; ++v)
    {
        CInstance* i = visits[v].instance;
        if (!object || object->index != visits[v].objectIndex)
        {
            object = Object_Get(visits[v].objectIndex);
            handler = object->GetEvent(uint32_t(type), k);
        }
        if (!i->IsLive()) continue;
        if (i->m_alarms[k] != 1)
        {
            CountDown(i, object, handler, k); // nothing runs
            continue;
        }
        const uint64_t stamp = i->m_listSequence;
        // Out of the lists that were emptied: the walk would not meet it.
        if (!object->ownInstances.Contains(i, stamp)) continue;
        CountDown(i, object, handler, k);
        if (g_ObjectListsGeneration == lists && g_ArmedAlarms.armings[k] == armings) continue;
        const int32_t at = int32_t(std::lower_bound(items, items + listed, object->index) - items);
        Event_ForEachListedFrom(pass, type, k, at, object, handler, stamp,
                                [k](CInstance* i, const CObject* listed, const CEvent* handler)
                                { CountDown(i, listed, handler, k); });
        return;
    }
}

} // namespace

void Run_PerformAlarms()
{
    RunPhaseMarker marker(8);
    const uint64_t pass = Instance_TakeEventPass();
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k)
        PerformAlarm(pass, k);
}

void Run_PerformKeyboardEvents()
{
    Event_KeyboardPass();
}

// ---- Legacy joysticks ----

namespace
{

struct JoystickState
{
    bool checked = false; // whether any object handles a joystick event: asked once per run
    bool inUse = false;
    bool queried = false;
    bool present[2] = {};
};
JoystickState g_joysticks;

// The Mouse subtypes of joystick 1 (directions 16-19, buttons 21-28) and joystick 2 (31-34, 36-43).
struct JoystickSubtypes
{
    int32_t left, right, up, down, firstButton;
};
constexpr JoystickSubtypes kJoystickSubtypes[2] = {{16, 17, 18, 19, 21}, {31, 32, 33, 34, 36}};
constexpr uint32_t kAxisLow = 20000, kAxisHigh = 44000;

bool AnyJoystickHandler()
{
    int32_t total = 0;
    for (const JoystickSubtypes& s : kJoystickSubtypes)
        for (int32_t sub = s.left; sub < s.firstButton + 8; ++sub)
            if (sub != s.firstButton - 1) total += EventList_Count(uint32_t(EventType::Mouse), sub);
    return total > 0;
}

void QueryPresence()
{
    LegacyJoystickState state;
    for (int32_t n = 0; n < 2; ++n)
        g_joysticks.present[n] = Gamepad_LegacyJoystick(n + 1, state);
    g_joysticks.queried = true;
}

void PerformJoystick(int32_t n)
{
    LegacyJoystickState s;
    if (!Gamepad_LegacyJoystick(n + 1, s)) return;
    const JoystickSubtypes& sub = kJoystickSubtypes[n];
    constexpr int32_t mouse = int32_t(EventType::Mouse);
    if (s.x < kAxisLow) Event_PerformToAll(mouse, sub.left);
    if (s.x > kAxisHigh) Event_PerformToAll(mouse, sub.right);
    if (s.y < kAxisLow) Event_PerformToAll(mouse, sub.up);
    if (s.y > kAxisHigh) Event_PerformToAll(mouse, sub.down);
    for (int32_t b = 0; b < 8; ++b)
        if (s.buttons & (1u << b)) Event_PerformToAll(mouse, sub.firstButton + b);
}

} // namespace

void Run_PerformJoystickEvents()
{
    if (g_CommandLine.nodirectInput) return;
    if (!g_joysticks.checked)
    {
        g_joysticks.inUse = AnyJoystickHandler();
        g_joysticks.checked = true;
    }
    if (!g_joysticks.inUse) return;
    if (!g_joysticks.queried) QueryPresence();
    for (int32_t n = 0; n < 2; ++n)
        if (g_joysticks.present[n]) PerformJoystick(n);
}

void Joystick_RefreshPresence()
{
    if (g_joysticks.inUse) QueryPresence();
}

void Joystick_Reset()
{
    g_joysticks = JoystickState{};
}
