// The per-run game state: the room-change request, the caption values, the application surface.
#pragma once

#include "Value/RValue.h"

#include <cstdint>

// Room-change codes (the room-change request is g_RunState.newRoom).
inline constexpr int32_t ROOM_CHANGE_NONE = -1;
inline constexpr int32_t ROOM_CHANGE_END_GAME = -100;
inline constexpr int32_t ROOM_CHANGE_RESTART = -200;
inline constexpr int32_t ROOM_CHANGE_LOAD = -300;
inline constexpr int32_t ROOM_CHANGE_END_NOW = -400;

// Per-run game state, set by Runner_InitRunState at every start of the game.
struct RunState
{
    RValue captionScore, captionLives, captionHealth; // strings, or undefined for none
    double score = 0, lives = -1, health = 100;
    bool showScore = true, showLives = false, showHealth = false;
    bool running = false, quit = false, debuggerWait = false;
    int32_t newRoom = ROOM_CHANGE_NONE; // the room-change request
    bool drawEvents = true;
    int32_t viewCurrent = 0;
    int32_t cursorSprite = -1;
    int32_t gameId = 0;
    uint32_t applicationSurface = 0xfeeedead; // none
    int32_t applicationSurfaceWidth = -1, applicationSurfaceHeight = -1;
    bool applicationSurfaceDrawEnable = true;
    // The game was given the application surface's id (`application_surface`, or `surface_get_target` while the
    // room draws into it): from then on the surface's texture always holds its picture. Kept through restarts.
    bool applicationSurfaceNamed = false;
    int32_t pendingSurfaceWidth = -1, pendingSurfaceHeight = -1;

    bool RoomChangePending() const { return newRoom != ROOM_CHANGE_NONE; }
};
extern RunState g_RunState;
