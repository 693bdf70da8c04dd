// The names the error report gives events: event descriptions, key names, and the names of mouse, other and async
// event subtypes. Each result stays valid until the next call of the same function.
#pragma once

#include <cstdint>

// "Create Event", " Step Event0", "Keyboard Event for A-key Key", "Other Event: User Defined 2", ...;
// "<Unknown Event>" for a type without a description.
const char* Event_GetDescription(int32_t type, int32_t subtype);
// "<Space>", "A-key", "Keypad-9", "F1", ...; "<unknown>" for a code without a name.
const char* Key_GetName(int32_t key);
// The names of mouse (and legacy joystick), other-event and async-event subtypes; "<unknown>" when unnamed.
const char* MouseEvent_GetName(int32_t subtype);
const char* OtherEvent_GetName(int32_t subtype);
const char* AsyncEvent_GetName(int32_t subtype);
