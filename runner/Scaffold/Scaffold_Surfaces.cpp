// The surfaces scaffold's defaults.
#include "Scaffold/Scaffold_Surfaces.h"

#include "Scaffold/Scaffold.h"

// Buffers reach surface pixels through two hooks whose defaults return false; the read default
// leaves width, height and pixels untouched, so a caller must test the result before using them.
SurfacesScaffold g_SurfacesScaffold;

bool SurfacesScaffold_NoRead(int32_t, int32_t*, int32_t*, std::vector<uint8_t>*)
{
    Scaffold_Missing("Surfaces", "no surface exists");
    return false;
}

bool SurfacesScaffold_NoWrite(int32_t, const uint8_t*, int64_t)
{
    Scaffold_Missing("Surfaces", "no surface exists");
    return false;
}

void SurfacesScaffold_Install()
{
    if (!g_SurfacesScaffold.read) g_SurfacesScaffold.read = &SurfacesScaffold_NoRead;
    if (!g_SurfacesScaffold.write) g_SurfacesScaffold.write = &SurfacesScaffold_NoWrite;
}
