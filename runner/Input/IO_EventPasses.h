// The keyboard and mouse event passes: the step's input turned into keyboard, key-press, key-release and mouse events.
#pragma once

#include <cstdint>

// Keyboard (5), key press (9) and key release (10) events for every key with the state this step, then the no-key or
// any-key event of each type.
void Event_KeyboardPass();
// Gestures, then the mouse events: buttons at the pointer and globally, enter and leave, and the wheel.
void Event_MousePass();

// Mouse event n to every eligible instance of the objects that handle it.
void Event_MouseToAll(int32_t n);
// Mouse event n to the eligible instances under the room mouse position.
void Event_MouseAtPointer(int32_t n);
// The pointer-over test of every instance that handles mouse enter or leave, then the enter and leave events.
void Event_MouseEnterLeave();
