// Surfaces: the surface table, the application surface and the surface target stack.
#include "Drawing/Draw_Surface.h"

#include "Graphics/Graphics_Device.h"

void AppSurface_GetSize(int32_t& width, int32_t& height)
{
    width = g_Graphics.windowWidth;
    height = g_Graphics.windowHeight;
}
