// Surfaces: the surface table, the application surface and the surface target stack.
#include "Drawing/Draw_Surface.h"

#include "Graphics/Graphics_Device.h"
#include "Run/Run_Window.h"

void AppSurface_GetSize(int32_t& width, int32_t& height)
{
    if (g_RunState.applicationSurfaceWidth > 0 && g_RunState.applicationSurfaceHeight > 0)
    {
        width = g_RunState.applicationSurfaceWidth;
        height = g_RunState.applicationSurfaceHeight;
        return;
    }
    width = g_Graphics.windowWidth;
    height = g_Graphics.windowHeight;
}
