// The room renderer's own state: the rectangle of the view being drawn, the draw depth and its clamp, the instance
// whose Draw event runs, the plain-2D-view flag and the frame's clear time. Main thread only.
#pragma once

#include <cstdint>

class CInstance;

// A rectangle in room units (left, top, right, bottom).
struct RoomViewRect
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

// The room rectangle of the view being drawn: sprites, tiles and backgrounds cull against it.
extern RoomViewRect CurrentViewRect;
// Copies the rectangle in and marks the back end's culling bounds dirty.
void RoomRender_SetViewRect(const RoomViewRect& rect);

// Depth limits of every primitive's z.
inline constexpr float DRAW_DEPTH_LIMIT = 16000.0f;
// The depth limited to -16000..16000.
float Depth_Clamp(float depth);
// The z of every primitive drawn from now on (clamped).
void Draw_SetDepth(float depth);
float Draw_GetDepth();

// The instance whose Draw event runs (read by sprite drawing); null outside it.
extern CInstance* CurrentDrawInstance;
// True while the view and projection are a plain orthographic 2D view (sprite drawing culls only then).
extern bool View2D;
// Microseconds spent clearing and resetting render targets in this frame's draw phase.
extern int64_t ClearTimeCounter;
