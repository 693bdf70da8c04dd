// The global built-in variables of the current room: its index and the room change, size, caption, speed and
// persistence, its instance list, the eight legacy backgrounds and the eight views.
#pragma once

#include <cstdint>

// What these variables need of the room changer, the frame-rate timer and the renderer; each is skipped (or answers
// the noted default) while null.
struct RoomVariableHooks
{
    // The current room index (null: -1).
    int32_t (*currentRoomIndex)() = nullptr;
    // Room_RequestGoto: the room change happens later.
    void (*requestGoto)(int32_t room, int32_t transitionKind) = nullptr;
    // FrameRateTimer::SetFPS (the game speed of games with layers; it is read through the instance event hooks).
    void (*setGameSpeed)(double fps) = nullptr;
    // GR_MarkCullRectDirty: the drawing cull rectangle is out of date.
    void (*markCullRectDirty)() = nullptr;
};
extern RoomVariableHooks g_RoomVariableHooks;

// The room transition kind (0 at every game start).
extern int32_t Room_TransitionKind;

// Hands their getters and setters to the built-in variable table (before Variable_InitBuiltins runs).
void RoomVars_Provide();
