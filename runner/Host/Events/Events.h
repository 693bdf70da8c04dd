// Host events: the small record the window procedure consumes, and the pump that delivers them.
#pragma once

#include <cstdint>
#include <memory>

namespace Host
{

class Video;

enum class EventKind : uint8_t
{
    CloseRequested, // the user asked to close the window (close button, Alt+F4 through the desktop)
    Quit,           // the process was asked to end (SIGINT/SIGTERM, or the last window went away)
    FocusGained,    // keyboard focus came to the window (activation)
    FocusLost,
    Resized, // size: the new client size (after any change, by the user or by the program)
    Moved,   // moved: the new outer position
    Minimised,
    Maximised,
    Restored,
    Shown,
    Hidden,
    MouseEntered,
    MouseLeft,
    MouseMove,      // mouse
    MouseDown,      // mouse
    MouseUp,        // mouse
    MouseWheel,     // wheel
    KeyDown,        // key
    KeyUp,          // key
    TextInput,      // text
    PointerDown,    // pointer: a finger touched the window
    PointerMove,    // pointer
    PointerUp,      // pointer
    DevicesChanged, // a gamepad or joystick was plugged in or removed
    DisplayChanged, // monitors were added, removed or changed mode
};

// Modifier bits as the input layer takes them with a key event.
enum : uint8_t
{
    kModShift = 1,
    kModAlt = 2,
    kModControl = 4,
};

// A key press or release. `key` is the code a Windows key message carries: VK_SHIFT, VK_CONTROL and VK_MENU
// (unsided) for the modifiers, VK_LWIN/VK_RWIN for the Windows keys, the numpad codes by the num-lock state,
// letters, digits and US-layout punctuation codes by the layout's character. `sidedKey` is VK_LSHIFT,
// VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU or VK_RMENU for a modifier key and 0 for every other key.
// `key` is 0 for a key that has no virtual-key code; such events are still delivered.
struct KeyEvent
{
    uint8_t key;
    uint8_t sidedKey;
    uint8_t modifiers; // kMod* bits, including the key itself when it is a modifier going down
    bool repeat;       // auto-repeat of a key already held
    uint16_t scancode; // the physical key (USB HID usage), for diagnostics
};

// Mouse buttons are numbered as the input layer numbers them: 1 left, 2 right, 3 middle, 4 first extra,
// 5 second extra. Positions are client coordinates.
struct MouseEvent
{
    int x, y;
    uint8_t button; // 0 for MouseMove
    uint8_t clicks; // 1 single, 2 double, ...
    bool fromTouch; // made up by the system from a touch
};

struct WheelEvent
{
    int x, y;     // pointer position, client coordinates
    float dx, dy; // dy > 0: away from the user (wheel up); dx > 0: to the right
};

struct SizeEvent
{
    int width, height;
};

struct MoveEvent
{
    int x, y;
};

// Typed text in UTF-8, NUL-terminated. Backspace, Tab, Enter and Escape also arrive here, right after their
// key down, as the control characters 8, 9, 13 and 27, as the character messages of the desktop they stand
// in for would deliver them.
struct TextEvent
{
    char utf8[32];
};

struct PointerEvent
{
    int64_t id;     // stays the same from down to up
    float x, y;     // client coordinates
    float pressure; // 0..1
};

struct Event
{
    EventKind kind;
    uint32_t window;      // Window::Id of the window it concerns; 0 when none
    uint32_t timestampMs; // milliseconds since the display system started
    union
    {
        KeyEvent key;
        MouseEvent mouse;
        WheelEvent wheel;
        SizeEvent size;
        MoveEvent moved;
        TextEvent text;
        PointerEvent pointer;
    };
};

// Delivers waiting events in order. All calls belong on the main thread.
class EventPump
{
  public:
    virtual ~EventPump() = default;
    // Takes the next waiting event; false when nothing is waiting (never blocks).
    virtual bool Poll(Event& out) = 0;
    // Text input on or off (on by default); when off, TextInput events stop.
    virtual void SetTextInput(bool on) = 0;

    // The keyboard's physical state of a key now (a virtual-key code, sided ones included), as our window sees it.
    virtual bool KeyHeld(uint8_t key) const = 0;
    // Num Lock is on.
    virtual bool NumLockOn() const = 0;
    // Queues a key press or release as if the keyboard had sent it. Only this program's own queue gets it; a Num Lock
    // press also switches the lock.
    virtual void InjectKey(uint8_t key, bool down) = 0;
};

// The pump that belongs to `video`: its real events for "sdl", an empty NullEventPump otherwise.
// The video system must outlive the pump.
std::unique_ptr<EventPump> OpenEventPump(Video& video);

} // namespace Host
