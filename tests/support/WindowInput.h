// A player's pointer, mouse buttons and wheel on the game's window, as SDL events the runner's message pump reads:
// shared by the road play-backs and the window benchmark.
#pragma once

#include "Run/Run_Window.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace window_input
{

// The pointer moved to a point of the window.
inline void PushPointer(int32_t x, int32_t y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Window_Get() ? Window_Get()->Id() : 0;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// A mouse button (SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT) pressed or let go at a point of the window.
inline void PushMouseButton(bool down, int32_t x, int32_t y, uint8_t button)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = Window_Get() ? Window_Get()->Id() : 0;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The left button pressed or let go at a point of the window.
inline void PushButton(bool down, int32_t x, int32_t y)
{
    PushMouseButton(down, x, y, SDL_BUTTON_LEFT);
}

// The mouse wheel turned by `notches` (away from the player for a positive count).
inline void PushWheel(int32_t notches)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = Window_Get() ? Window_Get()->Id() : 0;
    e.wheel.y = notches;
    e.wheel.preciseY = float(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

} // namespace window_input
