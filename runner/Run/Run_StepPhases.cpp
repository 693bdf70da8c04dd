// Step events, alarms, the keyboard pass and the legacy joystick events.
#include "Run/Run_StepPhases.h"

#include "Input/Gamepad.h"
#include "Input/IO_EventPasses.h"
#include "Run/Run_CommandLine.h"
#include "Instance/Instance_Dispatch.h"
#include "Instance/Instance_DispatchPass.h"
#include "Run/Run_FrameState.h"

void Run_PerformStepEvent(int32_t subtype)
{
    RunPhaseMarker marker(4);
    Event_PerformToAll(int32_t(EventType::Step), subtype);
}

void Run_PerformAlarms()
{
    RunPhaseMarker marker(8);
    const uint64_t pass = Instance_TakeEventPass();
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k)
        Event_ForEachListedIn(pass, int32_t(EventType::Alarm), k,
                              [k](CInstance* i, const CObject* listed, const CEvent* handler)
                              {
                                  int32_t& alarm = i->m_alarms[k];
                                  if (alarm >= 0) --alarm;
                                  if (alarm == 0) PerformListedEvent(i, listed, handler, int32_t(EventType::Alarm), k);
                              });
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
