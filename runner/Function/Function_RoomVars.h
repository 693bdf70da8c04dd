// The global built-in variables of the current room: its index and the room change, size, caption, speed and
// persistence, its instance list, the eight legacy backgrounds and the eight views.
#pragma once

#include <cstdint>

// The room transition kind (0 at every game start).
extern int32_t Room_TransitionKind;

// Hands their getters and setters to the built-in variable table (before Variable_InitBuiltins runs).
void RoomVars_Provide();
