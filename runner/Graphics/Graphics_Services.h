// What the graphics back end calls of subsystems that are not built yet: drawing and surfaces, the data structures
// and buffers. Each member starts as a stand-in that says once on the debug console what is
// missing; the owner installs the real call when it arrives. All stand-ins are installed by Graphics_Install.
#pragma once

#include <cstdint>

struct RValue;
struct GRTexture;
class IBuffer;

// Drawing (surfaces and the draw colour).
struct DrawingServices
{
    void (*freeSurfaceTextures)();          // frees the render-target textures of all surfaces
    void (*setDrawColour)(uint32_t colour); // the draw colour word 0xAABBGGRR
};
extern DrawingServices g_DrawingServices;

// Data structures (ds_map, the data-structure lock).
struct DataStructureServices
{
    int32_t (*mapCreate)(); // -1 when no map can be made
    bool (*mapExists)(int32_t map);
    bool (*mapAdd)(int32_t map, const char* key, double value); // adds only when the key is absent
    // Visits every entry of the map in the map's own order.
    void (*mapForEach)(int32_t map, void (*visit)(const RValue& key, const RValue& value, void* user), void* user);
    void (*lock)();
    void (*unlock)();
};
extern DataStructureServices g_DataStructureServices;

void Services_FreeSurfaceTextures();
// Puts every stand-in back (start-up and tests).
void GraphicsServices_InstallDefaults();
