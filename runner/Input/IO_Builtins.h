// The input layer's built-in families and the direct key tests that compiled scripts call.
#pragma once

#include "Value/Value_Family.h"

#include <cstdint>
#include <span>

// The "Gamepad.." family, then the mapping database.
void Input_RegisterGamepadBuiltins();

// The keyboard and mouse part of the interaction family (Function/Function_Dialog.h has the family).
void Input_RegisterKeyboardMouseBuiltins();

// The input layer's rows that the platform services' family registers: the virtual keys with their twins, the input
// recorder, and the five device_mouse names with their twins.
std::span<const FamilyRow> Input_VirtualKeyBuiltins();
std::span<const FamilyRow> Input_RecorderBuiltins();
std::span<const FamilyRow> Input_DeviceMouseBuiltins();

// keyboard_check's rules: key 0 no key held, key 1 any key held, else the key's state (0 outside 0-255).
bool Keyboard_Check(int32_t key);
// The key's physical state now, past the key map and the step's picture.
bool Keyboard_CheckDirect(int32_t key);
