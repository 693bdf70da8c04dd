// The input layer's built-in families and the direct key tests that compiled scripts call.
#pragma once

#include <cstdint>

// The "Interaction.." family: keyboard, mouse and device_mouse built-ins, dialogs, virtual keys, the input recorder and
// the gesture settings.
void Input_RegisterInteractionBuiltins();
// The "Gamepad.." family, then the mapping database.
void Input_RegisterGamepadBuiltins();
// The "HighScore.." family.
void Input_RegisterHighscoreBuiltins();

// The parts of the interaction family, by file.
void Input_RegisterKeyboardMouseBuiltins();
void Input_RegisterDialogBuiltins();
void Input_RegisterDeviceBuiltins();

// keyboard_check's rules: key 0 no key held, key 1 any key held, else the key's state (0 outside 0-255).
bool Keyboard_Check(int32_t key);
// The key's physical state now, past the key map and the step's picture.
bool Keyboard_CheckDirect(int32_t key);
