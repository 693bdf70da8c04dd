// The room renderer's own state.
#include "RoomRender/RoomRender_State.h"

#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Matrix.h"

RoomViewRect CurrentViewRect;
CInstance* CurrentDrawInstance = nullptr;
bool View2D = false;
int64_t ClearTimeCounter = 0;

void RoomRender_SetViewRect(const RoomViewRect& rect)
{
    CurrentViewRect = rect;
    GR_MarkCullRectDirty();
}

float Depth_Clamp(float depth)
{
    // Both ends are inclusive: 16000 passes unchanged and 20000 comes back as 16000. A NaN fails
    // both comparisons and is returned as it is.
    if (depth < -DRAW_DEPTH_LIMIT) return -DRAW_DEPTH_LIMIT;
    if (depth > DRAW_DEPTH_LIMIT) return DRAW_DEPTH_LIMIT;
    return depth;
}

void Draw_SetDepth(float depth)
{
    // Draw_GetDepth therefore returns the limited value, not always the one given.
    g_DrawState.depth = Depth_Clamp(depth);
}

float Draw_GetDepth()
{
    return g_DrawState.depth;
}
