// Stand-ins for the subsystems the graphics back end calls before they exist: each says once what is missing.
#include "Graphics/Graphics_Services.h"

#include "Value/RValue.h"
#include "Platform/Console.h"

namespace
{

// Gives the graphics back end something to call for drawing and ds_map work that has no
// implementation. Calls go through two global tables of function pointers, which start out filled
// with the functions below and can be overwritten entry by entry. Each of those functions, the two
// lock calls aside, reports through here once and then returns a harmless result.
void Missing(bool& said, const char* what)
{
    if (said) return;
    said = true;
    g_DebugConsole->Output("Graphics: %s is not built yet\n", what);
}

// The static flag belongs to the function that expands the macro, so each reports separately.
#define PW_MISSING(what)                                                                                               \
    static bool said = false;                                                                                          \
    Missing(said, what)

void FreeSurfaceTextures()
{
    PW_MISSING("surfaces (their textures are not freed)");
}
void SetDrawColour(uint32_t)
{
    PW_MISSING("the drawing state (the draw colour is not set)");
}
int32_t MapCreate()
{
    PW_MISSING("ds_map (no map is made)");
    return -1;
}
bool MapExists(int32_t)
{
    PW_MISSING("ds_map (no map exists)");
    return false;
}
bool MapAdd(int32_t, const char*, double)
{
    PW_MISSING("ds_map (nothing is added)");
    return false;
}
void MapForEach(int32_t, void (*)(const RValue&, const RValue&, void*), void*)
{
    PW_MISSING("ds_map (no entries are read)");
}
// Silent, since they would report nothing useful.
void Lock() {}
void Unlock() {}

} // namespace

DrawingServices g_DrawingServices = {&FreeSurfaceTextures, &SetDrawColour};
DataStructureServices g_DataStructureServices = {&MapCreate, &MapExists, &MapAdd, &MapForEach, &Lock, &Unlock};

void Services_FreeSurfaceTextures()
{
    g_DrawingServices.freeSurfaceTextures();
}

// Also overwrites real calls installed since; messages already printed are not repeated.
void GraphicsServices_InstallDefaults()
{
    g_DrawingServices = {&FreeSurfaceTextures, &SetDrawColour};
    g_DataStructureServices = {&MapCreate, &MapExists, &MapAdd, &MapForEach, &Lock, &Unlock};
}
