// Scaffold of surfaces (render targets with their pixels): what buffers read from and write to a surface.
#pragma once

#include <cstdint>
#include <vector>

// The defaults: no surface exists, and the debug console says once that surfaces are missing.
bool SurfacesScaffold_NoRead(int32_t surface, int32_t* width, int32_t* height, std::vector<uint8_t>* pixels);
bool SurfacesScaffold_NoWrite(int32_t surface, const uint8_t* pixels, int64_t size);

struct SurfacesScaffold
{
    // The pixels of a surface (4 bytes a pixel, rows from the top); false when no such surface exists.
    bool (*read)(int32_t surface, int32_t* width, int32_t* height,
                 std::vector<uint8_t>* pixels) = &SurfacesScaffold_NoRead;
    // Uploads width x height x 4 bytes to the surface when size covers them; false when no such surface exists.
    bool (*write)(int32_t surface, const uint8_t* pixels, int64_t size) = &SurfacesScaffold_NoWrite;
};
extern SurfacesScaffold g_SurfacesScaffold;

// Puts the defaults back into every null hook.
void SurfacesScaffold_Install();
