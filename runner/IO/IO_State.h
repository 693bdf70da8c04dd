// Keyboard and mouse state of the input layer: the current and last key, character and typed text, the mouse buttons
// of each device, and the room position of the mouse. The built-in variables read and write it here.
#pragma once

#include <cstdint>
#include <string>

// Mouse devices 0 to 9 (device 0 is the mouse; touch pointers drive the others).
inline constexpr int IO_STATE_MOUSE_DEVICES = 10;
// Longest keyboard string, in characters.
inline constexpr int IO_KEYBOARD_STRING_MAX = 1024;

// The current and the last mouse button of a device (0 when none, and for a device outside 0 to 9).
int32_t IO_MouseButton(int device);
int32_t IO_MouseLastButton(int device);
// Store the button when it is 1 to 5 and the device 0 to 9; anything else is ignored.
void IO_SetMouseButton(int32_t button, int device);
void IO_SetMouseLastButton(int32_t button, int device);

// The key held now and the last key pressed (virtual-key codes; 0 when none).
int32_t IO_CurrentKey();
int32_t IO_LastKey();
// Key codes are 0 to 255: any other code keeps the old key, so nothing that indexes key tables by them can go out of
// range.
void IO_SetKeyboardKey(int32_t code);
void IO_SetLastKey(int32_t code);

// The last character typed (a code point; 0 when none).
uint32_t IO_LastChar();
void IO_SetLastChar(uint32_t codePoint);

// The typed text, UTF-8.
const std::string& IO_KeyboardString();
// Replaces the typed text with the first IO_KEYBOARD_STRING_MAX characters of a UTF-8 text; null empties it.
void IO_SetKeyboardString(const char* text);

// The mouse position of a device in room coordinates (through the views of the current room).
float Mouse_GetRoomX(int device);
float Mouse_GetRoomY(int device);

// How window positions become room positions; the input layer installs it with the rooms and views it knows. Until
// then (null) every position reads 0.
struct IOStateHooks
{
    float (*roomX)(int device) = nullptr;
    float (*roomY)(int device) = nullptr;
};
extern IOStateHooks g_IOStateHooks;

// Nothing pressed, nothing typed, no hooks (start of a run; tests).
void IO_ResetState();
