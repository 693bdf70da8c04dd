// Input state: the step's picture of keys, mouse buttons, pointer devices and virtual keys, the window-side copy the
// window procedure feeds between steps, and the operations that read and change them.
#pragma once

#include <cstdint>
#include <string>

class IBuffer;

inline constexpr int IO_KEY_COUNT = 256;
inline constexpr int IO_DEVICE_COUNT = 10; // device 0 is the mouse, 1-9 further pointer contacts
inline constexpr int IO_BUTTON_COUNT = 5;  // 1 left, 2 right, 3 middle, 4 and 5 the extra buttons
inline constexpr int IO_VIRTUAL_KEY_SLOTS = 128;
inline constexpr int IO_KEYBOARD_STRING_MAX = 1024; // code points
inline constexpr int IO_POINTER_CONTACTS = 128;
// The section tag of the input state in a game save.
inline constexpr int32_t IO_SAVE_TAG = 852;

// A screen rectangle that presses a key (or a mouse button of device 0 when the key code is 0) while touched.
struct VirtualKey
{
    uint16_t flags = 0; // bit 0 in use, bit 1 visible
    int16_t index = 0;  // the slot's own number
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width = 0, height = 0;
    int32_t spare[2] = {};
    int32_t keyCode = 0;
    int32_t mouseButton = 0;
};
inline constexpr uint16_t VIRTUAL_KEY_IN_USE = 1;
inline constexpr uint16_t VIRTUAL_KEY_VISIBLE = 2;

// One touch contact as the window procedure keeps it (the live table is g_PointerTable of the window).
struct PointerContactCopy
{
    uint32_t state;
    int32_t x, y, spare, id;
};

// The step's picture. It changes only in IO_Update, through the writers below and through the recorder.
struct InputState
{
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    int32_t keyMap[IO_KEY_COUNT];
    uint32_t keyboardKey;
    int32_t lastKey;
    uint32_t lastChar;
    uint32_t keyboardString[IO_KEYBOARD_STRING_MAX + 1];
    int32_t keyboardStringLength; // shared by both copies of the string
    // Set only by recorder playback: the keyboard pass treats some key as down, pressed or released.
    uint8_t anyKeyDown, anyKeyPressed, anyKeyReleased;
    uint32_t mouseButton[IO_DEVICE_COUNT];
    uint32_t mouseLastButton[IO_DEVICE_COUNT];
    uint8_t mouseDown[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t mouseReleased[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t mousePressed[IO_DEVICE_COUNT][IO_BUTTON_COUNT];
    uint8_t wheelUp[IO_DEVICE_COUNT];
    uint8_t wheelDown[IO_DEVICE_COUNT];
    int32_t deviceX[IO_DEVICE_COUNT];
    int32_t deviceY[IO_DEVICE_COUNT];
    int32_t mouseX, mouseY;   // device 0's window position
    int32_t cursorX, cursorY; // the pointer in screen coordinates (kept for the snapshot file only)
    VirtualKey virtualKeys[IO_VIRTUAL_KEY_SLOTS];
    int32_t virtualKeyCount;
    uint32_t virtualKeyHits; // bit n: slot n was touched at the previous step
    PointerContactCopy pointerFrame[IO_POINTER_CONTACTS];
};

// What the window procedure writes between steps; merged into InputState by IO_Update.
struct WindowInputState
{
    uint8_t keyDown[IO_KEY_COUNT];
    uint8_t keyReleased[IO_KEY_COUNT];
    uint8_t keyPressed[IO_KEY_COUNT];
    uint32_t keyboardKey;
    int32_t lastKey;
    int32_t previousKey;
    uint32_t lastChar;
    uint32_t keyboardString[IO_KEYBOARD_STRING_MAX + 1];
    uint32_t mouseButton, mouseLastButton;
    uint8_t mouseDown[IO_BUTTON_COUNT], mouseReleased[IO_BUTTON_COUNT], mousePressed[IO_BUTTON_COUNT];
    uint8_t wheelUp, wheelDown;
    int32_t mouseX, mouseY;
    int32_t contactFlags[IO_DEVICE_COUNT]; // bit 0 contact (left button) down, bit 1 right button down
    uint32_t previousContactFlags[IO_DEVICE_COUNT];
};

extern InputState g_InputState;
extern WindowInputState g_WindowInput;

// ---- Life cycle and the step ----

// At start-up, after the command line: everything cleared, the identity key map, the virtual-key table, and the
// snapshot file of -record or -playback opened.
void IO_Init();
// The step's input phase: last step's edges cleared, then a snapshot read (playback) or the window's input merged,
// gamepads polled, virtual keys hit-tested and the recorder's step; a snapshot appended when recording.
void IO_Update();
// Gamepads shut down, the snapshot file closed.
void IO_Shutdown();
// Everything back to the state before IO_Init (tests).
void IO_Reset();
// The window's live pointer table copied for the frame's virtual-key test (before every frame).
void IO_CopyPointerFrame();
// Draws the visible virtual keys (once per frame, after the step's drawing).
void IO_DrawVirtualKeys();

// Keyboard string, keys and the last key and character, and device 0's buttons and wheel, in both copies; devices
// 1-9 keep their state. After modal dialogs, at room start and on room change.
void IO_Clear();
// The keys only (the keyboard string stays), in both copies.
void IO_ClearKeys();
void IO_ClearKey(int32_t key);
void IO_ClearMouseButton(int32_t button, int32_t device);
void IO_ClearMouseDevice(int32_t device);

// ---- The window-side feed (the window procedure) ----

void IO_OnKeyDown(int32_t key, bool repeat);
void IO_OnKeyUp(int32_t key);
void IO_OnChar(uint32_t codePoint);
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
void IO_OnMouseMove(int32_t x, int32_t y);
void IO_OnWheelUp();
void IO_OnWheelDown();
// A touch contact in pointer table record `device` (0-9) at client (x, y), down or lifted.
void IO_OnPointerDevice(int32_t device, int32_t x, int32_t y, bool down);

// ---- Readers (0 outside the ranges) ----

uint8_t IO_KeyDown(int32_t key);
uint8_t IO_KeyPressed(int32_t key);
uint8_t IO_KeyReleased(int32_t key);
uint8_t IO_MouseButtonDown(int32_t button, int32_t device);
uint8_t IO_MouseButtonPressed(int32_t button, int32_t device);
uint8_t IO_MouseButtonReleased(int32_t button, int32_t device);
uint8_t IO_WheelUp(int32_t device);
uint8_t IO_WheelDown(int32_t device);
uint32_t IO_GetMouseButton(int32_t device);
uint32_t IO_GetMouseLastButton(int32_t device);
uint32_t IO_GetKeyboardKey();
int32_t IO_GetLastKey();
uint32_t IO_GetLastChar();
// The keyboard string as UTF-8.
const std::string& IO_GetKeyboardString();
int32_t IO_GetKeyMap(int32_t key);
// Window position of device 0-9 (0 outside).
int32_t Device_GetRawX(int32_t device);
int32_t Device_GetRawY(int32_t device);
// Device 0-9's position in room coordinates through the views drawn last (0 outside 0-9).
float Mouse_GetRoomX(int32_t device);
float Mouse_GetRoomY(int32_t device);

// ---- Writers ----

void IO_SetKeyboardKey(int32_t key);
void IO_SetLastKey(int32_t key);
void IO_SetLastChar(uint32_t codePoint);
// At most IO_KEYBOARD_STRING_MAX code points of the UTF-8 text (null: empty).
void IO_SetKeyboardString(const char* text);
void IO_SetMouseButton(int32_t button, int32_t device);
void IO_SetMouseLastButton(int32_t button, int32_t device);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();

// ---- Virtual keys ----

// The first free slot, -1 when none.
int32_t IO_VirtualKeyFindFree();
void IO_VirtualKeyClear(int32_t slot);
void IO_VirtualKeyClearAll();
// Slot n, null outside the table.
VirtualKey* IO_VirtualKey(int32_t slot);

// ---- Game save ----

void IO_SaveState(IBuffer& buffer);
// False (nothing changed) when the tag is not IO_SAVE_TAG or the slot count is above the table.
bool IO_LoadState(IBuffer& buffer);
