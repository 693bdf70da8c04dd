// Surfaces: the surface table, the application surface and the surface target stack.
#pragma once

#include <cstdint>

// The application surface's size (the window's drawing area while there is none).
void AppSurface_GetSize(int32_t& width, int32_t& height);
