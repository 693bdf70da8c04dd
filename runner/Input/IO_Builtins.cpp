// The keyboard and mouse built-ins: the step's key and button states with their no-key and any-key forms, the key map,
// the physical key state and injected keys, and the mouse positions of devices 0-9.
#include "Input/IO_Builtins.h"

#include "Value/Value_Builtin.h"
#include "Host/Events/Events.h"
#include "Host/Events/Keys.h"
#include "Input/IO_Input.h"
#include "Input/Gesture.h"
#include "Platform/Timing.h"
#include "Base/WindowAccess.h"
#include "VM/VM_FunctionTable.h"

namespace
{

using KeyReader = uint8_t (*)(int32_t key);
using ButtonReader = uint8_t (*)(int32_t button, int32_t device);

// The reader passed in picks the state being tested (down, pressed or released), so the three
// keyboard checks share these rules.
int32_t KeyTest(KeyReader read, int32_t key)
{
    if (key == 0 || key == 1)
    {
        // The scan stops at the first key that reads non-zero. With nothing found, key 1 gives 0
        // and key 0 gives 1. With the pressed reader, key 0 therefore means that no key was
        // pressed this step, even if one is still held.
        bool any = false;
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k)
            any = read(k) != 0;
        return key == 1 ? any : !any;
    }
    // The key is not range checked here; the reader gets it as given.
    return read(key);
}

// The mouse form of KeyTest with other special values: 0 asks for no button and -1 for any button,
// because 1 is a real button.
int32_t ButtonTest(ButtonReader read, int32_t button, int32_t device)
{
    if (button == 0 || button == -1)
    {
        bool any = false;
        // Buttons count from 1, so the loop includes IO_BUTTON_COUNT, while the key loop starts at
        // 0 and stops before IO_KEY_COUNT.
        for (int32_t b = 1; b <= IO_BUTTON_COUNT && !any; ++b)
            any = read(b, device) != 0;
        return button == -1 ? any : !any;
    }
    return read(button, device);
}

// Can be null, so each caller tests it before use.
Host::EventPump* Pump()
{
    return Window_Pump();
}

// Asks the event pump instead of the step's key state. Only key 1 is special here: key 0 tests
// code 0 itself and does not mean "no key". Without a pump each key reads as up.
bool PhysicalKey(int32_t key)
{
    Host::EventPump* pump = Pump();
    if (!pump) return false;
    if (key == 1)
    {
        // In the Windows virtual-key codes the mouse buttons lie below 8, so starting at 8 keeps a
        // held mouse button from counting as a key.
        for (int32_t k = 8; k <= 254; ++k)
            if (pump->KeyHeld(uint8_t(k))) return true;
        return false;
    }
    // The range test has to come before the cast to uint8_t, which would turn key 321 into 65.
    return key >= 0 && key < IO_KEY_COUNT && pump->KeyHeld(uint8_t(key));
}

// Without a pump, or with a key out of range, the call does nothing and reports nothing.
void InjectKey(int32_t key, bool down)
{
    Host::EventPump* pump = Pump();
    if (pump && key >= 0 && key < IO_KEY_COUNT) pump->InjectKey(uint8_t(key), down);
}

bool NumLockOn()
{
    Host::EventPump* pump = Pump();
    return pump && pump->NumLockOn();
}

// Window messages already waiting reach the window-side copy before a clear.
void PumpMessages()
{
    // The hook may be unset; the clear that follows then runs without pumping.
    if (g_pfnProcessMessages) g_pfnProcessMessages();
}

template <KeyReader Read> void F_KeyboardTest(PW_BUILTIN_ARGS)
{
    result.SetReal(KeyTest(Read, QoGetInt32(args, 0)));
}

template <ButtonReader Read> void F_MouseTest(PW_BUILTIN_ARGS)
{
    result.SetReal(ButtonTest(Read, QoGetInt32(args, 0), 0));
}

template <ButtonReader Read> void F_DeviceMouseTest(PW_BUILTIN_ARGS)
{
    const int32_t device = QoGetInt32(args, 0);
    // Scripts pass the device first and the button second, while ButtonTest takes the button
    // first.
    result.SetReal(ButtonTest(Read, QoGetInt32(args, 1), device));
}

void F_KeyboardCheckDirect(PW_BUILTIN_ARGS)
{
    result.SetReal(PhysicalKey(QoGetInt32(args, 0)) ? 1 : 0);
}

void F_KeyboardKeyPress(PW_BUILTIN_ARGS)
{
    InjectKey(QoGetInt32(args, 0), true);
}

void F_KeyboardKeyRelease(PW_BUILTIN_ARGS)
{
    InjectKey(QoGetInt32(args, 0), false);
}

void F_KeyboardGetNumlock(PW_BUILTIN_ARGS)
{
    result.SetReal(NumLockOn() ? 1 : 0);
}

void F_KeyboardSetNumlock(PW_BUILTIN_ARGS)
{
    // A press of Num Lock flips its state, so keys are sent only when the state differs from the
    // one asked for. Asking for on while it is on sends nothing; asking for on while it is off
    // sends one press and release.
    if (QoGetBool(args, 0) == NumLockOn()) return;
    InjectKey(Host::Keys::VK_NUMLOCK, true);
    InjectKey(Host::Keys::VK_NUMLOCK, false);
}

void F_KeyboardGetMap(PW_BUILTIN_ARGS)
{
    result.SetReal(IO_GetKeyMap(QoGetInt32(args, 0)));
}

void F_KeyboardSetMap(PW_BUILTIN_ARGS)
{
    IO_SetKeyMap(QoGetInt32(args, 0), QoGetInt32(args, 1));
}

void F_KeyboardUnsetMap(PW_BUILTIN_ARGS)
{
    IO_ResetKeyMap();
}

void F_KeyboardClear(PW_BUILTIN_ARGS)
{
    const int32_t key = QoGetInt32(args, 0);
    // Pumping has to come before the clear: the other way round, a key press still waiting in the
    // queue would arrive afterwards and undo it.
    PumpMessages();
    IO_ClearKey(key);
}

void F_IoClear(PW_BUILTIN_ARGS)
{
    PumpMessages();
    IO_Clear();
}

// Shared by the names that have no effect here; it reads no argument and leaves the result
// untouched.
void F_Nothing(PW_BUILTIN_ARGS) {}

void F_MouseClear(PW_BUILTIN_ARGS)
{
    const int32_t button = QoGetInt32(args, 0);
    PumpMessages();
    // Only -1 stands for all buttons, and each is cleared in turn. 0 has no special meaning here,
    // unlike in ButtonTest, and is passed on as it is.
    if (button == -1)
        for (int32_t b = 1; b <= IO_BUTTON_COUNT; ++b)
            IO_ClearMouseButton(b, 0);
    else
        IO_ClearMouseButton(button, 0);
}

void F_MouseWheelUp(PW_BUILTIN_ARGS)
{
    result.SetReal(IO_WheelUp(0));
}

void F_MouseWheelDown(PW_BUILTIN_ARGS)
{
    result.SetReal(IO_WheelDown(0));
}

void F_DeviceMouseX(PW_BUILTIN_ARGS)
{
    const int32_t device = QoGetInt32(args, 0);
    // The device is checked before the read; one out of range gives 0, which a script cannot tell
    // from a real position of 0.
    result.SetReal(device >= 0 && device < IO_DEVICE_COUNT ? Mouse_GetRoomX(device) : 0);
}

void F_DeviceMouseY(PW_BUILTIN_ARGS)
{
    const int32_t device = QoGetInt32(args, 0);
    result.SetReal(device >= 0 && device < IO_DEVICE_COUNT ? Mouse_GetRoomY(device) : 0);
}

bool g_doubleClickEnabled = true; // kept for device_mouse_dbclick_enable; nothing here reads it

void F_DeviceMouseDbclickEnable(PW_BUILTIN_ARGS)
{
    // With no argument the flag keeps its value and args is not read.
    if (argc > 0) g_doubleClickEnabled = QoGetBool(args, 0);
}

struct BuiltinRow
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
};

// Each state test is one template instantiated per reader, so a row chooses its state through the
// template argument alone.
constexpr BuiltinRow kKeyboardMouse[] = {
    {"keyboard_check", F_KeyboardTest<IO_KeyDown>, 1},
    {"keyboard_check_pressed", F_KeyboardTest<IO_KeyPressed>, 1},
    {"keyboard_check_released", F_KeyboardTest<IO_KeyReleased>, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_clear", F_KeyboardClear, 1},
    {"io_clear", F_IoClear, 0},
    {"keyboard_virtual_show", F_Nothing, 4},
    {"keyboard_virtual_hide", F_Nothing, 0},
    {"keyboard_virtual_status", F_Nothing, 0},
    {"keyboard_virtual_height", F_Nothing, 0},
    {"mouse_check_button", F_MouseTest<IO_MouseButtonDown>, 1},
    {"mouse_check_button_pressed", F_MouseTest<IO_MouseButtonPressed>, 1},
    {"mouse_check_button_released", F_MouseTest<IO_MouseButtonReleased>, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"browser_input_capture", F_Nothing, 1},
};
static_assert(sizeof kKeyboardMouse / sizeof kKeyboardMouse[0] == 25, "every keyboard and mouse built-in is listed");

// The five device names and their twins: the platform services' registrar registers them.
constexpr FamilyRow kDeviceMouse[] = {
    {"device_mouse_check_button", F_DeviceMouseTest<IO_MouseButtonDown>, 2},
    {"Quorvant_MouseCheckButton", F_DeviceMouseTest<IO_MouseButtonDown>, 2},
    {"device_mouse_check_button_pressed", F_DeviceMouseTest<IO_MouseButtonPressed>, 2},
    {"Quorvant_MouseCheckButtonPressed", F_DeviceMouseTest<IO_MouseButtonPressed>, 2},
    {"device_mouse_check_button_released", F_DeviceMouseTest<IO_MouseButtonReleased>, 2},
    {"Quorvant_MouseCheckButtonReleased", F_DeviceMouseTest<IO_MouseButtonReleased>, 2},
    {"device_mouse_x", F_DeviceMouseX, 1},
    {"Quorvant_MouseX", F_DeviceMouseX, 1},
    {"device_mouse_y", F_DeviceMouseY, 1},
    {"Quorvant_MouseY", F_DeviceMouseY, 1},
};

} // namespace

// The span points at a constant table that lives as long as the program, so the caller may keep it
// and frees nothing.
std::span<const FamilyRow> Input_DeviceMouseBuiltins()
{
    return kDeviceMouse;
}

// Leaves out the kDeviceMouse rows, which go out through Input_DeviceMouseBuiltins; adding them
// here would register those names twice.
void Input_RegisterKeyboardMouseBuiltins()
{
    for (const BuiltinRow& row : kKeyboardMouse)
        Builtin_Register(row.name, row.function, row.argumentCount);
}

// Runs the same KeyTest as the keyboard_check built-in, so both give the same answer: key 0 is
// true while no key is down.
bool Keyboard_Check(int32_t key)
{
    return KeyTest(IO_KeyDown, key) != 0;
}

bool Keyboard_CheckDirect(int32_t key)
{
    return PhysicalKey(key);
}
