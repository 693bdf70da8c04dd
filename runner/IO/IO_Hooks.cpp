// Input hooks: the recording stand-ins and their installation.
#include "IO/IO_Hooks.h"

#include <cstddef>

namespace
{

std::vector<IORecord> g_recorded;
// A game running before the input layer is installed records every event: keep only the latest ones.
constexpr size_t kMaxRecorded = 65536;

void Record(IOCall call, int64_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0)
{
    // At 65536 records the older half goes at once, leaving 32768 before the new one is added.
    // Dropping one at a time would shift the whole vector on each event.
    if (g_recorded.size() >= kMaxRecorded) g_recorded.erase(g_recorded.begin(), g_recorded.begin() + kMaxRecorded / 2);
    g_recorded.push_back(IORecord{call, a, b, c, d});
}

void RecKeyDown(int key, int modifiers, bool repeated)
{
    Record(IOCall::KeyDown, key, modifiers, repeated ? 1 : 0);
}
void RecKeyUp(int key, int modifiers)
{
    Record(IOCall::KeyUp, key, modifiers);
}
void RecCharacter(uint32_t codePoint)
{
    Record(IOCall::Character, codePoint);
}
void RecMouseDown(int button, int x, int y)
{
    Record(IOCall::MouseDown, button, x, y);
}
void RecMouseUp(int button, int x, int y)
{
    Record(IOCall::MouseUp, button, x, y);
}
void RecMouseMove(int x, int y)
{
    // The first number stays 0 so that x and y sit in the same fields as for the button events.
    Record(IOCall::MouseMove, 0, x, y);
}
bool RecWheelUp(int x, int y)
{
    Record(IOCall::WheelUp, 0, x, y);
    return true;
}
bool RecWheelDown(int x, int y)
{
    Record(IOCall::WheelDown, 0, x, y);
    return true;
}
void RecClear()
{
    Record(IOCall::Clear);
}
void RecClearKeys()
{
    Record(IOCall::ClearKeys);
}
void RecClearMouseButtons(int device)
{
    Record(IOCall::ClearMouseButtons, device);
}
void RecMouseDevice(int device, int x, int y, bool pressed)
{
    // `pressed` is stored as 1 or 0 in the last number.
    Record(IOCall::MouseDevice, device, x, y, pressed);
}
void RecGamepadPrepare()
{
    Record(IOCall::GamepadPrepare);
}
void RecGamepadFinishSetup()
{
    Record(IOCall::GamepadFinishSetup);
}
void RecJoystickRefreshPresence()
{
    Record(IOCall::JoystickRefreshPresence);
}
void RecGamepadRefresh()
{
    Record(IOCall::GamepadRefresh);
}
void RecGamepadEnumerateDirect()
{
    Record(IOCall::GamepadEnumerateDirect);
}

// Filled by position, so the order must match the members of IOHooks. Neighbours of the same type,
// such as the two wheel functions, could be swapped without a compile error.
constexpr IOHooks kRecording = {
    RecKeyDown,
    RecKeyUp,
    RecCharacter,
    RecMouseDown,
    RecMouseUp,
    RecMouseMove,
    RecWheelUp,
    RecWheelDown,
    RecClear,
    RecClearKeys,
    RecClearMouseButtons,
    RecMouseDevice,
    RecGamepadPrepare,
    RecGamepadFinishSetup,
    RecJoystickRefreshPresence,
    RecGamepadRefresh,
    RecGamepadEnumerateDirect,
};

// Ensures that no hook is null after IO_SetHooks, so callers need no test.
template <class F> void Take(F& into, F given, F fallback)
{
    into = given ? given : fallback;
}

} // namespace

IOHooks g_IOHooks = kRecording;

void IO_SetHooks(const IOHooks& h)
{
    const IOHooks& r = kRecording;
    Take(g_IOHooks.keyDown, h.keyDown, r.keyDown);
    Take(g_IOHooks.keyUp, h.keyUp, r.keyUp);
    Take(g_IOHooks.character, h.character, r.character);
    Take(g_IOHooks.mouseDown, h.mouseDown, r.mouseDown);
    Take(g_IOHooks.mouseUp, h.mouseUp, r.mouseUp);
    Take(g_IOHooks.mouseMove, h.mouseMove, r.mouseMove);
    Take(g_IOHooks.wheelUp, h.wheelUp, r.wheelUp);
    Take(g_IOHooks.wheelDown, h.wheelDown, r.wheelDown);
    Take(g_IOHooks.clear, h.clear, r.clear);
    Take(g_IOHooks.clearKeys, h.clearKeys, r.clearKeys);
    Take(g_IOHooks.clearMouseButtons, h.clearMouseButtons, r.clearMouseButtons);
    Take(g_IOHooks.mouseDevice, h.mouseDevice, r.mouseDevice);
    Take(g_IOHooks.gamepadPrepare, h.gamepadPrepare, r.gamepadPrepare);
    Take(g_IOHooks.gamepadFinishSetup, h.gamepadFinishSetup, r.gamepadFinishSetup);
    Take(g_IOHooks.joystickRefreshPresence, h.joystickRefreshPresence, r.joystickRefreshPresence);
    Take(g_IOHooks.gamepadRefresh, h.gamepadRefresh, r.gamepadRefresh);
    Take(g_IOHooks.gamepadEnumerateDirect, h.gamepadEnumerateDirect, r.gamepadEnumerateDirect);
}

// Unlike IO_SetHooks, this also forgets the recorded events.
void IO_ResetHooks()
{
    g_IOHooks = kRecording;
    g_recorded.clear();
}

// Refers to the live vector: a later event may reallocate it or drop its older half, so references
// to its elements should not be kept across events.
const std::vector<IORecord>& IO_Recorded()
{
    return g_recorded;
}

// Leaves the installed hooks as they are.
void IO_ClearRecorded()
{
    g_recorded.clear();
}
