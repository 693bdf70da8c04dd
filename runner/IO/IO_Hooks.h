// Input hooks: what the window procedure hands to the input layer, with a recording stand-in until that layer exists.
#pragma once

#include <cstdint>
#include <vector>

// Modifier bits that go with a key event.
inline constexpr int IO_MOD_SHIFT = 1;
inline constexpr int IO_MOD_ALT = 2;
inline constexpr int IO_MOD_CONTROL = 4;

// Number of mouse devices that touch pointers drive (devices 0 to 9).
inline constexpr int IO_MOUSE_DEVICES = 10;

// The operations of the input layer that the window procedure and the error report call. The input layer installs
// its own functions with IO_SetHooks; until it does (and in tests) every call is recorded (IO_Recorded).
struct IOHooks
{
    // A key went down (key: virtual-key code 1..255) or up; modifiers: IO_MOD_* bits.
    void (*keyDown)(int key, int modifiers, bool repeated);
    void (*keyUp)(int key, int modifiers);
    // A typed character (code point), appended to the keyboard string.
    void (*character)(uint32_t codePoint);
    // Mouse buttons 1 left, 2 right, 3 middle, 4 and 5 extra; positions in client coordinates.
    void (*mouseDown)(int button, int x, int y);
    void (*mouseUp)(int button, int x, int y);
    void (*mouseMove)(int x, int y);
    // Wheel steps; true when the input layer handled it.
    bool (*wheelUp)(int x, int y);
    bool (*wheelDown)(int x, int y);
    // Keys, mouse buttons and the keyboard string (after an error).
    void (*clear)();
    // The keyboard state only (the application lost or gained activation).
    void (*clearKeys)();
    // One mouse device's buttons (0 to 9).
    void (*clearMouseButtons)(int device);
    // A touch pointer's position and pressed state written into mouse device 0 to 9.
    void (*mouseDevice)(int device, int x, int y, bool pressed);
    // Game controllers: before and after the window is made, and when devices come or go.
    void (*gamepadPrepare)();
    void (*gamepadFinishSetup)();
    void (*joystickRefreshPresence)();
    void (*gamepadRefresh)();
    void (*gamepadEnumerateDirect)();
};

// The hooks in force (the recording ones until IO_SetHooks).
extern IOHooks g_IOHooks;
// Installs hooks; a null member keeps the recording one.
void IO_SetHooks(const IOHooks& hooks);
// Puts the recording hooks back and forgets what they recorded.
void IO_ResetHooks();

// What the recording hooks saw, in order.
enum class IOCall : uint8_t
{
    KeyDown,
    KeyUp,
    Character,
    MouseDown,
    MouseUp,
    MouseMove,
    WheelUp,
    WheelDown,
    Clear,
    ClearKeys,
    ClearMouseButtons,
    MouseDevice,
    GamepadPrepare,
    GamepadFinishSetup,
    JoystickRefreshPresence,
    GamepadRefresh,
    GamepadEnumerateDirect,
};

// One recorded call: key/button/code point/device in a, then the remaining arguments in order.
struct IORecord
{
    IOCall call;
    int64_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
};

// What the recording hooks saw (the latest 65,536 calls at most).
const std::vector<IORecord>& IO_Recorded();
void IO_ClearRecorded();
